"""lexaro-convert -j N: worker processes give the same results and messages as
a sequential run."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from text_pdf import text_pdf  # noqa: E402

APP = os.environ.get("LEXARO_APP_DIR", "build/app/")
CONVERT = os.path.join(APP, "lexaro-convert")
STAMP = re.compile(r" \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.docx$")


def write_pdf(path, pages):
    """A small valid PDF with one line of Helvetica text per page."""
    contents = ["BT /F1 12 Tf 72 720 Td (Page %d of %s) Tj ET" % (n + 1, os.path.basename(path))
                for n in range(pages)]
    with open(path, "wb") as f:
        f.write(text_pdf(contents))


def run(args, stdin=None):
    p = subprocess.run([CONVERT] + args, input=stdin, capture_output=True, text=True, timeout=300)
    return p.returncode, p.stdout.splitlines(), p.stderr.splitlines()


def running(pid):
    """False for a process that has ended (a zombie waiting to be reaped)."""
    try:
        with open("/proc/%s/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def unstamped(lines):
    return [STAMP.sub(".docx", line) for line in lines]


class JobsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lexaro-jobs-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def batch(self):
        """Ten files, the seventh not a PDF."""
        files = []
        for i in range(10):
            path = os.path.join(self.dir, "in", "doc%02d.pdf" % i)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if i == 6:
                with open(path, "w") as f:
                    f.write("this is no PDF\n")
            else:
                write_pdf(path, 1 + i % 3)
            files.append(path)
        return files

    def assert_packages(self, stdout_lines, count):
        self.assertEqual(len(stdout_lines), count)
        for line in stdout_lines:
            self.assertTrue(os.path.isfile(line), line)
            with zipfile.ZipFile(line) as z:
                self.assertIn("word/document.xml", z.namelist())

    def test_parallel_matches_sequential(self):
        files = self.batch()
        results = {}
        for jobs in (1, 2, 4):
            out = os.path.join(self.dir, "out%d" % jobs)
            code, stdout, stderr = run(["-j", str(jobs), "-o", out] + files)
            self.assert_packages(stdout, 9)
            # Paths in file order, with only the folder differing.
            self.assertEqual([os.path.basename(s) for s in unstamped(stdout)],
                             ["doc%02d.docx" % i for i in range(10) if i != 6])
            self.assertEqual(sorted(os.listdir(out)), sorted(os.path.basename(s) for s in stdout),
                             "working folders left behind")
            results[jobs] = (code, [s.replace(out, "OUT") for s in unstamped(stdout)], stderr)
        self.assertEqual(results[1][0], 1)
        self.assertEqual(len(results[1][2]), 1)
        self.assertIn("doc06.pdf: not a PDF file", results[1][2][0])
        self.assertEqual(results[2], results[1])
        self.assertEqual(results[4], results[1])

    def test_all_good_exits_zero(self):
        files = [f for i, f in enumerate(self.batch()) if i != 6]
        code, stdout, stderr = run(["-j", "3", "-o", os.path.join(self.dir, "out")] + files)
        self.assertEqual((code, stderr), (0, []))
        self.assert_packages(stdout, 9)

    def test_same_base_name_into_one_folder(self):
        # Both jobs would share one scratch folder below the output folder.
        files = []
        for sub in ("a", "b", "c"):
            path = os.path.join(self.dir, sub, "report.pdf")
            os.makedirs(os.path.dirname(path))
            write_pdf(path, 20)
            files.append(path)
        out = os.path.join(self.dir, "out")
        code, stdout, stderr = run(["-j", "3", "-o", out] + files)
        self.assertEqual((code, stderr), (0, []))
        self.assertEqual(len(stdout), 3)
        self.assertFalse(os.path.exists(os.path.join(out, "report")))
        with zipfile.ZipFile(stdout[-1]) as z:
            self.assertIsNone(z.testzip())

    def test_password_reaches_workers(self):
        files = [f for i, f in enumerate(self.batch()) if i < 3]
        locked = os.path.join(self.dir, "in", "locked.pdf")
        subprocess.run(["qpdf", "--encrypt", "s3cret pw", "owner", "256", "--", files[0], locked], check=True)
        files.insert(1, locked)
        out = os.path.join(self.dir, "out")
        for jobs in ("1", "3"):
            code, stdout, stderr = run(["-j", jobs, "-o", out, "--password-stdin"] + files, stdin="s3cret pw\n")
            self.assertEqual((code, stderr), (0, []), jobs)
            self.assertEqual(len(stdout), 4)
            code, stdout, stderr = run(["-j", jobs, "-o", out] + files)
            self.assertEqual(code, 1)
            self.assertEqual(len(stdout), 3)
            self.assertEqual(len(stderr), 1)
            self.assertIn("locked.pdf: the PDF needs a password", stderr[0])

    def test_a_worker_without_files_left_ends_while_another_converts(self):
        short = [os.path.join(self.dir, "short%d.pdf" % i) for i in range(2)]
        for path in short:
            write_pdf(path, 1)
        long = os.path.join(self.dir, "long.pdf")
        write_pdf(long, 3000)
        out = os.path.join(self.dir, "out")
        # The long file goes to the second worker; the first takes both short ones.
        proc = subprocess.Popen([CONVERT, "-j", "2", "-o", out, short[0], long, short[1]],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        children = "/proc/%d/task/%d/children" % (proc.pid, proc.pid)
        seen = []  # (worker count, whether the long file's .docx exists yet)
        deadline = time.monotonic() + 240
        while proc.poll() is None and time.monotonic() < deadline:
            try:
                with open(children) as f:
                    count = sum(1 for pid in f.read().split() if running(pid))
            except OSError:
                break
            done = os.path.isdir(out) and any(n.startswith("long") and n.endswith(".docx") for n in os.listdir(out))
            if not seen or seen[-1] != (count, done):
                seen.append((count, done))
            time.sleep(0.01)
        stdout, stderr = proc.communicate(timeout=240)
        self.assertEqual(proc.returncode, 0, stderr)
        self.assert_packages(stdout.splitlines(), 3)
        # The worker that took both short files ended before the long file was
        # written, not at the end of the run.
        self.assertIn((2, False), seen)
        self.assertIn((1, False), seen, seen)

    def test_bad_job_counts(self):
        pdf = os.path.join(self.dir, "one.pdf")
        write_pdf(pdf, 1)
        for args in (["-j", "0"], ["-j", "x"], ["-j", "65"], ["--jobs", "-1"], ["-j"], ["-j", ""]):
            code, stdout, stderr = run(args + [pdf] if args != ["-j"] else [pdf] + args)
            self.assertEqual(code, 2, args)
            self.assertEqual(stdout, [])
            # One line saying what is wrong, and where the help is.
            self.assertEqual(len(stderr), 2, stderr)
            self.assertIn("-j", stderr[0])
            self.assertIn("--help", stderr[1])


if __name__ == "__main__":
    unittest.main()
