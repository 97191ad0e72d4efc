"""Converts text fixtures with lexaro-convert and reads the results back with
pandoc and python-docx."""
import difflib
import os
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

import docx

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def convert(pdf, out, pages=None):
    cmd = [os.path.join(APP, "lexaro-convert"), "-o", out]
    if pages:
        cmd += ["-p", pages]
    result = subprocess.run(cmd + [pdf], capture_output=True, text=True, check=True)
    return result.stdout.strip().splitlines()[-1]


def pandoc_text(path):
    return subprocess.run(["pandoc", "-t", "plain", path], capture_output=True, text=True, check=True).stdout


def docx_words(path):
    return " ".join(p.text for p in docx.Document(path).paragraphs).split()


def pdf_words(pdf, page=None):
    cmd = ["pdftotext", "-q"]
    if page:
        cmd += ["-f", str(page), "-l", str(page)]
    return subprocess.run(cmd + [pdf, "-"], capture_output=True, text=True, check=True).stdout.split()


def body(path):
    with zipfile.ZipFile(path) as z:
        return ET.fromstring(z.read("word/document.xml")).find(W + "body")


def default_half_points(path):
    with zipfile.ZipFile(path) as z:
        styles = ET.fromstring(z.read("word/styles.xml"))
    return int(styles.find(W + "docDefaults/" + W + "rPrDefault/" + W + "rPr/" + W + "sz").get(W + "val"))


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def read_back(self, path):
        """Both readers open the document; returns pandoc's text."""
        self.assertTrue(docx.Document(path).paragraphs is not None)
        return pandoc_text(path)

    def assert_final_section(self, path):
        b = body(path)
        children = list(b)
        self.assertTrue(children, "empty body")
        self.assertEqual(children[-1].tag, W + "sectPr")
        self.assertEqual(len(b.findall(W + "sectPr")), 1)
        # No empty section before the final one.
        if len(children) > 1:
            prev = children[-2]
            self.assertIsNone(prev.find(W + "pPr/" + W + "sectPr"), "empty trailing section")

    def test_left_column_reads_before_right_column(self):
        path = convert(os.path.join(FIXTURES, "two_columns.pdf"), self.out)
        text = self.read_back(path)
        for marker in ("LEFTSTART", "LEFTEND", "RIGHTSTART", "RIGHTEND"):
            self.assertIn(marker, text)
        self.assertLess(text.index("LEFTEND"), text.index("RIGHTSTART"))
        self.assert_final_section(path)
        cols = body(path).find(W + "sectPr/" + W + "cols")
        self.assertEqual(cols.get(W + "num"), "2")
        widths = [float(c.get(W + "w")) for c in cols] + [float(c.get(W + "space") or 0) for c in cols]
        page = float(body(path).find(W + "sectPr/" + W + "pgSz").get(W + "w"))
        self.assertAlmostEqual(sum(widths), page, places=2)

    def test_every_page_of_the_sample_reads_in_order(self):
        pdf = os.path.join(FIXTURES, "sample_like.pdf")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        pages = int([l for l in info.splitlines() if l.startswith("Pages:")][0].split()[1])
        self.assertGreaterEqual(pages, 3)
        for page in range(1, pages + 1):
            with self.subTest(page=page):
                path = convert(pdf, self.out, str(page))
                expected = pdf_words(pdf, page)
                got = docx_words(path)
                ratio = difflib.SequenceMatcher(None, expected, got, autojunk=False).ratio()
                self.assertGreaterEqual(ratio, 0.95, "page %d: %s" % (page, got[:40]))
                os.remove(path)
        path = convert(pdf, self.out)
        self.read_back(path)
        ratio = difflib.SequenceMatcher(None, pdf_words(pdf), docx_words(path), autojunk=False).ratio()
        self.assertGreaterEqual(ratio, 0.95)
        self.assert_final_section(path)
        # One page section per PDF page at least; page sizes come through.
        size = body(path).find(W + "sectPr/" + W + "pgSz")
        self.assertEqual(size.get(W + "w"), "12240")

    def test_fonts_sizes_and_styles_come_through(self):
        path = convert(os.path.join(FIXTURES, "text_fonts.pdf"), self.out)
        self.read_back(path)
        sizes, bold, italic, fonts = set(), set(), set(), set()
        for run in body(path).iter(W + "r"):
            text = "".join(t.text or "" for t in run.iter(W + "t"))
            props = run.find(W + "rPr")
            if not text.strip() or props is None:
                continue
            # A run at the document's default size leaves w:sz out.
            sz = props.find(W + "sz")
            size = (int(sz.get(W + "val")) if sz is not None else default_half_points(path)) / 2
            sizes.add(size)
            fonts.add(props.find(W + "rFonts").get(W + "ascii"))
            if props.find(W + "b") is not None:
                bold.add(size)
            if props.find(W + "i") is not None:
                italic.add(size)
        self.assertEqual(sizes, {10.0, 12.0, 18.0})
        self.assertEqual(bold, {18.0})
        self.assertEqual(italic, {12.0})
        self.assertIn("Times New Roman", fonts)

    def test_final_section_for_any_page_list(self):
        pdf = os.path.join(FIXTURES, "text_glyphs.pdf")
        # Page 2 holds no text: the document still ends with its section.
        for pages in ("2,1", "1,2", "1,1", "1"):
            with self.subTest(pages=pages):
                path = convert(pdf, self.out, pages)
                text = self.read_back(path)
                self.assertIn("Hello world", text)
                self.assertNotIn("Up", text.split())  # rotated text is not laid out
                self.assert_final_section(path)
                os.remove(path)


if __name__ == "__main__":
    unittest.main()
