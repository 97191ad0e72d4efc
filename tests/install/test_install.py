"""cmake --install lays out one application folder and links the commands."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = sys.argv.pop(1)
SAMPLE = os.path.join(os.environ["LEXARO_SOURCE_DIR"], "samples", "sample.pdf")


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.prefix = os.path.join(self.tmp, "prefix")
        r = subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_layout_and_links(self):
        app = os.path.join(self.prefix, "lib", "lexaro")
        for name in ("lexaro", "lexaro-convert", "vantrel", "libkelpra.so"):
            self.assertTrue(os.path.isfile(os.path.join(app, name)), name)
        for name in ("lexaro", "lexaro-convert", "vantrel"):
            link = os.path.join(self.prefix, "bin", name)
            self.assertTrue(os.path.islink(link), name)
            self.assertEqual(os.path.realpath(link), os.path.join(app, name))

    def test_converter_runs_through_its_link_from_another_folder(self):
        out = os.path.join(self.tmp, "out")
        r = subprocess.run([os.path.join(self.prefix, "bin", "lexaro-convert"), "-o", out, SAMPLE],
                           capture_output=True, text=True, cwd="/", timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.isfile(r.stdout.strip()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
