"""The single-instance channel of the desktop program and of the updater lives
only in a folder of the user's own: another local user who plants a lock and
a socket in the shared temporary folder neither receives the user's files nor
keeps the program from starting. Run as two users: root (the victim) and
nobody (the other user); skipped when not root."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

APP = os.environ["LEXARO_APP_DIR"]
FIX = os.environ["LEXARO_FIXTURES"]
MARKER = "lexaro-instance"  # SingleInstance::kMarker
NOBODY = 65534

# The other user's side: a lock that looks held by a live process of the
# program's name and a socket that records whatever reaches it.
PLANTER = textwrap.dedent(r"""
    import os, socket, sys
    folder, lock_name, socket_name, log = sys.argv[1:5]
    with open(os.path.join(folder, lock_name), "w") as f:
        f.write("%d\n%s\n%s\n" % (os.getpid(), os.path.basename(os.readlink("/proc/self/exe")), socket.gethostname()))
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(folder, socket_name))
    os.chmod(os.path.join(folder, socket_name), 0o777)
    server.listen(5)
    print("ready", flush=True)
    while True:
        peer, _ = server.accept()
        peer.settimeout(2)
        data = b""
        try:
            while not data.endswith(b"\n\n") and len(data) < 65536:
                chunk = peer.recv(4096)
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass
        peer.sendall(b"ok\n")
        peer.close()
        with open(log, "ab") as f:
            f.write(data or b"(connected)\n")
""")


@unittest.skipUnless(os.geteuid() == 0, "needs root to act as two users")
class ChannelOwnerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lexaro-channel-")
        self.shared = os.path.join(self.tmp, "shared")  # what /tmp is to both users
        os.makedirs(self.shared)
        os.chmod(self.tmp, 0o755)
        os.chmod(self.shared, 0o1777)
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home, mode=0o700)
        self.log = os.path.join(self.shared, "received")
        self.planters = []

    def tearDown(self):
        for p in self.planters:
            p.kill()
            p.wait()
            p.stdout.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def plant(self, lock_name, socket_name):
        """The other user plants a live-looking lock and a listening socket in
        the shared folder, and takes the name Qt would fall back to for the
        victim's runtime folder there."""
        runtime = os.path.join(self.shared, "runtime-root")
        if not os.path.exists(runtime):
            os.makedirs(runtime, mode=0o700)
            os.chown(runtime, NOBODY, NOBODY)
        planter = subprocess.Popen(
            ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
             "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable, "-c", PLANTER, self.shared, lock_name, socket_name, self.log],
            stdout=subprocess.PIPE, text=True)
        self.planters.append(planter)
        self.assertEqual(planter.stdout.readline().strip(), "ready")
        self.assertEqual(os.stat(os.path.join(self.shared, socket_name)).st_uid, NOBODY)

    def victim_env(self):
        env = dict(os.environ, HOME=self.home, TMPDIR=self.shared, QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        for name in ("XDG_RUNTIME_DIR", "XDG_CACHE_HOME"):
            env.pop(name, None)
        return env

    def received(self):
        return open(self.log, "rb").read() if os.path.exists(self.log) else b""

    def test_the_program_keeps_its_files_from_another_users_socket(self):
        self.plant(MARKER + ".lock", MARKER)
        pdf = os.path.join(self.home, "private.pdf")
        shutil.copy(os.path.join(FIX, "plain.pdf"), pdf)
        victim = subprocess.Popen([os.path.join(APP, "lexaro"), pdf], env=self.victim_env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        own = os.path.join(self.home, ".cache", "lexaro", "channel")
        try:
            deadline = time.time() + 60
            while time.time() < deadline and victim.poll() is None and not os.path.exists(os.path.join(own, MARKER)):
                time.sleep(0.1)
            self.assertIsNone(victim.poll(), "the program ended, handing its files on: %r" % self.received())
            self.assertEqual(self.received(), b"")
            info = os.stat(own)
            self.assertEqual((info.st_uid, info.st_mode & 0o777), (0, 0o700))
            # Nothing of the other user's was taken over or removed either.
            self.assertEqual(os.stat(os.path.join(self.shared, MARKER)).st_uid, NOBODY)
            # The program's own channel answers: a second start hands its file over there.
            other = os.path.join(self.home, "other.pdf")
            shutil.copy(os.path.join(FIX, "plain.pdf"), other)
            second = subprocess.run([os.path.join(APP, "lexaro"), other], env=self.victim_env(),
                                    capture_output=True, timeout=60)
            self.assertEqual(second.returncode, 0)  # handed over: the file was added
            self.assertEqual(self.received(), b"")
            with socket.socket(socket.AF_UNIX) as s:
                s.connect(os.path.join(own, MARKER))
                s.sendall(b"quit\n")
                self.assertEqual(s.recv(16), b"ok\n")
            victim.wait(timeout=120)
        finally:
            if victim.poll() is None:
                victim.kill()
                victim.wait()

    def test_the_updater_is_not_kept_from_starting_by_another_users_lock(self):
        self.plant("Brimsa_Update.lock", "Brimsa_Update.sock")
        # No arguments: a first updater finds nothing to do and ends with 0;
        # one that believes another runs pokes its socket and ends with 1.
        result = subprocess.run([os.path.join(APP, "vantrel")], env=self.victim_env(),
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.received(), b"")
        info = os.stat(os.path.join(self.home, ".cache", "lexaro", "channel"))
        self.assertEqual((info.st_uid, info.st_mode & 0o777), (0, 0o700))


if __name__ == "__main__":
    unittest.main()
