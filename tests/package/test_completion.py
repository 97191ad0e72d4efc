"""bash completion of lexaro-convert: options, option values and PDF files."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

MANUAL = os.path.join(os.environ["LEXARO_SOURCE_DIR"], "packaging", "man", "lexaro-convert.1.md")
CONVERT = os.path.join(os.environ["LEXARO_APP_DIR"], "lexaro-convert")
SCRIPT = os.path.join(os.environ["LEXARO_SOURCE_DIR"], "packaging", "completion", "lexaro-convert")
NPROC = int(subprocess.run(["nproc"], capture_output=True, text=True).stdout)
BATCH = os.path.join(os.environ["LEXARO_APP_DIR"], "lexaro-batch")
BATCH_SCRIPT = os.path.join(os.environ["LEXARO_SOURCE_DIR"], "packaging", "completion", "lexaro-batch")
BATCH_MANUAL = os.path.join(os.environ["LEXARO_SOURCE_DIR"], "packaging", "man", "lexaro-batch.1.md")
TEN_PAGES = os.path.join(os.environ["LEXARO_FIXTURES"], "ten-pages.pdf")


def complete(words, cwd, script=SCRIPT, function="_lexaro_convert"):
    """The completions bash offers for the last of words (the word being typed)."""
    quoted = " ".join("'%s'" % w.replace("'", "'\\''") for w in words)
    program = ("source '%s'\n" % script + "COMP_WORDS=(%s)\n" % quoted + "COMP_CWORD=%d\n" % (len(words) - 1) +
               function + "\n" + 'printf "%s\\n" "${COMPREPLY[@]}"\n')
    r = subprocess.run(["bash", "--norc", "--noprofile", "-c", program], capture_output=True, text=True, cwd=cwd)
    assert r.returncode == 0, r.stderr
    return sorted(line for line in r.stdout.splitlines() if line)


class CompletionTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        for name in ("report.pdf", "SCAN.PDF", "notes.txt", "-x.pdf", "old.docx"):
            open(os.path.join(self.tmp, name), "w").close()
        os.mkdir(os.path.join(self.tmp, "folder"))
        shutil.copy(TEN_PAGES, os.path.join(self.tmp, "ten.pdf"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_cases(self):
        cases = [
            (["lexaro-convert", "--p"], ["--pages", "--password", "--password-stdin"]),
            (["lexaro-convert", "--l"], ["--layout"]),
            (["lexaro-convert", "-"], None),  # checked below: every option
            (["lexaro-convert", ""], ["-x.pdf", "SCAN.PDF", "folder", "report.pdf", "ten.pdf"]),
            (["lexaro-convert", "r"], ["report.pdf"]),
            (["lexaro-convert", "-o", ""], ["folder"]),
            (["lexaro-convert", "--output-dir", "f"], ["folder"]),
            (["lexaro-convert", "-O", ""], ["folder", "old.docx"]),
            (["lexaro-convert", "--q"], ["--quiet"]),
            (["lexaro-convert", "--v"], ["--version"]),
            (["lexaro-convert", "-j", "1"], [str(n) for n in range(1, NPROC + 1) if str(n).startswith("1")]),
            (["lexaro-convert", "--password", ""], []),
            (["lexaro-convert", "-p", ""], ["all"]),
            (["lexaro-convert", "ten.pdf", "-p", ""], ["1-10", "all"]),
            (["lexaro-convert", "--t"], ["--timestamp"]),
            (["lexaro-convert", "--layout", ""], ["editable", "exact"]),
            (["lexaro-convert", "--layout", "ed"], ["editable"]),
            (["lexaro-convert", "ten.pdf", "--pages", "1"], ["1-10"]),
            # After "--" a word starting with a dash is a file.
            (["lexaro-convert", "--", "-"], ["-x.pdf"]),
        ]
        if shutil.which("pdfinfo") is None:
            cases = [c for c in cases if "ten.pdf" not in c[0]]
        for words, expected in cases:
            with self.subTest(words=words):
                got = complete(words, self.tmp)
                if expected is None:
                    for option in ("-o", "--output-dir", "-O", "--output", "--pages", "-j", "--jobs", "-q", "-h",
                                   "--help", "--version", "--password-stdin", "--timestamp", "--"):
                        self.assertIn(option, got)
                    self.assertNotIn("-x.pdf", got)
                else:
                    self.assertEqual(got, sorted(expected))


class OptionsAgreeTest(unittest.TestCase):
    def test_every_option_of_the_usage_is_completed_and_in_the_manual(self):
        usage = subprocess.run([CONVERT, "--help"], capture_output=True, text=True, check=True).stdout
        options = set(re.findall(r"^ +(-\w)?,? ?(--[\w-]+)", usage, re.M))
        flat = {o for pair in options for o in pair if o}
        self.assertGreaterEqual(len(flat), 12, flat)
        completed = set(complete(["lexaro-convert", "-"], "/"))
        with open(MANUAL) as f:
            manual = f.read().replace("\\-", "-")
        for option in flat:
            self.assertIn(option, completed)
            self.assertIn("**%s**" % option, manual)


class BatchCompletionTest(unittest.TestCase):
    """lexaro-batch: its options, their values, and inputs (folders, PDF
    files, lists of paths)."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        for name in ("report.pdf", "SCAN.PDF", "paths.txt", "notes.md", "old.docx"):
            open(os.path.join(self.tmp, name), "w").close()
        os.mkdir(os.path.join(self.tmp, "archive"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def complete(self, words):
        return complete(["lexaro-batch"] + words, self.tmp, BATCH_SCRIPT, "_lexaro_batch")

    def test_cases(self):
        cases = [
            (["--o"], ["--ocr", "--ocr-lang", "--out"]),
            (["--l"], ["--layout", "--local"]),
            ([""], ["SCAN.PDF", "archive", "paths.txt", "report.pdf"]),
            (["--out", ""], ["archive"]),
            (["--local", "1"], [str(n) for n in range(1, NPROC + 1) if str(n).startswith("1")]),
            (["--layout", ""], ["editable", "exact"]),
            (["--ocr", "f"], ["force"]),
            (["--scheduler", "t"], ["tcp://", "tls://"]),
            (["--converter", "o"], ["old.docx"]),
            (["--timeout", ""], []),
            (["--out", "archive", "r"], ["report.pdf"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.complete(words), sorted(expected))

    def test_every_option_of_the_usage_is_completed_and_in_the_manual(self):
        usage = subprocess.run(["/usr/bin/python3", BATCH, "--help"], capture_output=True, text=True,
                               check=True).stdout
        flat = set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", usage.split("options:")[-1]))
        self.assertGreaterEqual(len(flat), 15, flat)
        completed = set(self.complete(["-"]))
        with open(BATCH_MANUAL) as f:
            manual = f.read().replace("\\-", "-")
        for option in flat:
            self.assertIn(option, completed)
            self.assertIn("**%s**" % option, manual)


if __name__ == "__main__":
    unittest.main(verbosity=2)
