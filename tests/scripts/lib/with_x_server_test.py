"""scripts/lib/with-x-server.sh, which wraps every CTest run and end-to-end check: whatever way its command
ends, the status comes back unchanged (128 + N for a signal, as bash reports it) and the X server it started
is gone."""

import os
import signal
import subprocess
import sys
import time
import unittest

from script_support import SCRIPTS, WATCHDOG, X_CLIENT, ScratchTest, finish_in_time, is_running

WITH_X_SERVER = SCRIPTS / "lib" / "with-x-server.sh"

# The command under the helper: notes its helper's X server and the server the helper names (X_SERVER_PID),
# connects to it when asked (with X_CLIENT), then ends as asked: "exit N", a signal name, or "wait" for a stop
# from outside.
PROBE = r'''
import os, pathlib, resource, signal, subprocess, sys
out, connect, ending = pathlib.Path(sys.argv[1]), sys.argv[2] == "connect", sys.argv[3]
def child_server(pid):
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat.split(" (")[1].startswith("Xvfb)") and stat.split(") ")[-1].split()[1] == str(os.getppid())
servers = [pid for pid in os.listdir("/proc") if pid.isdigit() and child_server(pid)]
(out / "server").write_text(" ".join(servers))
(out / "named").write_text(os.environ.get("X_SERVER_PID", ""))
if connect and subprocess.run([sys.executable, "-c", sys.argv[4]]).returncode != 0:
    sys.exit(99)
if ending.startswith("exit "):
    sys.exit(int(ending.split()[1]))
if ending == "wait":
    signal.signal(signal.SIGTERM, lambda *_: ((out / "terminated").write_text("yes"), sys.exit(0)))
    (out / "ready").write_text(str(os.getpid()))
    while True:
        signal.pause()
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
os.kill(os.getpid(), getattr(signal, ending))
'''


class WithXServerTest(ScratchTest):
    @classmethod
    def setUpClass(cls):
        # Each wait takes a second or two: one watchdog for them all, so that a helper that hangs fails the
        # whole file within about a minute.
        cls.deadline = time.monotonic() + WATCHDOG

    def start(self, name, connect, ending):
        """Starts the helper around the probe; its output goes to the file "output" of the probe's folder."""
        out = self.scratch / name
        out.mkdir()
        command = ["bash", str(WITH_X_SERVER), "--", sys.executable, "-c", PROBE, str(out), connect, ending,
                   X_CLIENT]
        with open(out / "output", "w") as output:
            # A session of its own: a helper that hangs is killed with its X server.
            return out, subprocess.Popen(command, cwd=self.scratch, stdout=output, stderr=subprocess.STDOUT,
                                         start_new_session=True)

    def expect_server_gone(self, out):
        servers = (out / "server").read_text().split()
        self.assertEqual(1, len(servers), "the command runs beside exactly one X server of its helper")
        self.assertEqual(servers[0], (out / "named").read_text(), "X_SERVER_PID names another process")
        self.assertFalse(is_running(servers[0], "Xvfb"), "the helper's X server is left running")

    def test_passes_on_the_status_of_its_command(self):
        cases = [  # name, whether the command draws, how it ends, the helper's status
            ("ends with 0", "connect", "exit 0", 0),
            ("ends with 3", "connect", "exit 3", 3),
            ("is killed", "connect", "SIGKILL", 128 + signal.SIGKILL),
            ("crashes", "connect", "SIGSEGV", 128 + signal.SIGSEGV),
            ("never connects", "-", "exit 0", 0),
        ]
        # Side by side: each has an X server of its own.
        runs = [(case, *self.start(f"case{number}", case[1], case[2])) for number, case in enumerate(cases)]
        for (name, _, _, expected), out, helper in runs:
            with self.subTest(name):
                status = finish_in_time(self, helper, f"the helper's end after its command {name}",
                                        self.deadline)
                self.assertEqual(expected, status, (out / "output").read_text())
                self.expect_server_gone(out)

    def test_a_stop_from_outside_stops_the_command_and_its_server(self):
        out, helper = self.start("stopped", "connect", "wait")
        while not (out / "ready").exists():
            self.assertIsNone(helper.poll(), "the helper ended before its command was ready")
            self.assertLess(time.monotonic(), self.deadline, "the command never got ready")
            time.sleep(0.01)
        probe = int((out / "ready").read_text())
        self.addCleanup(lambda: is_running(probe) and os.kill(probe, signal.SIGKILL))
        helper.terminate()
        status = finish_in_time(self, helper, "the helper's end after a stop from outside", self.deadline)
        self.assertEqual(128 + signal.SIGTERM, status, (out / "output").read_text())
        # The helper passes the stop on and leaves; the command ends on its own time.
        while is_running(probe) and time.monotonic() < self.deadline:
            time.sleep(0.01)
        self.assertTrue((out / "terminated").exists(), "the command was not stopped")
        self.expect_server_gone(out)

    def test_fails_without_running_its_command_when_no_server_starts(self):
        cases = [  # name, options before "--", the helper's status
            ("a screen the server refuses", ["-screen", "0", "640x480x7"], 1),
            ("no command", ["-screen", "0", "640x480x24", "--"], 2),
        ]
        for number, (name, options, expected) in enumerate(cases):
            with self.subTest(name):
                out = self.scratch / f"refused{number}"
                out.mkdir()
                command = ["bash", str(WITH_X_SERVER), *options]
                if options[-1] != "--":
                    command += ["--", sys.executable, "-c", PROBE, str(out), "connect", "exit 0", X_CLIENT]
                helper = subprocess.Popen(command, cwd=self.scratch, stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT, text=True, start_new_session=True)
                self.addCleanup(helper.stdout.close)
                status = finish_in_time(self, helper, f"the helper's end with {name}", self.deadline)
                self.assertEqual(expected, status, helper.stdout.read())
                self.assertFalse((out / "server").exists(), "the command ran")


if __name__ == "__main__":
    unittest.main()
