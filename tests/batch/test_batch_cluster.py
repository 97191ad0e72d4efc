"""lexaro-batch on a real scheduler and two workers, each its own process on
127.0.0.1: a folder of 40 PDFs with bad ones among them, a worker killed in
the middle, the client killed and started again, and the ledger's resumes."""
import json
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

from batch_support import (CONVERT, FIXTURES, PYTHON, LoopbackCluster, converted_counts, good_folder, heavy_pdf,
                           is_docx, latest, leftovers, ledger_lines, picture_pdf, run_batch, start_batch, wait_for,
                           write_pdf)

# A converter that crashes on any file named crash.pdf and converts the
# others with the real one, one at a time; it logs the files of each run.
CRASHING_CONVERTER = """#!%(python)s
import os, signal, subprocess, sys
real, args = %(real)r, sys.argv[1:]
if "--" not in args:
    os.execv(real, [real] + args)
cut = args.index("--")
options, files = args[:cut], args[cut + 1:]
with open(%(log)r, "a") as log:
    log.write("\\t".join(os.path.realpath(f) for f in files) + "\\n")
single = "-O" in options
folder = options.pop(options.index("-o") + 1) if not single else None
if not single:
    options.remove("-o")
status = 0
for f in files:
    if os.path.basename(os.path.realpath(f)) == "crash.pdf":
        os.kill(os.getpid(), signal.SIGSEGV)
    target = [] if single else ["-O", os.path.join(folder, os.path.basename(f)[:-4] + ".docx")]
    status = subprocess.run([real] + options + target + ["--", f]).returncode or status
sys.exit(status)
"""

# Far above what a small file takes on a loaded machine, far below what the
# heavy file needs.
TIME_OUT = 12


def docx_of(out, root, pdf):
    return os.path.join(out, os.path.relpath(pdf, root)[:-4] + ".docx")


def converts_within(pdf, mib):
    """Whether the converter makes a whole .docx of pdf, pictures included,
    with mib MiB of address space."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.docx")
        limit = mib << 20
        r = subprocess.run([CONVERT, "-q", "--ocr", "off", "-O", out, pdf], capture_output=True,
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        if r.returncode != 0 or not os.path.exists(out):
            return False
        with zipfile.ZipFile(out) as z:
            has_media = any(n.startswith("word/media/") for n in z.namelist())
        return has_media or "picture" not in os.path.basename(pdf)


def least_memory_mib(pdf):
    """The least address space (MiB) the converter needs for pdf, to 2 MiB."""
    low, high = 8, 1024
    while high - low > 2:
        middle = (low + high) // 2
        if converts_within(pdf, middle):
            high = middle
        else:
            low = middle
    return high


class ClusterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster = LoopbackCluster(workers=2)

    @classmethod
    def tearDownClass(cls):
        cls.cluster.close()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-batch-")
        self.root = os.path.join(self.tmp, "archive")
        self.out = os.path.join(self.tmp, "out")
        self.started = time.monotonic()

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)
        print("  %.1f s" % (time.monotonic() - self.started), flush=True)

    def batch_args(self, *extra):
        return ["--scheduler", self.cluster.address, "--out", self.out] + list(extra) + [self.root]

    def assert_all_converted_once(self, good):
        counts = converted_counts(self.out)
        self.assertEqual({p: counts.get(p, 0) for p in good}, {p: 1 for p in good})
        for pdf in good:
            self.assertTrue(is_docx(docx_of(self.out, self.root, pdf)), pdf)
        self.assertEqual(leftovers(self.out), [])

    def test_forty_files_with_bad_ones_then_a_rerun(self):
        good = good_folder(self.root, 37)
        bad = {
            os.path.join(self.root, "vol1", "damaged.pdf"): "damaged",
            os.path.join(self.root, "vol2", "sub", "locked.pdf"): "password",
            os.path.join(self.root, "vol2", "heavy.pdf"): "time-out of %g s" % TIME_OUT,
        }
        shutil.copyfile(os.path.join(FIXTURES, "damaged.pdf"), os.path.join(self.root, "vol1", "damaged.pdf"))
        shutil.copyfile(os.path.join(FIXTURES, "user-password.pdf"),
                        os.path.join(self.root, "vol2", "sub", "locked.pdf"))
        heavy_pdf(os.path.join(self.root, "vol2", "heavy.pdf"))

        r = run_batch(self.batch_args("--timeout", str(TIME_OUT), "--retries", "1"))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("37 converted, 3 failed, 0 skipped", r.stdout)
        self.assertNotIn("\r", r.stderr, "no progress bar in a pipe")
        self.assert_all_converted_once(good)
        # One name in two folders: two outputs.
        self.assertTrue(is_docx(os.path.join(self.out, "vol1", "sub", "minutes.docx")))
        self.assertTrue(is_docx(os.path.join(self.out, "vol2", "minutes.docx")))

        state = latest(self.out)
        for pdf, pages in good.items():
            record = state[pdf]
            self.assertEqual((record["pages"], record["size"]), (pages, os.path.getsize(pdf)), pdf)
            self.assertEqual(record["mtime_ns"], os.stat(pdf).st_mtime_ns)
            self.assertEqual(record["output"], docx_of(self.out, self.root, pdf))
        self.assertEqual(len({state[p]["worker"] for p in good}), 2, "both workers took files")
        for pdf, reason in bad.items():
            record = state[pdf]
            self.assertEqual(record["status"], "failed", pdf)
            self.assertIn(reason, record["reason"])
            self.assertEqual(record["tries"], 2, "one try and one retry")
            self.assertIn(pdf, r.stderr)
            self.assertFalse(os.path.exists(docx_of(self.out, self.root, pdf)))

        # Again: nothing to do but what changed or went missing; failures
        # whose tries are used up are reported, not tried again.
        stamps = {p: os.stat(docx_of(self.out, self.root, p)).st_mtime_ns for p in good}
        changed, lost = sorted(good)[3], sorted(good)[4]
        time.sleep(0.01)
        with open(changed, "ab") as f:
            f.write(b"\n")
        os.remove(docx_of(self.out, self.root, lost))
        r = run_batch(self.batch_args("--timeout", str(TIME_OUT), "--retries", "1"))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("2 converted, 3 failed, 35 skipped", r.stdout)
        self.assertIn("not tried again", r.stderr)
        for pdf in good:
            if pdf not in (changed, lost):
                self.assertEqual(os.stat(docx_of(self.out, self.root, pdf)).st_mtime_ns, stamps[pdf], pdf)
        self.assertTrue(is_docx(docx_of(self.out, self.root, lost)))
        self.assertEqual(latest(self.out)[changed]["size"], os.path.getsize(changed))
        self.assertEqual(leftovers(self.out), [])

    def test_worker_killed_in_the_middle(self):
        good = good_folder(self.root, 24)
        batch = start_batch(self.batch_args("--timeout", "120"))
        try:
            wait_for(lambda: sum(converted_counts(self.out).values()) >= 6, 300, "the first conversions",
                     batch)
            self.cluster.kill_worker("w2")
            out, err = batch.communicate(timeout=600)
        finally:
            if batch.poll() is None:
                batch.kill()
                batch.communicate()
            if "w2" not in self.cluster.workers:
                self.cluster.start_worker("w2")
        self.assertEqual(batch.returncode, 0, err)
        self.assertIn("24 converted, 0 failed", out)
        self.assert_all_converted_once(good)
        self.cluster.wait_for_workers(2)

    def test_client_killed_and_started_again(self):
        good = good_folder(self.root, 24)
        batch = start_batch(self.batch_args("--timeout", "120"))
        try:
            wait_for(lambda: sum(converted_counts(self.out).values()) >= 8, 300, "the first conversions",
                     batch)
            batch.send_signal(signal.SIGKILL)
            batch.wait()
        finally:
            if batch.poll() is None:
                batch.kill()
            batch.stdout.close()
            batch.stderr.close()
        recorded = [r["output"] for r in latest(self.out).values() if r["status"] == "converted"]
        self.assertLess(len(recorded), 24, "the client was killed before the end")
        # The kill may fall between a ledger line and its move: the restart
        # finishes that move; everything already in place stays as it is.
        before = {path: os.stat(path) for path in recorded if os.path.exists(path)}

        r = run_batch(self.batch_args("--timeout", "120"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("0 failed, %d skipped" % len(recorded), r.stdout)
        self.assert_all_converted_once(good)
        for path, st in before.items():
            now = os.stat(path)
            self.assertEqual((now.st_ino, now.st_mtime_ns), (st.st_ino, st.st_mtime_ns), path)

    def test_stops_between_the_ledger_line_and_the_move(self):
        """The two crash windows of one conversion: converted but not yet
        recorded, and recorded but not yet moved into place. Neither
        converts the file again."""
        good = good_folder(self.root, 4)
        r = run_batch(self.batch_args())
        self.assertEqual(r.returncode, 0, r.stderr)
        unrecorded, unmoved = sorted(good)[:2]
        # A result the converter placed under its private name while the
        # client was gone: the ledger has no line for it.
        marker = os.path.join(self.tmp, "marker.docx")
        made = subprocess.run([CONVERT, "-q", "-O", marker, sorted(good)[2]], capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        lines = ledger_lines(self.out)
        record = [x for x in lines if x["input"] == unrecorded][0]
        os.remove(record["output"])
        os.makedirs(os.path.dirname(record["staged"]))
        shutil.copyfile(marker, record["staged"])
        # A line written whose move did not happen.
        moved = [x for x in lines if x["input"] == unmoved][0]
        os.makedirs(os.path.dirname(moved["staged"]))
        os.replace(moved["output"], moved["staged"])
        with open(os.path.join(self.out, "lexaro-batch.jsonl"), "w") as f:
            for x in lines:
                if x["input"] != unrecorded:
                    f.write(json.dumps(x) + "\n")

        r = run_batch(self.batch_args())
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("1 converted, 0 failed, 3 skipped", r.stdout)
        with open(marker, "rb") as a, open(record["output"], "rb") as b:
            self.assertEqual(a.read(), b.read(), "the staged result was taken as it was")
        self.assert_all_converted_once(good)

    def test_a_full_disk_stops_the_batch_and_a_rerun_finishes_it(self):
        """The output folder on a small file system of its own: the batch
        stops with a message once it is full, every .docx there is whole
        and recorded, and once there is room the same command finishes."""
        os.makedirs(self.out)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", self.out],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("a small file system cannot be mounted here: " + mounted.stderr.strip())
        try:
            good = good_folder(self.root, 20)
            r = run_batch(self.batch_args("--timeout", "120"))
            self.assertEqual(r.returncode, 3, r.stdout + r.stderr)
            self.assertIn("the batch stopped: the ", r.stderr)
            self.assertIn("disk", r.stderr)
            self.assertIn("full", r.stderr)
            # Conversions under way when it stopped end on their own.
            wait_for(lambda: not [p for p in leftovers(self.out) if "/.lexaro-" in p.split(".lexaro-part")[-1]],
                     120, "the conversions under way to end")
            state = latest(self.out)
            docx = [os.path.join(root, n) for root, _dirs, files in os.walk(self.out) for n in files
                    if n.endswith(".docx")]
            recorded = {state[p]["output"] for p in state if state[p]["status"] == "converted"}
            placed = {d for d in docx if "/." not in d}
            self.assertLess(len(placed), 20, "the disk filled up before the end")
            self.assertEqual(placed, recorded)
            for d in docx:
                self.assertTrue(is_docx(d), d)

            subprocess.run(["mount", "-o", "remount,size=64m", self.out], check=True)
            r = run_batch(self.batch_args("--timeout", "120"))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assert_all_converted_once(good)
        finally:
            subprocess.run(["umount", "-l", self.out])

    def test_a_crash_inside_a_group_fails_that_file_alone(self):
        """Small files share a converter; one that crashes it fails with the
        crash as its reason, converted once, and the group's other files are
        converted all the same."""
        log = os.path.join(self.tmp, "calls.log")
        fake = os.path.join(self.tmp, "crashing-convert")
        with open(fake, "w") as f:
            f.write(CRASHING_CONVERTER % {"python": PYTHON, "real": os.path.abspath(CONVERT), "log": log})
        os.chmod(fake, 0o755)
        good = good_folder(self.root, 11)
        crash = os.path.join(self.root, "vol1", "crash.pdf")
        write_pdf(crash, 1)
        r = run_batch(self.batch_args("--converter", fake, "--retries", "0", "--timeout", "120"))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("11 converted, 1 failed", r.stdout)
        self.assertIn("the converter crashed (SIGSEGV)", latest(self.out)[crash]["reason"])
        self.assertIn(crash, r.stderr)
        self.assert_all_converted_once(good)
        with open(log) as f:
            runs = [line.split("\t") for line in f.read().splitlines()]
        self.assertEqual(sum(run.count(crash) for run in runs), 1, "the crashing file ran once")
        self.assertGreater(max(len(run) for run in runs), 1, "small files shared a converter")

    def test_the_memory_limit_fails_only_the_file_that_needs_more(self):
        good = good_folder(self.root, 3)
        picture = os.path.join(self.root, "vol1", "picture.pdf")
        picture_pdf(picture)
        # The limit between what the text files and the picture need here:
        # address space depends on the machine's libraries and fonts.
        text_needs = max(least_memory_mib(pdf) for pdf in good)
        picture_needs = least_memory_mib(picture)
        if picture_needs - text_needs < 8:
            self.skipTest("the picture needs %d MiB, the text files %d MiB: too close to part them by a limit"
                          % (picture_needs, text_needs))
        limit = (text_needs + picture_needs) // 2
        r = run_batch(self.batch_args("--memory", str(limit), "--ocr", "off", "--retries", "0", "--timeout", "120"))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("3 converted, 1 failed", r.stdout)
        self.assertEqual(latest(self.out)[picture]["status"], "failed")
        self.assertIn(picture, r.stderr)
        self.assertFalse(os.path.exists(docx_of(self.out, self.root, picture)))
        self.assert_all_converted_once(good)
        # With room for its picture the same file converts: the limit was what it hit.
        r = run_batch(self.batch_args("--memory", "400", "--ocr", "off", "--retries", "1", "--timeout", "120"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("1 converted, 0 failed, 3 skipped", r.stdout)
        self.assertTrue(is_docx(docx_of(self.out, self.root, picture)))

    def test_the_scheduler_lost_in_the_middle(self):
        """The scheduler killed mid-batch: the client stops with a clear
        message, the ledger names exactly the outputs in place, and the same
        command on a new scheduler finishes the rest."""
        good = good_folder(self.root, 24)
        lost = LoopbackCluster(workers=1)
        try:
            batch = start_batch(["--scheduler", lost.address, "--out", self.out, "--timeout", "120", self.root])
            try:
                wait_for(lambda: sum(converted_counts(self.out).values()) >= 4, 300, "the first conversions",
                         batch)
                os.killpg(lost.scheduler.pid, signal.SIGKILL)
                out, err = batch.communicate(timeout=300)
            finally:
                if batch.poll() is None:
                    batch.kill()
                    batch.communicate()
        finally:
            lost.close()
        self.assertEqual(batch.returncode, 3, out + err)
        self.assertIn("the batch stopped: the connection to the scheduler was lost", err)
        self.assertRegex(out, r"^\d+ converted, 0 failed, 0 skipped")
        state = latest(self.out)
        recorded = {state[p]["output"] for p in state if state[p]["status"] == "converted"}
        placed = {docx_of(self.out, self.root, p) for p in good if os.path.exists(docx_of(self.out, self.root, p))}
        self.assertLess(len(recorded), 24, "the scheduler was lost before the end")
        self.assertEqual(placed, recorded)
        for path in placed:
            self.assertTrue(is_docx(path), path)

        r = run_batch(self.batch_args("--timeout", "120"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("%d converted, 0 failed, %d skipped" % (24 - len(recorded), len(recorded)), r.stdout)
        self.assert_all_converted_once(good)



if __name__ == "__main__":
    unittest.main(verbosity=2)
