"""End-to-end checks of pictures in the converted package.

Converts the picture fixtures with lexaro-convert and with picture-harness
(which anchors each page's pictures and shapes in one paragraph, as the page
emission does) and checks the packages with real readers.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

import docx

APP = os.environ.get("LEXARO_APP_DIR", "")
FIXTURES = os.environ.get("LEXARO_FIXTURES", "")
HARNESS = sys.argv.pop(1) if len(sys.argv) > 1 else ""
sys.path.insert(0, FIXTURES)
import make_picture_fixtures  # noqa: E402

PICTURES = os.path.join(FIXTURES, "pictures")
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"


def convert(pdf, out_dir, *extra):
    run = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", out_dir, *extra, pdf],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        raise AssertionError("lexaro-convert failed: " + run.stderr)
    return run.stdout.strip().splitlines()[-1]


def harness(pdf, out_dir):
    out = os.path.join(out_dir, os.path.basename(pdf)[:-4] + ".docx")
    subprocess.run([HARNESS, pdf, out], check=True, timeout=300)
    return out


def relationships(package):
    rels = package.read("word/_rels/document.xml.rels").decode("utf-8")
    return {m.group(1): (m.group(2), m.group(3)) for m in
            re.finditer(r'<Relationship Id="([^"]+)" Type="([^"]+)" Target="([^"]+)"/>', rels)}


class PackageChecks:
    def check_package(self, path, expect_media, expect_refs):
        with zipfile.ZipFile(path) as package:
            names = set(package.namelist())
            media = sorted(n for n in names if n.startswith("word/media/"))
            self.assertEqual(len(media), expect_media, media)
            rels = relationships(package)
            ids = list(rels)
            self.assertEqual(len(ids), len(set(ids)))
            for rid, (rtype, target) in rels.items():
                if rtype == REL_NS:
                    self.assertIn("word/" + target, names, rid)
            document = package.read("word/document.xml").decode("utf-8")
            used = re.findall(r'r:id="([^"]+)"', document)
            self.assertEqual(len(used), expect_refs)
            for rid in used:
                self.assertIn(rid, rels)
                self.assertIn("word/" + rels[rid][1], names)
            types = package.read("[Content_Types].xml").decode("utf-8")
            self.assertIn('Extension="png"', types)
            self.assertIn('Extension="jpg"', types)
        docx.Document(path)
        run = subprocess.run(["pandoc", "-f", "docx", "-t", "markdown", path], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout


# fixture, pictures in word/media (one image object drawn four times is stored once)
CASES = [
    ("jpeg_rgb.pdf", 1), ("jpeg_gray.pdf", 1), ("jpeg_cmyk.pdf", 1), ("inline_jpeg.pdf", 1),
    ("two_pages.pdf", 2), ("transforms.pdf", 1), ("soft_mask.pdf", 1), ("tiling.pdf", 1),
    ("axial.pdf", 1), ("shapes.pdf", 1), ("bilevel.pdf", 3), ("clipped.pdf", 1),
]


class ConvertedPackages(unittest.TestCase, PackageChecks):
    def test_job_copies_pictures_and_relationships_resolve(self):
        for name, media in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as out:
                result = convert(os.path.join(PICTURES, name), out)
                self.assertTrue(result.endswith(".docx"))
                # Every r:id the document part uses resolves, whatever the page emission writes.
                with zipfile.ZipFile(result) as package:
                    used = len(re.findall(r'r:id="', package.read("word/document.xml").decode("utf-8")))
                self.check_package(result, media, used)
                self.assertEqual(os.listdir(out), [os.path.basename(result)])  # working folders gone

    def test_jpeg_is_stored_unchanged_in_the_package(self):
        with tempfile.TemporaryDirectory() as out:
            result = convert(os.path.join(PICTURES, "jpeg_rgb.pdf"), out)
            with zipfile.ZipFile(result) as package:
                data = package.read("word/media/page1-Image-000.jpg")
        with open(os.path.join(PICTURES, "jpeg_rgb.jpg"), "rb") as f:
            self.assertEqual(data, f.read())

    def test_repeated_pages_keep_relationship_ids_unique(self):
        with tempfile.TemporaryDirectory() as out:
            result = convert(os.path.join(PICTURES, "two_pages.pdf"), out, "-p", "1,2,1,2,2")
            # Each page's picture is stored once, however often the page is converted.
            self.check_package(result, 2, len(re.findall(r'r:id="', zipfile.ZipFile(result).read(
                "word/document.xml").decode("utf-8"))))

    def test_many_pages_of_large_images(self):
        with tempfile.TemporaryDirectory() as out:
            pdf = os.path.join(out, "heavy.pdf")
            make_picture_fixtures.make_heavy(pdf, pages=20, per_page=4, side=240)
            result = convert(pdf, os.path.join(out, "result"))
            # Two image objects used on every page: two media parts.
            self.check_package(result, 2, len(re.findall(r'r:id="', zipfile.ZipFile(result).read(
                "word/document.xml").decode("utf-8"))))


@unittest.skipUnless(HARNESS, "picture-harness not given")
class PicturesInTheDocument(unittest.TestCase, PackageChecks):
    def test_vml_references_resolve_and_readers_open_the_document(self):
        # fixture, media files, r:id uses (soft masks and empty shapes write none)
        for name, media, refs in [("transforms.pdf", 1, 4), ("soft_mask.pdf", 1, 1), ("shapes.pdf", 1, 1),
                                  ("tiling.pdf", 1, 1), ("axial.pdf", 1, 1), ("two_pages.pdf", 2, 2)]:
            with self.subTest(name), tempfile.TemporaryDirectory() as out:
                markdown = self.check_package(harness(os.path.join(PICTURES, name), out), media, refs)
                self.assertEqual(markdown.count("media/"), refs, markdown)

    def test_shapes_are_written_as_vml_groups(self):
        with tempfile.TemporaryDirectory() as out:
            result = harness(os.path.join(PICTURES, "shapes.pdf"), out)
            document = zipfile.ZipFile(result).read("word/document.xml").decode("utf-8")
            # blue rectangle, line, curve, dashed line, filled and stroked rectangle,
            # even-odd fill on page 1; one line on page 2
            self.assertEqual(document.count("<v:group "), 7)
            self.assertIn('dashstyle="shortdash"', document)


if __name__ == "__main__":
    unittest.main()
