"""cmake --install lays out one application folder and links the commands;
programs, built or installed, look for libraries beside themselves only."""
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
        for name in ("lexaro", "lexaro-convert", "vantrel", "libkelpra.so", "liblexaro-recognition.so", "lexaro-batch",
                     "lexaro_batch/main.py"):
            self.assertTrue(os.path.isfile(os.path.join(app, name)), name)
        for name in ("lexaro", "lexaro-convert", "lexaro-batch", "vantrel"):
            link = os.path.join(self.prefix, "bin", name)
            self.assertTrue(os.path.islink(link), name)
            self.assertEqual(os.path.realpath(link), os.path.join(app, name))

    def test_converter_runs_through_its_link_from_another_folder(self):
        out = os.path.join(self.tmp, "out")
        r = subprocess.run([os.path.join(self.prefix, "bin", "lexaro-convert"), "-o", out, SAMPLE],
                           capture_output=True, text=True, cwd="/", timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.isfile(r.stdout.strip()))

    def test_installed_converter_finds_its_recognition_module(self):
        # Tesseract is loaded from the module beside the program when a page is read.
        out = os.path.join(self.tmp, "read")
        r = subprocess.run([os.path.join(self.prefix, "bin", "lexaro-convert"), "--ocr", "force", "--ocr-lang", "eng",
                            "--ocr-report", "-p", "1", "-o", out, SAMPLE],
                           capture_output=True, text=True, cwd="/", timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(r.stderr, r"page 1: [1-9][0-9]* words recognised", r.stderr)
        self.assertNotIn("could not be recognised", r.stderr)


class LibrarySearchTest(unittest.TestCase):
    """An empty RUNPATH entry makes the loader search the working directory,
    so a file dropped there could replace a library of ours."""

    def test_run_paths_name_only_the_program_folder(self):
        app = os.path.join(BUILD, "app")
        for name in ("lexaro", "lexaro-convert", "vantrel", "libkelpra.so", "liblexaro-recognition.so"):
            r = subprocess.run(["readelf", "-d", os.path.join(app, name)], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            paths = [line.split("[", 1)[1].rstrip("]") for line in r.stdout.splitlines()
                     if "(RUNPATH)" in line or "(RPATH)" in line]
            self.assertEqual(paths, ["$ORIGIN"], name)

    def test_a_library_in_the_working_folder_is_not_loaded(self):
        with tempfile.TemporaryDirectory() as folder:
            for lib in ("libz.so.1", "libpoppler.so.126", "libc.so.6"):
                with open(os.path.join(folder, lib), "w") as f:
                    f.write("not a library")
            r = subprocess.run([os.path.join(BUILD, "app", "lexaro-convert"), "--version"],
                               capture_output=True, text=True, cwd=folder, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("lexaro-convert", r.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
