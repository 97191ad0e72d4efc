"""The desktop entry, the AppStream metainfo and the application icon as they
are installed: the validators pass and the pieces name each other."""
import configparser
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

BUILD = sys.argv.pop(1)
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class DesktopFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.share = os.path.join(cls.tmp, "usr", "share")
        r = subprocess.run(["cmake", "--install", BUILD, "--prefix", os.path.join(cls.tmp, "usr")],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise AssertionError(r.stderr)
        cls.desktop = os.path.join(cls.share, "applications", "lexaro.desktop")
        cls.metainfo = os.path.join(cls.share, "metainfo", "com.velmora.lexaro.metainfo.xml")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_desktop_entry_validates(self):
        r = subprocess.run(["desktop-file-validate", self.desktop], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stdout.strip(), "")  # not even a hint

    def test_desktop_entry_opens_pdfs_with_the_program(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.desktop)
        e = entry["Desktop Entry"]
        self.assertEqual(e["Type"], "Application")
        self.assertEqual(e["Name"], "Lexaro")
        self.assertEqual(e["GenericName"], "PDF to Word Converter")
        self.assertEqual(e["Exec"], "lexaro %F")
        self.assertEqual(e["MimeType"], "application/pdf;")
        self.assertEqual(e["Categories"], "Office;")
        self.assertEqual(e["Icon"], "lexaro")
        # The program the entry starts is the one installed in bin.
        self.assertTrue(os.path.islink(os.path.join(self.tmp, "usr", "bin", e["Exec"].split()[0])))

    def test_metainfo_validates(self):
        r = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", self.metainfo],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_installed_tree_validates_with_its_desktop_entry_and_icon(self):
        r = subprocess.run(["appstreamcli", "validate-tree", "--no-net", self.tmp], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_metainfo_names_the_entry_the_version_and_a_screenshot(self):
        root = ET.parse(self.metainfo).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("launchable"), "lexaro.desktop")
        self.assertEqual(root.findtext("icon"), "lexaro")
        version = None
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    version = line.strip().split("=", 1)[1]
        self.assertEqual(root.find("releases/release").get("version"), version)
        images = [i.text for i in root.iter("image")]
        self.assertTrue(images and all(i.startswith("https://") and i.endswith(".png") for i in images), images)
        self.assertIn("application/pdf", [m.text for m in root.iter("mediatype")])

    def test_the_desktop_program_reports_the_package_version(self):
        # The About box and the update check keep their own copy of the version.
        source = os.environ["LEXARO_SOURCE_DIR"]
        found = []
        for path in glob.glob(os.path.join(source, "lexaro", "shell", "**", "*.h"), recursive=True):
            with open(path) as f:
                found += re.findall(r'kProductVersion\s*=\s*"([^"]+)"', f.read())
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)
        self.assertEqual(found, [version])

    def test_icons_at_every_size_and_scalable(self):
        for size in ICON_SIZES:
            path = os.path.join(self.share, "icons", "hicolor", "%dx%d" % (size, size), "apps", "lexaro.png")
            self.assertEqual(png_size(path), (size, size), path)
        svg = ET.parse(os.path.join(self.share, "icons", "hicolor", "scalable", "apps", "lexaro.svg")).getroot()
        self.assertEqual(svg.get("viewBox"), "0 0 256 256")
        self.assertGreaterEqual(len(list(svg.iter("{http://www.w3.org/2000/svg}path"))), 2)

    def test_icon_is_drawn_not_blank(self):
        # A mostly opaque square with a light page in the middle: the corners
        # are clear, the centre is near white, the edge is the blue ground.
        try:
            from PIL import Image
        except ImportError:
            self.skipTest("python3-pil is missing")
        image = Image.open(os.path.join(self.share, "icons", "hicolor", "64x64", "apps", "lexaro.png")).convert("RGBA")
        self.assertEqual(image.getpixel((0, 0))[3], 0)
        r, g, b, a = image.getpixel((36, 33))
        self.assertEqual(a, 255)
        self.assertGreater(min(r, g, b), 200)
        r, g, b, a = image.getpixel((32, 58))
        self.assertEqual(a, 255)
        self.assertGreater(b, r + 60)


if __name__ == "__main__":
    unittest.main(verbosity=2)
