"""Speed and memory of lexaro-convert on the benchmark PDFs, or with --fidelity
the round trip through LibreOffice. Run it through ./bench.sh.

Each figure is the median of several runs. Times are also given as a ratio to
the parse floor, measured in the same run on the same file: pdftotext plus
pdfimages, the time Poppler needs just to read the text and the images.
"""
import argparse
import os
import shutil
import sys
import tempfile

import common
from common import fmt, median

TOP = os.path.dirname(common.HERE)


def convert_cmd(app, files, out, jobs=1):
    return [os.path.join(app, "lexaro-convert"), "-j", str(jobs), "-o", out] + list(files)


def time_conversion(app, pdf, scratch):
    out = tempfile.mkdtemp(dir=scratch)
    wall, rss, code, _, cpu = common.measure(convert_cmd(app, [pdf], out))
    shutil.rmtree(out)
    return (wall, rss, cpu) if code == 0 else (None, None, None)


def time_floor(pdf, scratch):
    out = tempfile.mkdtemp(dir=scratch)
    t_text, _, c1, _, cpu_text = common.measure(["pdftotext", pdf, os.path.join(out, "text.txt")])
    t_img, _, c2, _, cpu_img = common.measure(["pdfimages", pdf, os.path.join(out, "img")])
    shutil.rmtree(out)
    return (t_text + t_img, cpu_text + cpu_img) if c1 == 0 and c2 == 0 else (None, None)


def time_batch(app, files, jobs, scratch):
    out = tempfile.mkdtemp(dir=scratch)
    wall, _, code, _, cpu = common.measure(convert_cmd(app, files, out, jobs))
    shutil.rmtree(out)
    return (wall, cpu) if code == 0 else (None, None)


def make_batch(data, source, count=10):
    folder = os.path.join(data, "batch")
    os.makedirs(folder, exist_ok=True)
    files = []
    for i in range(1, count + 1):
        path = os.path.join(folder, "batch%02d.pdf" % i)
        if not os.path.isfile(path) or os.path.getmtime(path) < os.path.getmtime(source):
            shutil.copyfile(source, path)
        files.append(path)
    return files


def warm_up(app, pdfs, scratch):
    """One untimed first page of each file: the first run of a fresh build
    writes the language files, and cold file caches belong to no figure."""
    out = tempfile.mkdtemp(dir=scratch)
    common.measure([os.path.join(app, "lexaro-convert"), "-p", "1", "-o", out] + list(pdfs.values()))
    shutil.rmtree(out)


def speed(args, pdfs, scratch):
    load = os.getloadavg()
    print("lexaro-convert speed and memory, median of %d runs (%d CPUs, load %.1f %.1f %.1f)\n"
          % (args.reps, os.cpu_count(), *load))
    header = "%-9s %5s %8s %7s %8s %8s %8s %7s %7s" % (
        "document", "pages", "time s", "cpu s", "pages/s", "peak MiB", "floor s", "x floor", "x cpu")
    print(header)
    print("-" * len(header))
    warm_up(args.app, pdfs, scratch)
    rows = {}
    for name, pdf in pdfs.items():
        pages = common.page_count(pdf)
        runs = []
        for _ in range(args.reps):
            runs.append(time_conversion(args.app, pdf, scratch) + time_floor(pdf, scratch))
        t, peak, cpu, floor, floor_cpu = (median([r[i] for r in runs]) for i in range(5))
        rows[name] = (t, peak)
        print("%-9s %5d %8s %7s %8s %8s %8s %7s %7s" % (
            name, pages, fmt(t, "%.3f", "FAILED"), fmt(cpu, "%.3f"), fmt(t and pages / t, "%.1f"),
            fmt(peak and peak / 1024, "%.1f"), fmt(floor, "%.3f"), fmt(t and floor and t / floor, "%.2f"),
            fmt(cpu and floor_cpu and cpu / floor_cpu, "%.2f")))
        sys.stdout.flush()

    print()
    big, small = rows.get("text500", (None, None))[1], rows.get("text50", (None, None))[1]
    print("memory flatness, peak text500 / peak text50: %s  (target <= 1.1)"
          % fmt(big and small and big / small, "%.2f"))

    batch = make_batch(args.data, pdfs["text50"])
    ones, twos = [], []
    for _ in range(args.reps):  # interleaved, so that a burst of load hits both
        ones.append(time_batch(args.app, batch, 1, scratch))
        twos.append(time_batch(args.app, batch, 2, scratch))
    one, two = median([r[0] for r in ones]), median([r[0] for r in twos])
    print("batch of %d files (text50): -j 1 %s s, -j 2 %s s, speed-up %s  (target >= 1.8)"
          % (len(batch), fmt(one, "%.3f"), fmt(two, "%.3f"), fmt(one and two and one / two, "%.2f")))
    print("  CPU time of the batch: -j 1 %s s, -j 2 %s s"
          % (fmt(median([r[1] for r in ones]), "%.3f"), fmt(median([r[1] for r in twos]), "%.3f")))
    print("CPU targets (x cpu): <= 1.0 on text500, text50, twocol and cjk, <= 1.2 on images and vectors")
    print("(x cpu: the same ratio on user+system CPU time, which the load of the machine moves less)")
    failed = any(r[0] is None for r in rows.values()) or one is None or two is None
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--fidelity", action="store_true", help="round-trip check through LibreOffice")
    parser.add_argument("--structure", action="store_true",
                        help="paragraphs, headings, lists and cells of known documents, converted back")
    parser.add_argument("--reps", type=int, default=3, help="runs per figure (median)")
    parser.add_argument("--app", default=os.path.join(TOP, "build", "app"), help="folder of lexaro-convert")
    parser.add_argument("--data", default=os.path.join(TOP, "build", "bench-data"), help="cache of the PDFs")
    parser.add_argument("--only", nargs="+", choices=common.DOCUMENTS, help="measure these documents only")
    parser.add_argument("--layout", choices=["exact", "editable"], default="exact",
                        help="the layout --fidelity and --structure convert with")
    parser.add_argument("--timeout", type=int, default=900, help="seconds LibreOffice may take per document")
    args = parser.parse_args()
    args.app = os.path.abspath(args.app)
    args.data = os.path.abspath(args.data)
    args.reps = max(1, args.reps)

    pdfs = common.ensure_data(args.data)
    if args.only:
        # text50 feeds the batch figure and the flatness ratio.
        keep = set(args.only) | ({"text50"} if not args.fidelity else set())
        pdfs = {k: v for k, v in pdfs.items() if k in keep}
    scratch = tempfile.mkdtemp(prefix="lexaro-bench-")
    try:
        if args.structure:
            import structure
            return structure.run(args, scratch)
        if args.fidelity:
            import fidelity
            return fidelity.run(args, pdfs, scratch)
        return speed(args, pdfs, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
