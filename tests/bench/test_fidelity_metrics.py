"""The round-trip measures of bench/fidelity.py score what they claim to: the
same page scores 1, moved, reordered or missing words score less. (No times.)"""
import os
import shutil
import sys
import tempfile
import unittest

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

SOURCE = os.environ.get("LEXARO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "bench"))
import fidelity  # noqa: E402
import document_order  # noqa: E402

LINES = ["alpha bravo charlie delta", "echo foxtrot golf hotel", "india juliet kilo lima",
         "mike november oscar papa"]


class MetricsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lexaro-fidelity-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def pdf(self, name, lines, dx=0.0, dy=0.0, pages=1, crop=None):
        path = os.path.join(self.dir, name + ".pdf")
        c = canvas.Canvas(path, pagesize=A4, invariant=1)
        if crop:
            c.setCropBox(crop)
        for _ in range(pages):
            c.setFont("Helvetica", 12)
            for k, line in enumerate(lines):
                c.drawString(72 + dx, 700 - 20 * k - dy, line)
            c.showPage()
        c.save()
        return path

    def scores(self, a, b):
        recall, order = fidelity.recall_and_order(fidelity.words_of(a), fidelity.words_of(b))
        work = tempfile.mkdtemp(dir=self.dir)
        in_place = fidelity.share_in_place(fidelity.boxes_of(a, work), fidelity.boxes_of(b, work))
        raster = fidelity.raster_similarity(a, b, tempfile.mkdtemp(dir=self.dir))
        return recall, order, in_place, raster

    def test_identical_pages_score_one(self):
        src = self.pdf("src", LINES)
        self.assertEqual(self.scores(src, src), (1.0, 1.0, 1.0, 1.0))

    def test_position_tolerance_is_six_points(self):
        src = self.pdf("src", LINES)
        recall, order, in_place, _ = self.scores(src, self.pdf("near", LINES, dx=3, dy=3))
        self.assertEqual((recall, order, in_place), (1.0, 1.0, 1.0))
        _, _, in_place, raster = self.scores(src, self.pdf("far", LINES, dy=9))
        self.assertEqual(in_place, 0.0)
        self.assertLess(raster, 1.0)

    def test_reordered_and_missing_words(self):
        src = self.pdf("src", LINES)
        recall, order, _, _ = self.scores(src, self.pdf("swapped", [LINES[2], LINES[3], LINES[0], LINES[1]]))
        self.assertEqual(recall, 1.0)
        self.assertAlmostEqual(order, 0.5)
        recall, order, _, _ = self.scores(src, self.pdf("half", LINES[:2]))
        self.assertAlmostEqual(recall, 0.5)
        self.assertEqual(order, 1.0)

    def test_empty_round_trip_scores_zero(self):
        src = self.pdf("src", LINES)
        self.assertEqual(self.scores(src, self.pdf("blank", [])), (0.0, 0.0, 0.0, 0.0))

    def test_a_page_is_measured_in_its_crop_box(self):
        # The source's crop box starts 40 pt in from the media box's left
        # edge; the round trip's words are drawn 40 pt further left, as on a
        # page that is the crop box: they are in place.
        cropped = self.pdf("cropped", LINES, crop=(40, 0, 595.2756, 841.8898))
        trip = self.pdf("trip", LINES, dx=-40)
        self.assertEqual(self.scores(cropped, trip)[2], 1.0)
        self.assertEqual(self.scores(self.pdf("src", LINES), trip)[2], 0.0)

    def test_cjk_characters_count_one_by_one(self):
        self.assertEqual(fidelity.tokens("第1章 经之问 \ufb01ne naïve"), ["第", "1", "章", "经", "之", "问", "fine", "naïve"])


def paragraph(text):
    return "<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % text


def table(rows):
    return "<w:tbl>%s</w:tbl>" % "".join(
        "<w:tr>%s</w:tr>" % "".join("<w:tc>%s</w:tc>" % cell for cell in row) for row in rows)


class DocumentOrderTest(unittest.TestCase):
    def test_tables_read_row_by_row_between_their_neighbours(self):
        linked = '<w:p><w:hyperlink r:id="rId9"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>'
        inner = table([[paragraph("i1"), paragraph("i2")]])
        body = (paragraph("above") +
                table([[paragraph("a1"), paragraph("b1") + paragraph("b1more")],
                       [inner + paragraph(""), linked]]) +
                paragraph("below"))
        xml = ('<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
               'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
               '<w:body>%s<w:sectPr/></w:body></w:document>' % body)
        self.assertEqual(document_order.body_text(xml).split("\n"),
                         ["above", "a1", "b1", "b1more", "i1", "i2", "", "link", "below"])
        # A table read column by column keeps fewer words in order.
        rows = ["a1 b1", "a2 b2", "a3 b3"]
        by_rows = fidelity.tokens(" ".join(rows))
        by_columns = [w for k in (0, 1) for w in (r.split()[k] for r in rows)]
        self.assertEqual(fidelity.recall_and_order(by_rows, by_rows), (1.0, 1.0))
        self.assertLess(fidelity.recall_and_order(by_rows, by_columns)[1], 1.0)


if __name__ == "__main__":
    unittest.main()
