"""What the tests of the CI scripts share: the repository's folders, the hang limit and the watchdog, scratch
folders and bash runs of a script. CTest puts this folder on PYTHONPATH; by hand:
    PYTHONPATH=tests/scripts python3 tests/scripts/lib/with_x_server_test.py
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]
SCRIPTS = REPOSITORY / "scripts"
# The one bound on every wait of the checks, the same as the scripts' own.
HANG_LIMIT = int(re.search(r"^hang_limit=(\d+)$", (SCRIPTS / "lib" / "hang_limit.sh").read_text(), re.M)[1])
# A bound of its own for a wait of a test whose good path takes seconds: a fault that makes it hang fails the
# test after about a minute, naming what it waited for, instead of after the hang limit.
WATCHDOG = 60
# A program for python3 -c: an X client that opens the display named by DISPLAY (through libX11, which
# the game loads too) and closes it again; it ends with 0 when it could.
X_CLIENT = """
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = x11.XOpenDisplay(None)
sys.exit(1 if not display else x11.XCloseDisplay(ctypes.c_void_p(display)))
"""


def run_bash(script, *arguments, env=None, cwd=None):
    """Runs script with bash under set -euo pipefail, as CI's scripts run; returns the finished process."""
    return subprocess.run(["bash", "-c", "set -euo pipefail\n" + script, "bash", *map(str, arguments)],
                          capture_output=True, text=True, timeout=HANG_LIMIT, cwd=cwd,
                          env=dict(os.environ, **(env or {})))


def finish_in_time(test, process, what, deadline=None):
    """Gives the status of process, a Popen started with start_new_session=True, once it has ended. One still
    running at deadline (a time.monotonic(); by default WATCHDOG seconds from now; waits that belong together
    share one) is killed with all it started (its process group, where an X server it left running is too)
    and fails test, naming what it waited for."""
    deadline = time.monotonic() + WATCHDOG if deadline is None else deadline
    try:
        # Past a shared deadline (an earlier wait hung), a quick end is still told from a hang.
        return process.wait(timeout=max(2.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    test.fail(f"watchdog: {what} did not happen within {WATCHDOG} s")


def is_running(pid, command=None):
    """Whether process pid is alive (not a zombie) and, when given, runs command."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    name, state = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2]
    return command in (None, name) and state != "Z"


class ScratchTest(unittest.TestCase):
    """A test with a scratch folder of its own, removed afterwards."""

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="script-test-"))
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def program(self, name, text, folder=None):
        """Writes an executable bash program into the scratch folder (or folder) and returns its path."""
        path = (folder or self.scratch) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("#!/usr/bin/env bash\n" + text)
        path.chmod(0o755)
        return path

    def sanitized_program(self, name, source):
        """Compiles a C program with AddressSanitizer into the scratch folder and returns its path."""
        path = self.scratch / name
        compiler = subprocess.run([os.environ.get("CC", "cc"), "-fsanitize=address", "-g", "-x", "c", "-",
                                   "-o", str(path)], input=source, capture_output=True, text=True,
                                  timeout=HANG_LIMIT)
        self.assertEqual(0, compiler.returncode, compiler.stderr)
        return path

