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


if __name__ == "__main__":
    unittest.main()
