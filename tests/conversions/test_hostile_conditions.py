"""lexaro-convert under hostile conditions: -O aimed at things that are not
files, signals from a closed terminal, a closed pipe or a file-size limit, a
full disk, a folder it may not write, a socket given as input."""
import os
import pty
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_conversion_safety import CONVERT, leftovers, run, text_pages, write_pdf  # noqa: E402

NOBODY = 65534


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


class HostileConditionsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-hostile-")
        # Registered first, so it runs after the test's own cleanups (unmounting).
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(self.out)
        self.private_tmp = os.path.join(self.tmp, "tmp")
        os.makedirs(self.private_tmp)
        self.env = dict(os.environ, TMPDIR=self.private_tmp)
        self.pdf = write_pdf(os.path.join(self.tmp, "in", "two.pdf"), text_pages(2, "two", 3))


    def long_pdf(self):
        """3,000 pages: long enough to be stopped mid-run."""
        path = os.path.join(self.tmp, "big.pdf")
        ten = os.path.join(os.environ["LEXARO_FIXTURES"], "ten-pages.pdf")
        subprocess.run(["qpdf", "--empty", "--pages"] + [ten] * 300 + ["--", path], check=True)
        return path

    def assert_no_docx_anywhere(self):
        for folder, _, files in os.walk(self.tmp):
            written = [f for f in files if f.endswith(".docx") and stat.S_ISREG(os.lstat(os.path.join(folder, f)).st_mode)]
            self.assertEqual(written, [], folder)
            self.assertEqual(leftovers(folder), [], folder)

    # -O replaces a regular file or a link, nothing else.
    def test_output_file_that_is_not_a_file_is_refused(self):
        fifo = os.path.join(self.tmp, "fifo.docx")
        os.mkfifo(fifo)
        listening = socket.socket(socket.AF_UNIX)
        sock = os.path.join(self.tmp, "socket.docx")
        listening.bind(sock)
        self.addCleanup(listening.close)
        stdout_like = os.path.join(self.tmp, "stdout.docx")
        os.symlink(fifo, stdout_like)  # as /dev/stdout leads to a pipe
        folder = os.path.join(self.tmp, "folder.docx")
        os.makedirs(folder)
        cases = [(fifo, "is a FIFO", stat.S_ISFIFO), (sock, "is a socket", stat.S_ISSOCK),
                 (stdout_like, "is a symbolic link to a FIFO", stat.S_ISLNK), (folder, "is a folder", stat.S_ISDIR)]
        if os.geteuid() == 0:
            device = os.path.join(self.tmp, "null.docx")
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            cases.append((device, "is a character device", stat.S_ISCHR))
        for target, words, kind in cases:
            with self.subTest(target=os.path.basename(target)):
                result = run(["-O", target, self.pdf], env=self.env, timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(target + " " + words, result.stderr)
                self.assertTrue(kind(os.lstat(target).st_mode), "the target was replaced")
                self.assertEqual(result.stdout, "")
                self.assert_no_docx_anywhere()

    def test_output_file_replaces_a_file_or_a_link_but_never_what_a_link_leads_to(self):
        plain = os.path.join(self.tmp, "plain.docx")
        with open(plain, "w") as f:
            f.write("old")
        kept = os.path.join(self.tmp, "kept.txt")
        with open(kept, "w") as f:
            f.write("keep me")
        link = os.path.join(self.tmp, "link.docx")
        os.symlink(kept, link)
        for target in (plain, link):
            with self.subTest(target=os.path.basename(target)):
                result = run(["-O", target, self.pdf], env=self.env, timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), target)
                self.assertTrue(stat.S_ISREG(os.lstat(target).st_mode))
                self.assertTrue(zipfile.is_zipfile(target))
        with open(kept) as f:
            self.assertEqual(f.read(), "keep me")

    def test_output_to_standard_output(self):
        result = subprocess.run([CONVERT, "-O", "-", self.pdf], capture_output=True, env=self.env, timeout=120,
                                cwd=self.tmp)
        self.assertEqual(result.returncode, 0, result.stderr)
        docx = os.path.join(self.tmp, "piped.docx")
        with open(docx, "wb") as f:
            f.write(result.stdout)
        with zipfile.ZipFile(docx) as z:
            self.assertIsNone(z.testzip())
            self.assertIn("two page 1 line 0", z.read("word/document.xml").decode())
        os.remove(docx)
        self.assert_no_docx_anywhere()
        self.assertEqual(os.listdir(self.private_tmp), [])
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "-")))
        # Not onto a terminal.
        master, slave = pty.openpty()
        try:
            tty = subprocess.run([CONVERT, "-O", "-", self.pdf], stdout=slave, stderr=subprocess.PIPE, text=True,
                                 env=self.env, timeout=60)
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(tty.returncode, 2)
        self.assertIn("standard output, which is a terminal", tty.stderr)
        self.assert_no_docx_anywhere()

    # SIGHUP and SIGPIPE stop the run as SIGINT and SIGTERM do.
    def test_hangup_and_broken_pipe_leave_nothing_behind(self):
        big = self.long_pdf()
        for sig in (signal.SIGHUP, signal.SIGPIPE):
            with self.subTest(signal=sig.name):
                proc = subprocess.Popen([CONVERT, "-o", self.out, big], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=self.env)
                while not leftovers(self.out):
                    self.assertIsNone(proc.poll(), "finished before it could be stopped")
                    time.sleep(0.02)
                proc.send_signal(sig)
                proc.communicate(timeout=120)
                self.assertEqual(proc.returncode, -sig)
                self.assertEqual(os.listdir(self.out), [])
                self.assertEqual(os.listdir(self.private_tmp), [])

    # A write that fails stops the job at once and says why, in one message.
    def test_a_failed_write_names_its_cause_once(self):
        long_pdf = write_pdf(os.path.join(self.tmp, "long.pdf"), text_pages(40, "full"))

        def size_limit(ignore):
            def apply():
                if ignore:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (128 * 1024, 128 * 1024))
            return apply

        cases = [("file-size limit, SIGXFSZ ignored", self.out, size_limit(True), None,
                  "the file-size limit was reached"),
                 ("file-size limit, SIGXFSZ by default", self.out, size_limit(False), None,
                  "the file-size limit was reached")]
        if os.geteuid() == 0:
            small = os.path.join(self.tmp, "small")
            os.makedirs(small)
            if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=192k", "tmpfs", small]).returncode == 0:
                self.addCleanup(subprocess.run, ["umount", small])
                cases.append(("full disk", small, None, None, "no space left on the output folder's disk"))
            locked = os.path.join(self.tmp, "locked")
            os.makedirs(locked, mode=0o755)
            os.chmod(self.tmp, 0o755)
            os.chmod(os.path.dirname(long_pdf), 0o755)
            os.chmod(long_pdf, 0o644)
            if subprocess.run([CONVERT, "--version"], preexec_fn=as_nobody, capture_output=True).returncode == 0:
                cases.append(("another user's folder", locked, as_nobody, {}, "permission denied"))
            else:
                print("permission case skipped: nobody cannot run the converter from this build folder",
                      file=sys.stderr)
        else:
            print("full disk and permission cases skipped: they need root", file=sys.stderr)
        for label, folder, preexec, env, cause in cases:
            with self.subTest(label):
                result = run(["-q", "-o", folder, long_pdf], preexec_fn=preexec,
                             env=dict(self.env, TMPDIR="/tmp") if env is not None else self.env)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn("long.pdf", lines[0])
                self.assertIn(cause, lines[0])
                self.assertEqual(os.listdir(folder), [])

    def test_a_socket_as_input_is_not_a_regular_file(self):
        listening = socket.socket(socket.AF_UNIX)
        sock = os.path.join(self.tmp, "socket.pdf")
        listening.bind(sock)
        self.addCleanup(listening.close)
        result = run(["-o", self.out, sock], env=self.env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("socket.pdf: not a regular file", result.stderr)
        self.assertEqual(os.listdir(self.out), [])


if __name__ == "__main__":
    unittest.main()
