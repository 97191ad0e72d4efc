"""Pages drawn the ways real PDFs are (tests/fixtures/faults/) through a
LibreOffice round trip (one soffice call): the words each page is about
start within 2 pt of their place on their baseline, once each, and what
the drawing means (bold from a fake-bold heading, tabs of a table) survives.
Words are found among the glyphs glyph-origins reads (the first argument):
where a word starts on its baseline does not depend on the ascent and
descent of the face a reader substitutes, as a word's box does."""
import io
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from round_trip import convert_named, render_with_libreoffice  # noqa: E402

ORIGINS = sys.argv.pop(1) if len(sys.argv) > 1 else ""
APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.path.join(os.environ["LEXARO_FIXTURES"], "faults")
# points: how far a word's start may land from the PDF's.
WITHIN = 2.0
# font sizes: a glyph further than this past the one before's advance starts another word.
WORD_GAP = 0.15

# The words each fixture is about.
AFFECTED = {
    "tab_after_blank": ["CTRL", "0x00", "RW", "STATUS", "0x04", "RO", "DATA", "0x08", "IRQ_MASK", "0x0C", "WO"],
    "angle_hair": ["A", "upright,", "glyphs", "ones", "Second", "paragraph,", "further", "Label", "Value",
                   "right", "Left", "column", "words", "again", "Right", "narrow"],
    "vertical_words": ["Document.getToC", "Vertically", "downwards", "upright"],
    "fake_bold": ["Emboldened", "heading", "Shadowed", "plain", "words", "Body"],
    "cropbox": ["Top", "cropped", "page", "Moved", "matrix", "Drawn", "through", "form"],
    "dashes": ["Dashed", "lines", "below"],
    "fallback_faces": ["serif", "reader", "paragraph", "sans", "either,", "line", "600;", "0.6", "525;", "0.525",
                       "450;", "0.45", "*/"],
    "type3_tiny": ["the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "wizards", "puzzle"],
    "cjk_advances": ["한국어", "문장은", "글자마다", "전각", "폭으로", "조판되어", "있습니다", "끝", "두", "번째", "줄도",
                     "한글", "글자들로", "이루어져"],
    "jpeg_clipped": ["The", "middle", "photograph,", "cropped", "frame"],
    "cmyk_jpeg": ["The", "middle", "CMYK", "photograph,", "cropped", "whole", "smaller"],
    "cid_space": ["Die", "Definition", "des", "Titelblockes", "Zeichnungen", "tragen", "einen", "Titelblock",
                  "unten", "rechts"],
}


def glyphs(pdf, page=1):
    out = subprocess.run([ORIGINS, pdf, str(page)], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        x, y, advance, size, _, text = line.split("\t", 5)
        rows.append((float(x), float(y), float(advance), float(size), text))
    return rows


def words(rows):
    """text -> [(x, y)] where each word starts on its baseline, in drawing order."""
    found = {}
    word, start, last = "", None, None
    for row in rows + [(0, 0, 0, 0, " ")]:
        x, y, advance, size, text = row
        joins = last is not None and math.hypot(x - last[0], y - last[1]) <= last[2] + WORD_GAP * size
        if not text.strip() or not joins:
            if word:
                found.setdefault(word, []).append(start)
            word, start = "", None
        if text.strip():
            if not word:
                start = (x, y)
            word += text
        last = row
    return found


def places(points):
    """Points, with those within WITHIN of one before left out (copies of one word)."""
    kept = []
    for p in points:
        if all(max(abs(p[0] - k[0]), abs(p[1] - k[1])) > WITHIN for k in kept):
            kept.append(p)
    return kept


def document_xml(docx):
    with zipfile.ZipFile(docx) as z:
        return z.read("word/document.xml").decode("utf-8")


@unittest.skipUnless(ORIGINS, "glyph-origins not given")
class FaultRoundTrip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.docs = dict(zip(AFFECTED, convert_named(
            APP, [(name, os.path.join(FIXTURES, name + ".pdf")) for name in AFFECTED], cls.work)))
        render_with_libreoffice(list(cls.docs.values()), cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_affected_words_land_in_place_once(self):
        for name, affected in AFFECTED.items():
            source = words(glyphs(os.path.join(FIXTURES, name + ".pdf")))
            trip = words(glyphs(os.path.join(self.work, name + ".pdf")))
            for word in affected:
                with self.subTest(name, word=word):
                    self.assertIn(word, source)
                    wanted = places(source[word])
                    landed = trip.get(word, [])
                    self.assertEqual(len(landed), len(wanted), (wanted, landed))
                    for x, y in wanted:
                        distance = min(max(abs(tx - x), abs(ty - y)) for tx, ty in landed)
                        self.assertLessEqual(distance, WITHIN, ((x, y), landed))

    def test_fake_bold_heading_is_one_bold_run(self):
        runs = re.findall(r"<w:r>(.*?)</w:r>", document_xml(self.docs["fake_bold"]), re.S)
        heading = [r for r in runs if "Emboldened" in r]
        self.assertEqual(len(heading), 1, heading)
        self.assertIn("<w:b/>", heading[0])
        for plain in ("Body text", "Shadowed"):
            run = [r for r in runs if plain in r]
            self.assertTrue(run and "<w:b/>" not in run[0], run)

    def test_words_set_apart_without_a_space_glyph_get_their_spaces(self):
        text = "".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", document_xml(self.docs["cid_space"])))
        for line in ("Die Definition des Titelblockes", "Zeichnungen tragen einen Titelblock unten rechts"):
            self.assertIn(line, text)

    def test_dashed_lines_keep_their_dashes(self):
        """Each dashed line is drawn with dashes near its own: the first dash
        and the pattern's period within half of the PDF's (points)."""
        wanted = [(6, 9), (4, 7), (8, 11), (4, 7.5)]  # the fixture's first dash and period, in points
        plain = os.path.join(self.work, "dashes.qdf")
        subprocess.run(["qpdf", "--qdf", "--object-streams=disable", os.path.join(self.work, "dashes.pdf"), plain],
                       check=True)
        with open(plain, "rb") as f:
            content = f.read().decode("latin-1")
        drawn = [[float(v) for v in m.split()] for m in re.findall(r"\[([\d. ]+)\] [\d.]+ d", content)]
        drawn = [d for d in drawn if d]
        self.assertEqual(len(drawn), len(wanted), drawn)
        for (dash, period), pattern in zip(wanted, drawn):
            with self.subTest(pattern=pattern):
                self.assertLess(abs(pattern[0] - dash), dash / 2)
                self.assertLess(abs(sum(pattern) - period), period / 2)

    def test_curves_stay_curves(self):
        """The arc's two curves are written and drawn as curves, not as runs of
        line steps."""
        paths = re.findall(r' path="([^"]*)"', document_xml(self.docs["dashes"]))
        arc = [p for p in paths if " c" in p]
        self.assertEqual(len(arc), 1, paths)
        self.assertEqual((arc[0].count(" c"), arc[0].count(" l")), (2, 0), arc[0])
        plain = os.path.join(self.work, "dashes.qdf")
        subprocess.run(["qpdf", "--qdf", "--object-streams=disable", os.path.join(self.work, "dashes.pdf"), plain],
                       check=True)
        with open(plain, "rb") as f:
            content = f.read().decode("latin-1")
        self.assertGreaterEqual(len(re.findall(r"\d c\b", content)), 2)

    def test_fonts_without_a_face_are_set_in_the_face_of_their_class(self):
        """A font no face here carries is written as the Office face of its
        class, and LibreOffice draws it with that face's metric twin."""
        wanted = {"A serif face": "Times New Roman", "A sans face": "Arial", "pitch of 0.6 em": "Courier New",
                  "pitch of 0.525 em": "Courier New", "pitch of 0.45 em": "Times New Roman"}
        paragraphs = re.findall(r"<w:p>(.*?)</w:p>", document_xml(self.docs["fallback_faces"]), re.S)
        for words, face in wanted.items():
            with self.subTest(words):
                found = [p for p in paragraphs
                         if words in "".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", p))]
                self.assertEqual(len(found), 1, words)
                self.assertEqual(set(re.findall(r'w:ascii="([^"]*)"', found[0])), {face})
        drawn = subprocess.run(["pdffonts", os.path.join(self.work, "fallback_faces.pdf")], capture_output=True,
                               text=True, check=True).stdout
        for twin in ("LiberationSerif", "LiberationSans", "LiberationMono"):
            self.assertIn(twin, drawn)

    def test_type3_document_keeps_its_pages_and_their_words(self):
        """Two pages set in tiny Type 3 glyphs come back as two pages, every
        word of the second in place too."""
        trip = os.path.join(self.work, "type3_tiny.pdf")
        info = subprocess.run(["pdfinfo", trip], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages:\s+2\n")
        source = words(glyphs(os.path.join(FIXTURES, "type3_tiny.pdf"), 2))
        landed = words(glyphs(trip, 2))
        self.assertGreater(len(source), 10)
        for word, points in source.items():
            for x, y in places(points):
                distance = min((max(abs(tx - x), abs(ty - y)) for tx, ty in landed.get(word, [])), default=1e9)
                self.assertLessEqual(distance, WITHIN, (word, (x, y)))

    def test_a_clipped_jpeg_stays_the_pdfs_jpeg_and_is_cropped_by_the_reader(self):
        """The photograph under a rectangular clip is stored as the PDF's own
        JPEG bytes with crop settings, and LibreOffice shows the same part of
        it as the PDF (ink of the two pages overlapping by at least 97%)."""
        with zipfile.ZipFile(self.docs["jpeg_clipped"]) as z:
            media = [n for n in z.namelist() if n.startswith("word/media/")]
            self.assertEqual([os.path.splitext(n)[1] for n in media], [".jpg"], media)
            stored = z.read(media[0])
        with open(os.path.join(FIXTURES, "jpeg_clipped.pdf"), "rb") as f:
            self.assertIn(stored, f.read())
        self.assertRegex(document_xml(self.docs["jpeg_clipped"]), r'<v:imagedata [^>]*cropleft="8192f" '
                                                                  r'croptop="10923f" cropright="8192f" '
                                                                  r'cropbottom="10923f"')
        self.assertGreaterEqual(self.ink_overlap("jpeg_clipped"), 0.97)

    def test_a_cmyk_jpeg_becomes_an_rgb_jpeg_no_larger_than_the_pdfs(self):
        """The CMYK photograph (inverted samples), drawn clipped and whole, is
        stored as RGB JPEGs, each no larger than the PDF's own JPEG; the
        clipped one is cropped by the reader, and LibreOffice shows the page
        as the PDF: ink overlapping by at least 92%, colours within 6 levels.
        (The two renderers resample the photograph's midtones differently:
        PNG and JPEG alike land at 0.93 and within 2 levels, the picture
        left uncropped at 0.90 and 17 levels.)"""
        with open(os.path.join(FIXTURES, "cmyk_jpeg.pdf"), "rb") as f:
            source = f.read()
        stream_bytes = int(re.search(rb"/Length (\d+)[^>]*/DCTDecode", source).group(1))
        from PIL import Image
        with zipfile.ZipFile(self.docs["cmyk_jpeg"]) as z:
            media = [n for n in z.namelist() if n.startswith("word/media/")]
            self.assertEqual(len(media), 2, media)
            for name in media:
                with self.subTest(name):
                    data = z.read(name)
                    self.assertEqual(os.path.splitext(name)[1], ".jpg")
                    picture = Image.open(io.BytesIO(data))
                    self.assertEqual((picture.format, picture.mode, picture.size), ("JPEG", "RGB", (400, 300)))
                    self.assertLessEqual(len(data), stream_bytes)
        pictures = re.findall(r"<v:imagedata [^>]*>", document_xml(self.docs["cmyk_jpeg"]))
        self.assertEqual(len(pictures), 2, pictures)
        self.assertEqual(sum('cropleft="8192f" croptop="10923f" cropright="8192f" cropbottom="10923f"' in p
                             for p in pictures), 1, pictures)
        self.assertEqual(sum("crop" in p for p in pictures), 1, pictures)
        self.assertGreaterEqual(self.ink_overlap("cmyk_jpeg"), 0.92)
        self.assertLessEqual(self.colour_difference("cmyk_jpeg"), 6)

    def page_pictures(self, name, mode):
        """The PDF's page and the round trip's, rendered at 30 dpi."""
        from PIL import Image
        pages = []
        for tag, pdf in (("src", os.path.join(FIXTURES, name + ".pdf")),
                         ("rt", os.path.join(self.work, name + ".pdf"))):
            prefix = os.path.join(self.work, "%s-%s-%s" % (name, mode, tag))
            subprocess.run(["pdftoppm", "-r", "30"] + (["-gray"] if mode == "L" else []) +
                           ["-singlefile", "-png", pdf, prefix], check=True)
            pages.append(Image.open(prefix + ".png").convert(mode))
        return pages

    def ink_overlap(self, name):
        """Ink both pages share, over ink either has (gray)."""
        from PIL import ImageChops, ImageStat
        a, b = self.page_pictures(name, "L")
        shared = ImageStat.Stat(ImageChops.invert(ImageChops.lighter(a, b))).sum[0]
        either = ImageStat.Stat(ImageChops.invert(ImageChops.darker(a, b))).sum[0]
        return shared / either

    def colour_difference(self, name):
        """The largest mean difference of one colour channel, in levels, over
        the pixels where either page has ink."""
        from PIL import ImageChops, ImageStat
        a, b = self.page_pictures(name, "RGB")
        inked = ImageChops.darker(a, b).convert("L").point(lambda v: 255 if v < 250 else 0)
        return max(ImageStat.Stat(ImageChops.difference(a, b), inked).mean)

    def test_every_register_row_keeps_both_tabs(self):
        rows = re.findall(r"<w:p>(.*?)</w:p>", document_xml(self.docs["tab_after_blank"]), re.S)
        table = [row for row in rows if "0x0" in row]
        self.assertEqual(len(table), 4)
        for row in table:
            self.assertEqual(row.count("<w:tab/>"), 2, row)


if __name__ == "__main__":
    unittest.main(verbosity=2)
