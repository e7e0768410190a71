"""Named files, encrypted and decrypted one at a time as the skarnel tool does it."""

from __future__ import annotations

import os
from pathlib import Path
from typing import Optional, Union

from . import _skarnel
from ._data import Progress
from ._kinds import FileKind

StrPath = Union[str, "os.PathLike[str]"]


def _target(target: Optional[StrPath]) -> Optional[str]:
    # A trailing "/" that a str keeps and a Path drops makes the target a folder.
    return None if target is None else os.fspath(target)


def encrypt_file(source: StrPath, target: Optional[StrPath] = None, *, key: str, pcc: str = "",
                 extension: Optional[str] = None, force: bool = False, replace: bool = False,
                 progress: Optional[Progress] = None) -> Path:
    """Encrypt a plain file into an encrypted file (.zqk).

    The output is named as the skarnel tool names it: ``dir/report.TXT`` becomes
    ``dir/report.zqk``, storing the extension "txt". It is written without a name until it
    is complete and flushed, so that no reader ever sees part of it, and it takes the
    source's permissions and modification time.

    Args:
        source: the file to encrypt.
        target: None for beside the source; a folder (one that exists, or a str ending in
            "/", made when missing) for the output under its own name there; anything else is
            the output's exact name.
        key: the key; at least 5 characters, not one block repeated, only characters of
            Windows-1252.
        pcc: the second key string, empty by default; decrypting needs it too.
        extension: the extension to store instead of the source's, without its dot.
        force: replace an output that exists.
        replace: remove the source once the output is in place, if it is still the file that
            was read.
        progress: called with each whole percentage, with the GIL held, on this thread.

    Returns:
        The output's name.

    Raises:
        NotFoundError: the source does not exist (status 4).
        WrongKindError: the source is encrypted already, or not a regular file.
        OutputExistsError: the output exists and ``force`` is not set, or it is the source.
        KeyRefusedError: the key is refused.
        Error: the source is empty (status 6) or named .zqk without the banner (status 20),
            or the run failed (status 12, with the system's reason).
        KeyboardInterrupt: Ctrl-C stopped the run; nothing was written.
    """
    return _skarnel.encrypt_file(source, _target(target), key, pcc, extension, force, replace,
                                 progress)


def decrypt_file(source: StrPath, target: Optional[StrPath] = None, *, key: str, pcc: str = "",
                 force: bool = False, replace: bool = False,
                 progress: Optional[Progress] = None) -> Path:
    """Decrypt an encrypted file into its content, named by the extension it stores.

    ``dir/report.zqk`` storing "txt" becomes ``dir/report.txt``. The arguments and the way the
    output is written are those of encrypt_file; an exact ``target`` is used whatever
    extension is stored.

    Raises:
        WrongKeyError: wrong key or damaged file (statuses 5, 22, 23); nothing was written.
        NotFoundError, WrongKindError, OutputExistsError, KeyRefusedError, Error,
        KeyboardInterrupt: as for encrypt_file.
    """
    return _skarnel.decrypt_file(source, _target(target), key, pcc, force, replace, progress)


def classify(path: StrPath) -> FileKind:
    """Tell whether a file is plain, encrypted, or named .zqk without the banner.

    Raises:
        NotFoundError: the file does not exist or cannot be read.
        WrongKindError: it is not a regular file, or its name is not UTF-8.
    """
    return FileKind(_skarnel.classify(path))
