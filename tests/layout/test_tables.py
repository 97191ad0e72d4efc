"""Tables end to end: each table fixture becomes one Word table whose cells
read what the PDF's cells hold, with the rules as borders and the fills as
shading and none of them drawn again as shapes; the pages that only look
tabular (a two-column article, a numbered list, a table of contents, an
underlined form) keep no table at all. Through a LibreOffice round trip
(one soffice call for all fixtures) every word stays within 2 pt of its
place and each row's cells read on one line."""
import collections
import html
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

import docx

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
sys.path.insert(0, os.path.join(HERE, "..", "docx"))
import make_table_fixtures as fixtures  # noqa: E402
import wordml_checker  # noqa: E402
from round_trip import convert_named, render_with_libreoffice  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
FOLDER = os.path.join(os.environ["LEXARO_FIXTURES"], "tables")
TABLES = sorted(fixtures.TABLE_MAKERS)
COUNTERS = sorted(fixtures.COUNTER_MAKERS)
# A table whose last rule lies on the page's bottom edge, and a page after it.
PAGE_BOTTOM = "page_bottom"
# A ruled grid with a link and Chinese text in its cells.
CELLS = "cells_link_cjk"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
# points: how far a word may land from its place in the PDF.
IN_PLACE = 2.0
# points: the same for the whole page, before the readers' font metrics are allowed for.
ON_PAGE = 6.0
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>')


def document_xml(path):
    with zipfile.ZipFile(path) as z:
        return z.read("word/document.xml").decode("utf-8")


def words(pdf):
    """The first page's words: (text, x min, y min, height, width)."""
    out = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"], capture_output=True, text=True,
                         check=True).stdout
    return [(html.unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(4)) - float(m.group(2)),
             float(m.group(3)) - float(m.group(1))) for m in WORD.finditer(out)]


class Tables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        names = TABLES + COUNTERS + [PAGE_BOTTOM, CELLS]
        docs = convert_named(APP, [(n, os.path.join(FOLDER, n + ".pdf")) for n in names], cls.work)
        cls.docs = dict(zip(names, docs))
        render_with_libreoffice([cls.docs[n] for n in TABLES + [PAGE_BOTTOM, CELLS]], cls.work)

    def test_cells_read_what_the_pdf_cells_hold(self):
        for name in TABLES:
            with self.subTest(name):
                tables = docx.Document(self.docs[name]).tables
                self.assertEqual(len(tables), 1)
                expected = fixtures.TABLES[name]
                table = tables[0]
                self.assertEqual((len(table.rows), len(table.columns)), (len(expected), len(expected[0])))
                got = [[table.cell(r, c).text for c in range(len(expected[0]))] for r in range(len(expected))]
                self.assertEqual(got, expected)

    def test_pages_that_only_look_tabular_keep_no_table(self):
        for name in COUNTERS:
            with self.subTest(name):
                self.assertNotIn("<w:tbl>", document_xml(self.docs[name]))

    def test_rules_and_fills_become_borders_and_shading_only(self):
        cases = [
            ("ruled_grid", ['<w:top w:val="single" w:sz="6" w:space="0" w:color="000000"/>']),
            ("segments", ['w:val="dashed" w:sz="6" w:space="0" w:color="808080"', 'w:val="double" w:sz="4"']),
            ("booktabs", ['<w:top w:val="single" w:sz="8"', '<w:top w:val="single" w:sz="4"', '<w:left w:val="nil"/>']),
            ("shaded", ['w:fill="334C80"', 'w:fill="E0E0E0"']),
            ("merged", ['<w:gridSpan w:val="2"/>', '<w:vMerge w:val="restart"/>', "<w:vMerge/>"]),
            ("multiline", ['<w:right w:val="single" w:sz="6" w:space="0" w:color="000000"/>']),
            ("vertical", ['<w:textDirection w:val="btLr"/>']),
            ("price_list", ['<w:top w:val="nil"/><w:left w:val="nil"/><w:bottom w:val="nil"/><w:right w:val="nil"/>']),
        ]
        for name, fragments in cases:
            with self.subTest(name):
                xml = document_xml(self.docs[name])
                for fragment in fragments:
                    self.assertTrue(fragment in xml, fragment)
                self.assertFalse("<w:pict>" in xml, "a rule or fill drawn a second time")
                self.assertTrue('<w:tblCellMar><w:top w:w="0" w:type="dxa"/>' in xml)
                self.assertEqual(wordml_checker.check_package(self.docs[name]), [])

    def test_round_trip_keeps_every_word_in_place(self):
        for name in TABLES:
            with self.subTest(name):
                source = words(os.path.join(FOLDER, name + ".pdf"))
                trip = words(os.path.join(self.work, name + ".pdf"))
                self.assertEqual(sorted(w[0] for w in source), sorted(w[0] for w in trip))
                table = fixtures.TABLE_MAKERS[name]()[0]
                # The readers' fonts have other ascents than the PDF's: the lines
                # above and below the table, placed as every page's lines are,
                # give that offset for the table's size of text.
                pairs = []
                for w in source:
                    match = min((t for t in trip if t[0] == w[0]),
                                key=lambda t: abs(t[1] - w[1]) + abs(t[2] - w[2]))
                    trip.remove(match)
                    pairs.append((w, match))
                outside = [t[2] - w[2] for w, t in pairs
                           if abs(w[3] - pairs[1][0][3]) < 0.5 and not table.ys[0] < w[2] < table.ys[-1]]
                offset = sum(outside) / len(outside)
                for w, t in pairs:
                    if w[3] > 2 * w[4]:
                        # Read bottom to top: along the text within 2 pt, across it
                        # (where the fonts' ascents differ) within the page's allowance.
                        self.assertLess(abs((t[2] + t[3]) - (w[2] + w[3])), IN_PLACE, (w, t))
                        self.assertLess(abs(t[1] - w[1]), ON_PAGE, (w, t))
                        continue
                    self.assertLess(abs(t[1] - w[1]), IN_PLACE, w)
                    self.assertLess(abs(t[2] - w[2]), ON_PAGE, w)
                    if table.ys[0] < w[2] < table.ys[-1] or abs(w[3] - pairs[1][0][3]) < 0.5:
                        self.assertLess(abs(t[2] - w[2] - offset), IN_PLACE, (w, t, offset))

    def test_table_at_the_page_bottom_keeps_the_page_count(self):
        # Its last rule lies on the page's bottom edge: a row moved to a page
        # of its own would shift every page after it.
        tables = docx.Document(self.docs[PAGE_BOTTOM]).tables
        self.assertEqual(len(tables), 1)
        expected = fixtures.page_bottom()[0].expected()
        self.assertEqual([[c.text for c in row.cells] for row in tables[0].rows], expected)
        trip = os.path.join(self.work, PAGE_BOTTOM + ".pdf")
        count = subprocess.run(["pdfinfo", trip], capture_output=True, text=True, check=True).stdout
        self.assertIn("Pages:           2\n", count)
        first_page = collections.Counter(w[0] for w in words(trip))
        cells = collections.Counter(v for row in expected for v in row)
        self.assertEqual(cells - first_page, collections.Counter(), "every row stays on the first page")

    def test_links_and_chinese_text_stay_in_their_cells(self):
        document = docx.Document(self.docs[CELLS])
        self.assertEqual(len(document.tables), 1)
        table = document.tables[0]
        # python-docx leaves a hyperlink's runs out of cell.text: the cell's w:t, paragraph by paragraph.
        got = [["\n".join("".join(t.text or "" for t in p.iter(W + "t")) for p in cell._tc.iter(W + "p"))
                for cell in row.cells] for row in table.rows]
        self.assertEqual(got, fixtures.CELLS_ROWS)
        links = list(table.cell(1, 2)._tc.iter(W + "hyperlink"))
        self.assertEqual(len(links), 1)
        target = document.part.rels[links[0].get(R + "id")].target_ref
        self.assertEqual(target, fixtures.CELLS_URL)
        self.assertEqual("".join(t.text for t in links[0].iter(W + "t")), fixtures.CELLS_ROWS[1][2])
        # Through the reader: each row's cells, the Chinese ones too, on one line.
        text = subprocess.run(["pdftotext", "-layout", os.path.join(self.work, CELLS + ".pdf"), "-"],
                              capture_output=True, text=True, check=True).stdout.splitlines()
        for row in fixtures.CELLS_ROWS:
            pattern = re.compile(".*".join(re.escape("".join(v.split())) for v in row))
            self.assertTrue(any(pattern.search("".join(line.split())) for line in text), row)

    def test_round_trip_reads_row_by_row(self):
        for name in TABLES:
            with self.subTest(name):
                text = subprocess.run(["pdftotext", "-layout", os.path.join(self.work, name + ".pdf"), "-"],
                                      capture_output=True, text=True, check=True).stdout.splitlines()
                table = fixtures.TABLE_MAKERS[name]()[0]
                for r, row in enumerate(table.cells):
                    if r in fixtures.VERTICAL_ROWS.get(name, ()):
                        continue
                    # pdftotext may close up a narrow space: blanks do not count.
                    firsts = ["".join(v.split("\n")[0].split()) for v in row if v]
                    pattern = re.compile(".*".join(re.escape(v) for v in firsts))
                    self.assertTrue(any(pattern.search("".join(line.split())) for line in text), (r, firsts))


if __name__ == "__main__":
    unittest.main(verbosity=2)
