"""Round trips through LibreOffice (both documents in one soffice call):
- a picture on white keeps its edges: no outline that the PDF does not have,
  the page around it stays white;
- lines at sizes between half-points keep their words in place: rounded
  sizes do not make a line longer or shorter than it is in the PDF;
- text in fonts no reader has under their own names (base 14, TeX, faces
  whose stand-in is wider or narrower) keeps every word where the PDF has it,
  and a line that ends just before the page's right edge stays one line."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

from PIL import Image, ImageOps

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from round_trip import convert_named, render_with_libreoffice  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
PICTURE_PDF = os.path.join(FIXTURES, "pictures", "jpeg_rgb.pdf")
SIZES_PDF = os.path.join(FIXTURES, "odd_sizes.pdf")
FONTS_PDF = os.path.join(FIXTURES, "substituted_fonts.pdf")
DPI = "100"
# pixels: the band checked on either side of the picture's outline.
BAND = 3
# A channel may differ this much from the PDF's own pixel (JPEG, resampling).
TOLERANCE = 48
# points: how far a word's start may move along its line.
WORD_SHIFT = 3.0
# points: how far a word of a substituted font may move either way.
FONT_WORD_SHIFT_X = 2.0
FONT_WORD_SHIFT_Y = 2.0
# The fixture's last line, which ends 2 pt before the page's right edge.
LONG_LINE = "Condensed text that reaches almost to the right edge of the page and must stay one line"
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')


def render(pdf, prefix):
    subprocess.run(["pdftoppm", "-r", DPI, "-f", "1", "-l", "1", "-png", pdf, prefix], check=True)
    return Image.open(glob.glob(prefix + "*.png")[0]).convert("RGB")


def words(pdf):
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return [(float(x), float(y), text) for x, _, _, y, text in WORD.findall(out)]


def matched_shifts(source, trip):
    """For each source word, (dx, dy, text) to the nearest trip word of the same text
    on a line near it, or None when the trip has no such word."""
    shifts = []
    for x, y, text in source:
        same = [(abs(tx - x) + abs(ty - y), tx - x, ty - y) for tx, ty, tt in trip if tt == text and abs(ty - y) < 20]
        shifts.append((min(same)[1], min(same)[2], text) if same else (None, None, text))
    return shifts


def band(box, size):
    """The pixels within BAND of the box's outline, inside and outside."""
    left, top, right, bottom = box  # right and bottom exclusive
    width, height = size
    for y in range(max(top - BAND, 0), min(bottom + BAND, height)):
        for x in range(max(left - BAND, 0), min(right + BAND, width)):
            if not (left + BAND <= x < right - BAND and top + BAND <= y < bottom - BAND):
                yield x, y


class RoundTrip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        docs = convert_named(APP, (("picture", PICTURE_PDF), ("sizes", SIZES_PDF), ("fonts", FONTS_PDF)), cls.work)
        render_with_libreoffice(docs, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_picture_on_white_has_no_frame(self):
        source = render(PICTURE_PDF, os.path.join(self.work, "source"))
        trip = render(os.path.join(self.work, "picture.pdf"), os.path.join(self.work, "trip"))
        self.assertEqual(source.size, trip.size)
        box = ImageOps.invert(source).getbbox()  # the picture on the white page
        self.assertIsNotNone(box)
        self.assertGreater(min(box[2] - box[0], box[3] - box[1]), 4 * BAND)
        off = [(x, y, source.getpixel((x, y)), trip.getpixel((x, y))) for x, y in band(box, source.size)
               if max(abs(a - b) for a, b in zip(source.getpixel((x, y)), trip.getpixel((x, y)))) > TOLERANCE]
        self.assertEqual(off[:10], [], "%d pixels along the picture's edge differ from the PDF" % len(off))

    def test_words_at_odd_sizes_stay_in_place(self):
        source = words(SIZES_PDF)
        trip = words(os.path.join(self.work, "sizes.pdf"))
        self.assertGreater(len(source), 60)
        shifts = []
        for x, y, text in source:
            same = [(abs(tx - x) + abs(ty - y), tx - x) for tx, ty, tt in trip if tt == text and abs(ty - y) < 6]
            self.assertTrue(same, "%r (at %.1f, %.1f) is missing" % (text, x, y))
            shifts.append((abs(min(same)[1]), text, y))
        self.assertLessEqual(max(shifts)[0], WORD_SHIFT, max(shifts))

    def test_words_of_substituted_fonts_stay_in_place(self):
        source = words(FONTS_PDF)
        self.assertGreater(len(source), 70)
        shifts = matched_shifts(source, words(os.path.join(self.work, "fonts.pdf")))
        missing = [text for dx, _, text in shifts if dx is None]
        self.assertEqual(missing, [], "words the round trip lost or split")
        off = [(round(dx, 1), round(dy, 1), text) for dx, dy, text in shifts
               if abs(dx) > FONT_WORD_SHIFT_X or abs(dy) > FONT_WORD_SHIFT_Y]
        self.assertEqual(off, [], "words more than %.0f pt (across) or %.0f pt (down) from their place"
                         % (FONT_WORD_SHIFT_X, FONT_WORD_SHIFT_Y))

    def test_a_line_ending_at_the_right_edge_stays_one_line(self):
        trip = words(os.path.join(self.work, "fonts.pdf"))
        long_words = LONG_LINE.split()
        lines = {}
        for x, y, text in trip:
            if text in long_words:
                lines.setdefault(round(y), []).append(text)
        on_one = [ws for ws in lines.values() if len(ws) >= len(long_words) // 2]
        self.assertEqual(len(on_one), 1, lines)
        self.assertEqual(sorted(on_one[0]), sorted(long_words))
        # The room comes from the document's default paragraph properties,
        # which the line's own indent leaves alone.
        with zipfile.ZipFile(os.path.join(self.work, "fonts.docx")) as package:
            body = package.read("word/document.xml").decode()
            styles = package.read("word/styles.xml").decode()
        default = re.search(r"<w:pPrDefault>.*?</w:pPrDefault>", styles)
        self.assertIsNotNone(default)
        right = re.search(r'<w:ind [^>]*w:right="(-?\d+)"', default.group(0))
        self.assertIsNotNone(right)
        self.assertLess(int(right.group(1)), 0)
        paragraph = [p for p in re.findall(r"<w:p>.*?</w:p>", body)
                     if LONG_LINE in "".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", p))]
        self.assertEqual(len(paragraph), 1)
        self.assertNotRegex(paragraph[0], r"<w:ind [^>]*w:right=")

if __name__ == "__main__":
    unittest.main(verbosity=2)
