"""scripts/lib/hang_limit.sh: the checks wait as long as the tests do (tests/support/hang_limit.h), and a
whole check's bound lies above any one of its waits."""

import re
import unittest

from script_support import REPOSITORY, SCRIPTS, run_bash


class HangLimitTest(unittest.TestCase):
    def test_the_checks_bound_their_waits_like_the_tests(self):
        run = run_bash(f'source "{SCRIPTS}/lib/hang_limit.sh"\necho "$hang_limit $hang_tenths $check_limit"')
        self.assertEqual(0, run.returncode, run.stderr)
        limit, tenths, check = map(int, run.stdout.split())
        header = (REPOSITORY / "tests" / "support" / "hang_limit.h").read_text()
        self.assertEqual(int(re.search(r"kHangLimit\{(\d+)\}", header)[1]), limit)
        self.assertEqual(10 * limit, tenths)
        self.assertGreater(check, limit)


if __name__ == "__main__":
    unittest.main()
