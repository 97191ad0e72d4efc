"""lexaro-convert end to end: results, messages and exit codes."""
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

APP = os.environ["LEXARO_APP_DIR"]
FIX = os.environ["LEXARO_FIXTURES"]
SAMPLE = os.path.join(os.environ["LEXARO_SOURCE_DIR"], "samples", "sample.pdf")
CONVERT = os.path.join(APP, "lexaro-convert")


def run(args, **kw):
    env = dict(os.environ)
    env.pop("LEXARO_PASSWORD", None)
    env.update(kw.pop("env", {}))
    return subprocess.run([CONVERT] + args, capture_output=True, text=True, env=env, timeout=120, **kw)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


def assert_opens_in_readers(test, path):
    plain = subprocess.run(["pandoc", "-t", "plain", path], capture_output=True, text=True)
    test.assertEqual(plain.returncode, 0, plain.stderr)
    docx = subprocess.run(["/usr/bin/python3", "-c", "import docx,sys; docx.Document(sys.argv[1])", path],
                          capture_output=True, text=True)
    test.assertEqual(docx.returncode, 0, docx.stderr)


class CliTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.out = os.path.join(self.tmp, "out")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def stage(self, name, as_name=None):
        target = os.path.join(self.tmp, as_name or name)
        shutil.copy(os.path.join(FIX, name), target)
        return target

    def test_converts_the_sample_into_a_package_readers_open(self):
        r = run(["-o", self.out, SAMPLE])
        self.assertEqual(r.returncode, 0, r.stderr)
        path = r.stdout.strip()
        self.assertEqual(path, self.out + "/sample.docx")
        self.assertTrue(zipfile.is_zipfile(path))
        assert_opens_in_readers(self, path)
        self.assertEqual(sorted(os.listdir(self.out)), [os.path.basename(path)])

    def test_each_failure_names_the_file_and_the_reason_and_the_rest_converts(self):
        cases = [
            (os.path.join(self.tmp, "missing.pdf"), "not found"),
            (self.stage("not-a-pdf.pdf"), "not a PDF"),
            (self.stage("damaged.pdf"), "damaged"),
            (self.stage("user-password.pdf"), "password"),
        ]
        good = self.stage("plain.pdf")
        r = run(["-o", self.out] + [c[0] for c in cases] + [good])
        self.assertEqual(r.returncode, 1)
        lines = r.stderr.strip().splitlines()
        self.assertEqual(len(lines), len(cases), r.stderr)
        for (path, reason), line in zip(cases, lines):
            self.assertIn(path, line)
            self.assertIn(reason, line)
        self.assertEqual(len(r.stdout.strip().splitlines()), 1)
        self.assertTrue(os.path.exists(r.stdout.strip()))

    def test_unwritable_output_folder(self):
        blocker = os.path.join(self.tmp, "a-file")
        write(blocker, "keep")
        pdf = self.stage("plain.pdf")
        r = run(["-o", os.path.join(blocker, "sub"), pdf])
        self.assertEqual(r.returncode, 1)
        self.assertIn(pdf, r.stderr)
        self.assertIn("output folder", r.stderr)
        self.assertEqual(read(blocker), "keep")

    def test_password_from_option_environment_and_stdin(self):
        pdf = self.stage("user-password.pdf")
        for args, kw in (
            (["--password", "user"], {}),
            ([], {"env": {"LEXARO_PASSWORD": "user"}}),
            (["--password-stdin"], {"input": "user\n"}),
            (["--password-stdin"], {"input": "user\r\nsecond line\n"}),
            (["--password-stdin"], {"input": "user"}),
        ):
            r = run(["-o", self.out] + args + [pdf], **kw)
            self.assertEqual(r.returncode, 0, (args, r.stderr))
            self.assertNotIn("user", r.stderr)
        r = run(["-o", self.out, "--password-stdin", pdf], input="user \n")
        self.assertEqual(r.returncode, 1, "only the line feed is taken off")
        r = run(["-o", self.out, "--password", "Zq9-guess", pdf])
        self.assertEqual(r.returncode, 1)
        self.assertNotIn("Zq9-guess", r.stderr + r.stdout)  # the password is never echoed

    def test_page_ranges(self):
        pdf = self.stage("ten-pages.pdf")
        three = self.stage("ten-pages.pdf", "three.pdf")
        subprocess.run(["qpdf", "--empty", "--pages", pdf, "1-3", "--", three], check=True)
        # An open end means "to the last page".
        for text in ("3,1,10", "9-99999", "all", "All Pages"):
            with self.subTest(text=text):
                r = run(["-o", self.out, "-p", text, pdf])
                self.assertEqual(r.returncode, 0, r.stderr)
        # A part that selects no page fails that file, and only that file.
        for text, files, converted in (("4-6", [three, pdf], 1), ("1,4", [three, pdf], 1), ("99999", [three], 0)):
            with self.subTest(text=text):
                r = run(["-o", self.out, "-p", text] + files)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertEqual(r.stderr, "lexaro-convert: %s: the page range part \"%s\" selects no page: "
                                 "the PDF has 3 pages\n" % (three, text.split(",")[-1]))
                self.assertEqual(len(r.stdout.splitlines()), converted)  # the ten-page file converts
        # A reversed range is the same usage error whatever the files hold.
        for files in ([pdf], [three], [os.path.join(self.tmp, "missing.pdf")]):
            r = run(["-o", self.out, "-p", "5-2", *files])
            self.assertEqual(r.returncode, 2)
            self.assertEqual(r.stderr.splitlines()[0],
                             'lexaro-convert: the page range part "5-2" runs backwards (write 2-5)')
        # No working folder is left behind by the skipped files.
        self.assertEqual([n for n in os.listdir(self.out) if not n.endswith(".docx")], [])

    def test_page_count_follows_each_written_path(self):
        ten = self.stage("ten-pages.pdf")
        plain = self.stage("plain.pdf")
        damaged = self.stage("damaged.pdf")
        exact = os.path.join(self.tmp, "exact.docx")
        cases = [
            (["-o", self.out, ten, damaged, plain], [("ten-pages.docx", "10"), ("plain.docx", "3")]),
            (["-o", self.out, "-p", "2-4,9", ten], [("ten-pages (2).docx", "4")]),
            (["-O", exact, ten], [("exact.docx", "10")]),
            (["-j", "2", "-o", self.out, plain, ten], None),  # in the files' order, checked below
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                r = run(["--report-pages"] + args)
                rows = [line.rsplit("\t", 1) for line in r.stdout.splitlines()]
                for path, _ in rows:
                    self.assertTrue(zipfile.is_zipfile(path), path)
                got = [(os.path.basename(path), pages) for path, pages in rows]
                if expected is None:
                    self.assertEqual([g[1] for g in got], ["3", "10"])
                else:
                    self.assertEqual(got, expected)
                self.assertEqual(r.returncode, 1 if damaged in args else 0, r.stderr)
        # Without the option a line is the path alone.
        self.assertEqual(run(["-O", exact, plain]).stdout, exact + "\n")

    def test_output_names_never_replace_a_file(self):
        pdf = self.stage("plain.pdf", "report.pdf")
        os.makedirs(self.out)
        write(os.path.join(self.out, "report.docx"), "mine")
        names = [os.path.basename(run(["-o", self.out, pdf]).stdout.strip()) for _ in range(2)]
        self.assertEqual(names, ["report (2).docx", "report (3).docx"])
        self.assertEqual(read(os.path.join(self.out, "report.docx")), "mine")
        r = run(["--timestamp", "-o", self.out, pdf])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(os.path.basename(r.stdout.strip()), r"^report \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.docx$")
        # Beside the PDF when no folder is given.
        r = run([pdf])
        self.assertEqual(r.stdout.strip(), os.path.join(self.tmp, "report.docx"))

    def test_existing_files_of_other_names_are_not_touched(self):
        os.makedirs(self.out)
        other = os.path.join(self.out, "plain.docx")
        write(other, "mine")
        r = run(["-o", self.out, self.stage("plain.pdf")])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(read(other), "mine")

    def test_arguments(self):
        self.assertEqual(run(["--help"]).returncode, 0)
        self.assertIn("Usage", run(["--help"]).stdout)
        hint = "Try 'lexaro-convert --help' for more information.\n"
        cases = [
            ([], "no PDF file given"),
            (["--bogus", "x.pdf"], "unknown option --bogus"),
            (["-qz", "x.pdf"], "unknown option -z"),
            (["-o"], "option -o needs a value"),
            (["x.pdf", "--pages"], "option --pages needs a value"),
            (["--pa=2", "x.pdf"], "option --pa is ambiguous (--pages, --password, --password-stdin)"),
            (["--quiet=yes", "x.pdf"], "option --quiet takes no value"),
            (["-j", "0", "x.pdf"], "option -j needs a number of worker processes from 1 to 64"),
            (["-o", "result.docx", "x.pdf"], "option -o takes a folder; to name the .docx itself use -O result.docx"),
            (["--layout"], "option --layout needs a value"),
            (["--layout", "flow", "x.pdf"], 'option --layout needs exact or editable, not "flow"'),
            (["--layout", "", "x.pdf"], 'option --layout needs exact or editable, not ""'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run(args, cwd=self.tmp)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stderr, "lexaro-convert: %s\n%s" % (message, hint))
                self.assertEqual(r.stdout, "")
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "result.docx")))

    def test_options_are_parsed_as_getopt_long_does(self):
        pdf = self.stage("ten-pages.pdf")
        target = os.path.join(self.tmp, "exact.docx")
        for args in (["--pages=2", "-qO", target, pdf],        # "=" and bundled short options
                     ["-qO" + target, "-p2", pdf],              # a value glued to its option
                     [pdf, "--pag", "2", "--output", target, "-q"],  # an abbreviation, options after the file
                     ["-q", "--output=" + target, "--pages", "2", "--", pdf]):
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, target + "\n")
                self.assertEqual(r.stderr, "")
                plain = subprocess.run(["pandoc", "-t", "plain", target], capture_output=True, text=True).stdout
                self.assertIn("2", plain)
                self.assertEqual(plain.count("\f"), 0)
                os.remove(target)

    def test_layouts(self):
        # Both layouts convert; the editable one writes other paragraphs.
        parts = {}
        for layout in ("exact", "editable"):
            out = os.path.join(self.out, layout)
            r = run(["--layout", layout, "-o", out, self.stage("plain.pdf")])
            self.assertEqual(r.returncode, 0, r.stderr)
            with zipfile.ZipFile(r.stdout.strip()) as z:
                parts[layout] = z.read("word/document.xml")
        self.assertNotEqual(parts["exact"], parts["editable"])
        r = run(["-o", os.path.join(self.out, "default"), self.stage("plain.pdf")])
        with zipfile.ZipFile(r.stdout.strip()) as z:
            self.assertEqual(z.read("word/document.xml"), parts["exact"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
