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
    ("cairo-noto-cjk.pdf", "日本語の文章简体中文文本한국어문서", {"ＭＳ 明朝", "宋体", "맑은 고딕"}),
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
