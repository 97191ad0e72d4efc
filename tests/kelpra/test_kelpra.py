"""Kelpra's archives, read back by real zip readers."""
import ctypes
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

LIB = os.path.join(os.environ["LEXARO_APP_DIR"], "libkelpra.so")

# Zips argv[1] into argv[2] in a separate process, so a crash shows as a
# signal; RLIMIT_FSIZE (argv[3], bytes, 0 for none) makes writes beyond it
# fail as on a full disk (Python ignores SIGXFSZ). A second close must be
# harmless. Prints the three results.
ZIP_IN_CHILD = r"""
import ctypes, resource, sys
lib = ctypes.CDLL(sys.argv[4])
limit = int(sys.argv[3])
if limit:
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
created = lib.CreateZip_kr(sys.argv[2].encode())
added = lib.AddDir_kr(sys.argv[1].encode())
closed = lib.CloseZip_kr()
print(created, added, closed, lib.CloseZip_kr())
"""


def zip_in_child(folder, archive, size_limit=0):
    return subprocess.run([sys.executable, "-c", ZIP_IN_CHILD, folder, archive,
                           str(size_limit), LIB], capture_output=True, text=True)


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
        before = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(seconds=2)
        archive = self.zip_tree(self.tree)
        after = datetime.datetime.now() + datetime.timedelta(seconds=2)
        with zipfile.ZipFile(archive) as z:
            infos = {i.filename: i for i in z.infolist()}
            expected = set(self.files) - {"hidden/secret.txt"}
            self.assertEqual(set(infos), expected)  # no folder entries, hidden file left out
            for name, info in infos.items():
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED, name)
                # The time of the conversion (DOS time: even seconds), a valid date.
                self.assertTrue(before <= datetime.datetime(*info.date_time) <= after, (name, info.date_time))
                self.assertEqual(info.external_attr, 0, name)
                # minizip itself sets bit 0 when zlib finds the data to be text.
                self.assertEqual(info.internal_attr & ~1, 0, name)
                self.assertEqual(info.extra, b"", name)
                self.assertEqual(info.comment, b"", name)
                self.assertEqual(z.read(name), self.files[name], name)
            self.assertEqual(infos["word/media/empty.png"].file_size, 0)
            self.assertEqual(z.comment, b"")
        # The same date and time in the raw local headers, with a month and a day.
        stamp = zipfile.ZipFile(archive).infolist()[0].date_time
        dos_date = ((stamp[0] - 1980) << 9) | (stamp[1] << 5) | stamp[2]
        dos_time = (stamp[3] << 11) | (stamp[4] << 5) | (stamp[5] // 2)
        with open(archive, "rb") as f:
            data = f.read()
        offset = 0
        headers = 0
        while True:
            offset = data.find(b"PK\x03\x04", offset)
            if offset < 0:
                break
            self.assertEqual(data[offset + 10:offset + 12], dos_time.to_bytes(2, "little"))
            self.assertEqual(data[offset + 12:offset + 14], dos_date.to_bytes(2, "little"))
            self.assertGreaterEqual(stamp[1], 1)  # never month 0 or day 0
            self.assertGreaterEqual(stamp[2], 1)
            headers += 1
            offset += 4
        self.assertEqual(headers, len(self.files) - 1)
        result = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_entries_larger_than_a_chunk_round_trip(self):
        # Entries deflated in several pieces (a few MB each) and a deflated
        # size above the input (random bytes), checked by CRC-32 on reading
        # back with two readers.
        big = {
            "word/document.xml": b"".join(b'<w:r><w:t>%d l%d,%d</w:t></w:r>' % (i, i * 7, i * 3)
                                          for i in range(200000)),
            "word/media/noise.bin": os.urandom(300 * 1024),
            "word/media/large-noise.bin": os.urandom(5 << 20),
        }
        for name, data in big.items():
            with open(os.path.join(self.tree, name), "wb") as f:
                f.write(data)
        archive = self.zip_tree(self.tree)
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            for name, data in big.items():
                self.assertEqual(z.read(name), data, name)
            self.assertLess(z.getinfo("word/document.xml").compress_size, len(big["word/document.xml"]) // 4)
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
        self.assertEqual(self.lib.AddDir_kr(self.tree.encode()), -1)  # nothing open
        self.assertEqual(self.lib.CloseZip_kr(), 0)
        self.assertFalse(os.path.exists(missing))
        # Without any CreateZip_kr: nothing to add to, nothing to close.
        self.assertEqual(self.lib.AddDir_kr(self.tree.encode()), -1)
        self.assertEqual(self.lib.CloseZip_kr(), 0)

    def test_a_folder_that_cannot_be_read_fails_the_archive(self):
        archive = os.path.join(self.tmp, "out.zip")
        self.assertEqual(self.lib.CreateZip_kr(archive.encode()), 0)
        self.assertEqual(self.lib.AddDir_kr(os.path.join(self.tmp, "missing").encode()), -1)
        # Later good content does not make the archive whole again.
        self.assertEqual(self.lib.AddDir_kr(self.tree.encode()), -1)
        self.assertEqual(self.lib.CloseZip_kr(), -1)
        self.assertFalse(os.path.exists(archive))
        self.assertEqual(self.lib.CloseZip_kr(), 0)  # closed once only

    def test_full_disk(self):
        # Incompressible content larger than the room left.
        with open(os.path.join(self.tree, "word", "media", "big.bin"), "wb") as f:
            f.write(os.urandom(1 << 20))
        cases = [("file size limit", self.tmp, 64 * 1024)]
        tmpfs = os.path.join(self.tmp, "small")
        os.mkdir(tmpfs)
        mounted = os.geteuid() == 0 and subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", tmpfs]).returncode == 0
        if mounted:
            self.addCleanup(subprocess.run, ["umount", tmpfs])
            cases.append(("full tmpfs", tmpfs, 0))
        else:
            print("full tmpfs case skipped: needs root to mount", file=sys.stderr)
        for label, folder, limit in cases:
            with self.subTest(label):
                archive = os.path.join(folder, "out.zip")
                result = zip_in_child(self.tree, archive, limit)
                self.assertEqual(result.returncode, 0, result.stderr)  # no crash
                created, added, closed, again = map(int, result.stdout.split())
                self.assertEqual(created, 0)
                self.assertEqual(-1, min(added, closed))
                self.assertEqual(closed, -1)  # a failed archive never closes as good
                self.assertEqual(again, 0)
                self.assertFalse(os.path.exists(archive))

    def test_two_threads_write_two_archives_at_once(self):
        other = os.path.join(self.tmp, "other")
        os.makedirs(os.path.join(other, "word"))
        other_files = {"word/only-other-%d.xml" % i: os.urandom(20000) for i in range(20)}
        for name, data in other_files.items():
            with open(os.path.join(other, name), "wb") as f:
                f.write(data)
        expected = {self.tree: set(self.files) - {"hidden/secret.txt"}, other: set(other_files)}
        failures = []

        def work(folder, tag):
            for i in range(30):
                archive = os.path.join(self.tmp, "%s-%d.zip" % (tag, i))
                results = (self.lib.CreateZip_kr(archive.encode()),
                           self.lib.AddDir_kr(folder.encode()), self.lib.CloseZip_kr())
                if results != (0, 0, 0):
                    failures.append((tag, i, results))
                    continue
                with zipfile.ZipFile(archive) as z:
                    if set(z.namelist()) != expected[folder] or z.testzip() is not None:
                        failures.append((tag, i, sorted(z.namelist())))

        threads = [threading.Thread(target=work, args=(self.tree, "a")),
                   threading.Thread(target=work, args=(other, "b"))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])

    def test_replaces_existing_archive(self):
        archive = os.path.join(self.tmp, "out.zip")
        with open(archive, "wb") as f:
            f.write(b"old content that is not a zip" * 100)
        self.zip_tree(self.tree)
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())


if __name__ == "__main__":
    unittest.main(verbosity=2)
