"""Benchmark documents whose fonts are embedded, written through Cairo as most
real PDFs carry them: subset TrueType (Liberation), subset CFF (Latin Modern's
OpenType faces) and a CID-keyed CFF font (Noto Serif CJK). Called by
make_pdfs.py; the same bytes on every run (seeded text, fixed dates)."""
import random

import cairo

W, H = 595.2756, 841.8898  # A4 in points
MARGIN = 72
DATE = "2020-01-01T00:00:00Z"


def new_surface(path, title):
    surface = cairo.PDFSurface(path, W, H)
    surface.set_metadata(cairo.PDFMetadata.TITLE, title)
    surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, DATE)
    surface.set_metadata(cairo.PDFMetadata.MOD_DATE, DATE)
    return surface


def set_font(ctx, family, size, bold=False):
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def wrap(ctx, text, width):
    lines, line = [], ""
    for word in text.split():
        trial = word if not line else line + " " + word
        if ctx.text_extents(trial).x_advance <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def show(ctx, x, y, text):
    """y is the baseline from the page's bottom, as in the other documents."""
    ctx.move_to(x, H - y)
    ctx.show_text(text)


def page_number(ctx, family, n):
    set_font(ctx, family, 9)
    text = str(n)
    show(ctx, W / 2 - ctx.text_extents(text).x_advance / 2, 36, text)


def latin_document(path, pages, body, heading, vocab, sentence, size=10, leading=12):
    """Dense running text with bold headings, both families embedded."""
    surface = new_surface(path, path)
    ctx = cairo.Context(surface)
    width = W - 2 * MARGIN
    for n in range(1, pages + 1):
        rng = random.Random(21000 + n)
        y = H - MARGIN
        while True:
            if rng.random() < 0.15:
                if y - 30 < MARGIN:
                    break
                y -= 8
                set_font(ctx, heading, size + 3, bold=True)
                show(ctx, MARGIN, y - size - 3, " ".join(rng.choice(vocab) for _ in range(rng.randint(2, 6))).title())
                y -= size + 3 + 6
            set_font(ctx, body, size)
            lines = wrap(ctx, " ".join(sentence(rng) for _ in range(rng.randint(2, 6))), width)
            full = False
            for line in lines:
                if y - leading < MARGIN:
                    full = True
                    break
                y -= leading
                show(ctx, MARGIN, y, line)
            if full:
                break
            y -= leading * 0.6
        page_number(ctx, body, n)
        ctx.show_page()
    surface.finish()


def cjk_document(path, pages, hanzi, family="Noto Serif CJK SC", size=11, leading=15):
    """Chinese text in a CID-keyed font, every line full."""
    surface = new_surface(path, path)
    ctx = cairo.Context(surface)
    per_line = int((W - 2 * MARGIN) // size)
    for n in range(1, pages + 1):
        rng = random.Random(23000 + n)
        set_font(ctx, family, 16, bold=True)
        show(ctx, MARGIN, H - MARGIN, "第%d章 %s" % (n, "".join(rng.choice(hanzi) for _ in range(6))))
        set_font(ctx, family, size)
        y = H - MARGIN - 30
        while y > MARGIN + leading:
            line = "".join(rng.choice(hanzi) for _ in range(rng.randint(per_line - 6, per_line - 1)))
            show(ctx, MARGIN, y, line + "。")
            y -= leading
            if rng.random() < 0.2:
                y -= leading / 2
        page_number(ctx, family, n)
        ctx.show_page()
    surface.finish()
