"""The progress bar: one line on a terminal, nothing in pipes and logs."""
import shutil
import time

BAR_WIDTH = 24
# Redraws no more often than this, in seconds, except at the end.
REDRAW_INTERVAL = 0.2


def clock(seconds):
    seconds = int(seconds + 0.5)
    hours, rest = divmod(seconds, 3600)
    return "%d:%02d:%02d" % (hours, rest // 60, rest % 60) if hours else "%d:%02d" % divmod(rest, 60)


class Progress:
    def __init__(self, stream, total):
        self.stream = stream
        self.shown = stream.isatty() and total > 0
        self.total = total
        self.start = time.monotonic()
        self.last = 0.0

    def line(self, done, pages, now):
        elapsed = max(now - self.start, 1e-6)
        filled = BAR_WIDTH * done // self.total
        text = "[%s%s] %d/%d files, %d pages, %.1f pages/s" % (
            "#" * filled, "." * (BAR_WIDTH - filled), done, self.total, pages, pages / elapsed)
        if 0 < done < self.total:
            text += ", %s left" % clock(elapsed / done * (self.total - done))
        return text

    def update(self, done, pages, force=False):
        if not self.shown:
            return
        now = time.monotonic()
        if not force and now - self.last < REDRAW_INTERVAL:
            return
        self.last = now
        width = shutil.get_terminal_size((80, 24)).columns - 1
        self.stream.write("\r\033[K" + self.line(done, pages, now)[:width])
        self.stream.flush()

    def clear(self):
        if self.shown:
            self.stream.write("\r\033[K")
            self.stream.flush()
