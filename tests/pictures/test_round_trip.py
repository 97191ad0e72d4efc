"""The look of converted drawings: package checks and one LibreOffice round trip.

Converts the drawing fixtures with lexaro-convert, checks the packages, then
renders all of them to PDF in one LibreOffice call and reads pixels at
places where the source page has known ink.
"""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from PIL import Image

APP = os.environ.get("LEXARO_APP_DIR", "")
FIXTURES = os.environ.get("LEXARO_FIXTURES", "")
PICTURES = os.path.join(FIXTURES, "pictures")
DPI = 72  # one pixel per point: pixels are the page's device points


def convert(pdf, out_dir):
    run = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", out_dir, pdf],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        raise AssertionError("lexaro-convert failed: " + run.stderr)
    return run.stdout.strip().splitlines()[-1]


def office():
    for name in ("soffice", "libreoffice"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Packages(unittest.TestCase):
    def test_logo_on_five_pages_is_one_media_part(self):
        pdf = os.path.join(PICTURES, "logo_pages.pdf")
        with tempfile.TemporaryDirectory() as out:
            result = convert(pdf, out)
            with zipfile.ZipFile(result) as package:
                media = [n for n in package.namelist() if n.startswith("word/media/")]
                document = package.read("word/document.xml").decode("utf-8")
            self.assertEqual(len(media), 1, media)
            ids = re.findall(r'r:id="([^"]+)"', document)
            self.assertEqual(len(ids), 5)
            self.assertEqual(len(set(ids)), 1)
            self.assertLess(os.path.getsize(result), 2 * os.path.getsize(pdf))

    def test_fill_and_stroke_is_one_shape(self):
        with tempfile.TemporaryDirectory() as out:
            result = convert(os.path.join(PICTURES, "fill_stroke.pdf"), out)
            document = zipfile.ZipFile(result).read("word/document.xml").decode("utf-8")
        shapes = re.findall(r"<v:shape [^>]*path=[^>]*>", document)
        self.assertEqual(len(shapes), 1, shapes)
        self.assertIn('filled="t"', shapes[0])
        self.assertIn('stroked="t"', shapes[0])
        self.assertIn('fillcolor="#00FF00"', shapes[0])
        self.assertIn('strokecolor="#000000"', shapes[0])


# fixture, page, probes: (x, y in points from the top left, test of the RGB there, what it means)
def green(p): return p[1] > 180 and p[0] < 90 and p[2] < 90
def dark(p): return max(p) < 80
def white(p): return min(p) > 235
def blue(p): return p[2] > 180 and p[0] < 90 and p[1] < 90
def red(p): return p[0] > 170 and p[1] < 90 and p[2] < 90
def grey_not_black(p): return 90 < min(p) and max(p) < 235


PROBES = [
    ("fill_stroke.pdf", [((200, 217), green, "inside the green fill"),
                         ((100, 217), dark, "on the stroke")]),
    ("white_inset.pdf", [((390, 180), white, "the white inset"),
                         ((120, 332), blue, "the blue box around it")]),
    ("radial.pdf", [((300, 392), red, "the radial centre"),
                    ((184, 276), blue, "the radial edge")]),
    ("band_clip.pdf", [((250, 342), red, "the picture in the band"),
                       ((250, 300), white, "the picture outside the band clip")]),
    ("stencil_rule.pdf", [((200, 191), dark, "the black rule"),
                          ((200, 291), red, "the red rule")]),
    ("soft_mask_fill.pdf", [((340, 212), grey_not_black, "the shadow, not solid black")]),
]


@unittest.skipUnless(office(), "LibreOffice is not installed")
class RoundTrip(unittest.TestCase):
    def test_fixture_pages_keep_their_look(self):
        with tempfile.TemporaryDirectory() as out:
            docs = [convert(os.path.join(PICTURES, name), os.path.join(out, name[:-4])) for name, _ in PROBES]
            rendered = os.path.join(out, "rendered")
            run = subprocess.run([office(), "-env:UserInstallation=file://" + os.path.join(out, "profile"),
                                  "--headless", "--norestore", "--convert-to", "pdf", "--outdir", rendered, *docs],
                                 capture_output=True, text=True, timeout=300)
            self.assertEqual(run.returncode, 0, run.stderr)
            for (name, probes), docx in zip(PROBES, docs):
                with self.subTest(name):
                    pdf = os.path.join(rendered, os.path.basename(docx)[:-5] + ".pdf")
                    self.assertTrue(os.path.exists(pdf), os.listdir(rendered))
                    prefix = os.path.join(out, name[:-4] + "-page")
                    subprocess.run(["pdftoppm", "-r", str(DPI), "-f", "1", "-l", "1", "-png", pdf, prefix],
                                   check=True, timeout=120)
                    image = Image.open(sorted(glob.glob(prefix + "*.png"))[0]).convert("RGB")
                    for (x, y), test, meaning in probes:
                        pixel = image.getpixel((x, y))
                        self.assertTrue(test(pixel), "%s at (%d, %d): %s" % (meaning, x, y, pixel))


if __name__ == "__main__":
    unittest.main()
