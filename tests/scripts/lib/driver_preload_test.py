"""scripts/lib/driver_preload.sh: the preload list for a program under Xvfb keeps the software GL driver
loaded, after the sanitizer runtime when the program has one (the runtime must come first, or the program
refuses to start)."""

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


if __name__ == "__main__":
    unittest.main()
