"""scripts/lib/sanitizer_env.sh: from any folder it points the leak checker at the repository's suppression
list, which a sanitized program then reads."""

import os
import subprocess
import unittest

from script_support import REPOSITORY, SCRIPTS, ScratchTest, run_bash

# A hundred blocks lost: the checker scans stacks and registers conservatively, so a stale copy of the last
# pointers may keep them "reachable"; it cannot keep them all.
LEAK = ("#include <stdlib.h>\nvoid* kept;\n"
        "int main(void) { for (int i = 0; i < 100; ++i) kept = malloc(7); kept = 0; return 0; }\n")


class SanitizerEnvTest(ScratchTest):
    def test_points_the_leak_checker_at_the_suppression_list_from_any_folder(self):
        run = run_bash(f'source "{SCRIPTS}/lib/sanitizer_env.sh"\necho "$LSAN_OPTIONS"\necho "$ASAN_OPTIONS"',
                       cwd=self.scratch)
        self.assertEqual(0, run.returncode, run.stderr)
        leak_options, address_options = run.stdout.splitlines()
        options = dict(option.split("=", 1) for option in leak_options.split(":"))
        self.assertEqual(str(REPOSITORY / "tests" / "lsan.supp"), options["suppressions"])
        self.assertIn("intercept_tls_get_addr=0", address_options.split(":"))

        # A leak is reported as a leak: the checker read the list (a list it cannot read stops it instead).
        leaking = self.sanitized_program("leaking", LEAK)
        options = dict(os.environ, LSAN_OPTIONS=leak_options, ASAN_OPTIONS=address_options)
        checked = subprocess.run([leaking], capture_output=True, text=True, cwd=self.scratch, env=options)
        self.assertIn("detected memory leaks", checked.stderr, f"status {checked.returncode}")
        self.assertNotIn("failed to read suppressions file", checked.stderr)


if __name__ == "__main__":
    unittest.main()
