"""lexaro-batch on its own local cluster, and what it refuses before any
conversion starts: unusable arguments, converter options the installed
converter does not take, a second batch on one output folder, outputs that
are not its own."""
import fcntl
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from batch_support import (APP, BATCH, CONVERT, LEDGER, PYTHON, converted_counts, is_docx, latest, leftovers,
                           run_batch, start_batch, wait_for, write_pdf)

sys.path.insert(0, APP)
from lexaro_batch import inputs  # noqa: E402


class OutputNamesTest(unittest.TestCase):
    """Where each input's output goes: below the inputs' common folder, and
    never two inputs to one name."""

    def test_relative_outputs(self):
        with tempfile.TemporaryDirectory() as tmp:
            files = ["a/2019/report.pdf", "a/2020/report.pdf", "a/2020/Report.PDF", "a/2020/report.PDF",
                     "b/notes.pdf", "b/deep/x.pdf.pdf", "b/list.txt"]
            for rel in files:
                path = os.path.join(tmp, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                if rel.endswith(".txt"):
                    with open(path, "w") as f:
                        f.write("notes.pdf\n../a/2019/report.pdf\n")
                else:
                    write_pdf(path, 1)
            cases = [
                ([tmp + "/a"], {"a/2019/report.pdf": "2019/report.docx", "a/2020/report.pdf": "2020/report.pdf.docx",
                                "a/2020/report.PDF": "2020/report.PDF.docx", "a/2020/Report.PDF": "2020/Report.docx"}),
                ([tmp + "/a/2019/report.pdf", tmp + "/a/2020/report.pdf"],
                 {"a/2019/report.pdf": "2019/report.docx", "a/2020/report.pdf": "2020/report.docx"}),
                ([tmp + "/b/list.txt", tmp + "/b/deep"],
                 {"b/notes.pdf": "b/notes.docx", "a/2019/report.pdf": "a/2019/report.docx",
                  "b/deep/x.pdf.pdf": "b/deep/x.pdf.docx"}),
            ]
            for arguments, expected in cases:
                with self.subTest(arguments=arguments):
                    found, _base = inputs.collect(arguments)
                    names = inputs.output_names(found)
                    self.assertEqual({os.path.relpath(p, tmp): n for p, n in names.items()}, expected)


class LocalClusterTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-batch-")
        self.out = os.path.join(self.tmp, "out")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_files_folders_and_lists_on_a_local_cluster_with_a_progress_bar(self):
        a = os.path.join(self.tmp, "in", "2019", "report.pdf")
        b = os.path.join(self.tmp, "in", "2020", "report.pdf")
        listed = os.path.join(self.tmp, "in", "2021", "q1", "summary.pdf")
        folder_file = os.path.join(self.tmp, "in", "2022", "deep", "er", "notes.pdf")
        for n, path in enumerate((a, b, listed, folder_file)):
            write_pdf(path, n + 1)
        paths = os.path.join(self.tmp, "in", "list.txt")
        with open(paths, "w") as f:
            f.write("2021/q1/summary.pdf\n\n")
        # The progress bar goes to a terminal; the summary to a pipe.
        master, slave = pty.openpty()
        try:
            p = subprocess.Popen([PYTHON, BATCH, "--local", "2", "--out", self.out, a, b, paths,
                                  os.path.join(self.tmp, "in", "2022")],
                                 stdout=subprocess.PIPE, stderr=slave, text=True)
            os.close(slave)
            terminal = b""
            while True:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                terminal += chunk
            with p.stdout:
                out = p.stdout.read()
            p.wait(timeout=600)
        finally:
            os.close(master)
        terminal = terminal.decode(errors="replace")
        self.assertEqual(p.returncode, 0, terminal)
        self.assertIn("4 converted, 0 failed, 0 skipped", out)
        self.assertRegex(terminal, r"\r\x1b\[K\[#+\] 4/4 files, 10 pages, [\d.]+ pages/s")
        for rel in ("2019/report.docx", "2020/report.docx", "2021/q1/summary.docx", "2022/deep/er/notes.docx"):
            self.assertTrue(is_docx(os.path.join(self.out, rel)), rel)
        self.assertEqual(leftovers(self.out), [])

    def test_converter_options_reach_every_conversion_and_small_files_share_one(self):
        """--layout, --ocr and --ocr-lang go to each converter run; six small
        files on one worker go in groups, and the pages come from the
        converter."""
        log = os.path.join(self.tmp, "calls.log")
        wrapper = os.path.join(self.tmp, "convert-wrapper")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\nexec "%s" "$@"\n' % (log, os.path.abspath(CONVERT)))
        os.chmod(wrapper, 0o755)
        made = {}
        for n in range(6):
            path = os.path.join(self.tmp, "in", "f%d.pdf" % n)
            write_pdf(path, n + 1)
            made[path] = n + 1
        r = run_batch(["--local", "1", "--converter", wrapper, "--layout", "editable", "--ocr", "off",
                       "--ocr-lang", "eng", "--out", self.out, os.path.join(self.tmp, "in")])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("6 converted, 0 failed, 0 skipped; 21 pages", r.stdout)
        with open(log) as f:
            runs = [line.split() for line in f if " -- " in line]
        self.assertTrue(runs)
        for args in runs:
            joined = " ".join(args)
            for wanted in ("--layout editable", "--ocr off", "--ocr-lang eng", "--report-pages"):
                self.assertIn(wanted, joined)
        converted_per_run = [len(args) - args.index("--") - 1 for args in runs]
        self.assertEqual(sum(converted_per_run), 6, runs)
        self.assertGreater(max(converted_per_run), 1, "small files share a converter")
        state = latest(self.out)
        self.assertEqual({p: state[p]["pages"] for p in made}, made)
        for n in range(6):
            self.assertTrue(is_docx(os.path.join(self.out, "f%d.docx" % n)))
        self.assertEqual(leftovers(self.out), [])

    def test_ctrl_c_stops_the_local_cluster_and_the_rerun_finishes(self):
        made = {}
        for n in range(60):
            path = os.path.join(self.tmp, "in", "p%d" % (n // 20), "f%02d.pdf" % n)
            write_pdf(path, 2)
            made[path] = 2
        args = ["--local", "2", "--out", self.out, os.path.join(self.tmp, "in")]
        batch = start_batch(args)
        try:
            wait_for(lambda: sum(converted_counts(self.out).values()) >= 4, 300, "the first conversions", batch)
            batch.send_signal(signal.SIGINT)
            out, err = batch.communicate(timeout=60)
        finally:
            if batch.poll() is None:
                batch.kill()
                batch.communicate()
        self.assertEqual(batch.returncode, 130, err)
        self.assertIn("stopped; run the same command again to go on where it stopped", err)
        done = sum(converted_counts(self.out).values())
        self.assertIn("%d converted, 0 failed" % done, out)
        self.assertLess(done, 60, "stopped before the end")
        r = run_batch(args)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("%d converted, 0 failed, %d skipped" % (60 - done, done), r.stdout)
        self.assertEqual(converted_counts(self.out), {p: 1 for p in made})
        self.assertEqual(leftovers(self.out), [])


class RefusalsTest(unittest.TestCase):
    """Everything here is refused before a cluster starts."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-batch-")
        self.out = os.path.join(self.tmp, "out")
        self.pdf = os.path.join(self.tmp, "in", "a.pdf")
        write_pdf(self.pdf, 1)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_unusable_arguments(self):
        cases = [
            (["--out", self.out, os.path.join(self.tmp, "missing")], "missing: no such file or folder"),
            (["--local", "2", "--scheduler", "tcp://127.0.0.1:1", "--out", self.out, self.pdf], "not allowed with"),
            (["--timeout", "0", "--out", self.out, self.pdf], "must be more than 0"),
            (["--retries", "-1", "--out", self.out, self.pdf], "must be 0 or more"),
            ([self.pdf], "--out"),
            (["--converter", os.path.join(self.tmp, "nothing"), "--out", self.out, self.pdf], "cannot be run"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run_batch(args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.out, LEDGER)))

    def test_converter_options_are_checked_before_any_file(self):
        shown = subprocess.run([CONVERT, "--help"], capture_output=True, text=True).stdout
        for option, value in (("--layout", "editable"), ("--ocr", "off")):
            with self.subTest(option=option):
                if re.search(r"(^|[\s,])%s(?![\w-])" % option, shown):
                    # The converter knows the option: a value it rejects is refused at once.
                    r = run_batch([option, "no-such-value", "--out", self.out, self.pdf])
                    self.assertIn("the converter rejects %s no-such-value" % option, r.stderr)
                else:
                    r = run_batch([option, value, "--out", self.out, self.pdf])
                    self.assertIn("does not know %s; install a version that does" % option, r.stderr)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_an_empty_recognition_language_is_refused(self):
        r = run_batch(["--ocr-lang", "", "--out", self.out, self.pdf])
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("the converter rejects --ocr-lang", r.stderr)
        self.assertFalse(os.path.exists(self.out))

    def test_a_second_batch_on_one_output_folder_is_refused(self):
        os.makedirs(self.out)
        with open(os.path.join(self.out, LEDGER), "a") as held:
            fcntl.flock(held.fileno(), fcntl.LOCK_EX)
            r = run_batch(["--out", self.out, self.pdf])
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("another lexaro-batch is using the output folder", r.stderr)

    def test_a_file_it_did_not_write_is_left_alone(self):
        os.makedirs(self.out)
        mine = os.path.join(self.out, "a.docx")
        with open(mine, "w") as f:
            f.write("someone's own file")
        r = run_batch(["--out", self.out, self.pdf])
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("0 converted, 0 failed, 1 skipped", r.stdout)
        self.assertIn("was not written by this batch", r.stderr)
        with open(mine) as f:
            self.assertEqual(f.read(), "someone's own file")
        self.assertEqual(latest(self.out)[self.pdf]["status"], "skipped")

    def test_a_torn_last_ledger_line_is_ignored(self):
        """A client killed while writing leaves half a line; the next run
        reads the rest and starts its first line on a line of its own."""
        os.makedirs(self.out)
        mine = os.path.join(self.out, "a.docx")
        with open(mine, "w") as f:
            f.write("someone's own file")
        with open(os.path.join(self.out, LEDGER), "w") as f:
            f.write('{"input": "/x.pdf", "status": "conv')
        r = run_batch(["--out", self.out, self.pdf])
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("1 damaged line of the ledger was ignored", r.stderr)
        self.assertEqual(latest(self.out)[self.pdf]["status"], "skipped")


if __name__ == "__main__":
    unittest.main(verbosity=2)
