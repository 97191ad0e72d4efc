"""Structure: documents whose structure is known, converted back.

Markdown documentation that Debian packages ship is turned into .docx by
pandoc (the answer key) and into PDF by LibreOffice; lexaro-convert turns the
PDF back into .docx (--layout), compared with the key:
  paragraphs  F1: a key paragraph is found when one output paragraph holds
              its text; an output paragraph is right when one key paragraph
              holds its text (text compared without white space)
  headings    recall: key headings found as a heading-styled paragraph
  lists       recall: key list items found as a numbered (w:numPr) paragraph;
              a paragraph counts as an item when its numbering draws a marker
              (pandoc numbers a list item's further paragraphs with a blank one)
  cells       table cell F1 over the cells' texts
  pages       output round trip's page count / the PDF's
  in 6pt      words of the PDF within 6 pt after a LibreOffice round trip
              of the output (as in --fidelity)
"""
import collections
import gzip
import os
import re
import shutil
import subprocess
import tempfile

import docx

import fidelity
from common import fmt, median

SOURCES = ["/usr/share/doc/ccache/README.md", "/usr/share/doc/git/README.md", "/usr/share/doc/apt/README.md.gz",
           "/usr/share/doc/bats/README.md.gz", "/usr/share/doc/googletest/README.md.gz",
           "/usr/share/doc/libcrypt-dev/README.md.gz", "/usr/share/doc/iso-codes/README.md.gz",
           # with tables, for the cells' F1
           "/usr/share/doc/zstd/README.md.gz", "/usr/share/doc/nodejs/contributing/strategic-initiatives.md"]
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def squeeze(text):
    return "".join(text.replace("\u00ad", "").split())


def markers(document):
    """{(numId, level): whether that level draws a marker}."""
    try:
        numbering = document.part.numbering_part.element
    except (KeyError, NotImplementedError):
        return {}
    abstract = {}
    for a in numbering.iter(W + "abstractNum"):
        levels = {}
        for lvl in a.iter(W + "lvl"):
            fmt = lvl.find(W + "numFmt")
            text = lvl.find(W + "lvlText")
            fmt = fmt.get(W + "val") if fmt is not None else "decimal"
            text = text.get(W + "val") if text is not None else ""
            levels[lvl.get(W + "ilvl")] = fmt != "none" and (fmt != "bullet" or text.strip() != "")
        abstract[a.get(W + "abstractNumId")] = levels
    drawn = {}
    for num in numbering.iter(W + "num"):
        a = num.find(W + "abstractNumId")
        for level, visible in abstract.get(a.get(W + "val") if a is not None else None, {}).items():
            drawn[(num.get(W + "numId"), level)] = visible
    return drawn


def paragraphs(path):
    """(text, heading, list item) of the body's paragraphs, and the tables' cell texts."""
    d = docx.Document(path)
    drawn = markers(d)
    found = []
    for p in d.paragraphs:
        text = squeeze("".join(t.text or "" for t in p._p.iter(W + "t")))
        if not text:
            continue
        heading = p.style is not None and p.style.name.lower().startswith("heading")
        ppr = p._p.pPr
        num = ppr.find(W + "numPr") if ppr is not None else None
        numbered = False
        if num is not None:
            num_id, level = num.find(W + "numId"), num.find(W + "ilvl")
            key = (num_id.get(W + "val") if num_id is not None else None,
                   level.get(W + "val") if level is not None else "0")
            numbered = drawn.get(key, True)
        found.append((text, heading, numbered))
    cells = []
    for table in d.tables:
        for row in table.rows:
            for cell in row.cells:
                text = squeeze("".join(t.text or "" for t in cell._tc.iter(W + "t")))
                if text:
                    cells.append(text)
    return found, cells


def f1(found, total_key, right, total_out):
    recall = found / total_key if total_key else 1.0
    precision = right / total_out if total_out else 1.0
    return 2 * recall * precision / (recall + precision) if recall + precision else 0.0


def compare(key, out):
    key_paragraphs, key_cells = key
    out_paragraphs, out_cells = out
    out_texts = [t for t, _, _ in out_paragraphs]
    key_texts = [t for t, _, _ in key_paragraphs]
    found = sum(1 for t in key_texts if any(t in o for o in out_texts))
    right = sum(1 for o in out_texts if any(o in t for t in key_texts))
    paragraph_f1 = f1(found, len(key_texts), right, len(out_texts))
    headings = [t for t, h, _ in key_paragraphs if h]
    out_headings = {t for t, h, _ in out_paragraphs if h}
    heading_recall = sum(1 for t in headings if t in out_headings) / len(headings) if headings else None
    items = [t for t, _, n in key_paragraphs if n]
    out_items = [t for t, _, n in out_paragraphs if n]
    list_recall = sum(1 for t in items if any(t in o for o in out_items)) / len(items) if items else None
    if key_cells:
        pool = collections.Counter(out_cells)
        hits = 0
        for c in key_cells:
            if pool[c] > 0:
                pool[c] -= 1
                hits += 1
        cell_f1 = f1(hits, len(key_cells), hits, len(out_cells))
    else:
        cell_f1 = None
    return paragraph_f1, heading_recall, list_recall, cell_f1


def local_only(markdown):
    """The Markdown without pictures on the network (badges), which pandoc would fetch."""
    markdown = re.sub(r"!\[([^\]]*)\]\((?:https?|ftp):[^)]*\)", r"\1", markdown)
    # Reference-style pictures name their address elsewhere: keep only their text.
    markdown = re.sub(r"!\[([^\]]*)\]\[[^\]]*\]", r"\1", markdown)
    return re.sub(r"<img\b[^>]*>", "", markdown, flags=re.I)


def render(office, docs, outdir, profile, timeout):
    if not docs:  # soffice without documents would wait for good
        return
    subprocess.run([office, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", outdir] + docs, capture_output=True, timeout=timeout)


def run(args, scratch):
    office = fidelity.libreoffice()
    if not office or not shutil.which("pandoc"):
        print("LibreOffice and pandoc are needed (./bench.sh --fidelity installs LibreOffice)")
        return 1
    work = tempfile.mkdtemp(dir=scratch, prefix="structure-")
    profile = tempfile.mkdtemp(dir=scratch, prefix="lo-profile-")
    keys = []
    for source in SOURCES:
        if not os.path.isfile(source):
            continue
        name = source.split("/")[4].replace(".", "-")
        md = os.path.join(work, name + ".md")
        opener = gzip.open if source.endswith(".gz") else open
        with opener(source, "rb") as f, open(md, "w", encoding="utf-8") as out:
            out.write(local_only(f.read().decode("utf-8", errors="replace")))
        key = os.path.join(work, name + ".docx")
        if subprocess.run(["pandoc", md, "-o", key], capture_output=True).returncode == 0:
            keys.append((name, key))
    render(office, [k for _, k in keys], work, profile, args.timeout)
    outputs = []
    for name, key in keys:
        pdf = key[:-5] + ".pdf"
        out = os.path.join(work, "out", name + ".docx")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        r = subprocess.run([os.path.join(args.app, "lexaro-convert"), "--layout", args.layout, "-O", out, pdf],
                           capture_output=True)
        if r.returncode == 0 and os.path.isfile(pdf):
            outputs.append((name, key, pdf, out))
    render(office, [o for _, _, _, o in outputs], os.path.join(work, "out"), profile, args.timeout)

    print("Structure of documents made by pandoc and LibreOffice, converted back (%s layout)\n" % args.layout)
    header = "%-22s %6s %9s %8s %7s %7s %7s %7s" % ("document", "pages", "paragraph", "heading", "list",
                                                    "cells", "pages", "in 6pt")
    print(header)
    print("%-22s %6s %9s %8s %7s %7s %7s %7s" % ("", "", "F1", "recall", "recall", "F1", "kept", ""))
    print("-" * len(header))
    rows = []
    for name, key, pdf, out in outputs:
        trip = out[:-5] + ".pdf"
        if not os.path.isfile(trip):
            print("%-22s FAILED" % name)
            continue
        scores = compare(paragraphs(key), paragraphs(out))
        kept = fidelity.common.page_count(trip) / fidelity.common.page_count(pdf)
        in_place = fidelity.share_in_place(fidelity.boxes_of(pdf, work), fidelity.boxes_of(trip, work))
        row = (fidelity.common.page_count(pdf),) + scores + (kept, in_place)
        rows.append(row)
        print("%-22s %6d %9s %8s %7s %7s %7.3f %7.3f" % ((name, row[0]) + tuple(fmt(v, "%.3f") for v in row[1:5]) +
                                                          row[5:]), flush=True)
    print("-" * len(header))
    if rows:
        medians = [median([r[i] for r in rows if r[i] is not None] or [None]) for i in range(1, 7)]
        print("%-22s %6s %9s %8s %7s %7s %7s %7s" % (("median", "") + tuple(fmt(m, "%.3f") for m in medians)))
    print("\ngoals: paragraph F1, heading recall, list recall, cell F1 >= 0.90; pages kept; in 6pt >= 0.95")
    return 0 if rows and len(rows) == len(outputs) else 1
