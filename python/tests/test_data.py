"""The file format without names: bytes in memory and binary streams, against the tool."""

import io
import subprocess
import sys
import unittest

import skarnel
from support import KEY, OTHER_KEY, PCC, ScratchCase, content, needs_tool, tool

LONG = 3 * (1 << 20) + 12345  # more than the engine's chunk of 1 MiB


class BytesRoundTrip(ScratchCase):
    def test_both_ways_with_the_extension(self):
        for data, extension in ((b"x", ""), (content(100_000), "csv"), (b"", "txt")):
            with self.subTest(size=len(data), extension=extension):
                encrypted = skarnel.encrypt_bytes(data, KEY, PCC, extension)
                self.assertEqual(skarnel.classify(self.write("a.zqk", encrypted)),
                                 skarnel.FileKind.ENCRYPTED)
                self.assertEqual(skarnel.decrypt_bytes(encrypted, KEY, PCC), (data, extension))

    def test_any_buffer_in(self):
        data = content(1000)
        for given in (bytearray(data), memoryview(data)):
            encrypted = skarnel.encrypt_bytes(given, KEY)
            self.assertEqual(skarnel.decrypt_bytes(memoryview(encrypted), KEY)[0], data)

    @needs_tool
    def test_against_the_tool(self):
        data = content(200_000)
        self.write("ours.zqk", skarnel.encrypt_bytes(data, KEY, PCC, "dat"))
        tool("decrypt", "-q", str(self.dir / "ours.zqk"), pcc=PCC)
        self.assertEqual((self.dir / "ours.dat").read_bytes(), data)
        tool("encrypt", "-q", str(self.write("theirs.log", data)), pcc=PCC)
        self.assertEqual(skarnel.decrypt_bytes((self.dir / "theirs.zqk").read_bytes(), KEY, PCC),
                         (data, "log"))

    def test_failures(self):
        encrypted = skarnel.encrypt_bytes(content(50_000), KEY)
        cases = [
            (lambda: skarnel.decrypt_bytes(encrypted, OTHER_KEY), skarnel.WrongKeyError),
            (lambda: skarnel.decrypt_bytes(encrypted[:-1], KEY), skarnel.WrongKeyError),
            (lambda: skarnel.decrypt_bytes(b"plain text", KEY), skarnel.WrongKindError),
            (lambda: skarnel.encrypt_bytes(b"x", "aaaaaaaa"), skarnel.KeyRefusedError),
            (lambda: skarnel.encrypt_bytes(b"x", KEY, extension="a.b"), ValueError),
            (lambda: skarnel.encrypt_bytes(b"x", KEY, extension="a\0"), ValueError),
        ]
        for call, error in cases:
            with self.subTest(error=error.__name__), self.assertRaises(error):
                call()


class StreamRoundTrip(ScratchCase):
    def test_longer_than_a_chunk(self):
        data = content(LONG)
        encrypted = io.BytesIO()
        skarnel.encrypt_stream(io.BytesIO(data), encrypted, KEY, PCC, "iso")
        self.assertEqual(encrypted.getvalue()[:29], skarnel.encrypt_bytes(b"x", KEY)[:29])
        out = io.BytesIO()
        encrypted.seek(0)
        self.assertEqual(skarnel.decrypt_stream(encrypted, out, KEY, PCC), "iso")
        self.assertEqual(out.getvalue(), data)

    def test_objects_with_read_only_and_raw_files(self):
        class ReadOnly:
            def __init__(self, data):
                self.stream = io.BytesIO(data)

            def read(self, n):
                return self.stream.read(n)

        data = content(LONG)
        encrypted = io.BytesIO()
        skarnel.encrypt_stream(ReadOnly(data), encrypted, KEY)
        path = self.write("a.zqk", encrypted.getvalue())
        with open(path, "rb", buffering=0) as src, open(self.dir / "a", "wb", buffering=0) as dst:
            skarnel.decrypt_stream(src, dst, KEY)
        self.assertEqual((self.dir / "a").read_bytes(), data)

    @needs_tool
    def test_against_the_tool(self):
        data = content(LONG)
        with open(self.dir / "ours.zqk", "wb") as dst:
            skarnel.encrypt_stream(io.BytesIO(data), dst, KEY, extension="img")
        tool("decrypt", "-q", str(self.dir / "ours.zqk"))
        self.assertEqual((self.dir / "ours.img").read_bytes(), data)
        made = tool("encrypt", "-q", "-", "-c", "--force", stdin=data).stdout
        out = io.BytesIO()
        self.assertEqual(skarnel.decrypt_stream(io.BytesIO(made), out, KEY), "")
        self.assertEqual(out.getvalue(), data)

    def test_failures_of_the_streams_come_through(self):
        class Broken(io.RawIOBase):
            def writable(self):
                return True

            def write(self, b):
                raise OSError(28, "No space left on device")

        with self.assertRaises(OSError) as caught:
            skarnel.encrypt_stream(io.BytesIO(content(LONG)), Broken(), KEY)
        self.assertEqual(caught.exception.errno, 28)
        encrypted = io.BytesIO()
        skarnel.encrypt_stream(io.BytesIO(content(LONG)), encrypted, KEY)
        with self.assertRaises(OSError):
            skarnel.decrypt_stream(io.BytesIO(encrypted.getvalue()), Broken(), KEY)

    def test_a_wrong_key_says_to_discard_what_was_written(self):
        encrypted = io.BytesIO()
        skarnel.encrypt_stream(io.BytesIO(content(LONG)), encrypted, KEY)
        damaged = bytearray(encrypted.getvalue())
        damaged[-1000] ^= 1
        out = io.BytesIO()
        with self.assertRaises(skarnel.WrongKeyError) as caught:
            skarnel.decrypt_stream(io.BytesIO(damaged), out, KEY)
        # How much reached `out` before the failure showed depends on how far the decoding
        # thread had got; whatever it was, the hint says to discard it.
        self.assertLessEqual(out.tell(), len(content(LONG)))
        self.assertIn("discard", caught.exception.hint)
        with self.assertRaises(skarnel.WrongKindError):
            skarnel.decrypt_stream(io.BytesIO(b"plain"), io.BytesIO(), KEY)

    def test_constant_memory(self):
        # A file of 48 MiB through both directions, in a process of its own whose peak it
        # measures: the streams add a few MiB, not the file.
        script = f"""
import os, resource, skarnel
path = {str(self.dir / 'big')!r}
with open(path, "wb") as f:
    for i in range(48):
        f.write(os.urandom(1 << 16) * 16)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
with open(path, "rb") as s, open(path + ".zqk", "wb") as t:
    skarnel.encrypt_stream(s, t, {KEY!r})
with open(path + ".zqk", "rb") as s, open(path + ".out", "wb") as t:
    skarnel.decrypt_stream(s, t, {KEY!r})
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
"""
        grown_kib = int(subprocess.run([sys.executable, "-c", script], check=True,
                                       capture_output=True, text=True).stdout)
        self.assertLess(grown_kib, 16 * 1024)
        self.assertEqual((self.dir / "big").read_bytes(), (self.dir / "big.out").read_bytes())


if __name__ == "__main__":
    unittest.main()
