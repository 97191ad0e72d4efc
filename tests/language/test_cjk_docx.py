"""CJK PDFs convert to the right Unicode text in runs that name a CJK face."""
import os
import xml.etree.ElementTree as ET
import shutil
import subprocess
import tempfile
import unittest
import zipfile

APP = os.environ["LEXARO_APP_DIR"]
CJK = os.path.join(os.environ["LEXARO_FIXTURES"], "cjk")

CASES = [
    ("japan1-78-RKSJ-V.pdf", "日本語の文章", {"ＭＳ 明朝"}),
    ("gb1-GBpc-EUC-H.pdf", "简体中文文本", {"宋体"}),
    ("cns1-B5pc-V.pdf", "繁體中文書籍", {"新細明體"}),
    ("korea1-KSCms-UHC-H.pdf", "한국어문서", {"맑은 고딕"}),
    # The installed CJK family the PDF names covers all three scripts.
    ("cairo-noto-cjk.pdf", "日本語の文章简体中文文本한국어문서", {"Noto Sans CJK JP"}),
]

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def run_texts(document):
    """(complex-script font, text) of every run in the document."""
    for run in ET.fromstring(document).iter(W + "r"):
        fonts = run.find(W + "rPr/" + W + "rFonts")
        text = "".join(t.text or "" for t in run.iter(W + "t"))
        yield (fonts.get(W + "cs") if fonts is not None else None), text


class CjkDocxTest(unittest.TestCase):
    def test_text_and_fonts(self):
        out = tempfile.mkdtemp()
        try:
            for name, text, faces in CASES:
                with self.subTest(name):
                    r = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", out, os.path.join(CJK, name)],
                                       capture_output=True, text=True, timeout=120)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    with zipfile.ZipFile(r.stdout.strip()) as z:
                        xml = z.read("word/document.xml").decode("utf-8")
                    glyphs = [(font, t) for font, t in run_texts(xml) if t.strip()]
                    self.assertEqual("".join(t for _, t in glyphs), text)
                    self.assertEqual({font for font, _ in glyphs}, faces)
        finally:
            shutil.rmtree(out, ignore_errors=True)

    def test_a_missing_cjk_font_is_named_once(self):
        """fonts-noto-cjk is only recommended: without any CJK font the text
        still converts, and one line says which package shows it."""
        out = tempfile.mkdtemp()
        try:
            # A font configuration that knows the Latin faces only.
            config = os.path.join(out, "fonts.conf")
            with open(config, "w") as f:
                f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
                        '<dir>/usr/share/fonts/truetype/liberation2</dir>'
                        '<cachedir>%s</cachedir></fontconfig>' % os.path.join(out, "cache"))
            env = dict(os.environ, FONTCONFIG_FILE=config, XDG_CACHE_HOME=os.path.join(out, "xdg"))
            pdfs = [os.path.join(CJK, name) for name, _, _ in CASES[:2]]
            r = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", out] + pdfs,
                               capture_output=True, text=True, timeout=120, env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(len(r.stdout.splitlines()), 2)
            self.assertEqual(r.stderr.count("install the package fonts-noto-cjk"), 1, r.stderr)
            self.assertIn("Chinese, Japanese or Korean text", r.stderr)
            # With the system's fonts (fonts-noto-cjk is one of our packages) nothing is said.
            r = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", out, pdfs[0]],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stderr, "")
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
