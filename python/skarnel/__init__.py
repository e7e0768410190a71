"""skarnel: encrypted files (.zqk) and armoured text messages.

A function for each job, with bytes for binary data, str for texts and paths as str or
pathlib.Path::

    import skarnel

    message = skarnel.encrypt_text("Meet at noon.", key)
    skarnel.decrypt_text(message, key)              # 'Meet at noon.'
    skarnel.encrypt_file("report.txt", key=key)     # Path('report.zqk')
    skarnel.decrypt_file("report.zqk", key=key)     # Path('report.txt')

Failures raise skarnel.Error, or the subclass of their meaning (WrongKeyError,
KeyRefusedError, NotFoundError, OutputExistsError, WrongKindError, AbortedError), with the
component's status, message and hint. Every call that does work lets go of the GIL, so that
other threads run meanwhile; Ctrl-C stops a long call at its next poll step, with nothing
written, and raises KeyboardInterrupt.

skarnel.clsDecryption is the component's class itself, with its members under their own
names, for scripts ported from a host of the component.
"""

from ._data import decrypt_bytes, decrypt_stream, encrypt_bytes, encrypt_stream
from ._errors import (AbortedError, ComponentError, Error, KeyRefusedError, NotFoundError,
                      OutputExistsError, WrongKeyError, WrongKindError)
from ._files import classify, decrypt_file, encrypt_file
from ._keys import check_key
from ._kinds import FileKind, KeyCheck, KeyVerdict, TextArmour
from ._skarnel import clsDecryption
from ._texts import check_text, decrypt_text, encrypt_text

__version__ = "1.0.3"

# The public names are this package's, wherever they are defined.
for _name in ("AbortedError", "ComponentError", "Error", "FileKind", "KeyCheck",
              "KeyRefusedError", "KeyVerdict", "NotFoundError", "OutputExistsError", "TextArmour",
              "WrongKeyError", "WrongKindError"):
    globals()[_name].__module__ = __name__
del _name

__all__ = [
    "AbortedError", "ComponentError", "Error", "FileKind", "KeyCheck", "KeyRefusedError",
    "KeyVerdict", "NotFoundError", "OutputExistsError", "TextArmour", "WrongKeyError",
    "WrongKindError", "check_key", "check_text", "classify", "clsDecryption", "decrypt_bytes",
    "decrypt_file", "decrypt_stream", "decrypt_text", "encrypt_bytes", "encrypt_file",
    "encrypt_stream", "encrypt_text",
]
