"""A picture on white keeps its edges through a LibreOffice round trip: no
outline that the PDF does not have, the page around it stays white."""
import glob
import os
import subprocess
import tempfile
import unittest

from PIL import Image, ImageOps

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
PDF = os.path.join(FIXTURES, "pictures", "jpeg_rgb.pdf")
DPI = "100"
# pixels: the band checked on either side of the picture's outline.
BAND = 3
# A channel may differ this much from the PDF's own pixel (JPEG, resampling).
TOLERANCE = 48


def render(pdf, prefix):
    subprocess.run(["pdftoppm", "-r", DPI, "-f", "1", "-l", "1", "-png", pdf, prefix], check=True)
    return Image.open(glob.glob(prefix + "*.png")[0]).convert("RGB")


def band(box, size):
    """The pixels within BAND of the box's outline, inside and outside."""
    left, top, right, bottom = box  # right and bottom exclusive
    width, height = size
    for y in range(max(top - BAND, 0), min(bottom + BAND, height)):
        for x in range(max(left - BAND, 0), min(right + BAND, width)):
            inner = left + BAND <= x < right - BAND and top + BAND <= y < bottom - BAND
            if not inner:
                yield x, y, left <= x < right and top <= y < bottom


class PictureFrame(unittest.TestCase):
    def test_picture_on_white_has_no_frame(self):
        with tempfile.TemporaryDirectory() as work:
            r = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", work, PDF],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            docx = os.path.join(work, "picture.docx")
            os.rename(r.stdout.strip(), docx)
            profile = "file://" + os.path.join(work, "profile")
            subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                            "--outdir", work, docx], capture_output=True, timeout=180, check=True)
            source = render(PDF, os.path.join(work, "source"))
            trip = render(os.path.join(work, "picture.pdf"), os.path.join(work, "trip"))
        self.assertEqual(source.size, trip.size)
        box = ImageOps.invert(source).getbbox()  # the picture on the white page
        self.assertIsNotNone(box)
        self.assertGreater(box[2] - box[0], 4 * BAND)
        self.assertGreater(box[3] - box[1], 4 * BAND)
        off = []
        for x, y, inside in band(box, source.size):
            want, got = source.getpixel((x, y)), trip.getpixel((x, y))
            if max(abs(a - b) for a, b in zip(want, got)) > TOLERANCE:
                off.append((x, y, inside, want, got))
        self.assertEqual(off[:10], [], "%d pixels along the picture's edge differ from the PDF" % len(off))


if __name__ == "__main__":
    unittest.main(verbosity=2)
