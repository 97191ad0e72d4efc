"""The scanned benchmark document: pages of the README's prose set in Times,
rasterised at 300 dpi in grey and put back into a PDF as one picture a page,
as a scanner writes them. The page pictures are kept beside it for a run of
tesseract alone.

    make_scan.py DATA_DIR [PAGES]
"""
import os
import re
import subprocess
import sys

from reportlab.lib.pagesizes import letter
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas
from reportlab.platypus import Paragraph, SimpleDocTemplate

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DPI = 300


def prose():
    with open(os.path.join(TOP, "README.md")) as f:
        text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
    blocks = [re.sub(r"[`#*|<>&]", "", b).replace("\n", " ").strip() for b in text.split("\n\n")
              if not b.lstrip().startswith("|")]
    return [b for b in blocks if len(b) > 40]


def main():
    data = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    folder = os.path.join(data, "scan")
    os.makedirs(folder, exist_ok=True)
    text_pdf = os.path.join(folder, "text.pdf")
    style = ParagraphStyle("body", fontName="Times-Roman", fontSize=11, leading=14, spaceAfter=6)
    paragraphs = prose()
    while len(paragraphs) < pages * 12:
        paragraphs += prose()
    SimpleDocTemplate(text_pdf, pagesize=letter).build([Paragraph(p, style) for p in paragraphs])
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-png", "-f", "1", "-l", str(pages), text_pdf,
                    os.path.join(folder, "page")], check=True)
    images = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.startswith("page") and f.endswith(".png"))
    c = canvas.Canvas(os.path.join(data, "scanned.pdf"), pagesize=letter)
    for image in images:
        c.drawImage(ImageReader(image), 0, 0, width=letter[0], height=letter[1])
        c.showPage()
    c.save()
    print("\n".join(images))


if __name__ == "__main__":
    main()
