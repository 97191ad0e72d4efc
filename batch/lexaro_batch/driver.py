"""Runs the planned conversions on a Dask cluster and keeps the ledger."""
import os
import shutil
import signal
import sys
import time
from collections import deque

from . import task
from .ledger import LedgerError
from .progress import Progress

# Tasks handed to the scheduler at a time for each worker thread: enough to
# keep every worker busy, few enough that a huge batch is not all queued.
TASKS_PER_THREAD = 4
MIN_TASKS_IN_FLIGHT = 16
# Seconds between two looks at the cluster's size (a round trip to the scheduler).
WINDOW_CHECK_SECONDS = 5.0
# Small files go to a worker several at a time, converted by one converter
# process, which then starts once for them all: at most this many files...
GROUP_FILES = 16
# ...and this many bytes of input (a bigger file goes alone)...
GROUP_BYTES = 2 << 20
# ...and few enough that every worker thread gets this many groups.
GROUPS_PER_THREAD = 4


class BatchStopped(Exception):
    """The batch cannot go on (full disk, lost scheduler, ledger not written)."""


class Counts:
    def __init__(self):
        self.started = None  # when the first task went to the cluster
        self.converted = 0
        self.failed = 0
        self.pages = 0
        self.done = 0


def say(message):
    sys.stderr.write("lexaro-batch: %s\n" % message)
    sys.stderr.flush()


def connect(args):
    """A client of the given scheduler, or of a local cluster of --local
    worker threads. Returns (client, cluster or None)."""
    import logging
    import cloudpickle
    from distributed import Client, LocalCluster
    # The workers get the task's code with each task: they need no copy of this program.
    cloudpickle.register_pickle_by_value(task)
    if args.scheduler:
        security = None
        if args.tls_ca_file:
            from distributed.security import Security
            security = Security(tls_ca_file=args.tls_ca_file, tls_client_cert=args.tls_cert,
                                tls_client_key=args.tls_key, require_encryption=True)
        try:
            return Client(args.scheduler, timeout="30s", security=security), None
        except (OSError, TimeoutError) as e:
            raise BatchStopped("the scheduler at %s cannot be reached: %s" % (args.scheduler, e))
    # Here the scheduler and one worker of N threads run in this process:
    # every conversion is a limited process of its own anyway, and worker
    # processes took several times a small batch's conversions to start.
    # Ctrl-C stays the client's to handle: SIGINT is ignored while the
    # cluster starts, and the client stops it in order.
    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        cluster = LocalCluster(n_workers=1, threads_per_worker=args.local, processes=False,
                               dashboard_address=":0", silence_logs=logging.ERROR)
    finally:
        signal.signal(signal.SIGINT, previous)
    return Client(cluster), cluster


def dashboard(client):
    """The dashboard's address, when the scheduler serves one: without
    Bokeh it answers only its health checks."""
    if "dashboard" not in client.scheduler_info().get("services", {}):
        return None
    return client.dashboard_link if client.run_on_scheduler(task.dashboard_works) else None


def wait_for_workers(client, address):
    if client.scheduler_info().get("workers"):
        return
    say("waiting for a worker to connect to %s" % address)
    client.wait_for_workers(1)


def check_workers(client, converter, options):
    """Every worker can run the converter with the options, or the batch
    does not start. Returns whether every converter prints page counts
    (else pdfinfo counts them)."""
    problems = client.run(task.converter_problem, converter, options)
    bad = sorted(set(p for p in problems.values() if p))
    if bad:
        raise BatchStopped("; ".join(bad))
    return all(client.run(task.converter_knows, converter, "--report-pages").values())


def thread_count(client):
    return sum(w.get("nthreads", 1) for w in client.scheduler_info().get("workers", {}).values())


def make_groups(work, threads, largest=GROUP_FILES):
    """The work in groups of up to largest small files, in order; a file of
    GROUP_BYTES or more alone."""
    most = max(1, min(largest, -(-len(work) // (GROUPS_PER_THREAD * max(threads, 1)))))
    groups, group, size = [], [], 0
    for item in work:
        if group and (len(group) == most or size + item.size > GROUP_BYTES):
            groups.append(group)
            group, size = [], 0
        group.append(item)
        size += item.size
    if group:
        groups.append(group)
    return groups


class Batch:
    def __init__(self, client, ledger, plan, args, converter, options, counts, page_count=False):
        self.client = client
        self.ledger = ledger
        self.plan = plan
        self.args = args
        self.converter = converter
        self.options = options
        self.page_count = page_count
        self.counts = counts
        self.futures = {}
        self.window, self.window_checked = MIN_TASKS_IN_FLIGHT, float("-inf")
        self.progress = Progress(sys.stderr, len(plan.work))

    def submit(self, group):
        future = self.client.submit(task.convert_many, [(w.path, w.staged) for w in group], self.converter,
                                    self.options, self.args.timeout, self.args.memory, self.page_count, pure=False)
        self.futures[future] = group
        return future

    def refill(self, queue, pending):
        """Keeps the window of tasks full; it grows as workers join."""
        now = time.monotonic()
        if now - self.window_checked > WINDOW_CHECK_SECONDS:
            self.window = max(MIN_TASKS_IN_FLIGHT, TASKS_PER_THREAD * thread_count(self.client))
            self.window_checked = now
        while queue and len(self.futures) < self.window:
            pending.add(self.submit(queue.popleft()))

    def run(self):
        from distributed import as_completed
        queue = deque(make_groups(self.plan.work, thread_count(self.client), self.args.files_per_task))
        pending = as_completed()
        self.counts.started = time.monotonic()
        self.refill(queue, pending)
        try:
            for future in pending:
                group = self.futures.pop(future)
                results = self.outcome(future, group)
                future.release()
                if results is None:
                    # A group whose workers were lost: each of its files goes alone.
                    again = [[work] for work in group]
                else:
                    again = [[work] for work in self.settle(group, results)]
                for retry in again:
                    pending.add(self.submit(retry))
                self.refill(queue, pending)
                self.progress.update(self.counts.done, self.counts.pages)
        finally:
            self.progress.update(self.counts.done, self.counts.pages, force=True)
            self.progress.clear()
            if self.futures:
                try:
                    self.client.cancel(list(self.futures))
                except Exception:  # a lost scheduler cancels them anyway
                    pass

    def outcome(self, future, group):
        """One result per file of group, or None for a group of several
        files whose workers were lost."""
        from distributed import KilledWorker
        from concurrent.futures import CancelledError
        try:
            return future.result()
        except KilledWorker:
            if len(group) > 1:
                return None
            reason = "the workers running it were lost several times"
        except CancelledError:
            raise BatchStopped("the connection to the scheduler was lost")
        except Exception as e:  # the task itself failed on the worker
            reason = "the task failed on its worker (%s: %s)" % (type(e).__name__, e)
        return [{"status": "failed", "reason": reason, "pages": None, "seconds": None, "worker": None}] * len(group)

    def settle(self, group, results):
        """Records a group's outcomes; returns the work to try again."""
        full = [(work, r) for work, r in zip(group, results) if r["status"] == "disk-full"]
        converted = [(work, r) for work, r in zip(group, results) if r["status"] == "converted"]
        failed = [(work, r) for work, r in zip(group, results) if r["status"] == "failed"]
        if converted:
            # The lines first: a stop before the moves leaves moves that a
            # restart finishes, never an output the ledger does not name.
            self.ledger.record_all([dict(status="converted", **self.fields(work, r)) for work, r in converted])
            # Counted with their lines: a Ctrl-C during the moves still
            # reports what the ledger names as converted.
            self.counts.converted += len(converted)
            self.counts.done += len(converted)
            self.counts.pages += sum(r["pages"] or 0 for _work, r in converted)
            for work, r in converted:
                os.replace(work.staged, work.output)
                remove_private(work.staged)
        if full:
            work, r = full[0]
            raise BatchStopped("the disk of the output folder is full (%s: %s); free some space and run the "
                               "same command again to go on" % (work.path, r["reason"]))
        if failed:
            self.ledger.record_all([dict(status="failed", reason=r["reason"], tries=work.tries + 1,
                                         **self.fields(work, r)) for work, r in failed])
        again = []
        for work, r in failed:
            remove_private(work.staged)
            if work.tries + 1 <= self.args.retries:
                again.append(work._replace(tries=work.tries + 1))
                continue
            self.counts.failed += 1
            self.counts.done += 1
            self.progress.clear()
            say("%s: %s" % (work.path, r["reason"]))
        return again

    @staticmethod
    def fields(work, result):
        return dict(input=work.path, size=work.size, mtime_ns=work.mtime_ns, output=work.output,
                    staged=work.staged, pages=result["pages"], seconds=result["seconds"], worker=result["worker"])


def remove_private(staged):
    """Removes the private folder of a settled conversion."""
    shutil.rmtree(os.path.dirname(staged), ignore_errors=True)


def record_refused(ledger, plan):
    for path, reason, fields in plan.refused:
        ledger.record(input=path, reason=reason, **fields)
        say("%s: %s" % (path, reason))
    for path, reason in plan.given_up:
        say("%s: %s" % (path, reason))


def run_batch(args, ledger, plan, converter, options, counts):
    """Converts plan.work, adding to counts. Raises BatchStopped."""
    client, cluster = connect(args)
    try:
        wait_for_workers(client, args.scheduler or "the local cluster")
        link = dashboard(client)
        if link:
            say("dashboard: %s" % link)
        page_count = check_workers(client, converter, options)
        batch = Batch(client, ledger, plan, args, converter, options, counts, page_count)
        try:
            batch.run()
        except LedgerError as e:
            raise BatchStopped(str(e))
        except OSError as e:
            raise BatchStopped("a converted file cannot be moved into place: %s" % e)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
