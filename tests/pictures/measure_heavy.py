"""Times lexaro-convert on image-heavy PDFs of growing picture sizes.

    /usr/bin/python3 tests/pictures/measure_heavy.py build/app/ [sides...]

Prints, per picture side, the page and image count, the decoded bytes of the
images drawn, the seconds of the conversion and the microseconds per kilobyte, so
that the cost can be checked to grow with the image bytes. Not a test: the
figures depend on the machine.
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import make_picture_fixtures  # noqa: E402


def main():
    app = sys.argv[1]
    sides = [int(s) for s in sys.argv[2:]] or [300, 600, 1200]
    print("side  pages images  sample-MB  wall-s  cpu-s  cpu-ms/sample-MB")
    for side in sides:
        with tempfile.TemporaryDirectory() as tmp:
            pdf = os.path.join(tmp, "heavy.pdf")
            make_picture_fixtures.make_heavy(pdf, pages=20, per_page=4, side=side)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.monotonic()
            subprocess.run([os.path.join(app, "lexaro-convert"), "-o", os.path.join(tmp, "out"), pdf],
                           check=True, capture_output=True)
            seconds = time.monotonic() - start
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            sample_mb = 80 * side * (side * 3 // 4) * 3 / 1e6  # decoded RGB bytes of the images drawn
            print("%5d %5d %6d %10.1f %7.2f %6.2f %12.1f" % (side, 20, 80, sample_mb, seconds, cpu,
                                                             cpu * 1e3 / sample_mb))


if __name__ == "__main__":
    main()
