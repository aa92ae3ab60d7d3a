"""scripts/lib/frame_record.sh: a check waits for the frames the frame lock records, as long as the program
runs, and no longer than the program does."""

import unittest

from script_support import SCRIPTS, ScratchTest, run_bash

# The record holds three frames; a program adds some (then stays until the check is done, or ends), and the
# check waits for five.
WAIT = f'''source "{SCRIPTS}/lib/hang_limit.sh"
source "{SCRIPTS}/lib/frame_record.sh"
record="$1"
printf '1\\n2\\n3\\n' > "$record"
( for _ in $(seq 1 "$2"); do echo frame >> "$record"; done; [ "$3" = stays ] && exec tail -f /dev/null ) &
program=$!
status=0
await_frames "$record" "$program" 5 || status=$?
kill "$program" 2>/dev/null || true
echo "$status $(frames_shown "$record")"
'''


class FrameRecordTest(ScratchTest):
    def test_waits_for_the_frames_while_the_program_runs(self):
        cases = [  # name, frames the program adds, whether it stays, the status and the frames at the end
            ("the program shows the frames", 2, "stays", "0 5"),
            ("the program shows more", 4, "stays", "0 7"),
            ("the program ends one frame short", 1, "ends", "1 4"),
            ("the program ends after the frames", 2, "ends", "0 5"),
        ]
        for name, frames, fate, expected in cases:
            with self.subTest(name):
                run = run_bash(WAIT, self.scratch / "record", frames, fate)
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(expected, run.stdout.strip())


if __name__ == "__main__":
    unittest.main()
