"""scripts/checks/gl-calls.sh: run on a build folder whose race benchmark is a tiny GL program that plants
calls in its frames (tests/checks/planted_gl_frames.c) and whose call count is built from bench/
gl_call_count.c, the check passes frames without waits, with at most 10 state queries and at most 4 buffer
uploads (maps for writing and glBufferData), and fails on a frame with any call that waits for the GPU, with
more queries, or with more uploads in a race frame (the title menu's frame has no upload limit), and when
nothing was counted."""

import os
import subprocess
import unittest

from script_support import HANG_LIMIT, REPOSITORY, SCRIPTS, ScratchTest

CHECK = SCRIPTS / "checks" / "gl-calls.sh"
RACE_RUNS = ("shipped", "lowest", "shipped, software renderer", "lowest, software renderer")
RUNS = RACE_RUNS + ("title menu",)


class GLCallsCheckTest(ScratchTest):
    def setUp(self):
        super().setUp()
        self.build = self.scratch / "build"
        (self.build / "bench").mkdir(parents=True)
        (self.build / "checks").mkdir()
        self.compile(REPOSITORY / "tests" / "checks" / "planted_gl_frames.c",
                     self.build / "bench" / "bench_race_frame", "-lGL", "-lX11")
        self.compile(REPOSITORY / "bench" / "gl_call_count.c", self.build / "checks" / "gl_call_count.so",
                     "-shared", "-fPIC", "-ldl")

    def compile(self, source, output, *options):
        command = [os.environ.get("CC", "cc"), "-O2", "-Wall", "-Wextra", "-Werror", str(source), "-o",
                   str(output)]
        compiler = subprocess.run(command + list(options), capture_output=True, text=True, timeout=HANG_LIMIT)
        self.assertEqual(0, compiler.returncode, compiler.stderr)

    def run_check(self, plant, warm_up_only=False):
        environment = dict(os.environ, PLANT=plant)
        environment.pop("PLANT_WARM_UP", None)
        if warm_up_only:
            environment["PLANT_WARM_UP"] = "1"
        return subprocess.run(["bash", str(CHECK), str(self.build)], capture_output=True, text=True,
                              timeout=HANG_LIMIT, env=environment)

    def test_passes_frames_that_neither_wait_nor_ask_too_much(self):
        cases = [  # name, planted calls, in the warm-up frames only
            ("nothing planted", "", False),
            ("ten queries, the most allowed", "queries=6,loaded-queries=4", False),
            ("pixels read into a pixel-pack buffer", "pack-read", False),
            ("a buffer mapped for writing", "map-write", False),
            ("four uploads, the most allowed", "uploads=2,map-write", False),
            ("a read-back before the steady frames", "read-back,queries=20", True),
        ]
        for name, plant, warm_up_only in cases:
            with self.subTest(name):
                run = self.run_check(plant, warm_up_only)
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                for settings in RUNS:
                    self.assertIn(f"gl-calls: {settings}: 4 frames, at most", run.stdout)
                self.assertNotIn("FAIL", run.stdout)

    def test_fails_on_a_wait_for_the_gpu_or_too_many_queries(self):
        cases = [  # name, planted calls, the call or problem the check must name
            ("pixels read into client memory", "read-back", "wait glReadPixels: 1 a frame"),
            ("a texture read into client memory", "texture-read", "wait glGetTexImage: 1 a frame"),
            ("glFinish", "finish", "wait glFinish: 1 a frame"),
            ("a query result", "query-result", "wait glGetQueryObjectuiv: 1 a frame"),
            ("a buffer mapped for reading", "map-read", "wait glMapBufferRange:read: 1 a frame"),
            ("eleven queries linked by name", "queries=11", "more than 10 state queries"),
            ("eleven queries, some loaded through glXGetProcAddress", "queries=5,loaded-queries=6",
             "query glGetUniformLocation: 6 a frame"),
        ]
        for name, plant, named in cases:
            with self.subTest(name):
                run = self.run_check(plant)
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                for settings in RUNS:
                    self.assertIn(f"gl-calls: {settings}: FAIL", run.stdout)
                self.assertIn(named, run.stdout)

    def test_fails_on_more_than_four_uploads_in_a_race_frame(self):
        cases = [  # name, planted calls, the call the check must name
            ("five buffers re-specified", "uploads=5", "upload glBufferData: 5 a frame"),
            # The mapped buffer is specified first: four re-specified and one map.
            ("three re-specified, a fourth mapped", "uploads=3,map-write", "upload glMapBufferRange: 1 a frame"),
        ]
        for name, plant, named in cases:
            with self.subTest(name):
                run = self.run_check(plant)
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                for settings in RACE_RUNS:
                    self.assertIn(f"gl-calls: {settings}: FAIL: a frame maps or re-specifies buffers more than 4 "
                                  "times", run.stdout)
                self.assertNotIn("gl-calls: title menu: FAIL", run.stdout)
                self.assertIn(named, run.stdout)

    def test_fails_when_nothing_was_counted(self):
        # A library that counts nothing and writes no report in the count's place.
        stand_in = self.scratch / "stand_in.c"
        stand_in.write_text("int gl_call_count_stand_in;\n")
        self.compile(stand_in, self.build / "checks" / "gl_call_count.so", "-shared", "-fPIC")
        run = self.run_check("")
        self.assertEqual(1, run.returncode, run.stdout + run.stderr)
        self.assertIn("gl-calls: shipped: no frame was counted", run.stdout)

    def test_fails_without_the_count(self):
        (self.build / "checks" / "gl_call_count.so").unlink()
        run = self.run_check("")
        self.assertEqual(1, run.returncode, run.stdout + run.stderr)
        self.assertIn("build the gl_call_count target", run.stderr)


if __name__ == "__main__":
    unittest.main()
