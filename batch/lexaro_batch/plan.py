"""What a run has to do for each input, from the files and the ledger."""
import os
import shutil
from collections import namedtuple

from .inputs import PRIVATE_SUFFIX, output_names, staged_path, version_key

# One input to convert: tries counts the earlier failed tries of this version.
Work = namedtuple("Work", "path size mtime_ns output staged tries")


class Plan:
    def __init__(self):
        self.work = []          # Work items to convert
        self.up_to_date = 0     # converted earlier, unchanged, output in place
        self.moved = 0          # converted earlier, whose move into place a restart finished
        self.given_up = []      # (path, reason): failed on every try earlier
        self.refused = []       # (path, reason, fields) recorded without converting


def _same_version(record, size, mtime_ns):
    return record.size == size and record.mtime_ns == mtime_ns


def _finish_move(record):
    """A conversion whose ledger line was written but whose move into place
    was cut short: the move is done now."""
    staged = record.staged
    private = os.path.dirname(staged or "")
    if staged and os.path.dirname(private) == os.path.dirname(record.output) \
            and private.endswith(PRIVATE_SUFFIX) and os.path.isfile(staged):
        os.replace(staged, record.output)
        shutil.rmtree(os.path.dirname(staged), ignore_errors=True)
        return True
    return False


def _inside(path, folder):
    return bool(path) and os.path.commonpath([os.path.abspath(path), folder]) == folder


def _owners(ledger):
    """Output path -> the input whose converted output it is."""
    return {r.output: path for path, r in ledger.latest.items() if r.status == "converted" and r.output}


def make(inputs, out, ledger, retries):
    plan = Plan()
    names = output_names(inputs)
    claimed = set()
    owners = _owners(ledger)
    for item in inputs:
        if item.problem:
            plan.refused.append((item.path, item.problem, {"status": "failed"}))
            continue
        try:
            st = os.stat(item.path)
        except OSError as e:
            plan.refused.append((item.path, e.strerror, {"status": "failed"}))
            continue
        size, mtime_ns = st.st_size, st.st_mtime_ns
        record = ledger.latest.get(item.path)
        same = record is not None and _same_version(record, size, mtime_ns)
        # A recorded output is kept only inside the output folder: the ledger is a file there like any other.
        done = same and record.status == "converted" and _inside(record.output, out)
        output = record.output if done else os.path.join(out, names[item.path])
        if output in claimed:
            plan.refused.append((item.path, "its output %s is that of another input" % output,
                                 {"status": "skipped", "size": size, "mtime_ns": mtime_ns}))
            continue
        claimed.add(output)
        if done:
            if os.path.isfile(output):
                plan.up_to_date += 1
                continue
            if _finish_move(record):
                plan.moved += 1
                continue
        tries = record.tries if same and record.status == "failed" else 0
        if tries > retries:
            plan.given_up.append((item.path, "%s (failed %d times; not tried again)" % (record.reason, tries)))
            continue
        if os.path.lexists(output) and not (record and record.output == output):
            owner = owners.get(output)
            reason = ("its output %s is that of %s" % (output, owner) if owner else
                      "%s exists and was not written by this batch; it is left as it is" % output)
            plan.refused.append((item.path, reason, {"status": "skipped", "size": size, "mtime_ns": mtime_ns}))
            continue
        key = version_key(item.path, size, mtime_ns)
        plan.work.append(Work(item.path, size, mtime_ns, output, staged_path(output, key), tries))
    return plan
