"""Writes the benchmark PDFs, the same bytes on every run.

    make_pdfs.py OUTDIR

Documents: text500 (500 pages of running text), text50 (its first 50 pages),
images (photos and flat pictures), vectors (charts and line art), twocol (two
text columns) and cjk (Chinese text in a non-embedded CID font with a
predefined CMap). Each is built from a seeded random source, and reportlab's
invariant mode keeps dates and ids out of the files. Dense text in embedded
fonts, written through Cairo (make_embedded.py): truetype (subset TrueType),
cff (subset CFF) and cidcjk (Chinese in a CID-keyed CFF font). scans: the
first pages of text50 as 8-bit gray page pictures under invisible text.
"""
import io
import math
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter
from reportlab.lib.pagesizes import A4
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas

import make_embedded

W, H = A4
MARGIN = 72

VOCAB = (
    "the of and to in a is that for it as was with be by on not he this are or his from at which "
    "but have an they you were her all she there would their we him been has when who will more no "
    "if out so said what up its about into than them can only other new some could time these two "
    "may then do first any my now such like our over man me even most made after also did many "
    "before must through back years where much your way well down should because each just those "
    "people how too little state good very make world still own see men work long get here between "
    "both life being under never day same another know while last might us great old year off come "
    "since against go came right used take three states himself few house use during without again "
    "place american around however home small found thought went say part once general high upon "
    "school every does got united left number course war until always away something fact though "
    "water less public put think almost hand enough far took head yet government system better set "
    "told nothing night end why called didn't eyes find going look asked later knew point next program "
    "city business give group toward young days let room president side social present given several "
    "order national possible rather second face per among form important often things looked early "
    "white case john become large big need four within felt along children saw best church ever "
    "least power development light thing seemed family interest want members mind country area "
    "others done turned although open problem sense service certain kind different thus began "
    "converter measurement paragraph document quarterly revenue analysis framework committee "
    "infrastructure evaluation 2019 2020 42 3.14 100% (see below) \u201cquoted\u201d e.g. naïve café"
).split()


def sentence(rng):
    words = [rng.choice(VOCAB) for _ in range(rng.randint(6, 22))]
    words[0] = words[0][:1].upper() + words[0][1:]
    return " ".join(words) + rng.choice([".", ".", ".", "?", ";", "!"])


def wrap(text, font, size, width):
    lines, line = [], ""
    for word in text.split():
        trial = word if not line else line + " " + word
        if pdfmetrics.stringWidth(trial, font, size) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def new_canvas(path):
    c = canvas.Canvas(path, pagesize=A4, invariant=1, pageCompression=1)
    c.setTitle(os.path.basename(path))
    return c


def text_column(c, rng, x, width, top, bottom, size=11, leading=14):
    """Fills one column with headings and paragraphs down to bottom."""
    y = top
    while True:
        if rng.random() < 0.15:
            heading = " ".join(rng.choice(VOCAB) for _ in range(rng.randint(2, 6))).title()
            if y - 30 < bottom:
                return
            y -= 8
            c.setFont("Helvetica-Bold", size + 3)
            c.drawString(x, y - size - 3, heading)
            y -= size + 3 + 6
        para = " ".join(sentence(rng) for _ in range(rng.randint(2, 6)))
        lines = wrap(para, "Times-Roman", size, width)
        c.setFont("Times-Roman", size)
        for line in lines:
            if y - leading < bottom:
                return
            y -= leading
            c.drawString(x, y, line)
        y -= leading * 0.6


def page_number(c, n):
    c.setFont("Helvetica", 9)
    c.drawCentredString(W / 2, 36, str(n))


def text_document(path, pages):
    c = new_canvas(path)
    for n in range(1, pages + 1):
        # Seeded per page, so the 50-page copy is the first 50 pages exactly.
        rng = random.Random(1000 + n)
        text_column(c, rng, MARGIN, W - 2 * MARGIN, H - MARGIN, MARGIN)
        page_number(c, n)
        c.showPage()
    c.save()


def two_column_document(path, pages):
    c = new_canvas(path)
    gutter = 24
    col = (W - 2 * MARGIN - gutter) / 2
    for n in range(1, pages + 1):
        rng = random.Random(5000 + n)
        c.setFont("Helvetica-Bold", 18)
        c.drawString(MARGIN, H - MARGIN, "Section %d: %s" % (n, " ".join(rng.choice(VOCAB) for _ in range(3)).title()))
        for i in range(2):
            text_column(c, rng, MARGIN + i * (col + gutter), col, H - MARGIN - 16, MARGIN, size=10, leading=12.5)
        page_number(c, n)
        c.showPage()
    c.save()


def photo(rng, w, h):
    """A smooth, photo-like picture: blurred coloured blobs over a gradient."""
    img = Image.new("RGB", (w, h))
    top = tuple(rng.randrange(256) for _ in range(3))
    bottom = tuple(rng.randrange(256) for _ in range(3))
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    for _ in range(40):
        x0, y0 = rng.randrange(w), rng.randrange(h)
        r = rng.randrange(10, max(11, w // 4))
        draw.ellipse([x0 - r, y0 - r, x0 + r, y0 + r], fill=tuple(rng.randrange(256) for _ in range(3)))
    img = img.filter(ImageFilter.GaussianBlur(6))
    draw = ImageDraw.Draw(img)
    for _ in range(600):  # fine detail, so the JPEG is not trivially small
        x0, y0 = rng.randrange(w), rng.randrange(h)
        draw.point((x0, y0), fill=tuple(rng.randrange(256) for _ in range(3)))
    return img


def flat_picture(rng, w, h):
    """A diagram-like picture with flat colours (stored losslessly)."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    for _ in range(25):
        x0, y0 = rng.randrange(w), rng.randrange(h)
        x1, y1 = x0 + rng.randrange(10, w // 2), y0 + rng.randrange(10, h // 2)
        draw.rectangle([x0, y0, x1, y1], fill=tuple(rng.randrange(256) for _ in range(3)), outline="black")
    return img


def image_document(path, pages):
    c = new_canvas(path)
    for n in range(1, pages + 1):
        rng = random.Random(9000 + n)
        boxes = [(MARGIN, H / 2 + 20, 220, 160), (MARGIN + 230, H / 2 + 20, 220, 160),
                 (MARGIN, MARGIN + 120, 220, 160), (MARGIN + 230, MARGIN + 120, 220, 160)]
        for i, (x, y, w, h) in enumerate(boxes):
            if i % 2 == 0:
                buf = io.BytesIO()
                photo(rng, 900, 650).save(buf, "JPEG", quality=85)
                buf.seek(0)
                c.drawImage(ImageReader(buf), x, y, w, h)
            else:
                c.drawImage(ImageReader(flat_picture(rng, 600, 440)), x, y, w, h)
            c.setFont("Helvetica-Oblique", 9)
            c.drawString(x, y - 12, "Figure %d.%d: %s" % (n, i + 1, sentence(rng)[:34].rstrip()))
        c.setFont("Times-Roman", 11)
        for k, line in enumerate(wrap(" ".join(sentence(rng) for _ in range(4)), "Times-Roman", 11, W - 2 * MARGIN)[:6]):
            c.drawString(MARGIN, H - MARGIN - 14 * k, line)
        page_number(c, n)
        c.showPage()
    c.save()


def vector_document(path, pages):
    c = new_canvas(path)
    for n in range(1, pages + 1):
        rng = random.Random(13000 + n)
        c.setFont("Helvetica-Bold", 14)
        c.drawString(MARGIN, H - MARGIN, "Chart page %d" % n)
        # Bar chart with axes, grid and labels.
        x0, y0, cw, ch = MARGIN, H / 2 + 20, W - 2 * MARGIN, 260
        c.setStrokeColorRGB(0.8, 0.8, 0.8)
        c.setLineWidth(0.5)
        for k in range(11):
            c.line(x0, y0 + k * ch / 10, x0 + cw, y0 + k * ch / 10)
        c.setStrokeColorRGB(0, 0, 0)
        c.setLineWidth(1)
        c.line(x0, y0, x0 + cw, y0)
        c.line(x0, y0, x0, y0 + ch)
        bars = 24
        for k in range(bars):
            v = rng.random()
            c.setFillColorRGB(rng.random(), rng.random(), rng.random())
            c.rect(x0 + 4 + k * cw / bars, y0, cw / bars - 6, v * ch, stroke=1, fill=1)
        c.setFillColorRGB(0, 0, 0)
        c.setFont("Helvetica", 7)
        for k in range(0, bars, 2):
            c.drawString(x0 + 4 + k * cw / bars, y0 - 10, "Q%d" % (k % 4 + 1))
        # Line plot of curves, dashed and solid.
        py = MARGIN + 60
        for s in range(4):
            c.setStrokeColorRGB(*(rng.random() for _ in range(3)))
            c.setDash([] if s % 2 == 0 else [4, 2])
            p = c.beginPath()
            phase, amp = rng.random() * 6, 30 + rng.random() * 60
            for k in range(120):
                x = MARGIN + k * (W - 2 * MARGIN) / 119
                y = py + 120 + amp * math.sin(phase + k / 9.0)
                p.moveTo(x, y) if k == 0 else p.lineTo(x, y)
            c.drawPath(p, stroke=1, fill=0)
        c.setDash([])
        # Bezier ornaments and filled polygons.
        for _ in range(30):
            c.setStrokeColorRGB(*(rng.random() for _ in range(3)))
            c.setFillColorRGB(*(rng.random() for _ in range(3)))
            p = c.beginPath()
            x, y = rng.uniform(MARGIN, W - MARGIN), rng.uniform(MARGIN, py + 40)
            p.moveTo(x, y)
            p.curveTo(x + rng.uniform(-40, 40), y + rng.uniform(-40, 40), x + rng.uniform(-40, 40),
                      y + rng.uniform(-40, 40), x + rng.uniform(-40, 40), y + rng.uniform(-40, 40))
            p.close()
            c.drawPath(p, stroke=1, fill=1)
        c.setFillColorRGB(0, 0, 0)
        page_number(c, n)
        c.showPage()
    c.save()


HANZI = ("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
         "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前"
         "外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情")


def cjk_document(path, pages):
    pdfmetrics.registerFont(UnicodeCIDFont("STSong-Light"))
    c = new_canvas(path)
    size, leading = 12, 18
    per_line = int((W - 2 * MARGIN) // size)
    for n in range(1, pages + 1):
        rng = random.Random(17000 + n)
        c.setFont("STSong-Light", 16)
        c.drawString(MARGIN, H - MARGIN, "第%d章 %s" % (n, "".join(rng.choice(HANZI) for _ in range(6))))
        c.setFont("STSong-Light", size)
        y = H - MARGIN - 30
        while y > MARGIN + leading:
            line = "".join(rng.choice(HANZI) for _ in range(rng.randint(per_line - 8, per_line)))
            c.drawString(MARGIN, y, line + "。")
            y -= leading
            if rng.random() < 0.2:
                y -= leading / 2
        page_number(c, n)
        c.showPage()
    c.save()


def scan_document(path, pages, source):
    """The first pages of source as a scanner with text recognition writes
    them: an 8-bit gray picture a page at 300 dpi (Flate) under the same text
    drawn invisibly."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdftoppm", "-r", "300", "-gray", "-png", "-f", "1", "-l", str(pages), source,
                        os.path.join(folder, "page")], check=True)
        images = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".png"))
        c = new_canvas(path)
        draw = c.drawString
        c.drawString = lambda x, y, text, **_: draw(x, y, text, mode=3)
        for n, image in enumerate(images, 1):
            c.drawImage(ImageReader(Image.open(image).convert("L")), 0, 0, W, H)
            text_column(c, random.Random(1000 + n), MARGIN, W - 2 * MARGIN, H - MARGIN, MARGIN)
            c.showPage()
        c.save()


def ruled_table(c, rng, top, columns, rows):
    """A grid of rules (one segment per cell side) with a header row; returns its bottom."""
    widths = [(W - 2 * MARGIN) / columns] * columns
    height = 18
    c.setFont("Helvetica", 9)
    for r in range(rows):
        y = top - r * height
        x = MARGIN
        for k in range(columns):
            text = (" ".join(rng.choice(VOCAB) for _ in range(rng.randint(1, 2))).title() if r == 0 or k == 0
                    else "%.2f" % (rng.random() * 1000))
            c.drawString(x + 4, y - 13, text)
            c.setLineWidth(0.6)
            c.line(x, y, x + widths[k], y)
            c.line(x, y, x, y - height)
            if k == columns - 1:
                c.line(x + widths[k], y, x + widths[k], y - height)
            if r == rows - 1:
                c.line(x, y - height, x + widths[k], y - height)
            x += widths[k]
    return top - rows * height


def booktabs_table(c, rng, top, columns, rows):
    """Rules across only, a shaded header; returns its bottom."""
    width = (W - 2 * MARGIN) / columns
    height = 15
    c.setFillColorRGB(0.85, 0.88, 0.95)
    c.rect(MARGIN, top - height - 3, W - 2 * MARGIN, height + 3, stroke=0, fill=1)
    c.setFillColorRGB(0, 0, 0)
    c.setLineWidth(1)
    c.line(MARGIN, top, W - MARGIN, top)
    c.setFont("Helvetica", 9)
    y = top - 3
    for r in range(rows):
        for k in range(columns):
            text = (" ".join(rng.choice(VOCAB) for _ in range(rng.randint(1, 2))).title() if r == 0 or k == 0
                    else "%d" % rng.randint(1, 99999))
            c.drawString(MARGIN + k * width + 4, y - 11, text)
        y -= height
        if r == 0:
            c.setLineWidth(0.5)
            c.line(MARGIN, y, W - MARGIN, y)
    c.setLineWidth(1)
    c.line(MARGIN, y - 3, W - MARGIN, y - 3)
    return y - 3


def price_list(c, rng, top, rows):
    """An unruled list: item, unit, price in three aligned columns; returns its bottom."""
    c.setFont("Helvetica", 10)
    y = top
    for _ in range(rows):
        y -= 14
        c.drawString(MARGIN, y, " ".join(rng.choice(VOCAB) for _ in range(rng.randint(1, 3))).title())
        c.drawString(MARGIN + 250, y, rng.choice(["box", "piece", "kg", "metre", "pack"]))
        c.drawRightString(W - MARGIN, y, "%.2f" % (rng.random() * 500))
    return y - 10


def tables_document(path, pages):
    """Pages of prose with ruled, rules-across and unruled tables between."""
    c = new_canvas(path)
    for n in range(1, pages + 1):
        rng = random.Random(19000 + n)
        y = H - MARGIN
        for make in (ruled_table, booktabs_table, price_list):
            para = " ".join(sentence(rng) for _ in range(2))
            c.setFont("Times-Roman", 11)
            for line in wrap(para, "Times-Roman", 11, W - 2 * MARGIN):
                y -= 14
                c.drawString(MARGIN, y, line)
            y -= 12
            if make is price_list:
                y = make(c, rng, y, rng.randint(5, 8))
            else:
                y = make(c, rng, y, rng.randint(3, 5), rng.randint(4, 7))
            y -= 10
        page_number(c, n)
        c.showPage()
    c.save()


DOCUMENTS = [
    ("text500", lambda p: text_document(p, 500)),
    ("text50", lambda p: text_document(p, 50)),
    ("images", lambda p: image_document(p, 20)),
    ("vectors", lambda p: vector_document(p, 20)),
    ("twocol", lambda p: two_column_document(p, 20)),
    ("cjk", lambda p: cjk_document(p, 20)),
    ("tables", lambda p: tables_document(p, 10)),
    ("truetype", lambda p: make_embedded.latin_document(p, 200, "Liberation Serif", "Liberation Sans", VOCAB, sentence)),
    ("cff", lambda p: make_embedded.latin_document(p, 200, "Latin Modern Roman", "Latin Modern Sans", VOCAB, sentence)),
    ("cidcjk", lambda p: make_embedded.cjk_document(p, 50, HANZI)),
    ("scans", lambda p: scan_document(p, 4, os.path.join(os.path.dirname(p), "text50.pdf"))),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in DOCUMENTS:
        path = os.path.join(out, name + ".pdf")
        make(path + ".part")
        os.replace(path + ".part", path)
        print("wrote", path)


if __name__ == "__main__":
    main()
