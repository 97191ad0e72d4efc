"""What runs on a worker: one conversion in a subprocess of its own.

This module is sent to the workers by value, so a worker needs only Python,
Dask and the converter; it imports nothing from this package.
"""
import errno
import fcntl
import os
import re
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import time

# Sets the limits and the parent-death signal in a fresh single-threaded
# interpreter, then becomes the converter: a worker is multi-threaded, where
# running Python between fork and exec can deadlock.
LAUNCHER = r"""
import ctypes, os, resource, signal, sys
parent, cpu, memory = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu + 5))
if memory > 0:
    resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
if os.getppid() != parent:
    sys.exit(125)
os.execv(sys.argv[4], sys.argv[4:])
"""

# Below this much free space after a failure, the output disk is full.
FULL_DISK_BYTES = 32 << 20
# The lock in a conversion's private folder.
LOCK_NAME = "lock"
# Seconds a converter has to clean up after the time-out's SIGTERM.
STOP_GRACE_SECONDS = 5
# Seconds pdfinfo may take to count the pages of a converted file.
PAGE_COUNT_SECONDS = 30
# In a group's folder: the links to its inputs, numbered, so that every
# output and message names its input whatever the inputs are called.
GROUP_FOLDER = "group"
LINKS_FOLDER = "in"


def worker_name():
    try:
        from distributed import get_worker
        worker = get_worker()
        return "%s (%s)" % (worker.name, worker.address) if worker.name != worker.address else worker.address
    except (ImportError, ValueError):
        return socket.gethostname()


def dashboard_works():
    """Whether the dashboard can draw (on the scheduler): without Bokeh it
    answers only its health checks."""
    import importlib.util
    return importlib.util.find_spec("bokeh") is not None


def converter_problem(converter, options):
    """None when converter runs here and accepts options (a list of
    arguments), else a sentence saying why not."""
    try:
        shown = subprocess.run([converter, "--help"], capture_output=True, text=True, timeout=60)
    except OSError as e:
        return "the converter %s cannot be run on %s: %s" % (converter, socket.gethostname(), e.strerror)
    except subprocess.TimeoutExpired:
        return "the converter %s did not answer --help on %s" % (converter, socket.gethostname())
    names = [o for o in options if o.startswith("--")]
    missing = [o for o in names if not _names_option(shown.stdout, o)]
    if missing:
        return "the converter %s on %s does not know %s; install a version that does" % (
            converter, socket.gethostname(), " or ".join(missing))
    if options:
        # The values too: a rejected value would fail every file.
        tried = subprocess.run([converter] + options + ["--version"], capture_output=True, text=True, timeout=60)
        if tried.returncode != 0:
            message = (tried.stderr.strip().splitlines() or ["exit status %d" % tried.returncode])[0]
            return "the converter rejects %s: %s" % (" ".join(options), message.replace("lexaro-convert: ", ""))
    return None


def converter_knows(converter, option):
    """Whether converter's --help names option."""
    try:
        shown = subprocess.run([converter, "--help"], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return _names_option(shown.stdout, option)


def _names_option(help_text, option):
    return re.search(r"(^|[\s,])%s(?![\w-])" % re.escape(option), help_text) is not None


def _reason_from_stderr(stderr, source):
    lines = [line for line in stderr.splitlines() if line.strip()]
    if not lines:
        return None
    last = lines[-1]
    prefix = "lexaro-convert: %s: " % source
    if last.startswith(prefix):
        return last[len(prefix):]
    return last.replace("lexaro-convert: ", "", 1)


def _disk_full(folder):
    try:
        st = os.statvfs(folder)
    except OSError:
        return False
    return st.f_bavail * st.f_frsize < FULL_DISK_BYTES or (st.f_files > 0 and st.f_favail == 0)


def _signal_reason(number, timed_out, timeout, memory_mib):
    if timed_out:
        return "the conversion did not finish within the time-out of %g s" % timeout
    if number == signal.SIGXCPU:
        return "the conversion used more than %g s of CPU time" % timeout
    name = signal.Signals(number).name if number in signal.Signals.__members__.values() else str(number)
    reason = "the converter crashed (%s)" % name
    if memory_mib and number in (signal.SIGABRT, signal.SIGSEGV, signal.SIGBUS):
        reason += "; it may have needed more than the memory limit of %d MiB" % memory_mib
    return reason


def _clear(private):
    """Removes what a stopped converter left in the private folder."""
    for name in os.listdir(private):
        if name != LOCK_NAME:
            path = os.path.join(private, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                try:
                    os.remove(path)
                except OSError:
                    pass


def count_pages(source):
    try:
        info = subprocess.run(["pdfinfo", "--", source], capture_output=True, text=True,
                              timeout=PAGE_COUNT_SECONDS, env=dict(os.environ, LC_ALL="C"))
    except (OSError, subprocess.TimeoutExpired):
        return None
    found = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    return int(found.group(1)) if found else None


def _lock(path, patience):
    """An exclusive lock on path, waiting up to patience seconds for whoever
    holds it (an earlier conversion of the same file still running)."""
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o644)
    deadline = time.monotonic() + patience
    while True:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return fd
        except OSError as e:
            if e.errno not in (errno.EWOULDBLOCK, errno.EACCES):
                os.close(fd)
                raise
            if time.monotonic() > deadline:
                os.close(fd)
                raise TimeoutError("another conversion of the file is still running")
            time.sleep(0.5)


def _launch_command(converter, arguments, timeout, memory_mib, files):
    # A backstop for a converter that outlives its worker; the wall clock stops the rest.
    cpu = int(2 * timeout * files) + 5
    memory = memory_mib << 20 if memory_mib else 0
    return [sys.executable, "-I", "-S", "-c", LAUNCHER, str(os.getpid()), str(cpu), str(memory),
            converter] + arguments


def _stop(proc):
    """SIGTERM first: the converter stops after its page and removes its
    work folder; SIGKILL after the grace. Returns the rest of its output."""
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        return proc.communicate(timeout=STOP_GRACE_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        return proc.communicate()


def _read_lines(proc, timeout, progress):
    """Reads the converter's output until it closes it or the time-out runs
    out. The time-out counts again whenever progress(stream, line) says a
    file is done. Returns ({stream: bytes}, timed out)."""
    streams = {proc.stdout.fileno(): "out", proc.stderr.fileno(): "err"}
    data = {"out": bytearray(), "err": bytearray()}
    partial = {"out": b"", "err": b""}
    deadline = time.monotonic() + timeout
    with selectors.DefaultSelector() as selector:
        for fd in streams:
            selector.register(fd, selectors.EVENT_READ)
        while selector.get_map():
            left = deadline - time.monotonic()
            if left <= 0:
                return data, True
            for key, _ in selector.select(left):
                chunk = os.read(key.fd, 65536)
                name = streams[key.fd]
                if not chunk:
                    selector.unregister(key.fd)
                    continue
                data[name] += chunk
                *lines, partial[name] = (partial[name] + chunk).split(b"\n")
                for line in lines:
                    if progress(name, line.decode("utf-8", "replace")):
                        deadline = time.monotonic() + timeout
    try:
        proc.wait(timeout=max(deadline - time.monotonic(), 0.1))
    except subprocess.TimeoutExpired:
        return data, True
    return data, False


def _run_converter(command, timeout, lock_fds, progress=lambda stream, line: False):
    """Runs the converter; returns (exit status, stdout, stderr, timed out)."""
    # The locks go with the child: a converter that outlives this worker
    # still holds them, so no second conversion of its files starts meanwhile.
    proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True, pass_fds=tuple(lock_fds))
    try:
        data, timed_out = _read_lines(proc, timeout, progress)
        rest = _stop(proc) if timed_out else proc.communicate()
    except BaseException:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise
    out, err = (bytes(data[name]) + (more or b"") for name, more in zip(("out", "err"), rest))
    return proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"), timed_out


def _pages_from(stdout, page_count, source):
    """The page count the converter printed after the path, else pdfinfo's."""
    if page_count:
        for line in stdout.splitlines():
            found = re.search(r"\t(\d+)$", line)
            if found:
                return int(found.group(1))
    return count_pages(source)


def _failure(status, err, source, timed_out, timeout, memory_mib, folder):
    reason = _reason_from_stderr(err, source)
    if status < 0 or timed_out:
        reason = _signal_reason(-status, timed_out, timeout, memory_mib)
    elif status == 0:
        reason = "the converter reported success but wrote no file"
    elif status == 125:
        reason = "the worker ended before the conversion started"
    elif not reason:
        reason = "the converter failed with exit status %d" % status
    # A full disk fails pages, the package or the move alike, so any failure counts.
    return {"status": "disk-full" if _disk_full(folder) else "failed", "reason": reason}


def _prepare(source, staged, timeout):
    """Makes the private folder and takes its lock. Returns (lock fd, None)
    or (None, a failed result)."""
    private = os.path.dirname(staged)
    folder = os.path.dirname(private)
    try:
        os.makedirs(private, exist_ok=True)
        return _lock(os.path.join(private, LOCK_NAME), patience=2 * timeout + 60), None
    except TimeoutError as e:
        return None, {"status": "failed", "reason": str(e)}
    except OSError as e:
        full = e.errno in (errno.ENOSPC, errno.EDQUOT)
        return None, {"status": "disk-full" if full else "failed",
                      "reason": "the output folder %s cannot be written: %s" % (folder, e.strerror)}


def _convert_alone(source, staged, converter, options, timeout, memory_mib, page_count, lock_fd):
    """One file in a converter of its own, written to staged."""
    start = time.monotonic()
    result = _run_alone(source, staged, converter, options, timeout, memory_mib, page_count, lock_fd)
    result["seconds"] = round(time.monotonic() - start, 3)
    return result


def _run_alone(source, staged, converter, options, timeout, memory_mib, page_count, lock_fd):
    arguments = ["-q", "-O", staged] + (["--report-pages"] if page_count else []) + options + ["--", source]
    status, out, err, timed_out = _run_converter(
        _launch_command(converter, arguments, timeout, memory_mib, 1), timeout, [lock_fd])
    if status == 0 and os.path.isfile(staged):
        return {"status": "converted", "pages": _pages_from(out, page_count, source)}
    _clear(os.path.dirname(staged))
    private = os.path.dirname(staged)
    return _failure(status, err, source, timed_out, timeout, memory_mib, os.path.dirname(private))


class _GroupProgress:
    """Which of a group's files are done, from the converter's lines: it
    converts them in order, printing the output's path when one is written
    and messages naming the input on standard error."""

    def __init__(self, links_folder):
        self.start = time.monotonic()
        self.done_before = 0   # every file before this index is done
        self.ended = {}        # index -> when the converter was done with it
        self.named = set()     # indexes named on standard error
        self.out = re.compile(r"^.*/(\d+)\.docx(\t\d+)?$")
        self.err = re.compile(r"^lexaro-convert: %s/(\d+)\.pdf: " % re.escape(links_folder))

    def __call__(self, stream, line):
        found = (self.out if stream == "out" else self.err).match(line)
        if not found:
            return False
        index = int(found.group(1))
        if stream == "err":
            self.named.add(index)
        reached = index + 1 if stream == "out" else index
        if reached <= self.done_before:
            return False
        now = time.monotonic()
        for done in range(self.done_before, reached):
            self.ended[done] = now
        self.done_before = reached
        return True

    def seconds(self, index):
        """How long the converter spent on one file, when known."""
        if index not in self.ended:
            return None
        return round(self.ended[index] - self.ended.get(index - 1, self.start), 3)

    def running(self):
        """The index of the file certainly running (every one before it
        done, none of its messages seen), else None."""
        return None if self.done_before in self.named else self.done_before


def _group_reasons(err, links_folder):
    """index -> the last message naming that input."""
    pattern = re.compile(r"^lexaro-convert: %s/(\d+)\.pdf: (.*)$" % re.escape(links_folder))
    reasons = {}
    for line in err.splitlines():
        found = pattern.match(line)
        if found:
            reasons[int(found.group(1))] = found.group(2)
    return reasons


def _convert_together(items, converter, options, timeout, memory_mib, page_count, lock_fds):
    """Several files in one converter, each through a numbered link in a
    group folder (inside the first file's private folder). Returns
    {index: result} for the files it settled; the rest go alone."""
    group = os.path.join(os.path.dirname(items[0][1]), GROUP_FOLDER)
    links = os.path.join(group, LINKS_FOLDER)
    shutil.rmtree(group, ignore_errors=True)
    os.makedirs(links)
    try:
        names = []
        for n, (source, _) in enumerate(items):
            names.append(os.path.join(links, "%04d.pdf" % n))
            os.symlink(source, names[-1])
        arguments = ["-q", "-o", group] + (["--report-pages"] if page_count else []) + options + ["--"] + names
        progress = _GroupProgress(links)
        status, out, err, timed_out = _run_converter(
            _launch_command(converter, arguments, timeout, memory_mib, len(items)), timeout, lock_fds, progress)
        settled = _settle_group(items, group, status, out, err, timed_out, progress.running(), links, timeout,
                                memory_mib, page_count)
        for n, result in settled.items():
            result["seconds"] = progress.seconds(n)
        return settled
    finally:
        shutil.rmtree(group, ignore_errors=True)


def _settle_group(items, group, status, out, err, timed_out, running, links, timeout, memory_mib, page_count):
    pages = {}
    for line in out.splitlines():
        found = re.match(r"^.*/(\d+)\.docx(?:\t(\d+))?$", line)
        if found:
            pages[int(found.group(1))] = int(found.group(2)) if found.group(2) else None
    reasons = _group_reasons(err, links)
    ended_normally = not timed_out and status in (0, 1)
    settled = {}
    for n, (source, staged) in enumerate(items):
        written = os.path.join(group, "%04d.docx" % n)
        if n in pages and os.path.isfile(written):
            try:
                os.replace(written, staged)
            except OSError:
                continue  # goes alone
            count = pages[n] if page_count and pages[n] is not None else count_pages(source)
            settled[n] = {"status": "converted", "pages": count}
        elif ended_normally and n in reasons:
            folder = os.path.dirname(os.path.dirname(staged))
            settled[n] = _failure(1, "lexaro-convert: %s: %s" % (source, reasons[n]), source, False, timeout,
                                  memory_mib, folder)
        elif not ended_normally and n == running and status != 125:
            # Only this file was running when the converter was stopped or crashed.
            folder = os.path.dirname(os.path.dirname(staged))
            settled[n] = _failure(status, "", source, timed_out, timeout, memory_mib, folder)
    return settled


def convert_many(items, converter, options, timeout, memory_mib, page_count=False):
    """Converts each (source, staged) of items into its private name staged
    (in the output folder): small files together in one converter, to pay
    its start once, any file whose outcome that leaves unclear in one of its
    own. A staged file that exists is whole: the converter puts it there by
    a rename, so one left by an earlier conversion of the same file version
    is taken as it is. Returns one dict per item: status (converted, failed
    or disk-full), reason, pages, seconds, worker."""
    start = time.monotonic()
    worker = worker_name()
    results = [None] * len(items)
    locks = {}
    try:
        for n, (source, staged) in enumerate(items):
            lock_fd, failed = _prepare(source, staged, timeout)
            if failed:
                results[n] = failed
                continue
            locks[n] = lock_fd
            if os.path.exists(staged):
                results[n] = {"status": "converted", "pages": count_pages(source)}
        waiting = [n for n in range(len(items)) if results[n] is None]
        if len(waiting) > 1:
            try:
                settled = _convert_together([items[n] for n in waiting], converter, options, timeout, memory_mib,
                                            page_count, [locks[n] for n in waiting])
            except OSError:
                settled = {}  # no group folder: each goes alone, and says why if it fails too
            for k, result in settled.items():
                results[waiting[k]] = result
        for n in range(len(items)):
            if results[n] is None:
                source, staged = items[n]
                results[n] = _convert_alone(source, staged, converter, options, timeout, memory_mib, page_count,
                                            locks[n])
    finally:
        for fd in locks.values():
            os.close(fd)
    for result in results:
        result.setdefault("pages", None)
        result.setdefault("reason", None)
        if result.get("seconds") is None:
            result["seconds"] = round(time.monotonic() - start, 3)
        result["worker"] = worker
    return results


def convert_one(source, staged, converter, options, timeout, memory_mib, page_count=False):
    """convert_many for one file."""
    return convert_many([(source, staged)], converter, options, timeout, memory_mib, page_count)[0]
