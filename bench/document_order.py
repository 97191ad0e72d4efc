#!/usr/bin/python3
"""Word order of a converted .docx read as a document: its body's paragraphs
in order, a table row by row and cell by cell (a table in a cell in its
place), against the source PDF's words.

The bench's own order column reads the round trip's words by their place
on the page, so it cannot tell a table read row by row from one read column
by column; this reads the document the way an editor, a screen reader or a
copy does. Two references: pdftotext's reading order (which reads an
unruled table column by column) and the content stream's order
(pdftotext -raw: the order the producer wrote the words in; for generated
documents the reading order itself).

    document_order.py SOURCE.pdf CONVERTED.docx
"""
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

import fidelity

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def body_text(document_xml):
    """The body's text, a paragraph a line; tables row by row, cell by cell."""
    lines = []

    def walk(element):
        for child in element:
            if child.tag == W + "p":
                lines.append("".join(t.text or "" for t in child.iter(W + "t")))
            elif child.tag == W + "tbl":
                for row in child.findall(W + "tr"):
                    for cell in row.findall(W + "tc"):
                        walk(cell)

    walk(ET.fromstring(document_xml).find(W + "body"))
    return "\n".join(lines)


def docx_words(path):
    with zipfile.ZipFile(path) as z:
        return fidelity.tokens(body_text(z.read("word/document.xml")))


def pdf_words(path, mode=None):
    args = ["pdftotext", "-enc", "UTF-8"] + ([mode] if mode else []) + [path, "-"]
    return fidelity.tokens(subprocess.run(args, capture_output=True, text=True, check=True).stdout)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip())
        return 2
    pdf, doc = sys.argv[1], sys.argv[2]
    words = docx_words(doc)
    for label, mode in (("reading order (pdftotext)", None), ("content order (pdftotext -raw)", "-raw")):
        recall, order = fidelity.recall_and_order(pdf_words(pdf, mode), words)
        print("%-31s recall %.3f  order %.3f" % (label, recall, order))
    return 0


if __name__ == "__main__":
    sys.exit(main())
