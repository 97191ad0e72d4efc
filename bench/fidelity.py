"""Round-trip fidelity: PDF -> lexaro-convert -> .docx -> LibreOffice -> PDF,
compared with the source PDF.

Per document:
  pages     round-trip page count / source page count
  recall    share of the source's words (pdftotext) found in the round trip
  order     of the words found, the share that keep their relative order
            (longest increasing run of matched positions)
  in 6pt    share of source words with a same-text word on the same page of
            the round trip whose bottom-left corner lies within 6 pt
            (pdftotext -bbox)
  raster    median over page pairs of an ink overlap at 18 dpi:
            sum(min(ink)) / sum(max(ink)); two blank pages count as equal
  size      the .docx's size over the PDF's
Words and pictures are read in the crop box, the page a viewer shows and
the converter writes (the tools' default, the media box, puts every word of
a page whose crop box starts elsewhere off by the crop box's origin).
"""
import bisect
import collections
import html
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unicodedata

from PIL import Image, ImageChops, ImageStat

import common
from common import fmt, median

CJK = "\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef"
TOKEN = re.compile(r"[%s]|[^\s%s]+" % (CJK, CJK))
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
RASTER_DPI = 18
WITHIN_PT = 6.0


def tokens(text):
    """Words of a text; each CJK character counts as a word of its own."""
    return TOKEN.findall(unicodedata.normalize("NFKC", text))


def words_of(pdf):
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True).stdout
    return tokens(text)


def recall_and_order(source, trip):
    """Word recall, and the order kept among the matched words."""
    positions = collections.defaultdict(list)
    for i, w in enumerate(trip):
        positions[w].append(i)
    used = collections.Counter()
    matched = []
    for w in source:
        k = used[w]
        if k < len(positions[w]):
            matched.append(positions[w][k])
            used[w] += 1
    recall = len(matched) / len(source) if source else 1.0
    # Longest increasing subsequence of the matched round-trip positions.
    tails = []
    for p in matched:
        j = bisect.bisect_left(tails, p)
        if j == len(tails):
            tails.append(p)
        else:
            tails[j] = p
    order = len(tails) / len(matched) if matched else 0.0
    return recall, order


def boxes_of(pdf, folder):
    """Per page, the words with their bottom-left corners."""
    out = os.path.join(folder, os.path.basename(pdf) + ".bbox.html")
    subprocess.run(["pdftotext", "-bbox", "-cropbox", pdf, out], capture_output=True)
    pages = []
    with open(out, encoding="utf-8", errors="replace") as f:
        for chunk in f.read().split("<page ")[1:]:
            pages.append([(html.unescape(m.group(5)), float(m.group(1)), float(m.group(4)))
                          for m in WORD.finditer(chunk)])
    return pages


def share_in_place(source_pages, trip_pages):
    total = within = 0
    for n, words in enumerate(source_pages):
        candidates = collections.defaultdict(list)
        if n < len(trip_pages):
            for text, x, y in trip_pages[n]:
                candidates[text].append((x, y))
        for text, x, y in words:
            total += 1
            options = candidates.get(text)
            if not options:
                continue
            best = min(range(len(options)), key=lambda i: (options[i][0] - x) ** 2 + (options[i][1] - y) ** 2)
            bx, by = options[best]
            if (bx - x) ** 2 + (by - y) ** 2 <= WITHIN_PT ** 2:
                within += 1
                options.pop(best)
    return within / total if total else 1.0


def rasters(pdf, folder, tag):
    prefix = os.path.join(folder, tag)
    subprocess.run(["pdftoppm", "-cropbox", "-r", str(RASTER_DPI), "-gray", pdf, prefix], capture_output=True)
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.startswith(tag + "-"))


def ink_overlap(a_path, b_path):
    a = Image.open(a_path).convert("L")
    b = Image.open(b_path).convert("L")
    w, h = min(a.width, b.width), min(a.height, b.height)
    a, b = a.crop((0, 0, w, h)), b.crop((0, 0, w, h))
    # Ink is darkness: less ink of the two is the lighter pixel.
    shared = ImageStat.Stat(ImageChops.invert(ImageChops.lighter(a, b))).sum[0]
    either = ImageStat.Stat(ImageChops.invert(ImageChops.darker(a, b))).sum[0]
    return shared / either if either else 1.0


def raster_similarity(source, trip, folder):
    src = rasters(source, folder, "src")
    rt = rasters(trip, folder, "rt")
    scores = [ink_overlap(a, b) for a, b in zip(src, rt)]
    return median(scores)


def libreoffice():
    for name in ("soffice", "libreoffice"):
        path = shutil.which(name)
        if path:
            return path
    return None


def render_docx(office, docx, outdir, profile, timeout):
    """The .docx as PDF through LibreOffice headless, or None."""
    cmd = [office, "-env:UserInstallation=file://" + profile, "--headless", "--norestore", "--nolockcheck",
           "--convert-to", "pdf", "--outdir", outdir, docx]
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    try:
        _, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        print("  LibreOffice took longer than %d s on %s" % (timeout, os.path.basename(docx)))
        return None
    pdf = os.path.join(outdir, os.path.splitext(os.path.basename(docx))[0] + ".pdf")
    if proc.returncode != 0 or not os.path.isfile(pdf):
        print("  LibreOffice could not render %s: %s" % (os.path.basename(docx), err.decode(errors="replace").strip()))
        return None
    return pdf


def check(args, name, pdf, office, profile, scratch):
    work = tempfile.mkdtemp(dir=scratch, prefix=name + "-")
    _, _, code, out, _ = common.measure([os.path.join(args.app, "lexaro-convert"), "--layout", args.layout,
                                     "-o", work, pdf])
    docx = out.strip().splitlines()[-1] if code == 0 and out.strip() else None
    if not docx:
        return None
    trip = render_docx(office, docx, work, profile, args.timeout)
    if not trip:
        return None
    src_pages, rt_pages = common.page_count(pdf), common.page_count(trip)
    recall, order = recall_and_order(words_of(pdf), words_of(trip))
    in_place = share_in_place(boxes_of(pdf, work), boxes_of(trip, work))
    raster = raster_similarity(pdf, trip, work)
    size = os.path.getsize(docx) / os.path.getsize(pdf)
    shutil.rmtree(work, ignore_errors=True)
    return rt_pages / src_pages, recall, order, in_place, raster, size


def run(args, pdfs, scratch):
    office = libreoffice()
    if not office:
        print("LibreOffice is not installed (./bench.sh --fidelity installs libreoffice-writer-nogui)")
        return 1
    profile = tempfile.mkdtemp(dir=scratch, prefix="lo-profile-")
    print("Round trip PDF -> .docx (%s layout) -> LibreOffice -> PDF, compared with the source\n" % args.layout)
    header = "%-9s %7s %8s %7s %7s %7s %7s" % ("document", "pages", "recall", "order", "in 6pt", "raster", "size")
    print(header)
    print("-" * len(header))
    rows = []
    for name, pdf in pdfs.items():
        row = check(args, name, pdf, office, profile, scratch)
        if row is None:
            print("%-9s FAILED" % name)
            continue
        rows.append(row)
        print("%-9s %7.3f %8.3f %7.3f %7.3f %7s %7.2f" % ((name,) + row[:4] + (fmt(row[4], "%.3f"), row[5])),
              flush=True)
    print("-" * len(header))
    if rows:
        medians = [median([r[i] for r in rows]) for i in range(6)]
        print("%-9s %7s %8s %7s %7s %7s %7s" % ("median", *(fmt(m, "%.3f") for m in medians[:5]),
                                                fmt(medians[5], "%.2f")))
    print("\ntargets: recall >= 0.99, order >= 0.98, in 6pt >= 0.90")
    return 0 if len(rows) == len(pdfs) else 1
