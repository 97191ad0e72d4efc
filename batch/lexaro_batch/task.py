"""What runs on a worker: one conversion in a subprocess of its own.

This module is sent to the workers by value, so a worker needs only Python,
Dask and the converter; it imports nothing from this package.
"""
import errno
import fcntl
import os
import re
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
    missing = [o for o in names if not re.search(r"(^|[\s,])%s(?![\w-])" % re.escape(o), shown.stdout)]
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


def _run_converter(converter, options, source, staged, timeout, memory_mib, lock_fd):
    """Runs the converter; returns (exit status, stderr, timed out)."""
    # A backstop for a converter that outlives its worker; the wall clock stops the rest.
    cpu = int(2 * timeout) + 5
    memory = memory_mib << 20 if memory_mib else 0
    args = [sys.executable, "-I", "-S", "-c", LAUNCHER, str(os.getpid()), str(cpu), str(memory),
            converter, "-q", "-O", staged] + options + ["--", source]
    # The lock goes with the child: a converter that outlives this worker
    # still holds it, so no second conversion of the file starts meanwhile.
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, errors="replace", start_new_session=True, pass_fds=(lock_fd,))
    try:
        _, err = proc.communicate(timeout=timeout)
        return proc.returncode, err, False
    except subprocess.TimeoutExpired:
        # SIGTERM first: the converter stops after its page and removes its work folder.
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            _, err = proc.communicate(timeout=STOP_GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            _, err = proc.communicate()
        return proc.returncode, err, True
    except BaseException:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise


def convert_one(source, staged, converter, options, timeout, memory_mib):
    """Converts source into the private name staged (in the output folder).
    A staged file that exists is whole: the converter puts it there by a
    rename, so one left by an earlier conversion of the same file version
    is taken as it is. Returns a dict: status (converted, failed or
    disk-full), reason, pages, seconds, worker."""
    start = time.monotonic()
    result = {"worker": worker_name(), "pages": None, "reason": None}
    private = os.path.dirname(staged)
    folder = os.path.dirname(private)
    try:
        os.makedirs(private, exist_ok=True)
        lock_fd = _lock(os.path.join(private, LOCK_NAME), patience=2 * timeout + 60)
    except TimeoutError as e:
        result.update(status="failed", reason=str(e), seconds=round(time.monotonic() - start, 3))
        return result
    except OSError as e:
        full = e.errno in (errno.ENOSPC, errno.EDQUOT)
        result.update(status="disk-full" if full else "failed",
                      reason="the output folder %s cannot be written: %s" % (folder, e.strerror),
                      seconds=round(time.monotonic() - start, 3))
        return result
    try:
        if os.path.exists(staged):
            status, err, timed_out = 0, "", False
        else:
            status, err, timed_out = _run_converter(converter, options, source, staged, timeout, memory_mib,
                                                    lock_fd)
            if status != 0:
                _clear(private)
    finally:
        os.close(lock_fd)
    result["seconds"] = round(time.monotonic() - start, 3)
    if status == 0 and os.path.isfile(staged):
        result.update(status="converted", pages=count_pages(source))
        return result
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
    result.update(status="disk-full" if _disk_full(folder) else "failed", reason=reason)
    return result
