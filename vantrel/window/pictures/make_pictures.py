#!/usr/bin/python3
"""Draws the updater's pictures into this folder (needs python3-pil).

Run it again after changing a picture; the generated files are committed."""
import math
import os
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu/"
BACKGROUND = (240, 240, 240)
TEXT = (102, 92, 92)


def font(size, bold=False):
    return ImageFont.truetype(FONTS + ("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"), size)


def centred(draw, y, text, face, fill, width):
    w = draw.textlength(text, font=face)
    draw.text(((width - w) / 2, y), text, font=face, fill=fill)


def download_symbol(draw, cx, cy, r, colour):
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour, width=4)
    shaft = r * 0.18
    draw.rectangle((cx - shaft, cy - r * 0.55, cx + shaft, cy + r * 0.1), fill=colour)
    draw.polygon([(cx - r * 0.45, cy + r * 0.05), (cx + r * 0.45, cy + r * 0.05), (cx, cy + r * 0.55)], fill=colour)


def left_panel():
    w, h = 152, 292
    img = Image.new("RGB", (w, h))
    draw = ImageDraw.Draw(img)
    top, bottom = (38, 110, 190), (20, 62, 120)
    for y in range(h):
        t = y / (h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    download_symbol(draw, w // 2, 92, 40, (255, 255, 255))
    centred(draw, 150, "Software Update", font(14, True), (255, 255, 255), w)
    draw.line([(24, 250), (w - 24, 250)], fill=(150, 190, 230), width=1)
    centred(draw, 258, "Velmora", font(13, True), (210, 228, 245), w)
    img.save(os.path.join(HERE, "leftmainpic.png"), optimize=True)


def fitting_font(draw, text, px, width, bold=True):
    while px > 6 and draw.textlength(text, font=font(px, bold)) > width:
        px -= 1
    return font(px, bold)


def message_picture(name, size, title, lines, title_px, line_px, colour):
    w, h = size
    img = Image.new("RGB", size, BACKGROUND)
    draw = ImageDraw.Draw(img)
    if lines:
        draw.text((0, 2 * h // 60), title, font=fitting_font(draw, title, title_px, w), fill=colour)
        for i, line in enumerate(lines):
            face = fitting_font(draw, line, line_px, w, bold=False)
            draw.text((0, (26 + 15 * i) * h // 60), line, font=face, fill=TEXT)
    else:
        face = fitting_font(draw, title, title_px, w - 40)
        box = draw.textbbox((0, 0), title, font=face)
        draw.text(((w - box[2]) / 2, (h - box[3]) / 2), title, font=face, fill=colour)
    img.save(os.path.join(HERE, name), optimize=True)


def loading():
    frames = []
    for step in range(8):
        img = Image.new("P", (16, 16))
        img.putpalette([240, 240, 240] + [int(240 - (240 - c) * k / 7) for k in range(1, 8) for c in (38, 110, 190)]
                       + [0, 0, 0] * 248)
        draw = ImageDraw.Draw(img)
        for dot in range(8):
            angle = 2 * math.pi * dot / 8 - math.pi / 2
            x, y = 8 + 5.5 * math.cos(angle), 8 + 5.5 * math.sin(angle)
            shade = 1 + (dot - step) % 8 * 6 // 7
            draw.ellipse((x - 1.6, y - 1.6, x + 1.6, y + 1.6), fill=shade)
        frames.append(img)
    frames[0].save(os.path.join(HERE, "loading.gif"), save_all=True, append_images=frames[1:],
                   duration=90, loop=0)


def icon():
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((2, 2, 61, 61), radius=12, fill=(38, 110, 190))
    download_symbol(draw, 32, 32, 22, (255, 255, 255))
    img.save(os.path.join(HERE, "icon.png"), optimize=True)


left_panel()
message_picture("norelease.png", (560, 120), "No new release found.", None, 48, 0, (38, 110, 190))
# The heading only: the window writes what went wrong under it.
message_picture("errorpic.png", (280, 30), "Update Error!", None, 17, 0, (200, 40, 40))
loading()
icon()
