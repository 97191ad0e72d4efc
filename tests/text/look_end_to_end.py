"""Converts the text-look fixtures and checks the .docx and, for what a
reader shows, its LibreOffice round trip (all documents in one soffice call)."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
WPS = "{http://schemas.microsoft.com/office/word/2010/wordprocessingShape}"
NAMES = ["text_look", "text_rotated", "text_invisible", "one_column"]


def convert(name, out, layout="exact"):
    result = subprocess.run([os.path.join(APP, "lexaro-convert"), "--layout", layout, "-o", out,
                             os.path.join(FIXTURES, name + ".pdf")],
                            capture_output=True, text=True, check=True)
    produced = result.stdout.strip().splitlines()[-1]
    target = os.path.join(out, name + ("" if layout == "exact" else "-" + layout) + ".docx")
    os.replace(produced, target)
    return target


def word_boxes(pdf):
    """First box (xMin, yMin, xMax, yMax) of each word pdftotext finds in pdf."""
    bbox = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    boxes = {}
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', bbox):
        boxes.setdefault(m.group(5), tuple(float(m.group(i)) for i in range(1, 5)))
    return boxes


def picture_count(pdf):
    listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    return len(listing.splitlines()[2:])


def body(path):
    with zipfile.ZipFile(path) as z:
        return ET.fromstring(z.read("word/document.xml")).find(W + "body")


def runs(element):
    """(text, rPr) of every run below element, in document order."""
    out = []
    for r in element.iter(W + "r"):
        text = "".join(t.text or "" for t in r.findall(W + "t"))
        if text:
            out.append((text, r.find(W + "rPr")))
    return out


def own_text(paragraph):
    """The paragraph's text without that of text boxes anchored in it."""
    def walk(node):
        if node.tag == W + "txbxContent":
            return ""
        return (node.text or "" if node.tag == W + "t" else "") + "".join(walk(c) for c in node)
    return walk(paragraph)


def paragraph_texts(element):
    return [own_text(p) for p in element.iter(W + "p")]


def prop(rpr, name, attr="val"):
    if rpr is None:
        return None
    node = rpr.find(W + name)
    if node is None:
        return None
    return node.get(W + attr, "")


def runs_of(element, line):
    """The runs of the paragraph whose text is line."""
    for p in element.iter(W + "p"):
        if own_text(p) == line:
            return runs(p)
    raise AssertionError("no paragraph reads %r" % line)


class TextLook(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = cls.tmp.name
        cls.docx = {name: convert(name, out) for name in NAMES}
        cls.docx["text_invisible-editable"] = convert("text_invisible", out, "editable")
        # One LibreOffice call for every round trip, with a profile of its own.
        trip = os.path.join(out, "trip")
        profile = "file://" + os.path.join(out, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                        "--outdir", trip] + list(cls.docx.values()),
                       capture_output=True, timeout=240, check=True)
        cls.trip = {n: os.path.join(trip, n + ".pdf") for n in cls.docx}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def trip_text(self, name):
        self.assertTrue(os.path.exists(self.trip[name]), "LibreOffice wrote no PDF for " + name)
        return subprocess.run(["pdftotext", self.trip[name], "-"], capture_output=True, text=True,
                              check=True).stdout

    def test_standard_fonts_name_the_office_faces(self):
        b = body(self.docx["text_look"])
        for line, face in [("Helvetica line of text", "Arial"), ("Courier line of text", "Courier New"),
                           ("Times line of text", "Times New Roman")]:
            for text, rpr in runs_of(b, line):
                for attr in ("ascii", "hAnsi"):
                    self.assertEqual(prop(rpr, "rFonts", attr), face, (line, text))

    def test_character_spacing_is_in_twentieths_of_a_point(self):
        b = body(self.docx["text_look"])
        # 0.5 Tc at a horizontal scale of 100 % is half a point.
        values = {prop(rpr, "spacing") for _, rpr in runs_of(b, "Half point spacing")}
        self.assertEqual(values, {"10"})

    def test_letter_spaced_word_stays_one_word(self):
        b = body(self.docx["text_look"])
        self.assertIn("Spaced out", paragraph_texts(b))
        spaced = [rpr for text, rpr in runs_of(b, "Spaced out") if text.strip() and "Spaced".startswith(text)]
        self.assertTrue(spaced)
        for rpr in spaced:
            self.assertEqual(prop(rpr, "spacing"), "80")

    def test_tex_font_names_give_bold_and_italic(self):
        b = body(self.docx["text_look"])
        for text, rpr in runs_of(b, "Extended bold heading"):
            self.assertIsNotNone(rpr.find(W + "b"), text)
            self.assertIsNone(rpr.find(W + "i"), text)
        for text, rpr in runs_of(b, "Text italic words"):
            self.assertIsNotNone(rpr.find(W + "i"), text)
            self.assertIsNone(rpr.find(W + "b"), text)
        faces = {prop(rpr, "rFonts", "ascii") for _, rpr in runs_of(b, "Text italic words")}
        self.assertEqual(faces, {"Latin Modern Roman"})

    def test_sidebar_words_are_in_a_turned_text_box(self):
        b = body(self.docx["text_rotated"])
        boxes = {}
        for wsp in b.iter(WPS + "wsp"):
            text = " ".join(paragraph_texts(wsp))
            body_pr = wsp.find(WPS + "bodyPr")
            xfrm = wsp.find(".//{http://schemas.openxmlformats.org/drawingml/2006/main}xfrm")
            boxes[text] = (body_pr.get("vert"), xfrm.get("rot"))
        self.assertEqual(boxes.get("Sidebar words read upwards"), ("vert270", "0"))
        self.assertEqual(boxes.get("Stamped copy"), ("horz", str(315 * 60000)))
        # The upright line is no box's.
        self.assertIn("An upright body line stays where it is", paragraph_texts(b))
        ids = [d.get("id") for d in b.iter("{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}docPr")]
        self.assertEqual(len(ids), len(set(ids)))

    def test_sidebar_reads_upwards_at_its_place_in_the_reader(self):
        path = self.trip["text_rotated"]
        bbox = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, check=True).stdout
        words = {m.group(5): tuple(float(m.group(i)) for i in range(1, 5)) for m in re.finditer(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', bbox)}
        self.assertIn("Sidebar", words)
        x0, y0, x1, y1 = words["Sidebar"]
        self.assertGreater(y1 - y0, x1 - x0)  # set vertically
        # The source has it at x 30..43, y 444..492 (points from the top).
        self.assertLess(abs(x0 - 30), 6)
        self.assertLess(abs(y1 - 492), 6)

    def test_invisible_line_is_in_the_document_but_not_shown(self):
        b = body(self.docx["text_invisible"])
        # The hidden words, then one visible space that keeps the line.
        line = "Hidden scanner layer words "
        self.assertIn(line, paragraph_texts(b))
        *words, (space, space_rpr) = runs_of(b, line)
        for text, rpr in words:
            self.assertIsNotNone(rpr.find(W + "vanish"), text)
        self.assertEqual(space, " ")
        self.assertTrue(space_rpr is None or space_rpr.find(W + "vanish") is None)
        for text, rpr in runs_of(b, "Visible caption below"):
            self.assertIsNone(rpr.find(W + "vanish"), text)
        shown = self.trip_text("text_invisible")
        self.assertIn("Visible caption below", shown)
        self.assertNotIn("Hidden", shown)
        self.assertNotIn("scanner", shown)

    def test_a_hidden_line_keeps_its_room_and_the_picture_anchored_in_it(self):
        # The hidden line is the page's first, so the picture is anchored in
        # it: a reader that drops the line drops the picture and moves the
        # caption up by the picture's height.
        source = word_boxes(os.path.join(FIXTURES, "text_invisible.pdf"))["Visible"]
        for name in ("text_invisible", "text_invisible-editable"):
            self.assertEqual(picture_count(self.trip[name]), 1, name)
            shown = word_boxes(self.trip[name])
            self.assertNotIn("Hidden", shown, name)
            self.assertLess(abs(shown["Visible"][3] - source[3]), 6, name)
            self.assertLess(abs(shown["Visible"][0] - source[0]), 2, name)

    def test_one_column_page_is_one_section(self):
        b = body(self.docx["one_column"])
        self.assertEqual(len(list(b.iter(W + "sectPr"))), 1)
        for cols in b.iter(W + "cols"):
            self.assertIn(cols.get(W + "num"), (None, "1"))
        texts = paragraph_texts(b)
        heading = texts.index("Survey of the Old Mill")
        quote = texts.index("The mill stood here before the village had a church,")
        self.assertLess(heading, quote)
        self.assertLess(quote, texts.index("7"))


if __name__ == "__main__":
    unittest.main()
