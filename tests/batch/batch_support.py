"""Shared pieces of the lexaro-batch tests: the program, generated PDFs, a
real scheduler and workers on the loopback interface, and the ledger."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from text_pdf import text_pdf  # noqa: E402

APP = os.environ.get("LEXARO_APP_DIR", "build/app/")
FIXTURES = os.environ.get("LEXARO_FIXTURES", "tests/fixtures/")
BATCH = os.path.join(APP, "lexaro-batch")
CONVERT = os.path.join(APP, "lexaro-convert")
PYTHON = "/usr/bin/python3"
LEDGER = "lexaro-batch.jsonl"


def write_pdf(path, pages, label=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    label = label or os.path.basename(path)
    with open(path, "wb") as f:
        f.write(text_pdf(["BT /F1 12 Tf 72 720 Td (%s, page %d of %d) Tj ET" % (label, n + 1, pages)
                          for n in range(pages)]))


def heavy_pdf(path, pages=20000):
    """Many pages of dense text sharing one content stream: a small file that
    takes the converter far longer than any time-out the tests give."""
    ops = " ".join("BT /F1 7 Tf 20 %d Td (%s) Tj ET" % (780 - 9 * i, "lorem ipsum dolor sit amet " * 5)
                   for i in range(80))
    objs = ["<< /Type /Catalog /Pages 2 0 R >>", None,
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Length %d >>\nstream\n%s\nendstream" % (len(ops), ops)]
    page = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents 4 0 R >>")
    objs += [page] * pages
    objs[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (5 + i) for i in range(pages)),
                                                            pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)).encode()
    out += "".join("%010d 00000 n \n" % o for o in offsets).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)).encode()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


def picture_pdf(path, side=4000, page=(612, 792)):
    """One page (width, height in points) filled by a side x side RGB picture:
    a small file whose picture takes the converter far more memory than a
    page of text when the page is large enough to show all its pixels."""
    pixels = zlib.compress(b"\x00" * (side * 3) * side, 9)
    content = b"q %d 0 0 %d 0 0 cm /Im1 Do Q" % page
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /XObject << /Im1 4 0 R >> >> "
              b"/Contents 5 0 R >>" % page,
              b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
              b"/Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream" % (side, side, len(pixels), pixels),
              b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
    out, offsets = bytearray(b"%PDF-1.4\n"), []
    for n, body in enumerate(bodies):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (n + 1, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


def good_folder(root, count, start=0):
    """count good PDFs of 1 to 3 pages below root in two volumes; returns
    {path: pages}. The first of each volume is minutes.pdf: one name twice."""
    made = {}
    for i in range(start, start + count):
        volume = "vol%d" % (i % 2 + 1)
        name = "minutes.pdf" if i < 2 else "doc%03d.pdf" % i
        path = os.path.join(root, volume, "sub" if i % 3 == 0 else "", name)
        pages = i % 3 + 1
        write_pdf(path, pages, "%s %d" % (name, i))
        made[os.path.normpath(path)] = pages
    return made


def run_batch(args, timeout=600, **kw):
    return subprocess.run([PYTHON, BATCH] + args, capture_output=True, text=True, timeout=timeout, **kw)


def start_batch(args):
    return subprocess.Popen([PYTHON, BATCH] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def ledger_lines(out):
    path = os.path.join(out, LEDGER)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return [json.loads(line) for line in text.splitlines() if line.strip() and line.endswith("}")]


def latest(out):
    state = {}
    for record in ledger_lines(out):
        state[record["input"]] = record
    return state


def converted_counts(out):
    counts = {}
    for record in ledger_lines(out):
        if record["status"] == "converted":
            counts[record["input"]] = counts.get(record["input"], 0) + 1
    return counts


def wait_for(condition, seconds, what, process=None):
    """Waits until condition() holds; fails at once when process ends first."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        if process is not None and process.poll() is not None:
            out, err = process.communicate()
            raise AssertionError("the batch ended (%d) before %s:\n%s%s" % (process.returncode, what, out, err))
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def leftovers(out):
    """Private files a batch must not leave once it is done: staged results,
    locks, the converter's work folders; all of them hidden."""
    found = []
    for root, dirs, files in os.walk(out):
        found += [os.path.join(root, n) for n in dirs + files if n.startswith(".")]
    return found


def is_docx(path):
    try:
        with zipfile.ZipFile(path) as z:
            return "word/document.xml" in z.namelist() and z.testzip() is None
    except (OSError, zipfile.BadZipFile):
        return False


def dask_command(name):
    script = shutil.which("dask-" + name)
    return [script] if script else [PYTHON, "-m", "distributed.cli.dask_" + name]


class LoopbackCluster:
    """dask-scheduler and dask-worker processes on 127.0.0.1."""

    def __init__(self, workers=2):
        self.folder = tempfile.mkdtemp(prefix="lexaro-dask-")
        self.file = os.path.join(self.folder, "scheduler.json")
        self.log = open(os.path.join(self.folder, "cluster.log"), "w")
        self.scheduler = subprocess.Popen(
            dask_command("scheduler") + ["--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                         "--scheduler-file", self.file],
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        wait_for(lambda: os.path.exists(self.file) and os.path.getsize(self.file) > 0, 120, "the scheduler")
        time.sleep(0.2)
        with open(self.file) as f:
            self.address = json.load(f)["address"]
        self.workers = {}
        for n in range(workers):
            self.start_worker("w%d" % (n + 1))
        self.wait_for_workers(workers)

    def start_worker(self, name):
        # Without a nanny, killing the worker's process loses the worker.
        self.workers[name] = subprocess.Popen(
            dask_command("worker") + [self.address, "--host", "127.0.0.1", "--nthreads", "1", "--no-nanny",
                                      "--no-dashboard", "--name", name, "--death-timeout", "120"],
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        return self.workers[name]

    def worker_count(self):
        from distributed import Client
        with Client(self.address, timeout="60s") as client:
            return len(client.scheduler_info()["workers"])

    def wait_for_workers(self, count):
        from distributed import Client
        with Client(self.address, timeout="60s") as client:
            client.wait_for_workers(count, timeout=180)

    def kill_worker(self, name):
        process = self.workers.pop(name)
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()

    def close(self):
        for process in list(self.workers.values()) + [self.scheduler]:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in list(self.workers.values()) + [self.scheduler]:
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)
