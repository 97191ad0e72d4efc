"""The editable layout on constructed pages (tests/fixtures/make_flow_fixtures.py):
- every block kind comes out as its own Word structure: a justified paragraph
  of six lines is one w:p with w:jc both, headings take heading styles in the
  PDF's look, a nested list gets w:numPr at two levels with the markers no
  longer typed, a running head and page number go to w:hdr/w:ftr;
- LibreOffice lays the paragraphs out with the PDF's line breaks, words in
  their places and the page count kept;
- an edit flows: 30 words typed into the middle of a paragraph make it taller
  and no text leaves the paragraph's measure;
- a book's opening keeps its title page bare, its even and odd running heads
  and its printed page numbers (roman, then from 12);
- a picture alone between paragraphs goes inline and moves with an edit
  above it; one beside text keeps its place on the page;
- a table's rows grow when a cell's text is edited, and look as before until then.
All documents go through one soffice call."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import docx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from round_trip import render_with_libreoffice  # noqa: E402
from wordml_checker import check_package  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
BLOCKS_PDF = os.path.join(FIXTURES, "flow_blocks.pdf")
RUNNING_PDF = os.path.join(FIXTURES, "flow_running.pdf")
PAGES_PDF = os.path.join(FIXTURES, "flow_pages.pdf")
PICTURE_PDF = os.path.join(FIXTURES, "flow_picture.pdf")
TABLE_PDF = os.path.join(FIXTURES, "tables", "multiline.pdf")
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
# points: a word counts as in its place within this distance.
PLACE = 6.0
# points: how far past the paragraph's measure the edited text may reach.
MEASURE_TOLERANCE = 2.0
INSERTED = " ".join(["inserted"] * 15 + ["words"] * 15) + " "


def convert(pdf, out, layout="editable"):
    r = subprocess.run([os.path.join(APP, "lexaro-convert"), "--layout", layout, "-O", out, pdf],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    return out


def words(pdf):
    """(text, xMin, yMin, xMax, page) of every word, from pdftotext."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    found, page = [], 0
    for line in out.splitlines():
        if "<page " in line:
            page += 1
        m = re.search(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>', line)
        if m:
            found.append((m.group(4), float(m.group(1)), float(m.group(2)), float(m.group(3)), page))
    return found


def lines_of(found):
    """The words grouped into lines by page and top, as lists of texts."""
    rows = {}
    for text, x, y, _, page in found:
        rows.setdefault((page, round(y)), []).append((x, text))
    return [[t for _, t in sorted(row)] for _, row in sorted(rows.items())]


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", out).group(1))


def body_paragraphs(document):
    return [p for p in document.paragraphs if p.text.strip()]


def images(pdf):
    """(top, left, width, height, page) of every picture pdftohtml finds, in points."""
    # pdftohtml writes the pictures beside its input: a copy in a folder of its own.
    folder = tempfile.mkdtemp()
    try:
        copy = os.path.join(folder, "in.pdf")
        shutil.copyfile(pdf, copy)
        out = subprocess.run(["pdftohtml", "-xml", "-stdout", "-zoom", "1", copy],
                             capture_output=True, text=True, check=True).stdout
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    found, page = [], 0
    for line in out.splitlines():
        if line.startswith("<page "):
            page += 1
        m = re.search(r'<image top="(-?\d+)" left="(-?\d+)" width="(\d+)" height="(\d+)"', line)
        if m:
            found.append(tuple(float(v) for v in m.groups()) + (page,))
    return found


def insert_words(document, paragraph):
    """INSERTED into the middle of the paragraph's runs."""
    runs = [r for r in paragraph.runs if r.text.strip()]
    middle = runs[len(runs) // 2]
    middle.text = middle.text + " " + INSERTED


class FlowLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.blocks = convert(BLOCKS_PDF, os.path.join(cls.tmp, "blocks.docx"))
        cls.running = convert(RUNNING_PDF, os.path.join(cls.tmp, "running.docx"))
        # The edit: 30 words into the middle of the justified paragraph.
        document = docx.Document(cls.blocks)
        paragraph = next(p for p in body_paragraphs(document) if p.text.startswith("The survey"))
        runs = [r for r in paragraph.runs if r.text.strip()]
        middle = runs[len(runs) // 2]
        middle.text = middle.text + " " + INSERTED
        cls.edited = os.path.join(cls.tmp, "edited.docx")
        document.save(cls.edited)
        cls.pages = convert(PAGES_PDF, os.path.join(cls.tmp, "pages.docx"))
        cls.picture = convert(PICTURE_PDF, os.path.join(cls.tmp, "picture.docx"))
        document = docx.Document(cls.picture)
        insert_words(document, body_paragraphs(document)[0])
        cls.picture_edited = os.path.join(cls.tmp, "picture_edited.docx")
        document.save(cls.picture_edited)
        cls.table = convert(TABLE_PDF, os.path.join(cls.tmp, "table.docx"))
        document = docx.Document(cls.table)
        cell = next(c for c in document.tables[0]._cells if c.text.startswith("Optical mouse"))
        insert_words(document, cell.paragraphs[0])
        cls.table_edited = os.path.join(cls.tmp, "table_edited.docx")
        document.save(cls.table_edited)
        render_with_libreoffice([cls.blocks, cls.running, cls.edited, cls.pages, cls.picture, cls.picture_edited,
                                 cls.table, cls.table_edited], cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def rendered(self, name):
        return os.path.join(self.tmp, name + ".pdf")

    def test_packages_keep_the_rules(self):
        for path in (self.blocks, self.running, self.pages, self.picture, self.table):
            self.assertEqual(check_package(path), [], path)

    def test_each_block_is_one_paragraph(self):
        texts = [p.text for p in body_paragraphs(docx.Document(self.blocks))]
        self.assertEqual(len(texts), 11, texts)
        self.assertTrue(texts[1].startswith("The survey of the old mill began"), texts[1])
        self.assertTrue(texts[1].endswith("joints of the rafters."), texts[1])
        self.assertIn("Each room was measured", texts[1])  # lines joined by a space
        self.assertTrue(texts[2].startswith("Water reached") and texts[2].endswith("day of the week."))

    def test_justified_paragraph_has_its_measure_and_indent(self):
        document = docx.Document(self.blocks)
        paragraph = next(p for p in body_paragraphs(document) if p.text.startswith("The survey"))
        ppr = paragraph._p.pPr
        self.assertEqual(ppr.find(W + "jc").get(W + "val"), "both")
        ind = ppr.find(W + "ind")
        self.assertEqual(ind.get(W + "left"), "1440")
        self.assertEqual(ind.get(W + "firstLine"), "360")
        # The right edge at the measure (72 pt in from A4's edge) with little room past it.
        self.assertLess(abs(int(ind.get(W + "right")) - 1440), 40)
        spacing = ppr.find(W + "spacing")
        self.assertEqual((spacing.get(W + "line"), spacing.get(W + "lineRule")), ("280", "exact"))
        ragged = next(p for p in body_paragraphs(document) if p.text.startswith("Water reached"))
        self.assertEqual(ragged._p.pPr.find(W + "jc").get(W + "val"), "left")

    def test_headings_take_heading_styles_in_the_pdfs_look(self):
        document = docx.Document(self.blocks)
        styles = {p.text: p.style for p in body_paragraphs(document)}
        title, section = styles["Survey of the Old Mill"], styles["Findings of the survey"]
        self.assertEqual((title.name, section.name), ("Heading 1", "Heading 2"))
        self.assertEqual(title.font.size.pt, 20)
        self.assertEqual(section.font.size.pt, 14)
        self.assertTrue(title.font.bold)
        self.assertEqual(title.font.name, "Arial")
        for style in (title, section):
            colour = style.font.color.rgb
            self.assertTrue(colour is None or str(colour) == "000000", colour)
            levels = style.element.pPr.findall(W + "outlineLvl")
            self.assertEqual(len(levels), 1)
        self.assertEqual(title.element.pPr.find(W + "outlineLvl").get(W + "val"), "0")
        self.assertEqual(section.element.pPr.find(W + "outlineLvl").get(W + "val"), "1")

    def test_nested_lists_are_numbered_and_markers_not_typed(self):
        document = docx.Document(self.blocks)
        with zipfile.ZipFile(self.blocks) as z:
            numbering = z.read("word/numbering.xml").decode()
        formats = {}
        for num_id, abstract in re.findall(r'<w:num w:numId="(\d+)"><w:abstractNumId w:val="(\d+)"/>', numbering):
            block = re.search(r'<w:abstractNum w:abstractNumId="%s">.*?</w:abstractNum>' % abstract, numbering).group(0)
            formats[num_id] = re.search(r'<w:numFmt w:val="(\w+)"/>', block).group(1)
        items = []
        for p in body_paragraphs(document):
            num = p._p.pPr.find(W + "numPr")
            if num is None:
                continue
            level = num.find(W + "ilvl").get(W + "val")
            items.append((p.text, level, formats[num.find(W + "numId").get(W + "val")]))
        self.assertEqual([(level, fmt) for _, level, fmt in items],
                         [("0", "bullet"), ("0", "bullet"), ("1", "decimal"), ("1", "decimal"), ("1", "decimal"),
                          ("0", "bullet")])
        self.assertEqual(items[0][0], "The frame is older than the walls.")
        self.assertTrue(items[2][0].startswith("a new ridge beam"))
        self.assertTrue(items[2][0].endswith("carried down on the river"))
        for text, _, _ in items:
            self.assertFalse(text.startswith(("\u2022", "1.", "2.", "3.")), text)

    def test_running_head_and_page_number_move_to_header_and_footer(self):
        with zipfile.ZipFile(self.running) as z:
            body = z.read("word/document.xml").decode()
            header = z.read("word/header1.xml").decode()
            footer = z.read("word/footer1.xml").decode()
        self.assertNotIn("Quarterly report", body)
        self.assertNotIn(">Page ", body)
        self.assertNotIn("lexaro-", body)
        self.assertIn("Quarterly report of the mill", header)
        self.assertIn(" PAGE ", footer)
        self.assertEqual(body.count("<w:headerReference"), 1)
        self.assertEqual(body.count("<w:footerReference"), 1)
        # LibreOffice draws them on every page where the PDF has them, with the page's own number.
        source, rendered = words(RUNNING_PDF), words(self.rendered("running"))
        self.assertEqual(page_count(self.rendered("running")), 3)
        for page in (1, 2, 3):
            for text in ("Quarterly", str(page)):
                want = [w for w in source if w[0] == text and w[4] == page]
                got = [w for w in rendered if w[0] == text and w[4] == page]
                self.assertEqual(len(got), 1, (text, page))
                self.assertLessEqual(abs(want[0][1] - got[0][1]), PLACE)
                self.assertLessEqual(abs(want[0][2] - got[0][2]), PLACE)

    def test_libreoffice_keeps_line_breaks_places_and_pages(self):
        source, rendered = words(BLOCKS_PDF), words(self.rendered("blocks"))
        self.assertEqual(page_count(self.rendered("blocks")), page_count(BLOCKS_PDF))
        # The list markers are drawn by the numbering; LibreOffice's text keeps them too.
        self.assertEqual(lines_of(rendered), lines_of(source))
        placed = sum(1 for (t, x, y, _, p), (t2, x2, y2, _, p2) in zip(source, rendered)
                     if t == t2 and abs(x - x2) <= PLACE and abs(y - y2) <= PLACE)
        self.assertGreaterEqual(placed / len(source), 0.95)

    def test_an_edit_flows_inside_the_measure(self):
        before, after = words(self.rendered("blocks")), words(self.rendered("edited"))
        self.assertEqual(page_count(self.rendered("edited")), 1)
        last_before = max(y for t, _, y, _, _ in before if t == "rafters.")
        last_after = max(y for t, _, y, _, _ in after if t == "rafters.")
        # 30 words are two lines or more at 14 pt.
        self.assertGreaterEqual(last_after - last_before, 2 * 14 - 1)
        right = max(x2 for t, _, y, x2, _ in before if y <= last_before)
        for text, x, y, x2, _ in after:
            self.assertGreaterEqual(x, 72 - MEASURE_TOLERANCE, text)
            self.assertLessEqual(x2, right + MEASURE_TOLERANCE, text)
        self.assertEqual(sum(1 for w in after if w[0] == "inserted"), 15)

    def test_title_page_even_and_odd_heads_and_printed_numbers(self):
        with zipfile.ZipFile(self.pages) as z:
            body = z.read("word/document.xml").decode()
            settings = z.read("word/settings.xml").decode()
            parts = {name: z.read(name).decode() for name in z.namelist() if re.match(r"word/(header|footer)\d", name)}
        self.assertIn("<w:evenAndOddHeaders/>", settings)
        self.assertEqual(body.count("<w:titlePg/>"), 1)
        for kind in ("header", "footer"):
            for variant in ("default", "even", "first"):
                self.assertEqual(body.count('<w:%sReference w:type="%s"' % (kind, variant)), 1, (kind, variant))
        self.assertNotIn("lexaro-", body)
        self.assertNotIn("The wheel and the race", body)
        self.assertEqual(body.count("Field notes on the mill"), 1)  # the title, not the running head
        heads = [text for name, text in parts.items() if "header" in name]
        self.assertEqual(sum("The wheel and the race" in h for h in heads), 1)
        self.assertEqual(sum("Field notes on the mill" in h for h in heads), 1)
        self.assertEqual(sum(" PAGE " in text for name, text in parts.items() if "footer" in name), 2)
        self.assertIn('<w:pgNumType w:fmt="lowerRoman" w:start="2"/>', body)
        self.assertIn('<w:pgNumType w:start="12"/>', body)
        # LibreOffice draws each page's head and number where the PDF has them, and none on the title page.
        source, rendered = words(PAGES_PDF), words(self.rendered("pages"))
        self.assertEqual(page_count(self.rendered("pages")), 6)
        running = {"Field", "notes", "on", "the", "mill", "The", "wheel", "and", "race", "ii", "iii", "12", "13", "14"}

        def zone_words(found, page):
            return sorted((t, round(x), round(y)) for t, x, y, _, p in found
                          if p == page and t in running and (y < 60 or y > 780))
        for page in range(1, 7):
            want, got = zone_words(source, page), zone_words(rendered, page)
            self.assertEqual([t for t, _, _ in got], [t for t, _, _ in want], page)
            for (_, x, y), (_, x2, y2) in zip(want, got):
                self.assertLessEqual(abs(x - x2), PLACE, page)
                self.assertLessEqual(abs(y - y2), PLACE, page)

    def test_a_picture_alone_goes_inline_and_moves_with_an_edit(self):
        with zipfile.ZipFile(self.picture) as z:
            body = z.read("word/document.xml").decode()
        shapes = re.findall(r'<v:shape type="#_x0000_t75"[^>]*style="([^"]*)"', body)
        self.assertEqual(len(shapes), 2, shapes)
        self.assertEqual(sum("position:absolute" in s for s in shapes), 1, shapes)  # the one beside text
        inline = next(s for s in shapes if "position:absolute" not in s)
        self.assertEqual(inline, "width:240.00pt;height:160.00pt")
        source, rendered = images(PICTURE_PDF), images(self.rendered("picture"))
        self.assertEqual(page_count(self.rendered("picture")), 1)
        self.assertEqual(len(rendered), 2, rendered)
        for want, got in zip(sorted(source), sorted(rendered)):
            for a, b in zip(want[:4], got[:4]):
                self.assertLessEqual(abs(a - b), PLACE, (want, got))
        placed = [(t, x, y) for t, x, y, _, _ in words(self.rendered("picture"))]
        for (t, x, y), (t2, x2, y2) in zip([(t, x, y) for t, x, y, _, _ in words(PICTURE_PDF)], placed):
            self.assertEqual(t, t2)
            self.assertLessEqual(abs(y - y2), PLACE, t)
        # Two lines or more typed above it: the inline picture moves down with them, the other stays.
        edited = sorted(images(self.rendered("picture_edited")))
        big = [img for img in sorted(source) if img[2] > 200][0]
        moved = [img for img in edited if img[2] > 200][0]
        self.assertGreaterEqual(moved[0] - big[0], 2 * 14 - 1)
        small = [img for img in sorted(source) if img[2] < 200][0]
        kept = [img for img in edited if img[2] < 200][0]
        self.assertLessEqual(abs(kept[0] - small[0]), PLACE)

    def test_a_heading_the_outline_names_takes_a_heading_style(self):
        styles = {p.text: p.style.name for p in body_paragraphs(docx.Document(self.picture))}
        self.assertTrue(styles["Notes on the wheel"].startswith("Heading"), styles)
        self.assertEqual(sum(name.startswith("Heading") for name in styles.values()), 1, styles)

    def test_table_rows_grow_when_a_cell_is_edited(self):
        with zipfile.ZipFile(self.table) as z:
            body = z.read("word/document.xml").decode()
        rules = re.findall(r'<w:trHeight w:val="\d+" w:hRule="(\w+)"/>', body)
        self.assertGreaterEqual(len(rules), 4)
        self.assertEqual(set(rules), {"atLeast"})
        # Unedited, the page looks as the PDF does.
        source, rendered = words(TABLE_PDF), words(self.rendered("table"))
        self.assertEqual(page_count(self.rendered("table")), 1)
        placed = sum(1 for (t, x, y, _, p), (t2, x2, y2, _, p2) in zip(source, rendered)
                     if t == t2 and abs(x - x2) <= PLACE and abs(y - y2) <= PLACE)
        self.assertGreaterEqual(placed / len(source), 0.95)
        # 30 words in the mouse's description: its row grows, the rows below move down,
        # and the words stay inside the description's column.
        edited = words(self.rendered("table_edited"))
        column = [(x, x2) for t, x, _, x2, _ in source if t in ("Description", "Optical", "Wireless")]
        left = min(x for x, _ in column)
        price = min(x for t, x, _, _, _ in source if t == "12.50")
        for text, x, _, x2, _ in edited:
            if text in ("inserted", "words"):
                self.assertGreaterEqual(x, left - MEASURE_TOLERANCE)
                self.assertLess(x2, price)
        self.assertEqual(sum(1 for w in edited if w[0] == "inserted"), 15)
        below_before = next(y for t, _, y, _, _ in rendered if t == "Monitor")
        below_after = next(y for t, _, y, _, _ in edited if t == "Monitor")
        self.assertGreaterEqual(below_after - below_before, 2 * 10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
