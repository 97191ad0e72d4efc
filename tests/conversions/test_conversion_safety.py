"""lexaro-convert never collides, leaks or reports a failure as success:
private working folders, exclusive output names, failures that fail the
file, clean stops."""
import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from text_pdf import text_pdf  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
CONVERT = os.path.join(APP, "lexaro-convert")
WORD_MAX_TWIPS = 22 * 1440


def pdf_bytes(pages, box=(612, 792)):
    """A PDF with one page per entry of pages: a list of text lines, or None
    for a page with no content at all."""
    contents = []
    for lines in pages:
        ops = ""
        if lines:
            ops = "BT /F1 11 Tf 14 TL 72 %d Td " % (box[1] - 72)
            ops += " ".join("(%s) '" % line for line in lines) + " ET"
        contents.append(ops)
    return text_pdf(contents, box)


def write_pdf(path, pages, box=(612, 792)):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(pdf_bytes(pages, box))
    return path


def text_pages(count, word, lines=45):
    return [["%s page %d line %d %s" % (word, p + 1, n, "lorem ipsum dolor sit amet " * 2)
             for n in range(lines)] for p in range(count)]


def run(args, timeout=300, **kw):
    return subprocess.run([CONVERT] + args, capture_output=True, text=True, timeout=timeout, **kw)


def document_xml(path):
    with zipfile.ZipFile(path) as z:
        return z.read("word/document.xml").decode("utf-8")


def body_text(path):
    return "".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", document_xml(path)))


def leftovers(folder):
    return [n for n in os.listdir(folder) if n.startswith(".lexaro-") or n.endswith(".part")] \
        if os.path.isdir(folder) else []


def limit_file_size(size):
    def apply():
        # Writes past the limit fail with EFBIG, as on a full disk.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return apply


class ConversionSafetyTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-safety-")
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(self.out)
        # The converter's own temporary folders (Poppler's data) land here.
        self.private_tmp = os.path.join(self.tmp, "tmp")
        os.makedirs(self.private_tmp)
        self.env = dict(os.environ, TMPDIR=self.private_tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def assert_nothing_written(self, result, folder=None):
        folder = folder or self.out
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual([n for n in os.listdir(folder) if n.endswith(".docx")], [])
        self.assertEqual(leftovers(folder), [])

    def test_full_disk_fails_the_file_and_leaves_nothing(self):
        pdf = write_pdf(os.path.join(self.tmp, "long.pdf"), text_pages(30, "full"))
        cases = [("file size limit", self.out, limit_file_size(256 * 1024))]
        small = os.path.join(self.tmp, "small")
        os.makedirs(small)
        if os.geteuid() == 0 and subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", small]).returncode == 0:
            self.addCleanup(subprocess.run, ["umount", small])
            cases.append(("full tmpfs", small, None))
        else:
            print("full tmpfs case skipped: needs root to mount", file=sys.stderr)
        for label, folder, preexec in cases:
            with self.subTest(label):
                result = run(["-o", folder, pdf], preexec_fn=preexec)
                self.assertGreaterEqual(result.returncode, 0, "crashed: " + result.stderr)
                self.assert_nothing_written(result, folder)
                self.assertIn("long.pdf", result.stderr)

    def test_no_docx_without_pages(self):
        three = write_pdf(os.path.join(self.tmp, "three.pdf"), text_pages(3, "x", 2))
        empty = os.path.join(self.tmp, "empty.pdf")
        with open(empty, "wb") as f:
            f.write(pdf_bytes([]).replace(b"/Kids [] /Count 0", b"/Kids [] /Count 0"))
        cases = [("range past the end", three, ["-p", "4-6"], "the PDF has 3 pages"),
                 ("no pages", empty, [], "the PDF has no pages"),
                 ("no pages, page given", empty, ["-p", "1"], "the PDF has no pages")]
        for label, pdf, args, message in cases:
            with self.subTest(label):
                out = os.path.join(self.out, label)
                os.makedirs(out)
                result = run(["-o", out] + args + [pdf])
                self.assert_nothing_written(result, out)
                self.assertIn(message, result.stderr)

    def test_two_processes_with_one_base_name_into_one_folder(self):
        a = write_pdf(os.path.join(self.tmp, "a", "doc.pdf"), text_pages(12, "alpha"))
        b = write_pdf(os.path.join(self.tmp, "b", "doc.pdf"), text_pages(12, "bravo"))
        for _ in range(3):
            procs = [(word, subprocess.Popen([CONVERT, "-o", self.out, pdf], stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, text=True))
                     for word, pdf in (("alpha", a), ("bravo", b))]
            for word, p in procs:
                stdout, stderr = p.communicate(timeout=300)
                self.assertEqual(p.returncode, 0, stderr)
                text = body_text(stdout.strip())
                other = "bravo" if word == "alpha" else "alpha"
                self.assertIn(word + " page 12 line 44", text)
                self.assertNotIn(other, text)
        self.assertEqual(len(glob.glob(os.path.join(self.out, "*.docx"))), 6)
        self.assertEqual(leftovers(self.out), [])

    def test_inputs_with_one_base_name_and_an_existing_docx(self):
        a = write_pdf(os.path.join(self.tmp, "a", "same.pdf"), text_pages(2, "alpha", 3))
        b = write_pdf(os.path.join(self.tmp, "b", "same.pdf"), text_pages(2, "bravo", 3))
        # The first-choice name is taken, and with --timestamp whatever
        # second the run lands in.
        now = time.time()
        kept = [os.path.join(self.out, "same.docx")]
        for second in range(-1, 300):
            stamp = time.strftime(" %Y-%m-%d %H-%M-%S", time.localtime(now + second))
            kept.append(os.path.join(self.out, "same%s.docx" % stamp))
        for path in kept:
            with open(path, "w") as f:
                f.write("keep me")
        for jobs, dated in (("1", []), ("2", []), ("1", ["--timestamp"]), ("2", ["--timestamp"])):
            with self.subTest(jobs=jobs, dated=dated):
                result = run(["-j", jobs, "-o", self.out] + dated + [a, b], env=self.env)
                self.assertEqual(result.returncode, 0, result.stderr)
                # Workers and the parent leave no Poppler data folder behind.
                self.assertEqual(os.listdir(self.private_tmp), [])
                paths = result.stdout.splitlines()
                self.assertEqual(len(paths), 2)
                self.assertEqual(len(set(paths)), 2)
                for path, word in zip(paths, ("alpha", "bravo")):
                    pattern = r"^same \d{4}-\d\d-\d\d \d\d-\d\d-\d\d \(\d+\)\.docx$" if dated else r"^same \(\d+\)\.docx$"
                    self.assertRegex(os.path.basename(path), pattern)
                    self.assertIn(word, body_text(path))
        for path in kept:
            with open(path) as f:
                self.assertEqual(f.read(), "keep me")

    def test_only_regular_files_are_opened(self):
        fifo = os.path.join(self.tmp, "pipe.pdf")
        os.mkfifo(fifo)
        good = write_pdf(os.path.join(self.tmp, "good.pdf"), text_pages(1, "good", 2))
        for jobs in ("1", "2"):
            with self.subTest(jobs=jobs):
                result = run(["-j", jobs, "-o", self.out, fifo, good], timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertIn("pipe.pdf: not a regular file", result.stderr)
                self.assertEqual(len(result.stdout.splitlines()), 1)
                self.assertIn("good", result.stdout)

    def wait_for_working_folder(self, proc):
        while not leftovers(self.out):
            self.assertIsNone(proc.poll(), "finished before it could be stopped")
            time.sleep(0.05)
        time.sleep(0.1)  # into the pages

    def test_a_stop_signal_leaves_nothing_behind(self):
        pdf = write_pdf(os.path.join(self.tmp, "big.pdf"), text_pages(3000, "big"))  # long enough to be stopped mid-run
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                proc = subprocess.Popen([CONVERT, "-o", self.out, pdf], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=self.env)
                self.wait_for_working_folder(proc)
                proc.send_signal(sig)
                proc.communicate(timeout=120)
                self.assertEqual(proc.returncode, -sig)
                self.assertEqual(os.listdir(self.out), [])
                self.assertEqual(os.listdir(self.private_tmp), [])

    def test_workers_end_with_a_killed_parent(self):
        pdfs = [write_pdf(os.path.join(self.tmp, "in%d" % i, "big.pdf"), text_pages(300, "w"))
                for i in range(3)]
        proc = subprocess.Popen([CONVERT, "-j", "2", "-o", self.out] + pdfs,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        self.wait_for_working_folder(proc)
        with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
            workers = [int(p) for p in f.read().split()]
        self.assertEqual(len(workers), 2)
        proc.kill()
        proc.communicate()
        for pid in workers:
            while os.path.exists("/proc/%d" % pid) and not self.is_zombie(pid):
                time.sleep(0.05)
        self.assertEqual(leftovers(self.out), [])
        self.assertEqual(glob.glob(os.path.join(self.private_tmp, "lexaro-poppler-data-*")), [])

    @staticmethod
    def is_zombie(pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            return True

    def test_names_that_need_care(self):
        user_folder = os.path.join(self.out, "PdfImages")
        os.makedirs(user_folder)
        with open(os.path.join(user_folder, "mine.png"), "w") as f:
            f.write("user data")
        cases = [("240 ASCII characters", "x" * 240, "x" * 200),
                 ("240 bytes of two-byte characters", "\u00e9" * 120, "\u00e9" * 100),
                 ("no base name", "", "document")]
        for label, base, start in cases:
            with self.subTest(label):
                pdf = write_pdf(os.path.join(self.tmp, "in", base + ".pdf"), text_pages(1, "named", 2))
                # The dated name is the longest: the time must still fit.
                result = run(["--timestamp", "-o", self.out, pdf])
                self.assertEqual(result.returncode, 0, result.stderr)
                name = os.path.basename(result.stdout.strip())
                self.assertLessEqual(len(name.encode("utf-8")), 255)
                self.assertTrue(name.startswith(start), name)
                self.assertRegex(name, r" \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.docx$")
                self.assertIn("named", body_text(result.stdout.strip()))
        with open(os.path.join(user_folder, "mine.png")) as f:
            self.assertEqual(f.read(), "user data")
        self.assertEqual(leftovers(self.out), [])

    def test_page_sizes(self):
        letter = (12240, 15840)
        cases = [("blank middle page", [["one"], None, ["three"]], (612, 792), [letter] * 3),
                 ("only blank pages", [None, None], (612, 792), [letter] * 2),
                 ("1e9 MediaBox", [["huge"]], (1e9, 1e9), [(WORD_MAX_TWIPS, WORD_MAX_TWIPS)])]
        for label, pages, box, sizes in cases:
            with self.subTest(label):
                pdf = write_pdf(os.path.join(self.tmp, "sizes.pdf"), pages, box)
                result = run(["-o", self.out, pdf])
                self.assertEqual(result.returncode, 0, result.stderr)
                xml = document_xml(result.stdout.strip())
                found = [(round(float(w)), round(float(h)))
                         for w, h in re.findall(r'<w:pgSz w:w="([0-9.]+)" w:h="([0-9.]+)"/>', xml)]
                self.assertEqual(found, sizes)
                self.assertLess(xml.count("<w:p>"), 200)
                for words in pages:
                    for word in words or []:
                        self.assertIn(word, body_text(result.stdout.strip()))

    def test_page_range_is_checked(self):
        pdf = write_pdf(os.path.join(self.tmp, "p.pdf"), text_pages(3, "p", 2))
        for text, part in (("abc", '"abc"'), ("1,,2", '""'), ("1-2-3", '"1-2-3"'), ("0", '"0"'),
                           ("2,x-4", '"x-4"'), ("-3", '"-3"'), ("4-", '"4-"'), ("", "empty"), ("3-1,2", '"3-1"')):
            with self.subTest(text=text):
                result = run(["-o", self.out, "-p", text, pdf])
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(part, result.stderr.splitlines()[0])
                self.assertEqual(os.listdir(self.out), [])
        for text in ("All Pages", "all pages", "1, 3", "2-9"):
            with self.subTest(text=text):
                result = run(["-o", self.out, "-p", text, pdf])
                self.assertNotEqual(result.returncode, 2, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
