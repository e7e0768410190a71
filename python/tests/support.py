"""What the module's tests share: keys, a scratch folder, and the skarnel tool of this build."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

KEY = "Tulip-Harbour-4417-Quay"
PCC = "second string"
OTHER_KEY = "Another-Key-9920-Lantern"

TOOL = os.environ.get("SKARNEL_TOOL")


class ScratchCase(unittest.TestCase):
    """A test with a folder of its own, removed afterwards."""

    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="skarnel-py-"))
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def write(self, name, data):
        path = self.dir / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path


def needs_tool(case):
    return unittest.skipUnless(TOOL, "SKARNEL_TOOL names no skarnel tool")(case)


def tool(*args, key=KEY, pcc="", stdin=b"", check=True):
    """Runs the tool with the keys in its environment, never on its command line."""
    env = dict(os.environ, SKARNEL_KEY=key, SKARNEL_PCC=pcc)
    done = subprocess.run([TOOL, *args], input=stdin, env=env, capture_output=True)
    if check and done.returncode != 0:
        raise AssertionError(f"skarnel {args[0]} exited {done.returncode}: "
                             f"{done.stderr.decode(errors='replace')}")
    return done


def content(size, seed=1):
    """`size` bytes that compress somewhat, as most files do."""
    words = [b"alpha ", b"beta ", b"gamma\n", bytes(range(seed % 7, 256, 7))]
    out = bytearray()
    i = seed
    while len(out) < size:
        out += words[i % len(words)]
        i = i * 1103515245 + 12345 & 0x7FFFFFFF
    return bytes(out[:size])
