"""Named files: both directions against the tool, naming, refusals and what is left behind."""

import unittest
from pathlib import Path

import skarnel
from support import KEY, OTHER_KEY, PCC, ScratchCase, content, needs_tool, tool


class FileRoundTrip(ScratchCase):
    def test_named_beside_the_source_by_the_stored_extension(self):
        source = self.write("report.TXT", content(5000))
        encrypted = skarnel.encrypt_file(source, key=KEY, pcc=PCC)
        self.assertEqual(encrypted, self.dir / "report.zqk")
        self.assertIs(skarnel.classify(encrypted), skarnel.FileKind.ENCRYPTED)
        source.unlink()
        decrypted = skarnel.decrypt_file(str(encrypted), key=KEY, pcc=PCC)
        self.assertEqual(decrypted, self.dir / "report.txt")
        self.assertEqual(decrypted.read_bytes(), content(5000))

    def test_targets(self):
        source = self.write("notes.md", b"# notes\n")
        (self.dir / "out").mkdir()
        cases = [
            # (target, encrypted to, decrypted into the folder "back/" as)
            (self.dir / "out", self.dir / "out" / "notes.zqk", "notes.md"),
            (str(self.dir / "made") + "/", self.dir / "made" / "notes.zqk", "notes.md"),
            (self.dir / "out" / "exact.bin", self.dir / "out" / "exact.bin", "exact.md"),
        ]
        for target, output, back in cases:
            with self.subTest(target=target):
                self.assertEqual(skarnel.encrypt_file(source, target, key=KEY), output)
                decrypted = skarnel.decrypt_file(output, str(self.dir / "back") + "/", key=KEY)
                self.assertEqual(decrypted, self.dir / "back" / back)
                self.assertEqual(decrypted.read_bytes(), b"# notes\n")
                decrypted.unlink()

    def test_extension_stored_instead_of_the_sources(self):
        source = self.write("data", b"a,b\n1,2\n")
        encrypted = skarnel.encrypt_file(source, key=KEY, extension="csv", replace=True)
        self.assertFalse(source.exists())
        self.assertEqual(skarnel.decrypt_file(encrypted, key=KEY).name, "data.csv")
        with self.assertRaises(ValueError):
            skarnel.encrypt_file(self.write("x.txt", b"x"), key=KEY, extension="tar.gz")

    def test_replace_removes_only_the_unchanged_source(self):
        source = self.write("a.txt", b"first")
        skarnel.encrypt_file(source, key=KEY, replace=True)
        self.assertFalse(source.exists())
        self.assertEqual(skarnel.decrypt_file(self.dir / "a.zqk", key=KEY, replace=True),
                         source)
        self.assertFalse((self.dir / "a.zqk").exists())
        self.assertEqual(source.read_bytes(), b"first")

    @needs_tool
    def test_against_the_tool(self):
        data = content(300_000)
        ours = self.write("ours.pdf", data)
        skarnel.encrypt_file(ours, key=KEY, pcc=PCC, replace=True)
        tool("decrypt", "-q", str(self.dir / "ours.zqk"), pcc=PCC)
        self.assertEqual(ours.read_bytes(), data)
        theirs = self.write("theirs.doc", data)
        tool("encrypt", "-q", "--replace", str(theirs), pcc=PCC)
        out = skarnel.decrypt_file(self.dir / "theirs.zqk", key=KEY, pcc=PCC)
        self.assertEqual((out.name, out.read_bytes()), ("theirs.doc", data))


class FileRefusals(ScratchCase):
    def listing(self):
        return sorted(p.name for p in self.dir.iterdir())

    def test_sources_refused_before_anything_is_written(self):
        plain = self.write("plain.txt", b"text")
        encrypted = skarnel.encrypt_file(self.write("enc.txt", b"text"), key=KEY, replace=True)
        self.write("empty.txt", b"")
        self.write("fake.zqk", b"not the banner")
        (self.dir / "folder").mkdir()
        cases = [
            # (call, source, exception, status)
            (skarnel.encrypt_file, "missing.txt", skarnel.NotFoundError, 4),
            (skarnel.encrypt_file, "empty.txt", skarnel.Error, 6),
            (skarnel.decrypt_file, "fake.zqk", skarnel.Error, 20),
            (skarnel.encrypt_file, "folder", skarnel.WrongKindError, None),
            (skarnel.encrypt_file, encrypted.name, skarnel.WrongKindError, None),
            (skarnel.decrypt_file, plain.name, skarnel.WrongKindError, None),
        ]
        before = self.listing()
        for call, name, error, status in cases:
            with self.subTest(call=call.__name__, source=name):
                with self.assertRaises(error) as caught:
                    call(self.dir / name, key=KEY)
                self.assertEqual(caught.exception.status, status)
                self.assertEqual(Path(caught.exception.filename), self.dir / name)
        self.assertEqual(self.listing(), before)

    def test_an_output_is_never_replaced_unasked_nor_the_source(self):
        source = self.write("a.txt", b"new")
        taken = self.write("a.zqk", b"keep me")
        with self.assertRaises(skarnel.OutputExistsError) as caught:
            skarnel.encrypt_file(source, key=KEY)
        self.assertIsInstance(caught.exception, FileExistsError)
        self.assertEqual(Path(caught.exception.filename), taken)
        self.assertEqual(taken.read_bytes(), b"keep me")
        skarnel.encrypt_file(source, key=KEY, force=True)
        self.assertEqual(skarnel.classify(taken), skarnel.FileKind.ENCRYPTED)
        with self.assertRaises(skarnel.OutputExistsError):
            skarnel.encrypt_file(source, source, key=KEY, force=True)
        self.assertEqual(source.read_bytes(), b"new")

    def test_wrong_key_writes_nothing(self):
        encrypted = skarnel.encrypt_file(self.write("a.txt", content(70_000)), key=KEY,
                                         replace=True)
        for key, error, statuses in ((OTHER_KEY, skarnel.WrongKeyError, (5, 22, 23)),
                                     ("abcd", skarnel.KeyRefusedError, (3,))):
            with self.subTest(key=key), self.assertRaises(error) as caught:
                skarnel.decrypt_file(encrypted, key=key, replace=True)
            self.assertIn(caught.exception.status, statuses)
            self.assertEqual(self.listing(), ["a.zqk"])

    def test_damaged_and_truncated_files(self):
        data = bytearray(skarnel.encrypt_file(self.write("a.txt", content(70_000)), key=KEY,
                                              replace=True).read_bytes())
        data[len(data) // 2] ^= 0x40
        cases = [("damaged.zqk", bytes(data)), ("short.zqk", bytes(data[:60]))]
        for name, damaged in cases:
            with self.subTest(name=name), self.assertRaises(skarnel.WrongKeyError) as caught:
                skarnel.decrypt_file(self.write(name, damaged), key=KEY)
            self.assertIn(caught.exception.status, (5, 22, 23))
            self.assertTrue(caught.exception.hint)
        self.assertEqual(self.listing(), ["a.zqk", "damaged.zqk", "short.zqk"])

    def test_classify(self):
        self.write("plain.zqkx", b"x")
        self.write("bad.zqk", b"x")
        self.write("empty", b"")
        encrypted = skarnel.encrypt_file(self.write("e.txt", b"x"), key=KEY)
        for name, kind in (("plain.zqkx", skarnel.FileKind.PLAIN),
                           ("bad.zqk", skarnel.FileKind.BAD_VERSION),
                           ("empty", skarnel.FileKind.PLAIN),
                           (encrypted.name, skarnel.FileKind.ENCRYPTED)):
            with self.subTest(name=name):
                self.assertIs(skarnel.classify(self.dir / name), kind)
        with self.assertRaises(skarnel.NotFoundError):
            skarnel.classify(self.dir / "missing")
        with self.assertRaises(skarnel.WrongKindError):
            skarnel.classify(self.dir)


if __name__ == "__main__":
    unittest.main()
