"""The Debian package: its files, its control fields, lintian, and the
programs run from a tree the package was unpacked into."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILD = sys.argv.pop(1)
SOURCE = os.environ["LEXARO_SOURCE_DIR"]
SAMPLE = os.path.join(SOURCE, "samples", "sample.pdf")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
FONT_PACKAGES = ("poppler-data", "fonts-liberation2", "fonts-crosextra-carlito", "fonts-crosextra-caladea")


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project(Lexaro VERSION "):
                return line.split()[2]
    raise AssertionError("no project version in CMakeLists.txt")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kw)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        env = dict(os.environ, LEXARO_BUILD_DIR=BUILD)
        r = run([os.path.join(SOURCE, "scripts", "package.sh"), "--no-build", cls.tmp], env=env)
        if r.returncode != 0:
            raise AssertionError("package.sh failed:\n" + r.stdout + r.stderr)
        cls.deb = r.stdout.strip().splitlines()[-1]
        cls.version = project_version() + "-1"
        cls.root = os.path.join(cls.tmp, "root")
        r = run(["dpkg", "-x", cls.deb, cls.root])
        if r.returncode != 0:
            raise AssertionError("dpkg -x failed: " + r.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        r = run(["dpkg-deb", "-f", self.deb, name])
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.strip()

    def entries(self):
        """Path -> (mode and owner columns, link target or None) from dpkg-deb -c."""
        r = run(["dpkg-deb", "-c", self.deb])
        self.assertEqual(r.returncode, 0, r.stderr)
        listing = {}
        for line in r.stdout.splitlines():
            mode, owner, _size, _date, _time, rest = line.split(None, 5)
            path, _, target = rest.partition(" -> ")
            listing[path.lstrip(".").rstrip("/") or "/"] = (mode, owner, target or None)
        return listing

    def test_file_name_carries_the_version_and_architecture(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), "lexaro_%s_%s.deb" % (self.version, arch))

    def test_file_list(self):
        listing = self.entries()
        expected = [
            "/usr/lib/lexaro/lexaro", "/usr/lib/lexaro/lexaro-convert", "/usr/lib/lexaro/vantrel",
            "/usr/lib/lexaro/libkelpra.so", "/usr/lib/lexaro/liblexaro-recognition.so", "/usr/lib/lexaro/Res/About/app.png",
            "/usr/lib/lexaro/Res/Operation manual/manual.html",
            "/usr/share/applications/lexaro.desktop", "/usr/share/metainfo/com.velmora.lexaro.metainfo.xml",
            "/usr/share/icons/hicolor/scalable/apps/lexaro.svg",
            "/usr/share/man/man1/lexaro.1.gz", "/usr/share/man/man1/lexaro-convert.1.gz",
            "/usr/share/man/man1/vantrel.1.gz",
            "/usr/share/bash-completion/completions/lexaro-convert",
            "/usr/share/bash-completion/completions/lexaro-batch",
            "/usr/lib/lexaro/lexaro-batch", "/usr/lib/lexaro/lexaro_batch/task.py",
            "/usr/share/man/man1/lexaro-batch.1.gz",
            "/usr/share/doc/lexaro/copyright", "/usr/share/doc/lexaro/changelog.Debian.gz",
        ] + ["/usr/share/icons/hicolor/%dx%d/apps/lexaro.png" % (s, s) for s in ICON_SIZES]
        for path in expected:
            self.assertIn(path, listing)
        for name in ("lexaro", "lexaro-convert", "lexaro-batch", "vantrel"):
            mode, _owner, target = listing["/usr/bin/" + name]
            self.assertTrue(mode.startswith("l"), name)
            self.assertEqual(target, "../lib/lexaro/" + name)
            self.assertEqual(listing["/usr/lib/lexaro/" + name][0], "-rwxr-xr-x", name)
        for path, (mode, owner, _target) in listing.items():
            self.assertTrue(path == "/" or path == "/usr" or path.startswith("/usr/"), path)
            self.assertEqual(owner, "root/root", path)
            if not mode.startswith("l"):
                self.assertNotIn("w", mode[4:], path)  # nothing writable by group or others
        # The language files are written on first start, never shipped; tests stay out.
        self.assertFalse([p for p in listing if "/CMAP" in p or "test" in os.path.basename(p)])

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "lexaro")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), run(["dpkg", "--print-architecture"]).stdout.strip())
        self.assertEqual(self.field("Maintainer"), "Velmora Software <support@velmora.com>")
        self.assertEqual(self.field("Section"), "text")
        self.assertTrue(self.field("Description").startswith("PDF to Word converter\n"))
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        for package in FONT_PACKAGES + ("tesseract-ocr-eng", "tesseract-ocr-osd"):
            self.assertIn(package, depends)
        # The CJK faces, about 100 MB, are recommended only.
        self.assertNotIn("fonts-noto-cjk", depends)
        self.assertIn("fonts-noto-cjk", self.field("Recommends").split(", "))
        # From shlibdeps: the libraries the programs and the recognition module load.
        for prefix in ("libc6", "libqt6widgets6", "libcairo2", "libpoppler", "libtinyxml2", "libminizip", "libdeflate0",
                       "libtesseract5"):
            self.assertTrue([d for d in depends if d.startswith(prefix)], (prefix, depends))

    def test_lintian_reports_no_error(self):
        r = run(["lintian", "--no-tag-display-limit", self.deb])
        errors = [line for line in r.stdout.splitlines() if line.startswith("E: ")]
        self.assertEqual(errors, [], r.stdout + r.stderr)
        # libkelpra.so is not in the linker's path: no ldconfig in the scripts.
        self.assertNotIn("maintscript-calls-ldconfig", r.stdout)
        self.assertIn(r.returncode, (0, 1, 2), r.stderr)  # 2: warnings only in some versions
        self.assertNotIn("internal error", r.stderr.lower())

    def test_installed_programs_find_their_folder_through_the_links(self):
        app = os.path.join(self.root, "usr", "lib", "lexaro")
        for name in ("lexaro", "lexaro-convert", "vantrel"):
            self.assertEqual(os.path.realpath(os.path.join(self.root, "usr", "bin", name)),
                             os.path.join(app, name))
        dynamic = run(["readelf", "-d", os.path.join(app, "lexaro-convert")]).stdout
        self.assertIn("[$ORIGIN]", dynamic)

    def test_installed_converter_runs_from_the_unpacked_tree(self):
        convert = os.path.join(self.root, "usr", "bin", "lexaro-convert")
        env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "LEXARO_PASSWORD")}
        env["XDG_DATA_HOME"] = os.path.join(self.tmp, "data")
        r = run([convert, "--version"], env=env, cwd="/")
        self.assertEqual(r.returncode, 0, r.stderr)
        # The program reports the version the package carries.
        self.assertEqual(r.stdout, "lexaro-convert %s\n" % self.field("Version").rsplit("-", 1)[0])
        out = os.path.join(self.tmp, "out")
        r = run([convert, "-o", out, SAMPLE], env=env, cwd="/")
        self.assertEqual(r.returncode, 0, r.stderr)
        docx = r.stdout.strip()
        self.assertEqual(docx, out + "/sample.docx")
        with zipfile.ZipFile(docx) as z:
            self.assertIn("word/document.xml", z.namelist())
            self.assertIn(b"<w:t", z.read("word/document.xml"))

    def test_installed_batch_program_finds_the_converter_beside_it(self):
        batch = os.path.join(self.root, "usr", "bin", "lexaro-batch")
        env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        env["PATH"] = "/usr/bin:/bin"
        env["XDG_DATA_HOME"] = os.path.join(self.tmp, "data")
        missing = os.path.join(self.tmp, "no-such-archive")
        r = run([batch, "--out", os.path.join(self.tmp, "batch-out"), missing], env=env, cwd="/")
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertEqual(r.stderr, "lexaro-batch: %s: no such file or folder\n" % missing)
        self.assertIn("Recommends", run(["dpkg-deb", "-I", self.deb]).stdout)
        self.assertIn("python3-distributed", self.field("Recommends"))

    def test_manual_pages_render_without_warnings(self):
        for page in ("lexaro", "lexaro-convert", "lexaro-batch", "vantrel"):
            path = os.path.join(self.root, "usr", "share", "man", "man1", page + ".1.gz")
            roff = subprocess.run(["zcat", path], capture_output=True, check=True).stdout
            r = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=roff, capture_output=True)
            self.assertEqual(r.stderr.decode(), "", page)
            self.assertIn(b".SH NAME", roff.upper().replace(b'.SH "NAME"', b".SH NAME"), page)


if __name__ == "__main__":
    unittest.main(verbosity=2)
