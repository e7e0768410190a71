"""skarnel.clsDecryption: the component's members under their own names."""

import ast
import inspect
import unittest
from pathlib import Path

import skarnel
from skarnel import _skarnel
from support import KEY, OTHER_KEY, ScratchCase

MEMBERS = ["KesmoReturnValue", "KesmoReturnString", "AbortKesmoRun", "cse", "KesmoFile",
           "EncDataSym", "DecDataSym", "SetKey", "EncodeByteArray", "DecodeByteArray",
           "CheckKesmoFile", "EncodeString", "DecodeString", "CheckKesmoText", "RandomFeed",
           "KeyQuality", "FileExist", "GetFileExt", "GetFilePath", "CutFileExt", "CutFilePath",
           "IsValidKey", "TrimText"]


class Properties(unittest.TestCase):
    def test_every_member_is_there(self):
        obj = skarnel.clsDecryption()
        self.assertEqual([m for m in MEMBERS if not hasattr(obj, m)], [])

    def test_a_new_object_and_plain_values(self):
        obj = skarnel.clsDecryption()
        self.assertEqual((obj.KesmoReturnValue, obj.KesmoReturnString, obj.AbortKesmoRun,
                          obj.cse), (0, "", 0, 0))
        obj.KesmoReturnValue = 7
        obj.KesmoReturnString = "mine"
        obj.cse = 3
        self.assertEqual((obj.KesmoReturnValue, obj.KesmoReturnString, obj.cse), (7, "mine", 3))
        for given, stored in ((True, -1), (False, 0), (1, 1), (-1, -1)):
            obj.AbortKesmoRun = given
            self.assertEqual(obj.AbortKesmoRun, stored)
        with self.assertRaises(TypeError):
            obj.KesmoReturnValue = 40000  # not an Integer


class Members(ScratchCase):
    def test_text_entry_operations_report_their_status(self):
        obj = skarnel.clsDecryption()
        body = obj.EncDataSym("  the text \r\n", KEY, "")
        self.assertEqual((obj.KesmoReturnValue, obj.KesmoReturnString), (0, ""))
        obj.cse = obj.CheckKesmoText(body)
        self.assertEqual(obj.DecDataSym(body, KEY, ""), "the text")
        self.assertEqual(obj.DecDataSym(body, OTHER_KEY, ""), body)
        self.assertEqual((obj.KesmoReturnValue, obj.KesmoReturnString),
                         (33, "Failed decoding the text (Error 33)"))
        self.assertEqual(obj.EncDataSym("x", "abc", ""), "x")
        self.assertEqual(obj.KesmoReturnValue, 3)
        # the message body agrees with the module's functions
        self.assertEqual(skarnel.decrypt_text(body, KEY), "the text")

    def test_kesmo_file_both_ways(self):
        obj = skarnel.clsDecryption()
        source = self.write("r.txt", b"content")
        written = obj.KesmoFile(str(source), str(self.dir / "r"), KEY, "")
        self.assertEqual((obj.KesmoReturnValue, written), (0, str(self.dir / "r.zqk")))
        self.assertEqual(obj.CheckKesmoFile(written), 1)
        source.unlink()
        self.assertEqual(obj.KesmoFile(written, str(self.dir / "r"), KEY, ""),
                         str(self.dir / "r.txt"))
        self.assertEqual(source.read_bytes(), b"content")
        self.assertEqual(obj.KesmoFile(str(self.dir / "none"), "", KEY, ""),
                         str(self.dir / "none"))
        self.assertEqual(obj.KesmoReturnString, "Source file not found (Error 4)")

    def test_byte_arrays_in_place(self):
        obj = skarnel.clsDecryption()
        data = bytearray(b"unchanged until SetKey")
        obj.EncodeByteArray(data)
        self.assertEqual(data, b"unchanged until SetKey")
        obj.SetKey(KEY, "")
        obj.EncodeByteArray(data)
        self.assertNotEqual(data, b"unchanged until SetKey")
        obj.SetKey(KEY, "")
        obj.DecodeByteArray(memoryview(data))
        self.assertEqual(data, b"unchanged until SetKey")
        with self.assertRaises(BufferError):
            obj.EncodeByteArray(b"read-only")

    def test_keys_and_names(self):
        obj = skarnel.clsDecryption()
        self.assertEqual((obj.IsValidKey(KEY), obj.IsValidKey("abab")), (True, False))
        self.assertGreater(obj.KeyQuality(KEY), obj.KeyQuality("abcde"))
        self.assertEqual(obj.TrimText(" \t\r\nx\0 \n"), "x\0")
        self.assertEqual(obj.FileExist(str(self.write("f", b""))), True)
        cases = [  # name: GetFileExt, GetFilePath, CutFileExt, CutFilePath
            ("C:\\data\\Report.TXT", "txt", "C:\\data\\", "C:\\data\\Report", "Report.TXT"),
            ("C:\\my.dir\\notes", "dir\\notes", "C:\\my.dir\\", "C:\\my", "notes"),
            ("name.", "", "", "name", "name."),
            ("\\file.txt", "txt", "", "\\file", "file.txt"),
        ]
        for name, *parts in cases:
            with self.subTest(name=name):
                self.assertEqual([obj.GetFileExt(name), obj.GetFilePath(name),
                                  obj.CutFileExt(name), obj.CutFilePath(name)], parts)

    def test_run_time_errors_raise_component_error(self):
        obj = skarnel.clsDecryption()
        with self.assertRaises(skarnel.ComponentError) as caught:
            obj.GetFileExt("a" * 40000)  # positions are 16-bit
        self.assertEqual((caught.exception.number, caught.exception.description),
                         (6, "Overflow"))
        self.assertIsNone(caught.exception.status)

    def test_no_call_from_inside_its_own_callback(self):
        obj = skarnel.clsDecryption()
        seen = []

        def progress(percent):
            if not seen:
                with self.assertRaises(RuntimeError):
                    obj.TrimText("x")
            seen.append(percent)

        obj.progress = progress
        obj.EncDataSym("text " * 20000, KEY, "")
        self.assertEqual(obj.KesmoReturnValue, 0)
        self.assertTrue(seen)


class Stubs(unittest.TestCase):
    def test_the_stubs_name_what_the_native_part_has(self):
        tree = ast.parse((Path(skarnel.__file__).parent / "_skarnel.pyi").read_text())
        functions = {n.name for n in tree.body if isinstance(n, ast.FunctionDef)}
        cls = next(n for n in tree.body if isinstance(n, ast.ClassDef))
        members = {n.name for n in cls.body if isinstance(n, ast.FunctionDef)} | {
            n.target.id for n in cls.body if isinstance(n, ast.AnnAssign)}
        native = {name for name, f in vars(_skarnel).items() if inspect.isbuiltin(f)}
        self.assertEqual(functions, native)
        self.assertEqual(members - {"__init__"},
                         {m for m in dir(skarnel.clsDecryption) if not m.startswith("_")})
        self.assertEqual(cls.name, "clsDecryption")


if __name__ == "__main__":
    unittest.main()
