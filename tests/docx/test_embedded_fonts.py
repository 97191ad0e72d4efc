"""--embed-fonts carries the faces the runs use. A fixture set in Latin
Modern, rendered by LibreOffice on a machine where fontconfig cannot see
Latin Modern (a private FONTCONFIG_FILE rejects it), puts every word within
2 pt of where it stands when the font is installed and gives the same page
picture; without the embedded faces the same machine draws another face.
The parts are obfuscated subsets that hold only the characters shown, and
a face whose licence forbids embedding is left out (and said so)."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
import xml.etree.ElementTree as ET

from fontTools.ttLib import TTFont
from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wordml_checker  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
FIXTURE = os.path.join(FIXTURES, "embedded_fonts.pdf")
W = wordml_checker.W
R = wordml_checker.R
# points: how far a word may land from its place with the font installed.
WORD_SHIFT = 2.0
PICTURE_DPI = 60
# share of the inked pixels that may differ (antialiasing of equal outlines).
PICTURE_DIFFERENCE = 0.01
# share of the inked pixels that differ at least when another face is drawn.
OTHER_FACE_DIFFERENCE = 0.2
WORD = re.compile(r'<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')

HIDE_LATIN_MODERN = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>%s</cachedir>
  <selectfont><rejectfont>
    <pattern><patelt name="family"><string>Latin Modern Roman</string></patelt></pattern>
  </rejectfont></selectfont>
</fontconfig>
"""
WITH_FOLDER = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>%s</dir>
  <cachedir>%s</cachedir>
</fontconfig>
"""


def convert(pdf, docx, *options, env=None):
    r = subprocess.run([os.path.join(APP, "lexaro-convert"), "-q", *options, "-O", docx, pdf],
                       capture_output=True, text=True, timeout=120, env=env)
    assert r.returncode == 0, r.stderr
    return r.stderr


def render(docs, outdir, profile, env=None):
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", outdir] + docs, capture_output=True, timeout=300, check=True, env=env)


def words(pdf):
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    found, page = [], 0
    for m in WORD.finditer(out):
        if m.group(0).startswith("<page"):
            page += 1
        else:
            found.append((page, m.group(5), float(m.group(1)), float(m.group(2)), float(m.group(3))))
    return found


def pictures(pdf, folder):
    pages = os.path.join(folder, os.path.basename(pdf)[:-4] + "-pages")
    os.makedirs(pages, exist_ok=True)
    subprocess.run(["pdftoppm", "-r", str(PICTURE_DPI), "-gray", pdf, os.path.join(pages, "page")], check=True)
    return sorted(glob.glob(os.path.join(pages, "page-*.pgm")))


def differing_share(a, b):
    """Of the pixels inked on either page, the share that differ clearly."""
    first, second = Image.open(a), Image.open(b)
    if first.size != second.size:
        return 1.0
    differing = ImageChops.difference(first, second).point(lambda v: 255 if v > 64 else 0).histogram()[255]
    inked = ImageChops.darker(first, second).point(lambda v: 255 if v < 192 else 0).histogram()[255]
    return differing / float(max(inked, 1))


def deobfuscated(data, key):
    digits = bytes.fromhex(key.strip("{}").replace("-", ""))[::-1]
    head = bytes(b ^ digits[i % 16] for i, b in enumerate(data[:32]))
    return head + data[32:]


def embedded_faces(docx):
    """(font name, element, font bytes) of every embedded face."""
    faces = []
    with zipfile.ZipFile(docx) as z:
        rels = {r.get("Id"): "word/" + r.get("Target")
                for r in ET.fromstring(z.read("word/_rels/fontTable.xml.rels"))}
        for font in ET.fromstring(z.read("word/fontTable.xml")).iter("{%s}font" % W):
            for embed in font:
                if wordml_checker.local(embed.tag).startswith("embed"):
                    data = z.read(rels[embed.get("{%s}id" % R)])
                    faces.append((font.get("{%s}name" % W), wordml_checker.local(embed.tag),
                                  deobfuscated(data, embed.get("{%s}fontKey" % W))))
    return faces


def shown_characters(docx, name, bold, italic):
    """The characters of the runs in this font and face."""
    shown = set()
    with zipfile.ZipFile(docx) as z:
        body = ET.fromstring(z.read("word/document.xml"))
    for run in body.iter("{%s}r" % W):
        props = run.find("{%s}rPr" % W)
        fonts = props.find("{%s}rFonts" % W) if props is not None else None
        if fonts is None or fonts.get("{%s}ascii" % W) != name:
            continue
        if (props.find("{%s}b" % W) is not None) != bold or (props.find("{%s}i" % W) is not None) != italic:
            continue
        for t in run.iter("{%s}t" % W):
            shown |= set(t.text or "")
    return shown


class EmbeddedFonts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        hidden = os.path.join(cls.work, "hidden.conf")
        with open(hidden, "w") as f:
            f.write(HIDE_LATIN_MODERN % os.path.join(cls.work, "fc-cache"))
        cls.hidden_env = dict(os.environ, FONTCONFIG_FILE=hidden)
        cls.embedded = os.path.join(cls.work, "embedded.docx")
        convert(FIXTURE, cls.embedded, "--embed-fonts")
        cls.plain = os.path.join(cls.work, "plain.docx")
        convert(FIXTURE, cls.plain)
        # The same packages under other names for the machine without the font.
        for name in ("embedded", "plain"):
            shutil.copy(os.path.join(cls.work, name + ".docx"), os.path.join(cls.work, name + "-hidden.docx"))
        render([cls.embedded], cls.work, os.path.join(cls.work, "profile-installed"))
        # The plain package first: faces a document carries stay with the
        # LibreOffice process that opened it.
        render([os.path.join(cls.work, "plain-hidden.docx"), os.path.join(cls.work, "embedded-hidden.docx")],
               cls.work, os.path.join(cls.work, "profile-hidden"), env=cls.hidden_env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def pdf(self, name):
        return os.path.join(self.work, name + ".pdf")

    def test_the_rendering_machine_lacks_the_font(self):
        r = subprocess.run(["fc-match", "-f", "%{family}", "Latin Modern Roman"], capture_output=True, text=True,
                           env=self.hidden_env)
        self.assertNotIn("Latin Modern", r.stdout)

    def test_every_word_in_place_without_the_font_installed(self):
        installed, hidden = words(self.pdf("embedded")), words(self.pdf("embedded-hidden"))
        self.assertGreater(len(installed), 40)
        self.assertEqual([w[:2] for w in installed], [w[:2] for w in hidden])
        for (page, text, x0, y0, x1), (_, _, hx0, hy0, hx1) in zip(installed, hidden):
            self.assertLessEqual(max(abs(x0 - hx0), abs(y0 - hy0), abs(x1 - hx1)), WORD_SHIFT,
                                 "page %d: %r at %.1f..%.1f, without the font at %.1f..%.1f" %
                                 (page, text, x0, x1, hx0, hx1))

    def test_same_page_picture_without_the_font_installed(self):
        installed = pictures(self.pdf("embedded"), self.work)
        hidden = pictures(self.pdf("embedded-hidden"), self.work)
        self.assertEqual(len(installed), len(hidden))
        for a, b in zip(installed, hidden):
            self.assertLessEqual(differing_share(a, b), PICTURE_DIFFERENCE, b)
        # Without the carried faces the machine draws another face: the
        # comparison sees a font change.
        plain = pictures(self.pdf("plain-hidden"), self.work)
        self.assertGreater(differing_share(installed[0], plain[0]), OTHER_FACE_DIFFERENCE)

    def test_parts_are_obfuscated_subsets_of_the_faces_the_runs_use(self):
        self.assertEqual(wordml_checker.check_package(self.embedded), [])
        faces = embedded_faces(self.embedded)
        styles = {"embedRegular": (False, False), "embedBold": (True, False), "embedItalic": (False, True),
                  "embedBoldItalic": (True, True)}
        self.assertEqual(sorted((n, e) for n, e, _ in faces),
                         [("Arial", "embedRegular"), ("Latin Modern Roman", "embedBold"),
                          ("Latin Modern Roman", "embedItalic"), ("Latin Modern Roman", "embedRegular")])
        with zipfile.ZipFile(self.embedded) as z:
            raw = {n: z.read(n) for n in z.namelist() if n.startswith("word/fonts/")}
            types = z.read("[Content_Types].xml").decode()
            settings = z.read("word/settings.xml").decode()
        self.assertIn('Extension="odttf" ContentType="application/vnd.openxmlformats-officedocument.obfuscatedFont"',
                      types)
        self.assertIn("<w:embedTrueTypeFonts/><w:saveSubsetFonts/>", settings)
        for data in raw.values():  # stored obfuscated: no font header in the clear
            self.assertNotIn(data[:4], (b"OTTO", b"\x00\x01\x00\x00", b"true"))
        for name, element, data in faces:
            with self.subTest(name=name, face=element):
                path = os.path.join(self.work, "face.bin")
                with open(path, "wb") as f:
                    f.write(data)
                font = TTFont(path)
                mapped = {chr(c) for c in font.getBestCmap()}
                shown = shown_characters(self.embedded, name, *styles[element]) - {" "}
                self.assertTrue(shown)
                self.assertLessEqual(shown, mapped)
                self.assertLessEqual(len(mapped), len(shown) + 10, "not subset: %d characters" % len(mapped))
                family = {r.toUnicode() for r in font["name"].names if r.nameID in (1, 16)}
                self.assertTrue(family & {name, "Liberation Sans"}, family)

    def test_without_the_option_nothing_is_carried(self):
        with zipfile.ZipFile(self.plain) as z:
            self.assertFalse([n for n in z.namelist() if n.startswith("word/fonts/")])
            self.assertNotIn(b"embed", z.read("word/fontTable.xml"))
            self.assertNotIn(b"embedTrueTypeFonts", z.read("word/settings.xml"))


class LicencesAreKept(unittest.TestCase):
    def test_a_face_whose_licence_forbids_embedding_is_not_embedded(self):
        """Two copies of one face that differ only in their OS/2 fsType:
        restricted licence (0x0002) and editable embedding (0x0008)."""
        with tempfile.TemporaryDirectory() as work:
            fonts = os.path.join(work, "fonts")
            os.mkdir(fonts)
            for family, fs_type in (("Lexaro Restricted Test", 0x0002), ("Lexaro Editable Test", 0x0008)):
                face = TTFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")
                face["OS/2"].fsType = fs_type
                for record in face["name"].names:
                    if record.nameID in (1, 4, 16):
                        record.string = family
                    elif record.nameID == 6:
                        record.string = family.replace(" ", "")
                face.save(os.path.join(fonts, family.replace(" ", "") + ".ttf"))
            conf = os.path.join(work, "fonts.conf")
            with open(conf, "w") as f:
                f.write(WITH_FOLDER % (fonts, os.path.join(work, "fc-cache")))
            env = dict(os.environ, FONTCONFIG_FILE=conf, XDG_CACHE_HOME=os.path.join(work, "cache"))
            pdf = os.path.join(work, "licences.pdf")
            write_two_font_pdf(pdf, b"LexaroRestrictedTest", b"LexaroEditableTest")
            docx = os.path.join(work, "licences.docx")
            stderr = convert(pdf, docx, "--embed-fonts", env=env)
            with zipfile.ZipFile(docx) as z:
                table = wordml_checker.font_table(z.read("word/fontTable.xml"))
            self.assertIn("Lexaro Restricted Test", table)
            self.assertNotIn("embedRegular", table["Lexaro Restricted Test"])
            self.assertIn("embedRegular", table["Lexaro Editable Test"])
            self.assertIn("font not embedded: Lexaro Restricted Test (regular): its licence does not allow embedding",
                          stderr)
            self.assertNotIn("Lexaro Editable Test", stderr)
            self.assertEqual(wordml_checker.check_package(docx), [])


def write_two_font_pdf(path, first, second):
    """One page with a line in each of two fonts, neither embedded."""
    content = (b"BT /F1 14 Tf 72 700 Td (Restricted words here) Tj ET\n"
               b"BT /F2 14 Tf 72 670 Td (Editable words here) Tj ET")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /Font /Subtype /TrueType /BaseFont /%s /Encoding /WinAnsiEncoding >>" % first,
        b"<< /Type /Font /Subtype /TrueType /BaseFont /%s /Encoding /WinAnsiEncoding >>" % second,
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
