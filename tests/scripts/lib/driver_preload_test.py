"""scripts/lib/driver_preload.sh: the preload list for a program under Xvfb keeps the software GL driver
loaded, after the sanitizer runtime when the program has one (the runtime must come first, or the program
refuses to start); the frame lock joins the list after the runtime too."""

import os
import subprocess
import unittest

from script_support import SCRIPTS, ScratchTest, run_bash

DRIVER = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"


class DriverPreloadTest(ScratchTest):
    def test_lists_the_sanitizer_runtime_first_and_then_the_driver(self):
        sanitized = self.sanitized_program("sanitized", "int main(void) { return 0; }\n")
        runtime = next(line.split()[2] for line in subprocess.run(["ldd", sanitized], capture_output=True,
                       text=True).stdout.splitlines() if "libasan" in line)
        driver = [DRIVER] if os.path.exists(DRIVER) else []
        cases = [  # name, program, the preload list
            ("a program without the sanitizers", "/bin/true", driver),
            ("a sanitized program", sanitized, [runtime] + driver if driver else []),
        ]
        for name, program, expected in cases:
            with self.subTest(name):
                run = run_bash(f'source "{SCRIPTS}/lib/driver_preload.sh"\npreload="$(driver_preload "$1")"\n'
                               'echo "[$preload]"', program)
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(f"[{':'.join(expected)}]", run.stdout.strip())
                if expected:
                    started = subprocess.run([program], env=dict(os.environ, LD_PRELOAD=":".join(expected)),
                                             capture_output=True, text=True)
                    self.assertEqual(0, started.returncode, "the program starts with it: " + started.stderr)

    def test_the_frame_lock_comes_after_the_sanitizer_runtime(self):
        sanitized = self.sanitized_program("sanitized", "int main(void) { return 0; }\n")
        lock = self.scratch / "frame_lock.so"
        compiler = subprocess.run([os.environ.get("CC", "cc"), "-shared", "-fPIC", "-x", "c", "-", "-o",
                                   str(lock)], input="int frame_lock_stand_in;\n", capture_output=True,
                                  text=True)
        self.assertEqual(0, compiler.returncode, compiler.stderr)
        script = (f'source "{SCRIPTS}/lib/driver_preload.sh"\n'
                  'echo "[$(with_frame_lock "$(driver_preload "$1")" "$2")]"')
        cases = [  # name, program, whether the list starts with the sanitizer runtime
            ("a program without the sanitizers", "/bin/true", False),
            ("a sanitized program", sanitized, True),
        ]
        for name, program, sanitized_first in cases:
            with self.subTest(name):
                plain = run_bash(f'source "{SCRIPTS}/lib/driver_preload.sh"\ndriver_preload "$1"', program)
                run = run_bash(script, program, lock)
                self.assertEqual(0, run.returncode, run.stderr)
                listed = run.stdout.strip()[1:-1].split(":")
                others = [entry for entry in plain.stdout.strip().split(":") if entry]
                first = others[:1] if sanitized_first else []
                self.assertEqual(first + [str(lock)] + others[len(first):], listed)
                started = subprocess.run([program], env=dict(os.environ, LD_PRELOAD=":".join(listed)),
                                         capture_output=True, text=True)
                self.assertEqual(0, started.returncode, "the program starts with it: " + started.stderr)


if __name__ == "__main__":
    unittest.main()
