"""Kelpra's archives, read back by real zip readers."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

LIB = os.path.join(os.environ["LEXARO_APP_DIR"], "libkelpra.so")


class KelpraTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = ctypes.CDLL(LIB)
        for name in ("CreateZip_kr", "AddDir_kr"):
            getattr(cls.lib, name).argtypes = [ctypes.c_char_p]
        cls.lib.CloseZip_kr.argtypes = []

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.tree = os.path.join(self.tmp, "pkg")
        files = {
            "[Content_Types].xml": b"<Types/>",
            "_rels/.rels": b"<Relationships/>",
            "word/document.xml": b"<w:document>" + b"x" * 5000 + b"</w:document>",
            "word/_rels/document.xml.rels": b"<Relationships/>",
            "word/media/empty.png": b"",
            "hidden/inner.txt": b"walked",
            "hidden/secret.txt": b"left out",
        }
        for name, data in files.items():
            path = os.path.join(self.tree, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        os.makedirs(os.path.join(self.tree, "emptydir"))
        # A name listed in the folder's .hidden file is hidden, and so is .hidden.
        with open(os.path.join(self.tree, "hidden", ".hidden"), "w") as f:
            f.write("secret.txt\n")
        self.files = files

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def zip_tree(self, folder):
        archive = os.path.join(self.tmp, "out.zip")
        self.assertEqual(self.lib.CreateZip_kr(archive.encode()), 0)
        self.assertEqual(self.lib.AddDir_kr(folder.encode()), 0)
        self.assertEqual(self.lib.CloseZip_kr(), 0)
        return archive

    def test_entries_names_method_and_time_fields(self):
        archive = self.zip_tree(self.tree)
        with zipfile.ZipFile(archive) as z:
            infos = {i.filename: i for i in z.infolist()}
            expected = set(self.files) - {"hidden/secret.txt"}
            self.assertEqual(set(infos), expected)  # no folder entries, hidden file left out
            for name, info in infos.items():
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED, name)
                self.assertEqual(info.date_time, (1980, 1, 0, 0, 0, 0), name)
                self.assertEqual(info.external_attr, 0, name)
                # minizip itself sets bit 0 when zlib finds the data to be text.
                self.assertEqual(info.internal_attr & ~1, 0, name)
                self.assertEqual(info.extra, b"", name)
                self.assertEqual(info.comment, b"", name)
                self.assertEqual(z.read(name), self.files[name], name)
            self.assertEqual(infos["word/media/empty.png"].file_size, 0)
            self.assertEqual(z.comment, b"")
        # DOS date 0x0020 and time 0 in the raw local headers.
        with open(archive, "rb") as f:
            data = f.read()
        offset = 0
        headers = 0
        while True:
            offset = data.find(b"PK\x03\x04", offset)
            if offset < 0:
                break
            self.assertEqual(data[offset + 10:offset + 12], b"\x00\x00")  # time
            self.assertEqual(data[offset + 12:offset + 14], b"\x20\x00")  # date
            headers += 1
            offset += 4
        self.assertEqual(headers, len(self.files) - 1)
        result = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_trailing_slash_gives_same_names(self):
        with zipfile.ZipFile(self.zip_tree(self.tree)) as z:
            without = sorted(z.namelist())
        with zipfile.ZipFile(self.zip_tree(self.tree + "/")) as z:
            with_slash = sorted(z.namelist())
        self.assertEqual(without, with_slash)
        self.assertIn("_rels/.rels", with_slash)

    def test_unicode_names(self):
        path = os.path.join(self.tree, "word", "média ü.xml")
        with open(path, "wb") as f:
            f.write(b"u")
        with zipfile.ZipFile(self.zip_tree(self.tree)) as z:
            names = [n.encode("cp437").decode("utf-8") if not (i.flag_bits & 0x800) else n
                     for i, n in ((z.getinfo(n), n) for n in z.namelist())]
        self.assertIn("word/média ü.xml", names)

    def test_failures(self):
        missing = os.path.join(self.tmp, "no", "such", "dir", "out.zip")
        self.assertEqual(self.lib.CreateZip_kr(missing.encode()), -1)
        self.assertEqual(self.lib.AddDir_kr(self.tree.encode()), 0)
        self.assertEqual(self.lib.CloseZip_kr(), 0)
        self.assertFalse(os.path.exists(missing))
        # Without any CreateZip_kr: nothing to add to, nothing to close.
        self.assertEqual(self.lib.AddDir_kr(self.tree.encode()), 0)
        self.assertEqual(self.lib.CloseZip_kr(), 0)

    def test_replaces_existing_archive(self):
        archive = os.path.join(self.tmp, "out.zip")
        with open(archive, "wb") as f:
            f.write(b"old content that is not a zip" * 100)
        self.zip_tree(self.tree)
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())


if __name__ == "__main__":
    unittest.main(verbosity=2)
