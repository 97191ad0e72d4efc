"""Speed and memory of lexaro-convert on the benchmark PDFs, or with --fidelity
the round trip through LibreOffice. Run it through ./bench.sh.

Each figure is the median of several runs. Times are also given as a ratio to
the parse floor, measured in the same run on the same file: pdftotext plus
pdfimages -list, the time Poppler needs just to read the text and find the
pictures; and CPU time as a ratio to the fair floor for pictures, pdftotext
plus pdfimages -all, which also writes every picture in its own format. The
scanned document is measured against tesseract run alone on its page
pictures.
"""
import argparse
import os
import re
import shutil
import subprocess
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
    """(wall, cpu) of the parse floor, pdftotext and pdfimages -list, which
    reads the text and finds the pictures; then (wall, cpu) of the fair floor
    for pictures, pdftotext and pdfimages -all, which also writes every
    picture in its own format (JPEG as it is, the rest as PNG), as a
    conversion must."""
    out = tempfile.mkdtemp(dir=scratch)
    t_text, _, c1, _, cpu_text = common.measure(["pdftotext", pdf, os.path.join(out, "text.txt")])
    t_list, _, c2, _, cpu_list = common.measure(["pdfimages", "-list", pdf])
    t_all, _, c3, _, cpu_all = common.measure(["pdfimages", "-all", pdf, os.path.join(out, "img")])
    shutil.rmtree(out)
    if c1 != 0 or c2 != 0 or c3 != 0:
        return None, None, None, None
    return t_text + t_list, cpu_text + cpu_list, t_text + t_all, cpu_text + cpu_all


def time_batch(app, files, jobs, scratch):
    out = tempfile.mkdtemp(dir=scratch)
    wall, _, code, _, cpu = common.measure(convert_cmd(app, files, out, jobs))
    shutil.rmtree(out)
    return (wall, cpu) if code == 0 else (None, None)


def scanned_data(data):
    """The scanned document and its page pictures, made once."""
    pdf = os.path.join(data, "scanned.pdf")
    folder = os.path.join(data, "scan")
    images = sorted(os.path.join(folder, f) for f in os.listdir(folder)) if os.path.isdir(folder) else []
    images = [f for f in images if os.path.basename(f).startswith("page") and f.endswith(".png")]
    if not os.path.isfile(pdf) or not images:
        subprocess.run([sys.executable, os.path.join(common.HERE, "make_scan.py"), data], check=True,
                       stdout=subprocess.PIPE)
        return scanned_data(data)
    return pdf, images


def time_tesseract(images, scratch):
    """tesseract alone on the same page pictures, one thread as the converter
    uses: the floor for recognition."""
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    wall = cpu = 0
    for image in images:
        t, _, code, _, c = common.measure(["tesseract", image, os.path.join(scratch, "floor"), "-l", "eng"], env=env)
        if code != 0:
            return None, None
        wall, cpu = wall + t, cpu + c
    return wall, cpu


def scanned(args, scratch):
    """Recognition of a scanned document beside tesseract run alone."""
    pdf, images = scanned_data(args.data)
    runs = []
    for _ in range(args.reps):  # interleaved, so that a burst of load hits both
        runs.append(time_conversion(args.app, pdf, scratch) + time_tesseract(images, scratch))
    t, peak, cpu, floor, floor_cpu = (median([r[i] for r in runs]) for i in range(5))
    pages = len(images)
    print("\nscanned document (%d pages at %d dpi, recognised with Tesseract):" % (pages, 300))
    print("  lexaro-convert %s s (%s s a page, cpu %s s), peak %s MiB"
          % (fmt(t, "%.2f", "FAILED"), fmt(t and t / pages, "%.2f"), fmt(cpu, "%.2f"),
             fmt(peak and peak / 1024, "%.1f")))
    print("  tesseract alone on the page pictures %s s (cpu %s s)" % (fmt(floor, "%.2f"), fmt(floor_cpu, "%.2f")))
    print("  x tesseract %s, x cpu %s  (target <= 1.3)"
          % (fmt(t and floor and t / floor, "%.2f"), fmt(cpu and floor_cpu and cpu / floor_cpu, "%.2f")))
    return 1 if t is None or floor is None else 0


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
    header = "%-9s %5s %8s %7s %8s %8s %8s %7s %7s %8s %7s" % (
        "document", "pages", "time s", "cpu s", "pages/s", "peak MiB", "floor s", "x floor", "x cpu",
        "-all s", "x cpu")
    print(header)
    print("-" * len(header))
    warm_up(args.app, pdfs, scratch)
    rows = {}
    for name, pdf in pdfs.items():
        pages = common.page_count(pdf)
        runs = []
        for _ in range(args.reps):
            runs.append(time_conversion(args.app, pdf, scratch) + time_floor(pdf, scratch))
        t, peak, cpu, floor, floor_cpu, fair, fair_cpu = (median([r[i] for r in runs]) for i in range(7))
        rows[name] = (t, peak)
        print("%-9s %5d %8s %7s %8s %8s %8s %7s %7s %8s %7s" % (
            name, pages, fmt(t, "%.3f", "FAILED"), fmt(cpu, "%.3f"), fmt(t and pages / t, "%.1f"),
            fmt(peak and peak / 1024, "%.1f"), fmt(floor, "%.3f"), fmt(t and floor and t / floor, "%.2f"),
            fmt(cpu and floor_cpu and cpu / floor_cpu, "%.2f"), fmt(fair, "%.3f"),
            fmt(cpu and fair_cpu and cpu / fair_cpu, "%.2f")))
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
    print("CPU targets (x cpu): <= 1.0 of the parse floor on text500, text50, twocol, cjk, truetype, cff and cidcjk,")
    print("  <= 1.2 on vectors; <= 1.0 of the -all floor on images and scans")
    print("(floor: pdftotext + pdfimages -list; -all: pdftotext + pdfimages -all, which writes the pictures;")
    print(" x cpu: the same ratio on user+system CPU time, which the load of the machine moves less)")
    failed = any(r[0] is None for r in rows.values()) or one is None or two is None
    if not args.only or "scanned" in args.only:
        failed = scanned(args, scratch) != 0 or failed
    return 1 if failed else 0


BATCH_FILES = 200
BATCH_PAGES = 5  # pages of each file, cut from text50


def make_batch_folder(data, text50):
    """BATCH_FILES copies of the first pages of text50, in folders of 50."""
    folder = os.path.join(data, "batch%d" % BATCH_FILES)
    first = os.path.join(data, "text%d.pdf" % BATCH_PAGES)
    if not os.path.isfile(first) or os.path.getmtime(first) < os.path.getmtime(text50):
        subprocess.run(["qpdf", text50, "--pages", text50, "1-%d" % BATCH_PAGES, "--", first], check=True)
    files = []
    for i in range(BATCH_FILES):
        path = os.path.join(folder, "part%d" % (i // 50), "file%03d.pdf" % i)
        if not os.path.isfile(path) or os.path.getmtime(path) < os.path.getmtime(first):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(first, path)
        files.append(path)
    return folder, files


def time_run(cmd, scratch):
    """(wall, cpu, the pages per second lexaro-batch counts from its first
    task on, without the cluster's start)."""
    out = tempfile.mkdtemp(dir=scratch)
    wall, _, code, stdout, cpu = common.measure(cmd(out))
    shutil.rmtree(out)
    rate = re.search(r"([\d.]+) pages/s", stdout)
    return (wall, cpu, float(rate.group(1)) if rate else None) if code == 0 else (None, None, None)


def compare_drivers(args, scratch, folder, files, pages, one_per_task=False):
    """Median wall and CPU time of lexaro-convert -j 2 and of lexaro-batch
    with 2 and 1 local workers on the same files (and, with one_per_task,
    with 2 workers and a converter started for every file); returns the
    wall times."""
    convert = os.path.join(args.app, "lexaro-convert")
    batch = os.path.join(args.app, "lexaro-batch")
    runs = {
        "lexaro-convert -j 2": lambda out: [convert, "-q", "-j", "2", "-o", out] + files,
        "lexaro-batch --local 2": lambda out: [batch, "--local", "2", "--out", out, folder],
        "lexaro-batch --local 1": lambda out: [batch, "--local", "1", "--out", out, folder],
    }
    if one_per_task:
        runs["batch 2, 1 file a task"] = lambda out: [batch, "--local", "2", "--files-per-task", "1", "--out", out,
                                                      folder]
    times = {name: [] for name in runs}
    for _ in range(args.reps):  # interleaved, so that a burst of load hits all
        for name, cmd in runs.items():
            times[name].append(time_run(cmd, scratch))
    header = "%-24s %8s %8s %8s %14s" % ("command", "time s", "cpu s", "pages/s", "after start")
    print(header)
    print("-" * len(header))
    walls, rates = {}, {}
    for name in runs:
        wall, cpu, rate = (median([t[i] for t in times[name]]) for i in range(3))
        walls[name], rates[name] = wall, rate
        print("%-24s %8s %8s %8s %14s" % (name, fmt(wall, "%.2f", "FAILED"), fmt(cpu, "%.2f"),
                                           fmt(wall and pages / wall, "%.1f"), fmt(rate, "%.1f")))
    ref, two, one = walls["lexaro-convert -j 2"], walls["lexaro-batch --local 2"], walls["lexaro-batch --local 1"]
    print("lexaro-batch --local 2 / lexaro-convert -j 2, pages/s: %s  (target >= 0.90)"
          % fmt(ref and two and ref / two, "%.2f"))
    after = rates["lexaro-batch --local 2"]
    print("  the same after the cluster's start: %s" % fmt(ref and after and after / (pages / ref), "%.2f"))
    if one_per_task:
        single = walls["batch 2, 1 file a task"]
        print("lexaro-batch --local 2, 1 file a task / lexaro-convert -j 2, pages/s: %s; after the start: %s"
              % (fmt(ref and single and ref / single, "%.2f"),
                 fmt(ref and rates["batch 2, 1 file a task"] and rates["batch 2, 1 file a task"] / (pages / ref),
                     "%.2f")))
    print("lexaro-batch --local 2 / --local 1, pages/s: %s\n" % fmt(one and two and one / two, "%.2f"))
    return walls


def batch_driver(args, pdfs, scratch):
    """lexaro-batch on a local cluster against lexaro-convert -j 2 on the same
    files, in the same run; then one worker against two. Small files show the
    cost of a converter process per file, the text50 batch that of the engine."""
    folder, files = make_batch_folder(args.data, pdfs["text50"])
    load = os.getloadavg()
    print("lexaro-batch against lexaro-convert, median of %d runs (%d CPUs, load %.1f %.1f %.1f)\n"
          % (args.reps, os.cpu_count(), *load))
    warm_up(args.app, {"first": files[0]}, scratch)
    print("%d files of %d pages:" % (len(files), BATCH_PAGES))
    small = compare_drivers(args, scratch, folder, files, len(files) * BATCH_PAGES, one_per_task=True)
    big_files = make_batch(args.data, pdfs["text50"])
    print("%d files of 50 pages (text50):" % len(big_files))
    big = compare_drivers(args, scratch, os.path.dirname(big_files[0]), big_files, len(big_files) * 50)
    print("(time and pages/s include starting the local cluster, \"after start\" is lexaro-batch's own rate\n"
          " from its first task on; cpu counts the client and its workers)")
    return 1 if None in list(small.values()) + list(big.values()) else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--fidelity", action="store_true", help="round-trip check through LibreOffice")
    parser.add_argument("--batch", action="store_true",
                        help="lexaro-batch on a local cluster against lexaro-convert -j 2 on %d files" % BATCH_FILES)
    parser.add_argument("--structure", action="store_true",
                        help="paragraphs, headings, lists and cells of known documents, converted back")
    parser.add_argument("--reps", type=int, default=3, help="runs per figure (median)")
    parser.add_argument("--app", default=os.path.join(TOP, "build", "app"), help="folder of lexaro-convert")
    parser.add_argument("--data", default=os.path.join(TOP, "build", "bench-data"), help="cache of the PDFs")
    parser.add_argument("--only", nargs="+", choices=common.DOCUMENTS + ["scanned"], help="measure these documents only")
    parser.add_argument("--layout", choices=["exact", "editable"], default="exact",
                        help="the layout --fidelity and --structure convert with")
    parser.add_argument("--timeout", type=int, default=900, help="seconds LibreOffice may take per document")
    args = parser.parse_args()
    args.app = os.path.abspath(args.app)
    args.data = os.path.abspath(args.data)
    args.reps = max(1, args.reps)

    pdfs = common.ensure_data(args.data)
    if args.only or args.batch:
        # text50 feeds the batch figures and the flatness ratio.
        keep = set(args.only or []) | ({"text50"} if not args.fidelity else set())
        pdfs = {k: v for k, v in pdfs.items() if k in keep}
    scratch = tempfile.mkdtemp(prefix="lexaro-bench-")
    try:
        if args.structure:
            import structure
            return structure.run(args, scratch)
        if args.fidelity:
            import fidelity
            return fidelity.run(args, pdfs, scratch)
        if args.batch:
            return batch_driver(args, pdfs, scratch)
        return speed(args, pdfs, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
