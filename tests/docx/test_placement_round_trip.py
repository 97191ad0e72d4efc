"""Vertical placement through a LibreOffice round trip (all fixtures in one
soffice call): every line's baseline lands within a point of the PDF's, on
the same page, and no page grows onto another: a page of fractions whose
lines overlap, a slide full to its bottom, lines at chosen baselines with a
column section between them. Baselines are read from where each text object
starts in the page's content (qpdf writes the streams uncompressed)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from round_trip import convert_named, render_with_libreoffice  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.path.join(os.environ["LEXARO_FIXTURES"], "placement")
NAMES = ("baselines", "formula", "slide")
# points: how far a line's baseline may land from the PDF's.
BASELINE_SHIFT = 1.0
# points: how far apart two text starts along the line may be and be the same line's.
SAME_START = 3.0
START = re.compile(r"(-?[\d.]+) (-?[\d.]+) (?:Td|Tm)")


def page_heights(pdf):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "9999", pdf], capture_output=True, text=True,
                          check=True).stdout
    return [float(h) for h in re.findall(r"Page +\d+ size: +[\d.]+ x ([\d.]+)", info)]


def text_starts(pdf, work):
    """Per page, where each text object starts: (x, baseline from the page's top)."""
    plain = os.path.join(work, os.path.basename(pdf) + ".qdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, plain], check=True)
    with open(plain, "rb") as f:
        data = f.read().decode("latin-1")
    heights = page_heights(pdf)
    pages = []
    for n, chunk in enumerate(re.split(r"%% Contents for page \d+", data)[1:]):
        content = chunk.split("endstream")[0]
        starts = []
        for block in re.findall(r"\bBT\b(.*?)\bET\b", content, re.S):
            m = START.search(block)
            if m:
                starts.append((float(m.group(1)), heights[n] - float(m.group(2))))
        pages.append(starts)
    return pages


class PlacementRoundTrip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        docs = convert_named(APP, [(name, os.path.join(FIXTURES, name + ".pdf")) for name in NAMES], cls.work)
        render_with_libreoffice(docs, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def pages(self, name):
        source = text_starts(os.path.join(FIXTURES, name + ".pdf"), self.work)
        trip = text_starts(os.path.join(self.work, name + ".pdf"), self.work)
        return source, trip

    def test_every_page_stays_one_page(self):
        for name in NAMES:
            with self.subTest(name):
                source, trip = self.pages(name)
                self.assertEqual(len(trip), len(source))

    def test_lines_land_on_their_baselines(self):
        for name in NAMES:
            source, trip = self.pages(name)
            self.assertGreater(sum(map(len, source)), 3)
            for n, lines in enumerate(source):
                landed = trip[n] if n < len(trip) else []
                for x, y in lines:
                    with self.subTest(name, page=n + 1, x=x, baseline=y):
                        same = [ty - y for tx, ty in landed if abs(tx - x) <= SAME_START]
                        self.assertTrue(same, "no line starts at x %.1f on page %d" % (x, n + 1))
                        self.assertLessEqual(min(map(abs, same)), BASELINE_SHIFT, same)


if __name__ == "__main__":
    unittest.main(verbosity=2)
