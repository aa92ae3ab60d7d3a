"""scripts/checks/gl-calls.sh: run on a build folder whose race benchmark is a tiny GL program that plants
calls in its frames (tests/checks/planted_gl_frames.c) and whose call count is built from bench/
gl_call_count.c, the check passes frames without waits, with at most 10 state queries and at most 4 buffer
uploads (maps for writing and glBufferData), and fails on a frame with any call that waits for the GPU, with
more queries, or with more uploads in a race frame (the title menu's frame has no upload limit), with a
texture attached to a framebuffer or a texture parameter set, with a GL object made or deleted, and when
nothing was counted. The two programs
are compiled once for all cases, copied into a build folder of each test, and a test's cases run side by
side (each check run has an X server and a scratch folder of its own)."""

import os
import shutil
import subprocess
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from script_support import HANG_LIMIT, REPOSITORY, SCRIPTS, ScratchTest

CHECK = SCRIPTS / "checks" / "gl-calls.sh"
RACE_RUNS = ("shipped", "lowest", "shipped, software renderer", "lowest, software renderer")
RUNS = RACE_RUNS + ("title menu",)


def compile_program(source, output, *options):
    """Compiles a C source; gives the compiler's complaints, empty when it succeeded."""
    command = [os.environ.get("CC", "cc"), "-O2", "-Wall", "-Wextra", "-Werror", str(source), "-o", str(output)]
    compiler = subprocess.run(command + list(options), capture_output=True, text=True, timeout=HANG_LIMIT)
    return "" if compiler.returncode == 0 else compiler.stderr or f"status {compiler.returncode}"


class GLCallsCheckTest(ScratchTest):
    @classmethod
    def setUpClass(cls):
        cls.programs = Path(tempfile.mkdtemp(prefix="gl-calls-programs-"))
        cls.addClassCleanup(shutil.rmtree, cls.programs, True)
        cls.complaints = compile_program(REPOSITORY / "tests" / "checks" / "planted_gl_frames.c",
                                         cls.programs / "bench_race_frame", "-lGL", "-lX11")
        cls.complaints += compile_program(REPOSITORY / "bench" / "gl_call_count.c",
                                          cls.programs / "gl_call_count.so", "-shared", "-fPIC", "-ldl")

    def setUp(self):
        super().setUp()
        self.assertEqual("", self.complaints)
        self.build = self.scratch / "build"
        (self.build / "bench").mkdir(parents=True)
        (self.build / "checks").mkdir()
        shutil.copy2(self.programs / "bench_race_frame", self.build / "bench" / "bench_race_frame")
        shutil.copy2(self.programs / "gl_call_count.so", self.build / "checks" / "gl_call_count.so")

    def run_check(self, plant, warm_up_only=False):
        environment = dict(os.environ, PLANT=plant)
        environment.pop("PLANT_WARM_UP", None)
        if warm_up_only:
            environment["PLANT_WARM_UP"] = "1"
        return subprocess.run(["bash", str(CHECK), str(self.build)], capture_output=True, text=True,
                              timeout=HANG_LIMIT, env=environment)

    def run_checks(self, plants):
        """The check's runs with each of plants (planted calls, in the warm-up frames only), side by side."""
        with ThreadPoolExecutor(max_workers=4) as pool:
            return list(pool.map(lambda plant: self.run_check(*plant), plants))

    def test_passes_frames_that_neither_wait_nor_ask_too_much(self):
        cases = [  # name, planted calls, in the warm-up frames only
            ("nothing planted", "", False),
            ("ten queries, the most allowed", "queries=6,loaded-queries=4", False),
            ("pixels read into a pixel-pack buffer", "pack-read", False),
            ("a buffer mapped for writing", "map-write", False),
            ("four uploads, the most allowed", "uploads=2,map-write", False),
            ("a read-back before the steady frames", "read-back,queries=20", True),
        ]
        runs = self.run_checks([(plant, warm_up_only) for _, plant, warm_up_only in cases])
        for (name, _, _), run in zip(cases, runs):
            with self.subTest(name):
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
            ("a texture attached to a framebuffer", "attach",
             ("attachment glFramebufferTexture2D: 1 a frame",
              "attaches textures to framebuffers more than 0 times")),
            ("a texture parameter set", "texture-parameter",
             ("parameter glTexParameteri: 1 a frame", "sets texture parameters more than 0 times")),
            # As the skid marks did when they rebuilt their mesh whenever they changed.
            ("a buffer made and deleted", "made-buffer",
             ("creation glGenBuffers: 1 a frame", "creation glDeleteBuffers: 1 a frame",
              "makes or deletes GL objects more than 0 times")),
            ("a texture made and deleted, linked by name", "made-texture",
             ("creation glGenTextures: 1 a frame", "makes or deletes GL objects more than 0 times")),
        ]
        runs = self.run_checks([(plant,) for _, plant, _ in cases])
        for (name, _, named), run in zip(cases, runs):
            with self.subTest(name):
                self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                for settings in RUNS:
                    self.assertIn(f"gl-calls: {settings}: FAIL", run.stdout)
                for text in (named,) if isinstance(named, str) else named:
                    self.assertIn(text, run.stdout)

    def test_fails_on_more_than_four_uploads_in_a_race_frame(self):
        cases = [  # name, planted calls, the call the check must name
            ("five buffers re-specified", "uploads=5", "upload glBufferData: 5 a frame"),
            # The mapped buffer is specified first: four re-specified and one map.
            ("three re-specified, a fourth mapped", "uploads=3,map-write", "upload glMapBufferRange: 1 a frame"),
        ]
        runs = self.run_checks([(plant,) for _, plant, _ in cases])
        for (name, _, named), run in zip(cases, runs):
            with self.subTest(name):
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
        self.assertEqual("", compile_program(stand_in, self.build / "checks" / "gl_call_count.so", "-shared",
                                             "-fPIC"))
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
