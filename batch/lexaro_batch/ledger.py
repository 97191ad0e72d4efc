"""The ledger: one JSON line per outcome, appended by the client only.

The last line about an input is its state. A line is written and flushed to
disk before the file it names is moved into place, so after any stop the
ledger names every output in place (and possibly one whose move a restart
finishes). A line cut short by a stop is ignored when read.
"""
import errno
import fcntl
import json
import os
import time
from collections import namedtuple

FILE_NAME = "lexaro-batch.jsonl"

# What a run needs of an input's last line; the rest stays on disk, so that
# an archive of millions of files keeps a small ledger in memory.
State = namedtuple("State", "status size mtime_ns output staged tries reason")


def state_of(record):
    return State(record.get("status"), record.get("size"), record.get("mtime_ns"), record.get("output"),
                 record.get("staged"), record.get("tries", 0), record.get("reason"))


class LedgerError(Exception):
    """The ledger cannot be opened or written; the batch stops."""


class Ledger:
    def __init__(self, folder):
        self.path = os.path.join(folder, FILE_NAME)
        self.latest = {}
        self.ignored_lines = 0
        try:
            self._file = open(self.path, "a+b", buffering=0)
        except OSError as e:
            raise LedgerError("the ledger %s cannot be opened: %s" % (self.path, e.strerror))
        try:
            fcntl.flock(self._file.fileno(), fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            self._file.close()
            raise LedgerError("another lexaro-batch is using the output folder (%s is locked)" % self.path)
        self._read()

    def _read(self):
        last = b"\n"
        with open(self.path, "rb") as f:
            for line in f:
                last = line
                if not line.strip():
                    continue
                try:
                    record = json.loads(line)
                    self.latest[record["input"]] = state_of(record)
                except (ValueError, KeyError, TypeError, AttributeError):
                    self.ignored_lines += 1
        self._needs_newline = not last.endswith(b"\n")

    def record(self, **fields):
        """Appends one line and makes it durable before returning."""
        self.record_all([fields])

    def record_all(self, records):
        """Appends one line per dict of records and makes them durable
        before returning: one flush to disk for all of them."""
        now = time.strftime("%Y-%m-%dT%H:%M:%S%z")
        lines = []
        for fields in records:
            fields.setdefault("time", now)
            lines.append(json.dumps(fields, ensure_ascii=False, sort_keys=True).encode("utf-8", "surrogateescape"))
        data = b"\n".join(lines) + b"\n"
        if self._needs_newline:
            data = b"\n" + data
        try:
            view = memoryview(data)
            while view:
                view = view[self._file.write(view):]
            os.fsync(self._file.fileno())
        except OSError as e:
            # A line that did not fit is cut off again, so the next one starts clean.
            self._needs_newline = True
            if e.errno in (errno.ENOSPC, errno.EDQUOT):
                raise LedgerError("the output folder's disk is full: the ledger %s cannot be written" % self.path)
            raise LedgerError("the ledger %s cannot be written: %s" % (self.path, e.strerror))
        self._needs_newline = False
        for fields in records:
            self.latest[fields["input"]] = state_of(fields)

    def close(self):
        self._file.close()
