"""The documents say they are current Word documents (compatibility mode 15
in the settings) and list the fonts their runs use, and that moves nothing
in LibreOffice: the same fixtures, packaged once as written and once with
the settings lacking the mode and the former fixed font table, render every
word at the same place (one soffice call for all)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from round_trip import convert_named, render_with_libreoffice  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
SOURCE = os.environ["LEXARO_SOURCE_DIR"]
# The font table every package had before it listed the runs' fonts.
FIXED_FONT_TABLE = os.path.join(SOURCE, "lexaro", "resources", "templates", "fontTable.xml")
NAMES = {"two_columns": "two_columns.pdf", "substituted_fonts": "substituted_fonts.pdf",
         "text_look": "text_look.pdf", "gb1": "cjk/gb1-GBpc-EUC-H.pdf", "slide": "placement/slide.pdf"}
MODE = re.compile(rb'<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" '
                  rb'w:val="15"/>')
# points: how far a word may move and still be in the same place.
SAME_PLACE = 0.5
WORD = re.compile(r'<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')


def words(pdf):
    """(page, text, x, y) of every word, in order."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    found, page = [], 0
    for m in WORD.finditer(out):
        if m.group(0).startswith("<page"):
            page += 1
        else:
            found.append((page, m.group(5), float(m.group(1)), float(m.group(4))))
    return found


def without_mode(docx, target):
    """A copy of the package whose settings name no compatibility mode and
    whose font table is the former fixed one."""
    with open(FIXED_FONT_TABLE, "rb") as f:
        fixed_table = f.read()
    with zipfile.ZipFile(docx) as source, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as copy:
        for item in source.infolist():
            data = source.read(item)
            if item.filename == "word/settings.xml":
                data = MODE.sub(b"", data)
            elif item.filename == "word/fontTable.xml":
                data = fixed_table
            copy.writestr(item, data)


class CompatibilityMode(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        pdfs = [(name, os.path.join(FIXTURES, path)) for name, path in NAMES.items()]
        cls.docs = convert_named(APP, pdfs, cls.work)
        older = []
        for name in NAMES:
            older.append(os.path.join(cls.work, name + "-older.docx"))
            without_mode(os.path.join(cls.work, name + ".docx"), older[-1])
        render_with_libreoffice(cls.docs + older, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_settings_name_mode_15_after_the_other_compatibility_settings(self):
        with zipfile.ZipFile(self.docs[0]) as z:
            settings = z.read("word/settings.xml")
        self.assertEqual(len(MODE.findall(settings)), 1)
        self.assertRegex(settings, rb"<w:compat><w:ulTrailSpace/><w:useFELayout/><w:compatSetting [^>]*/></w:compat>")

    def test_no_word_moves(self):
        for name in NAMES:
            with self.subTest(name):
                current = words(os.path.join(self.work, name + ".pdf"))
                older = words(os.path.join(self.work, name + "-older.pdf"))
                self.assertTrue(current, "no words rendered")
                self.assertEqual([(p, t) for p, t, _, _ in current], [(p, t) for p, t, _, _ in older])
                for (page, text, x, y), (_, _, ox, oy) in zip(current, older):
                    self.assertLessEqual(max(abs(x - ox), abs(y - oy)), SAME_PLACE,
                                         "%s page %d: %r moved from (%.1f, %.1f) to (%.1f, %.1f)" %
                                         (name, page, text, ox, oy, x, y))


if __name__ == "__main__":
    unittest.main(verbosity=2)
