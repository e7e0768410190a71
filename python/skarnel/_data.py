"""The encrypted file format without file names: bytes in memory, and binary streams."""

from __future__ import annotations

from typing import BinaryIO, Callable, Optional, Tuple, Union

from . import _skarnel

#: Called with each whole percentage, 0 to 100, as a long call goes on.
Progress = Callable[[int], object]
BytesLike = Union[bytes, bytearray, memoryview]


def encrypt_bytes(data: BytesLike, key: str, pcc: str = "", extension: str = "", *,
                  progress: Optional[Progress] = None) -> bytes:
    """Encrypt ``data`` into the bytes of an encrypted file (.zqk).

    Args:
        data: the content; any object with the buffer protocol.
        key, pcc: the key and the second key string, as for encrypt_file.
        extension: the extension to store, without its dot (decrypting names the file by
            it); no "." and no NUL character.
        progress: called with each whole percentage, with the GIL held, on this thread.

    Raises:
        KeyRefusedError: the key is refused.
        ValueError: the extension holds a "." or a NUL character.
    """
    return _skarnel.encrypt_bytes(data, key, pcc, extension, progress)


def decrypt_bytes(data: BytesLike, key: str, pcc: str = "", *,
                  progress: Optional[Progress] = None) -> Tuple[bytes, str]:
    """Decrypt the bytes of an encrypted file.

    Returns:
        The content and the extension stored with it.

    Raises:
        WrongKindError: ``data`` does not start with the encrypted file's banner.
        WrongKeyError: wrong key or damaged data.
        KeyRefusedError: the key is refused.
    """
    return _skarnel.decrypt_bytes(data, key, pcc, progress)


def encrypt_stream(src: BinaryIO, dst: BinaryIO, key: str, pcc: str = "", extension: str = "",
                   *, progress: Optional[Progress] = None) -> None:
    """Encrypt what ``src`` holds into an encrypted file written to ``dst``, in constant
    memory.

    ``src`` is read to its end first (with readinto, or read) into an unnamed temporary file
    in TMPDIR; ``dst`` is written (with write) as the encrypted file is made. After a failure,
    what went to ``dst`` is incomplete and must be discarded: the exception's hint says so.

    Raises:
        KeyRefusedError: the key is refused.
        Error: the run failed; an exception out of ``src`` or ``dst`` comes through as it is.
    """
    _skarnel.encrypt_stream(src, dst, key, pcc, extension, progress)


def decrypt_stream(src: BinaryIO, dst: BinaryIO, key: str, pcc: str = "", *,
                   progress: Optional[Progress] = None) -> str:
    """Decrypt the encrypted file that ``src`` holds into its content written to ``dst``, in
    constant memory.

    The content goes to ``dst`` as it is decrypted, from a thread of the engine (with the GIL
    held); a damaged or wrong-key file is found only at its end, so after a failure what went
    to ``dst`` must be discarded.

    Returns:
        The extension stored with the content.

    Raises:
        WrongKindError: ``src`` does not start with the encrypted file's banner.
        WrongKeyError: wrong key or damaged data.
        KeyRefusedError: the key is refused.
    """
    return _skarnel.decrypt_stream(src, dst, key, pcc, progress)
