"""lexaro-batch: converts a whole archive of PDF files on a Dask cluster."""
import argparse
import os
import shutil
import sys
import time

from . import inputs, plan, task
from .driver import GROUP_FILES, BatchStopped, Counts, record_refused, run_batch, say
from .ledger import Ledger, LedgerError

EXIT_OK, EXIT_FAILED, EXIT_USAGE, EXIT_STOPPED, EXIT_INTERRUPTED = 0, 1, 2, 3, 130

DESCRIPTION = """\
Converts PDF files into Word documents on a Dask cluster: a local one converting N files
at a time (--local, the default), or the workers of a running
scheduler (--scheduler). INPUT is a PDF file, a folder (searched recursively
for *.pdf) or a text file listing paths, one a line. Each output keeps the
input's path below the inputs' common folder, under --out.

The ledger lexaro-batch.jsonl in the output folder records every input's
outcome. Running the same command again converts only what is new, changed
or missing, and tries failed files again until they have failed 1 + K times
(--retries K)."""

EPILOG = """\
exit status: 0 every input is converted, 1 some input is not (it failed, or
its output name holds a file this batch did not write), 2 unusable
arguments or converter (nothing was converted), 3 the batch stopped (full
disk, lost scheduler), 130 stopped by Ctrl-C. A stopped batch goes on where
it stopped when the same command is run again."""


def default_converter():
    """The converter installed beside this program, else the one on PATH."""
    here = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    beside = os.path.join(here, "lexaro-convert")
    return beside if os.path.isfile(beside) else "lexaro-convert"


def positive(kind):
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            raise argparse.ArgumentTypeError("%r is not a number" % text)
        if value <= 0:
            raise argparse.ArgumentTypeError("%r must be more than 0" % text)
        return value
    return parse


def not_negative(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError("%r is not a whole number" % text)
    if value < 0:
        raise argparse.ArgumentTypeError("%r must be 0 or more" % text)
    return value


def parser():
    p = argparse.ArgumentParser(prog="lexaro-batch", description=DESCRIPTION, epilog=EPILOG,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    where = p.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="tcp://HOST:8786", help="address of a running Dask scheduler")
    where.add_argument("--local", metavar="N", type=positive(int),
                       help="convert N files at a time on a local cluster in this process (default: the "
                            "number of cores)")
    p.add_argument("--tls-ca-file", metavar="FILE", help="CA certificate the scheduler's must chain to (tls://)")
    p.add_argument("--tls-cert", metavar="FILE", help="this client's certificate (tls://)")
    p.add_argument("--tls-key", metavar="FILE", help="this client's private key (tls://)")
    p.add_argument("--out", metavar="DIR", required=True, help="output folder (created when missing)")
    p.add_argument("--layout", metavar="MODE", help="passed to lexaro-convert as --layout MODE")
    p.add_argument("--ocr", metavar="MODE", help="passed to lexaro-convert as --ocr MODE")
    p.add_argument("--ocr-lang", metavar="LANGS", help="passed to lexaro-convert as --ocr-lang LANGS (such as "
                   "eng+deu; the languages' data must be installed on every worker)")
    p.add_argument("--timeout", metavar="S", type=positive(float), default=600.0,
                   help="seconds one file may take before its conversion is stopped (default 600)")
    p.add_argument("--retries", metavar="K", type=not_negative, default=2,
                   help="tries after a file's first failure, over all runs (default 2)")
    p.add_argument("--memory", metavar="MIB", type=positive(int), default=4096,
                   help="address space one conversion may use, in MiB (default 4096)")
    p.add_argument("--files-per-task", metavar="N", type=positive(int), default=GROUP_FILES,
                   help="small files a worker converts with one start of the converter, at most (default %d; "
                        "1: each file on its own)" % GROUP_FILES)
    p.add_argument("--converter", metavar="PATH", default=default_converter(),
                   help="lexaro-convert on the workers (default: the one installed with lexaro-batch)")
    p.add_argument("inputs", nargs="+", metavar="INPUT", help="PDF file, folder or text file listing paths")
    return p


def converter_options(args):
    options = []
    for name in ("layout", "ocr", "ocr_lang"):
        value = getattr(args, name)
        if value is not None:
            options += ["--" + name.replace("_", "-"), value]
    return options


def summary(counts, plan, start):
    """(inputs left unconverted, the summary line). The rate counts from the
    first task on, without the cluster's start."""
    refused = sum(1 for r in plan.refused if r[2]["status"] == "skipped")
    skipped = plan.up_to_date + plan.moved + refused
    failed = counts.failed + len(plan.given_up) + len(plan.refused) - refused
    now = time.monotonic()
    converting = now - counts.started if counts.started else 0.0
    rate = counts.pages / converting if converting > 0 else 0.0
    return failed + refused, ("%d converted, %d failed, %d skipped; %d pages, %.2f pages/s; %.1f s in all"
                              % (counts.converted, failed, skipped, counts.pages, rate, now - start))


def main(argv=None):
    p = parser()
    args = p.parse_args(argv)
    tls = [args.tls_ca_file, args.tls_cert, args.tls_key]
    if any(tls) and not (all(tls) and args.scheduler and args.scheduler.startswith("tls://")):
        p.error("--tls-ca-file, --tls-cert and --tls-key go together, with --scheduler tls://HOST:PORT")
    if not args.scheduler and not args.local:
        args.local = os.cpu_count() or 1
    options = converter_options(args)
    # A converter missing here may still be on the workers of a remote cluster.
    if args.scheduler is None or shutil.which(args.converter):
        problem = task.converter_problem(args.converter, options)
        if problem:
            say(problem)
            return EXIT_USAGE
    try:
        found, _base = inputs.collect(args.inputs)
    except inputs.InputError as e:
        say(str(e))
        return EXIT_USAGE
    out = os.path.abspath(args.out)
    try:
        os.makedirs(out, exist_ok=True)
        ledger = Ledger(out)
    except OSError as e:
        say("the output folder %s cannot be created: %s" % (out, e.strerror))
        return EXIT_USAGE
    except LedgerError as e:
        say(str(e))
        return EXIT_USAGE
    if ledger.ignored_lines == 1:
        say("1 damaged line of the ledger was ignored")
    elif ledger.ignored_lines:
        say("%d damaged lines of the ledger were ignored" % ledger.ignored_lines)

    counts = Counts()
    start = time.monotonic()
    status = EXIT_OK
    jobs = plan.Plan()
    try:
        jobs = plan.make(found, out, ledger, args.retries)
        record_refused(ledger, jobs)
        if jobs.work:
            run_batch(args, ledger, jobs, args.converter, options, counts)
    except (BatchStopped, LedgerError, OSError) as e:
        say("the batch stopped: %s" % e)
        status = EXIT_STOPPED
    except KeyboardInterrupt:
        sys.stderr.write("\n")
        say("stopped; run the same command again to go on where it stopped")
        status = EXIT_INTERRUPTED
    finally:
        ledger.close()
    unconverted, line = summary(counts, jobs, start)
    print(line, flush=True)
    if status == EXIT_OK and unconverted:
        status = EXIT_FAILED
    return status
