"""What skarnel tells apart: kinds of files, armour of texts, and the judgement of a key."""

from __future__ import annotations

import dataclasses
import enum
from typing import Optional


class FileKind(enum.IntEnum):
    """What classify() finds in a file, by its banner and name."""

    PLAIN = 0  #: anything else: encrypting makes an encrypted file of it
    ENCRYPTED = 1  #: starts with the encrypted file's banner
    BAD_VERSION = 2  #: named .zqk, but without the banner


class TextArmour(enum.IntEnum):
    """What check_text() finds in a text, by its armour lines."""

    NONE = 0  #: neither header nor end line (perhaps a bare message body)
    VALID = 1  #: header, version line, body and end line
    BAD_VERSION = 2  #: another line after the header than this version's
    INCOMPLETE = 3  #: a header without an end line, or the reverse


class KeyVerdict(enum.Enum):
    """What guessing a key would take, in a word."""

    WEAK = "weak"
    FAIR = "fair"
    STRONG = "strong"


@dataclasses.dataclass(frozen=True)
class KeyCheck:
    """The judgement of a key, as check_key() gives it.

    Attributes:
        accepted: whether the key may encrypt: at least 5 characters, not one block repeated,
            and with the second key string only characters of Windows-1252.
        status: 3 when the component refuses the key; None otherwise.
        message: why the key is not accepted; empty when it is.
        quality: the component's score, 0 to 100 (0 for a refused key); None for a key too
            long to score.
        log2_guesses: log2 of the keys of the same form, each of which a guess must try.
        seconds: how long trying them all takes on one processor.
        duration: the same for a person, e.g. "about 3 hours".
        verdict: weak, fair or strong.
    """

    accepted: bool
    status: Optional[int]
    message: str
    quality: Optional[int]
    log2_guesses: float
    seconds: float
    duration: str
    verdict: KeyVerdict
