"""Judging a key."""

from __future__ import annotations

from . import _skarnel
from ._kinds import KeyCheck, KeyVerdict


def check_key(key: str, pcc: str = "") -> KeyCheck:
    """Judge a key the way the skarnel tool's ``key check`` does, and never raise for it.

    The key string and the second key string (PCC) are secrets: a guess must find both. See
    KeyCheck for what comes back.

    >>> skarnel.check_key("correct horse battery staple").accepted
    True
    """
    accepted, status, message, quality, log2, seconds, duration, verdict = _skarnel.check_key(
        key, pcc)
    return KeyCheck(accepted, status, message, quality, log2, seconds, duration,
                    KeyVerdict(verdict))
