"""scripts/lib/game_session.sh, by which the checks that play the game judge its end: only a game that ends
by itself with status 0 and a log ending in the clean shutdown line passes; anything else fails the check,
and a game that does not close is stopped."""

import os
import signal
import unittest

from script_support import REPOSITORY, ScratchTest, is_running, run_bash

# A check that starts the game and waits for its end; hang_tenths bounds the wait for a game that never ends.
SESSION = f'''
here="{REPOSITORY}" work="$1" game="$2" preload="" check_name=session
source "$here/scripts/lib/game_session.sh"
hang_tenths="$3"
start_game
echo "$game_pid" > "$work/game.pid"
stop_game
echo "the game ended well"
'''

# The game's stand-in: runs where a player's installation would, writes its log and ends as told.
GAME = '''
log_folder="$XDG_CONFIG_HOME/Quillmoss/VantorraDemo/diagnostics"
[ -e data ] && [ "$(basename "$PWD")" = run ] || exit 98
mkdir -p "$log_folder"
case "$ENDING" in
  clean) printf "Started.\\nClean shutdown.\\n" > "$log_folder/debug_log.txt"; exit 0 ;;
  unclean) printf "Clean shutdown.\\nStopped.\\n" > "$log_folder/debug_log.txt"; exit 0 ;;
  no-log) exit 0 ;;
  fails) printf "Clean shutdown.\\n" > "$log_folder/debug_log.txt"; exit 3 ;;
  crashes) printf "Clean shutdown.\\n" > "$log_folder/debug_log.txt"; kill -SEGV $$ ;;
  hangs) exec tail -f /dev/null ;;
esac
'''


class GameSessionTest(ScratchTest):
    def test_only_a_clean_end_passes(self):
        game = self.program("game", GAME)
        cases = [  # name, how the game ends, what the check says when it fails
            ("a clean end", "clean", None),
            ("a log that does not end cleanly", "unclean",
             "the log does not end with the clean shutdown line"),
            ("no log", "no-log", "no log file"),
            ("a failing status", "fails", "the game ended with status 3"),
            ("a crash", "crashes", f"the game ended with status {128 + signal.SIGSEGV}"),
            ("a game that does not close", "hangs", "the game did not close after Exit"),
        ]
        for number, (name, ending, failure) in enumerate(cases):
            with self.subTest(name):
                work = self.scratch / str(number)
                work.mkdir()
                # A tenth of a second for the game that never ends, the hang limit for the others.
                tenths = "1" if ending == "hangs" else "12000"
                run = run_bash(SESSION, work, game, tenths, env={"ENDING": ending})
                if failure is None:
                    self.assertEqual(0, run.returncode, run.stderr)
                    self.assertIn("the game ended well", run.stdout)
                else:
                    self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                    self.assertIn(f"session: {failure}", run.stderr)
                    self.assertNotIn("the game ended well", run.stdout)
                game_pid = int((work / "game.pid").read_text())
                self.addCleanup(lambda pid=game_pid: is_running(pid) and os.kill(pid, signal.SIGKILL))
                self.assertFalse(is_running(game_pid), "the game is left running")


if __name__ == "__main__":
    unittest.main()
