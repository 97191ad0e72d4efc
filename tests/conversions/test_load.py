"""The load run: ten lexaro-convert processes at once, each converting 20
files of the same names into one folder. Every output is a whole package with
the text of its own input, no name is given twice, nothing is left over."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_conversion_safety import CONVERT, body_text, leftovers, write_pdf  # noqa: E402

BATCHES = 10
FILES = 20


class LoadTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-load-")
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(self.out)
        self.private_tmp = os.path.join(self.tmp, "tmp")
        os.makedirs(self.private_tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_ten_batches_into_one_folder(self):
        batches = []
        for b in range(BATCHES):
            files = []
            for f in range(FILES):
                path = os.path.join(self.tmp, "in%d" % b, "file%02d.pdf" % f)
                write_pdf(path, [["batch%d file%d" % (b, f), "second line of file %d" % f]] * (1 + f % 2))
                files.append(path)
            batches.append(files)
        env = dict(os.environ, TMPDIR=self.private_tmp)
        procs = [subprocess.Popen([CONVERT, "-q", "-o", self.out] + files, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, env=env) for files in batches]
        outputs = {}
        for b, proc in enumerate(procs):
            stdout, stderr = proc.communicate(timeout=600)
            self.assertEqual(proc.returncode, 0, stderr)
            self.assertEqual(stderr, "")
            paths = stdout.split("\n")[:-1]
            self.assertEqual(len(paths), FILES, stdout)
            for f, path in enumerate(paths):
                self.assertNotIn(path, outputs)
                outputs[path] = "batch%d file%d" % (b, f)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(os.path.basename(p) for p in outputs))
        for path, words in outputs.items():
            with zipfile.ZipFile(path) as z:
                self.assertIsNone(z.testzip(), path)
                for part in ("[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml"):
                    ET.fromstring(z.read(part))
            self.assertIn(words, body_text(path), path)
        self.assertEqual(leftovers(self.out), [])
        self.assertEqual(os.listdir(self.private_tmp), [])


if __name__ == "__main__":
    unittest.main()
