"""lexaro-convert keeps fontconfig's answers in the user's cache folder: a
later run uses them and writes the same document, and a change to the font
configuration is seen at once."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest
import zipfile

APP = os.environ.get("LEXARO_APP_DIR", "build/app/")
FIXTURES = os.environ.get("LEXARO_FIXTURES", "tests/fixtures/")
CONVERT = os.path.join(APP, "lexaro-convert")
SOURCE = os.path.join(FIXTURES, "substituted_fonts.pdf")  # Verdana, not embedded, not installed

CONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include>/etc/fonts/fonts.conf</include>
  <include ignore_missing="yes">%s</include>
</fontconfig>
"""
# Read only once it exists: the cached answers must not outlive its arrival.
EXTRA = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Verdana</family><prefer><family>DejaVu Serif</family></prefer></alias>
</fontconfig>
"""


class FontAnswersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lexaro-fontanswers-")
        self.extra = os.path.join(self.dir, "fc", "extra.conf")
        os.makedirs(os.path.dirname(self.extra))
        self.config = os.path.join(self.dir, "fc", "fonts.conf")
        with open(self.config, "w") as f:
            f.write(CONFIG % self.extra)
        self.cache = os.path.join(self.dir, "cache")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def convert(self, cache=None):
        env = dict(os.environ, XDG_CACHE_HOME=cache or self.cache, FONTCONFIG_FILE=self.config)
        out = os.path.join(self.dir, "out.docx")
        p = subprocess.run([CONVERT, "-O", out, SOURCE], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr)
        with zipfile.ZipFile(out) as z:
            return z.read("word/document.xml")

    @property
    def answers(self):
        """The converter's one answer file (named after the program and its path)."""
        folder = os.path.join(self.cache, "lexaro")
        names = [n for n in os.listdir(folder) if n.startswith("font-answers-lexaro-convert-")]
        self.assertEqual(len(names), 1, names)
        return os.path.join(folder, names[0])

    def answers_state(self):
        st = os.stat(self.answers)
        return st.st_mtime_ns, st.st_ctime_ns

    def test_answers_reused_and_same_document(self):
        # Without a private cache folder nothing is stored: fontconfig answers afresh.
        open_cache = os.path.join(self.dir, "open-cache")
        os.makedirs(os.path.join(open_cache, "lexaro"), mode=0o777)
        os.chmod(os.path.join(open_cache, "lexaro"), 0o777)
        fresh = self.convert(open_cache)
        self.assertEqual(os.listdir(os.path.join(open_cache, "lexaro")), [])

        first = self.convert()
        st = os.stat(self.answers)
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(self.answers)).st_mode), 0o700)
        written = self.answers_state()
        second = self.convert()
        self.assertEqual(self.answers_state(), written, "nothing new was asked: the file stays")
        self.assertEqual(first, fresh)
        self.assertEqual(second, fresh)

    def test_new_configuration_is_seen(self):
        before = self.convert()
        self.assertNotIn(b'w:ascii="DejaVu Serif"', before)
        self.convert()  # stored answers in use
        with open(self.extra, "w") as f:
            f.write(EXTRA)
        after = self.convert()
        self.assertIn(b'w:ascii="DejaVu Serif"', after)
        with open(self.answers) as f:
            self.assertIn("family\tVerdana\tDejaVu Serif\n", f.read())
        os.unlink(self.extra)
        self.assertEqual(self.convert(), before)


if __name__ == "__main__":
    unittest.main()
