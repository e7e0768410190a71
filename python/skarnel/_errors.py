"""The exceptions of skarnel: one base class, and subclasses to catch by meaning."""

from __future__ import annotations

import os
from typing import Any, Optional, Tuple, Union

_Name = Union[str, "os.PathLike[str]"]


class Error(Exception):
    """A call of skarnel failed.

    Attributes:
        status: the component's status (3 to 33), whose message ``message`` is; None for a
            refusal that no status names (a key outside Windows-1252, a file of the wrong
            kind, an output that exists).
        message: what failed, in the component's words where it has them, e.g.
            "Key too small/is repeating (Error 3)".
        hint: one plain line on what most likely happened, or None.
        filename: the file the failure is about, or None.
    """

    def __init__(self, status: Optional[int], message: str, hint: Optional[str] = None,
                 filename: Optional[_Name] = None) -> None:
        super().__init__(message)
        self.status = status
        self.message = message
        self.hint = hint
        self.filename = filename

    def __str__(self) -> str:
        text = self.message if self.filename is None else f"{self.filename}: {self.message}"
        return text if self.hint is None else f"{text}\n  hint: {self.hint}"

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (self.status, self.message, self.hint, self.filename))


class KeyRefusedError(Error, ValueError):
    """The key was refused: too short, one block repeated (status 3), too long to judge, or,
    for encrypting, a key string with characters outside Windows-1252 (status None)."""


class WrongKeyError(Error):
    """The key is wrong or the data is damaged: the format cannot tell the two apart
    (statuses 5, 23 and 33, and 22 when the decoding itself failed)."""


class NotFoundError(Error, FileNotFoundError):
    """The source file does not exist or cannot be read (status 4)."""


class OutputExistsError(Error, FileExistsError):
    """The output exists (pass force=True to replace it), appeared during the run, or would
    replace the source itself."""


class WrongKindError(Error, ValueError):
    """The input is of the wrong kind for the call: a plain file to decrypt, an encrypted one
    to encrypt, not a regular file, or no text message in the text."""


class AbortedError(Error):
    """The run was stopped through AbortKesmoRun (statuses 11 and 21). Ctrl-C raises
    KeyboardInterrupt instead, unless the program handles SIGINT itself."""


class ComponentError(Error):
    """A member of clsDecryption failed with a run-time error.

    Attributes, besides those of Error (status None, message the description):
        number: the error's number, e.g. 6 for an overflow.
        source: where it was raised, often empty.
        description: what it says.
    """

    def __init__(self, number: int, source: str, description: str) -> None:
        super().__init__(None, description)
        self.number = number
        self.source = source
        self.description = description

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (self.number, self.source, self.description))


_BY_MEANING = {
    "key refused": KeyRefusedError,
    "wrong key": WrongKeyError,
    "wrong kind": WrongKindError,
    "output exists": OutputExistsError,
}
_BY_STATUS = {3: KeyRefusedError, 4: NotFoundError, 5: WrongKeyError, 11: AbortedError,
              21: AbortedError, 23: WrongKeyError, 33: WrongKeyError}


def error_for(status: Optional[int], message: str, hint: Optional[str],
              filename: Optional[_Name], meaning: Optional[str]) -> Error:
    """The exception for a failure the native part reports."""
    if meaning is not None:
        cls = _BY_MEANING[meaning]
    elif status is not None:
        cls = _BY_STATUS.get(status, Error)
    else:
        cls = Error
    return cls(status, message, hint, filename)
