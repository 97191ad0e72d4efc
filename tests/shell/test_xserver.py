"""The desktop program under a real X server with a window manager (Xvfb and
openbox) on a 1366x768 screen, at 1x and 2x: the window fits the screen with
its bottom bar shown, resizes from an edge and a corner by the window
manager's system resize, maximises within the screen with every control of
the options panel shown whole (nothing to scroll), and its accessibility
tree (AT-SPI) has a role and a name for every control, radio buttons as
radio buttons, and no password text.

Run by ctest; `test_xserver.py --shots FOLDER` also keeps the screenshots."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

APP = os.environ["LEXARO_APP_DIR"]
FIX = os.environ["LEXARO_FIXTURES"]
SHOTS = None
if "--shots" in sys.argv:
    SHOTS = sys.argv[sys.argv.index("--shots") + 1]
    del sys.argv[sys.argv.index("--shots"):sys.argv.index("--shots") + 2]

NEEDED = ("Xvfb", "openbox", "xdotool", "wmctrl", "import", "dbus-daemon")
MISSING = [tool for tool in NEEDED if shutil.which(tool) is None]
SCREEN = (1366, 768)


def wait_for(condition, seconds=30, step=0.2):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class XSession:
    """Xvfb, a D-Bus session with the accessibility bus, and openbox."""

    def __init__(self, display):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-x-")
        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.update(DISPLAY=display, XDG_RUNTIME_DIR=self.dir("runtime"), XDG_CONFIG_HOME=self.dir("config"),
                        XDG_CACHE_HOME=self.dir("cache"), HOME=self.dir("home"), QT_ACCESSIBILITY="1",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", NO_AT_BRIDGE="0", GTK_MODULES="")
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        self.procs = []
        self.procs.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        assert wait_for(lambda: self.run(["xdotool", "getdisplaygeometry"]).returncode == 0, 20), "no X server"
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, env=self.env).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"], self.env["DBUS_SESSION_BUS_PID"] = bus[0], bus[1]
        self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        time.sleep(1.0)

    def dir(self, name):
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        return path

    def run(self, args, **kw):
        return subprocess.run(args, capture_output=True, text=True, env=self.env, timeout=60, **kw)

    def close(self):
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
        pid = self.env.get("DBUS_SESSION_BUS_PID")
        if pid:
            subprocess.run(["kill", pid], capture_output=True)
        shutil.rmtree(self.tmp, ignore_errors=True)


def window_geometry(session, wid):
    """(x, y, width, height) of a window as the X server has it."""
    out = session.run(["xdotool", "getwindowgeometry", "--shell", wid]).stdout
    fields = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


@unittest.skipIf(MISSING, "missing %s (xvfb, openbox, xdotool, wmctrl, imagemagick, dbus)" % ", ".join(MISSING))
class XServerTest(unittest.TestCase):
    def start(self, scale, display):
        session = XSession(display)
        self.addCleanup(session.close)
        session.env["QT_SCALE_FACTOR"] = str(scale)
        pdf = os.path.join(session.dir("files"), "report.pdf")
        shutil.copy(os.path.join(FIX, "ten-pages.pdf"), pdf)
        app = subprocess.Popen([os.path.join(APP, "lexaro"), pdf], env=session.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)

        def stop():
            app.terminate()
            try:
                app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                app.kill()
        self.addCleanup(stop)
        wid = wait_for(lambda: session.run(["xdotool", "search", "--onlyvisible", "--name", "^Lexaro$"]).stdout.split())
        self.assertTrue(wid, "the window did not appear")
        time.sleep(1.5)  # the file is probed and listed
        return session, wid[0]

    def shot(self, session, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            session.run(["import", "-window", "root", os.path.join(SHOTS, name)])

    def check_scale(self, scale, display):
        session, wid = self.start(scale, display)
        x, y, w, h = window_geometry(session, wid)
        # The whole window, bottom bar included, on the screen.
        self.assertGreaterEqual(x, 0)
        self.assertGreaterEqual(y, 0)
        self.assertLessEqual(x + w, SCREEN[0], (x, y, w, h))
        self.assertLessEqual(y + h, SCREEN[1], (x, y, w, h))
        self.shot(session, "36-window-%dx.png" % scale)

        # A drag from the bottom-right corner resizes (the window manager's
        # system resize), it does not move the window.
        x0, y0, w0, h0 = window_geometry(session, wid)
        # The bottom-right corner, then the bottom edge, dragged inwards (at 2x
        # the window is as wide as the screen allows, so the height must give).
        for corner in (True, False):
            px, py = (x0 + w0 - 2 if corner else x0 + w0 // 2), y0 + h0 - 2
            dx, dy = (-40 if corner else 0), -30
            before = window_geometry(session, wid)
            session.run(["xdotool", "mousemove", str(px), str(py)])
            time.sleep(0.3)
            session.run(["xdotool", "mousedown", "1"])
            time.sleep(0.3)
            for step in range(1, 6):
                session.run(["xdotool", "mousemove", str(px + dx * step // 5), str(py + dy * step // 5)])
                time.sleep(0.1)
            session.run(["xdotool", "mouseup", "1"])
            time.sleep(1.5)  # the window lays itself out again (its grips too) on a busy machine
            after = window_geometry(session, wid)
            self.assertEqual(after[:2], before[:2], "the window moved instead of resizing")
            self.assertLess(after[3], before[3], (before, after))
            x0, y0, w0, h0 = after

        # Maximised: within the screen, the bottom bar shown.
        session.run(["wmctrl", "-i", "-r", wid, "-b", "add,maximized_vert,maximized_horz"])
        time.sleep(1.0)
        x, y, w, h = window_geometry(session, wid)
        self.assertLessEqual(y + h, SCREEN[1], (x, y, w, h))
        self.shot(session, "36-maximised-%dx.png" % scale)
        self.check_panel_fits(session, scale)
        return session

    def check_panel_fits(self, session, scale):
        """Every control of the options panel shown whole, nothing to scroll."""
        self.shot(session, "36b-panel-maximised-%dx.png" % scale)
        probe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_panel_fit.py")
        r = subprocess.run(["/usr/bin/python3", probe], capture_output=True, text=True, env=session.env, timeout=120)
        print(r.stdout)
        self.assertEqual(r.returncode, 0, r.stdout[-4000:] + r.stderr[-2000:])

    def test_fits_resizes_and_maximises_at_1x(self):
        self.check_scale(1, ":91")

    def test_fits_resizes_and_maximises_at_2x(self):
        self.check_scale(2, ":92")

    def test_accessibility_tree(self):
        session, _wid = self.start(1, ":93")
        walker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_walk.py")
        r = subprocess.run(["/usr/bin/python3", walker], capture_output=True, text=True, env=session.env, timeout=120)
        if SHOTS:
            with open(os.path.join(SHOTS, "36-atspi-walk.txt"), "w") as f:
                f.write(r.stdout)
        self.assertEqual(r.returncode, 0, r.stdout[-4000:] + r.stderr[-2000:])


if __name__ == "__main__":
    unittest.main(verbosity=2)
