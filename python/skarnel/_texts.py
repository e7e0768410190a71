"""Texts: armoured text messages."""

from __future__ import annotations

from . import _skarnel
from ._kinds import TextArmour


def encrypt_text(text: str, key: str, pcc: str = "") -> str:
    """Encrypt a text into an armoured text message, ready to paste into a mail.

    The text is trimmed of spaces, tabs and line ends at either end, as the component does;
    an empty text encrypts a filler text. Characters outside Windows-1252 come back as "?".

    Args:
        text: what to encrypt.
        key: the key; at least 5 characters, not one block repeated, only characters of
            Windows-1252.
        pcc: the second key string, empty by default; decrypting needs it too.

    Returns:
        The message: its header line, version line, Base64 body and end line, each ending in
        CR LF.

    Raises:
        KeyRefusedError: the key is refused.
    """
    return _skarnel.encrypt_text(text, key, pcc)


def decrypt_text(message: str, key: str, pcc: str = "") -> str:
    """Decrypt the text message found in ``message``.

    The message may sit in a mail with anything before and after it, quoted with ">" or
    indented, or be a bare Base64 body without its armour lines.

    Raises:
        WrongKindError: ``message`` holds no text message.
        WrongKeyError: wrong key or damaged message (status 33), or a damaged content
            (status 5).
        KeyRefusedError: the key is refused (status 3).
        Error: the armour is incomplete (status 30) or of an unknown version (status 10).
    """
    return _skarnel.decrypt_text(message, key, pcc)


def check_text(text: str) -> TextArmour:
    """Tell what armour the text message found in ``text`` has, as decrypt_text finds it."""
    return TextArmour(_skarnel.check_text(text))
