"""Shared pieces of the benchmark: the data set, running programs, medians."""
import hashlib
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DOCUMENTS = ["text500", "text50", "images", "vectors", "twocol", "cjk", "tables", "truetype", "cff", "cidcjk", "scans"]


def ensure_data(data):
    """Generates the PDFs into data unless the cached ones came from this generator."""
    script = os.path.join(HERE, "make_pdfs.py")
    with open(script, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    stamp = os.path.join(data, "stamp")
    paths = {name: os.path.join(data, name + ".pdf") for name in DOCUMENTS}
    fresh = os.path.isfile(stamp) and open(stamp).read().strip() == digest
    if not fresh or not all(os.path.isfile(p) for p in paths.values()):
        print("Generating the benchmark PDFs into %s ..." % data, flush=True)
        subprocess.run([sys.executable, script, data], check=True, stdout=subprocess.DEVNULL)
        with open(stamp, "w") as f:
            f.write(digest + "\n")
    return paths


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", out, re.M).group(1))


def measure(cmd, **kwargs):
    """Runs cmd; returns (wall seconds, peak resident KiB, exit status, stdout,
    CPU seconds). The CPU time counts the program and the workers it waited
    for; unlike the wall time it hardly moves with the machine's load."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    out = proc.stdout.read()
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.stderr.write(err.decode(errors="replace"))
    cpu = usage.ru_utime + usage.ru_stime
    return wall, usage.ru_maxrss, proc.returncode, out.decode(errors="replace"), cpu


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, spec="%.2f", missing="-"):
    return missing if value is None else spec % value
