#!/usr/bin/python3
"""Makes samples/sample.pdf: a short document of our own with text in several
fonts, sizes and colours, two columns, a picture and a drawing."""
import io
import os

from PIL import Image, ImageDraw
from reportlab.lib.colors import Color, HexColor
from reportlab.lib.pagesizes import A4
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = A4

BODY = ("Lexaro turns the pages of a PDF file into a Word document that looks like the "
        "original: every line of text becomes a paragraph of its own height, every glyph "
        "keeps its font, size and colour, and pictures and drawings stay where they were.")


def picture():
    img = Image.new("RGB", (320, 200), (230, 240, 250))
    d = ImageDraw.Draw(img)
    for i in range(0, 200, 8):
        d.line([(0, i), (320, 200 - i)], fill=(40 + i // 2, 90, 160), width=2)
    d.ellipse([110, 50, 210, 150], fill=(240, 160, 40), outline=(120, 60, 0), width=4)
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=90)
    buf.seek(0)
    return ImageReader(buf)


def wrap(c, text, font, size, width):
    words, lines, line = text.split(), [], ""
    for w in words:
        trial = (line + " " + w).strip()
        if c.stringWidth(trial, font, size) > width and line:
            lines.append(line)
            line = w
        else:
            line = trial
    if line:
        lines.append(line)
    return lines


def paragraph(c, x, y, text, font="Times-Roman", size=11, width=W - 144, leading=14):
    c.setFont(font, size)
    for line in wrap(c, text, font, size, width):
        c.drawString(x, y, line)
        y -= leading
    return y


def page_one(c):
    c.setFillColor(HexColor("#1F4E79"))
    c.setFont("Helvetica-Bold", 24)
    c.drawString(72, H - 90, "Lexaro sample document")
    c.setFillColor(Color(0, 0, 0))
    c.setFont("Helvetica-Oblique", 12)
    c.drawString(72, H - 112, "Text, a picture and a drawing on the first page")
    y = paragraph(c, 72, H - 150, BODY)
    y = paragraph(c, 72, y - 10, "The second paragraph uses a larger size and a colour of its own.",
                  font="Helvetica", size=14, leading=18)
    c.setFillColor(HexColor("#C00000"))
    c.setFont("Times-Bold", 12)
    c.drawString(72, y - 10, "Bold red text,")
    c.setFillColor(HexColor("#008000"))
    c.setFont("Times-Italic", 12)
    c.drawString(160, y - 10, "italic green text")
    c.setFillColor(Color(0, 0, 0))
    c.drawImage(picture(), 72, 300, width=240, height=150)
    c.setStrokeColor(HexColor("#2E75B6"))
    c.setLineWidth(2)
    c.rect(340, 300, 180, 150)
    c.setDash(3, 2)
    c.line(340, 290, 520, 290)
    c.setDash()
    c.setStrokeColor(HexColor("#ED7D31"))
    p = c.beginPath()
    p.moveTo(340, 320)
    p.curveTo(380, 440, 480, 330, 520, 430)
    c.drawPath(p, stroke=1, fill=0)
    c.setFont("Helvetica", 10)
    c.setFillColor(Color(0.3, 0.3, 0.3))
    c.drawString(72, 280, "Figure 1: a picture and a drawing beside it.")


def page_two(c):
    c.setFont("Helvetica-Bold", 18)
    c.drawString(72, H - 90, "Two columns")
    col_w = (W - 144 - 24) / 2
    text = " ".join([BODY] * 3)
    paragraph(c, 72, H - 130, "Left column. " + text, width=col_w)
    paragraph(c, 72 + col_w + 24, H - 130, "Right column. " + text, width=col_w)


def page_three(c):
    c.setFont("Courier", 11)
    c.drawString(72, H - 90, "Name")
    c.drawString(250, H - 90, "Value")
    rows = [("Pages", "3"), ("Columns", "2"), ("Pictures", "1")]
    y = H - 110
    for name, value in rows:
        c.drawString(72, y, name)
        c.drawString(250, y, value)
        y -= 16
    paragraph(c, 72, y - 20, "The last page ends the sample. " + BODY)


def main():
    c = canvas.Canvas(os.path.join(HERE, "sample.pdf"), pagesize=A4, invariant=1)
    c.setTitle("Lexaro sample")
    for draw in (page_one, page_two, page_three):
        draw(c)
        c.showPage()
    c.save()


if __name__ == "__main__":
    main()
