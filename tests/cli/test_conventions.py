"""lexaro-convert's command-line conventions: --version, the progress line on a
terminal, -q, -O, "--" and the exit codes."""
import os
import pty
import select
import shutil
import subprocess
import tempfile
import unittest
import zipfile

APP = os.environ["LEXARO_APP_DIR"]
FIX = os.environ["LEXARO_FIXTURES"]
SOURCE = os.environ["LEXARO_SOURCE_DIR"]
SAMPLE = os.path.join(SOURCE, "samples", "sample.pdf")
TEN_PAGES = os.path.join(FIX, "ten-pages.pdf")
CONVERT = os.path.join(APP, "lexaro-convert")


def clean_env():
    env = dict(os.environ)
    env.pop("LEXARO_PASSWORD", None)
    return env


def run(args, **kw):
    return subprocess.run([CONVERT] + args, capture_output=True, text=True, env=clean_env(), timeout=120, **kw)


def run_on_terminal(args, cwd=None):
    """Runs with stderr on a pseudo-terminal; returns (exit code, stdout, what the terminal got)."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([CONVERT] + args, stdout=subprocess.PIPE, stderr=slave, stdin=subprocess.DEVNULL,
                            env=clean_env(), cwd=cwd)
    os.close(slave)
    terminal = b""
    while True:
        ready, _, _ = select.select([master], [], [], 120)
        if not ready:
            proc.kill()
            break
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: the child closed its end
            break
        if not chunk:
            break
        terminal += chunk
    os.close(master)
    out = proc.stdout.read().decode()
    proc.stdout.close()
    return proc.wait(timeout=120), out, terminal.decode()


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project(Lexaro VERSION "):
                return line.split()[2]
    raise AssertionError("no project version")


class ConventionsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.out = os.path.join(self.tmp, "out")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def stage(self, source, name):
        target = os.path.join(self.tmp, name)
        shutil.copy(source, target)
        return target

    def test_version(self):
        r = run(["--version"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, "lexaro-convert %s\n" % project_version())
        self.assertEqual(r.stderr, "")

    def test_progress_line_on_a_terminal(self):
        code, out, terminal = run_on_terminal(["-o", self.out, TEN_PAGES])
        self.assertEqual(code, 0, terminal)
        # While page N is worked on, N - 1 pages are done.
        for n in (1, 5, 10):
            self.assertIn("ten-pages.pdf: page %d of 10 (%d%%)" % (n, (n - 1) * 10), terminal)
        # The line is redrawn in place and left standing when the file is done.
        self.assertIn("\r", terminal)
        self.assertTrue(terminal.endswith("ten-pages.pdf: page 10 of 10 (100%)\x1b[K\r\n"), repr(terminal[-80:]))
        # stdout still carries only the path.
        self.assertEqual(len(out.splitlines()), 1)
        self.assertTrue(os.path.isfile(out.strip()))

    def test_progress_counts_the_selected_pages(self):
        code, _out, terminal = run_on_terminal(["-o", self.out, "-p", "2,4,9", TEN_PAGES])
        self.assertEqual(code, 0, terminal)
        self.assertIn("page 1 of 3 (0%)", terminal)
        self.assertIn("page 2 of 3 (33%)", terminal)
        self.assertIn("page 3 of 3 (100%)", terminal)
        self.assertNotIn("of 10", terminal)

    def test_no_progress_when_quiet_or_piped(self):
        code, _out, terminal = run_on_terminal(["-q", "-o", self.out, TEN_PAGES])
        self.assertEqual(code, 0, terminal)
        self.assertEqual(terminal, "")
        r = run(["-o", self.out, TEN_PAGES])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "")

    def test_quiet_keeps_the_failure_lines(self):
        code, _out, terminal = run_on_terminal(["-q", "-o", self.out, os.path.join(self.tmp, "missing.pdf")])
        self.assertEqual(code, 1)
        self.assertIn("missing.pdf", terminal)

    def test_failure_line_starts_on_a_clean_line(self):
        damaged = self.stage(os.path.join(FIX, "damaged.pdf"), "damaged.pdf")
        code, _out, terminal = run_on_terminal(["-o", self.out, TEN_PAGES, damaged])
        self.assertEqual(code, 1)
        lines = terminal.replace("\r\n", "\n").split("\n")
        failure = [line for line in lines if "damaged.pdf" in line]
        self.assertEqual(len(failure), 1, terminal)
        self.assertTrue(failure[0].startswith("lexaro-convert: "), repr(failure[0]))

    def test_exact_output_file(self):
        target = os.path.join(self.tmp, "new folder", "exact name.docx")
        r = run(["-O", target, SAMPLE])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, target + "\n")
        self.assertTrue(zipfile.is_zipfile(target))
        # Nothing else is left beside it: no dated file, no working folder.
        self.assertEqual(os.listdir(os.path.dirname(target)), ["exact name.docx"])

    def test_exact_output_file_relative_and_long_form(self):
        r = run(["--output", "result.docx", SAMPLE], cwd=self.tmp)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(zipfile.is_zipfile(os.path.join(self.tmp, "result.docx")))

    def test_exact_output_file_replaces_only_on_success(self):
        target = os.path.join(self.tmp, "kept.docx")
        with open(target, "w") as f:
            f.write("previous")
        damaged = self.stage(os.path.join(FIX, "damaged.pdf"), "damaged.pdf")
        r = run(["-O", target, damaged])
        self.assertEqual(r.returncode, 1)
        with open(target) as f:
            self.assertEqual(f.read(), "previous")
        self.assertEqual(sorted(os.listdir(self.tmp)), ["damaged.pdf", "kept.docx"])
        r = run(["-O", target, SAMPLE])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(zipfile.is_zipfile(target))

    def test_end_of_options(self):
        dashed = self.stage(SAMPLE, "-x.pdf")
        r = run(["-o", self.out, "--", "-x.pdf"], cwd=self.tmp)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.path.basename(r.stdout.strip()), "-x.docx")
        r = run(["-O", "dashed.docx", "--", os.path.basename(dashed)], cwd=self.tmp)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(zipfile.is_zipfile(os.path.join(self.tmp, "dashed.docx")))

    def test_exit_codes(self):
        missing = os.path.join(self.tmp, "missing.pdf")
        own = self.stage(SAMPLE, "own.pdf")
        folder = os.path.join(self.tmp, "a folder")
        os.mkdir(folder)
        cases = [
            ([SAMPLE], 0),
            (["-q", SAMPLE], 0),
            ([SAMPLE, missing], 1),
            ([missing], 1),
            ([], 2),
            (["-x.pdf"], 2),  # an option, unknown, without "--"
            (["--bogus", SAMPLE], 2),
            (["-O"], 2),
            (["-O", "x.docx", SAMPLE, SAMPLE], 2),  # an exact name for two files
            (["-O", "x.docx", "-o", self.out, SAMPLE], 2),
            (["-O", folder, SAMPLE], 2),  # a folder is not a file name
            (["--version", "--bogus"], 2),
            (["-O", own, own], 2),  # would replace the PDF itself
            (["-O", "./own.pdf", "own.pdf"], 2),
        ]
        for args, code in cases:
            with self.subTest(args=args):
                r = run(["-o", self.out] + args if code != 2 or not args else args, cwd=self.tmp)
                self.assertEqual(r.returncode, code, r.stderr)
                if code == 2:
                    # One line and a hint, not the whole help.
                    self.assertEqual(len(r.stderr.splitlines()), 2, r.stderr)
                    self.assertIn("--help", r.stderr)
                    self.assertEqual(r.stdout, "")
        self.assertEqual(os.listdir(folder), [])
        with open(own, "rb") as a, open(SAMPLE, "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_usage_documents_the_exit_codes_and_options(self):
        text = run(["--help"]).stdout
        for needle in ("--version", "-q, --quiet", "--embed-fonts", "-O, --output FILE", "-o, --output-dir DIR", "\n  --  ",
                       "\n  0  ", "\n  1  ", "\n  2  "):
            self.assertIn(needle, text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
