"""Every package the converter writes for the sample and the fixtures passes the
WordprocessingML checker; the checker itself catches each kind of fault."""
import glob
import io
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wordml_checker  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
SOURCE = os.environ["LEXARO_SOURCE_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]

# Fixtures that cannot convert without a password or are not PDFs at all.
UNCONVERTIBLE = {"damaged.pdf", "not-a-pdf.pdf", "user-password.pdf", "user-aes256.pdf", "user-rc4.pdf"}

TYPES = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Default Extension="jpg" ContentType="image/jpeg"/>%s</Types>')
ROOT_RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
             'officeDocument" Target="word/document.xml"/></Relationships>')
DOC_RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rIdImg" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
            'image" Target="%s"/></Relationships>')
DOCUMENT = ('<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
            'xmlns:v="urn:schemas-microsoft-com:vml"><w:body>%s</w:body></w:document>')
SOUND_BODY = ('<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs>'
              '<w:spacing w:before="0" w:line="240" w:lineRule="exact"/><w:ind w:left="-20"/></w:pPr>'
              '<w:r><w:rPr><w:b/><w:color w:val="FF0000"/><w:w w:val="99"/><w:sz w:val="22"/></w:rPr>'
              '<w:tab/><w:t>x</w:t></w:r>'
              '<w:r><w:pict><v:shape><v:imagedata r:id="rIdImg"/></v:shape></w:pict></w:r></w:p>'
              '<w:tbl><w:tblPr><w:tblW w:w="2000" w:type="dxa"/><w:tblInd w:w="720" w:type="dxa"/>'
              '<w:tblLayout w:type="fixed"/></w:tblPr><w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/>'
              '</w:tblGrid><w:tr><w:trPr><w:trHeight w:val="400" w:hRule="exact"/></w:trPr>'
              '<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/><w:gridSpan w:val="2"/><w:tcBorders>'
              '<w:top w:val="single" w:sz="6" w:space="0" w:color="000000"/><w:bottom w:val="nil"/></w:tcBorders>'
              '</w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/>'
              '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="0" w:right="0" w:bottom="0" '
              'w:left="0" w:header="0" w:footer="0" w:gutter="0"/><w:cols w:num="2"><w:col w:w="100"/>'
              '</w:cols></w:sectPr>')


def package(body=SOUND_BODY, overrides="", image_target="media/a.jpg", media=("word/media/a.jpg",)):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as z:
        z.writestr("[Content_Types].xml", TYPES % overrides)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("word/_rels/document.xml.rels", DOC_RELS % image_target)
        z.writestr("word/document.xml", DOCUMENT % body)
        for name in media:
            z.writestr(name, b"\xff\xd8")
    data.seek(0)
    return data


class CheckerCatchesFaults(unittest.TestCase):
    def test_sound_package_passes(self):
        self.assertEqual(wordml_checker.check_package(package()), [])

    def test_each_fault_is_reported(self):
        cases = [
            ("decimal half-points", dict(body=SOUND_BODY.replace('w:sz w:val="22"', 'w:sz w:val="22.000000"')),
             "w:sz/@w:val is not an integer"),
            ("negative zero twips", dict(body=SOUND_BODY.replace('w:left="-20"', 'w:left="-0"')),
             "w:ind/@w:left is not an integer"),
            ("decimal page width", dict(body=SOUND_BODY.replace('w:w="12240"', 'w:w="12240.5"')),
             "w:pgSz/@w:w is not an integer"),
            ("decimal tab stop", dict(body=SOUND_BODY.replace('w:pos="720"', 'w:pos="720.0"')),
             "w:tab/@w:pos is not an integer"),
            ("decimal scaling", dict(body=SOUND_BODY.replace('w:w w:val="99"', 'w:w w:val="99.1"')),
             "w:w/@w:val is not an integer"),
            ("tab before the run properties",
             dict(body=SOUND_BODY.replace('<w:r><w:rPr><w:b/><w:color w:val="FF0000"/><w:w w:val="99"/>'
                                          '<w:sz w:val="22"/></w:rPr><w:tab/>',
                                          '<w:r><w:tab/><w:rPr><w:b/></w:rPr>')),
             "w:r: child rPr out of schema order"),
            ("size before colour", dict(body=SOUND_BODY.replace('<w:color w:val="FF0000"/><w:w w:val="99"/>'
                                                                '<w:sz w:val="22"/>',
                                                                '<w:sz w:val="22"/><w:color w:val="FF0000"/>')),
             "w:rPr: child color out of schema order"),
            ("tabs after spacing",
             dict(body=SOUND_BODY.replace('<w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs>', '')
                  .replace('<w:ind w:left="-20"/>', '<w:ind w:left="-20"/><w:tabs/>')),
             "w:pPr: child tabs out of schema order"),
            ("columns before the page size",
             dict(body=SOUND_BODY.replace('<w:pgSz w:w="12240" w:h="15840"/>', '')
                  .replace('</w:cols>', '</w:cols><w:pgSz w:w="12240" w:h="15840"/>')),
             "w:sectPr: child pgSz out of schema order"),
            ("decimal border width", dict(body=SOUND_BODY.replace('w:sz="6"', 'w:sz="6.5"')),
             "w:top/@w:sz is not an integer"),
            ("grid before the table's properties",
             dict(body=SOUND_BODY.replace('<w:tbl><w:tblPr>', '<w:tbl><w:tblGrid/><w:tblPr>')),
             "w:tbl: child tblPr out of schema order"),
            ("borders before the span", dict(body=SOUND_BODY.replace('<w:gridSpan w:val="2"/><w:tcBorders>',
                                                                     '<w:tcBorders>').replace(
                '</w:tcBorders>', '</w:tcBorders><w:gridSpan w:val="2"/>')),
             "w:tcPr: child gridSpan out of schema order"),
            ("row short of the grid", dict(body=SOUND_BODY.replace('<w:gridSpan w:val="2"/>', '')),
             "row 1 spans 1 grid columns of 2"),
            ("cell without a paragraph", dict(body=SOUND_BODY.replace('</w:tcPr><w:p/></w:tc>', '</w:tcPr></w:tc>')),
             "does not end with a paragraph"),
            ("unknown run property", dict(body=SOUND_BODY.replace('<w:b/>', '<w:bold/>')),
             "w:rPr holds a child the schema does not allow"),
            ("dangling r:id", dict(body=SOUND_BODY.replace('r:id="rIdImg"', 'r:id="rIdNone"')),
             "relationship id rIdNone resolves to nothing"),
            ("relationship to a missing part", dict(image_target="media/b.jpg"),
             "points at word/media/b.jpg, which is not in the package"),
            ("override without its part",
             dict(overrides='<Override PartName="/customXml/itemProps1.xml" ContentType="application/xml"/>'),
             "Override for customXml/itemProps1.xml, which is not in the package"),
            ("part without a content type", dict(media=("word/media/a.jpg", "word/media/c.gif")),
             "no content type for word/media/c.gif"),
        ]
        for name, faults, expected in cases:
            with self.subTest(name):
                problems = wordml_checker.check_package(package(**faults))
                self.assertTrue(any(expected in p for p in problems), problems)


class ProducedDocumentsPass(unittest.TestCase):
    def test_sample_and_every_fixture(self):
        pdfs = [os.path.join(SOURCE, "samples", "sample.pdf")]
        pdfs += sorted(p for p in glob.glob(os.path.join(FIXTURES, "**", "*.pdf"), recursive=True)
                       if os.path.basename(p) not in UNCONVERTIBLE)
        with tempfile.TemporaryDirectory() as out:
            # Equal file names in different folders: one output folder each.
            produced = []
            for i, pdf in enumerate(pdfs):
                folder = os.path.join(out, str(i))
                os.mkdir(folder)
                r = subprocess.run([os.path.join(APP, "lexaro-convert"), "-o", folder, pdf],
                                   capture_output=True, text=True, timeout=300)
                self.assertEqual(r.returncode, 0, "%s: %s" % (pdf, r.stderr))
                produced.append((pdf, r.stdout.strip()))
            for pdf, docx in produced:
                with self.subTest(os.path.relpath(pdf, SOURCE)):
                    self.assertEqual(wordml_checker.check_package(docx), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
