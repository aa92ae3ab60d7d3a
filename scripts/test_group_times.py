#!/usr/bin/env python3
"""Measures the CTest entries of a build folder group by group: the elapsed and processor time (user and
system of every process the group ran) of each test binary's entries, of CI's own script tests and of the
other entries, for the table of what CI takes in docs/testing.md. Run it as the test stage runs, inside the
X server helper with the same environment, and on the cores being measured:

    export ALSOFT_DRIVERS=null LP_NUM_THREADS=2 && source scripts/lib/sanitizer_env.sh &&
    taskset -c 0,1 bash scripts/lib/with-x-server.sh -screen 0 1920x1080x24 -- \\
        python3 scripts/test_group_times.py build/ci [JOBS]

A group is the part of an entry's name before its first ':' (test_game, scripts, bench) or the whole name;
its entries run JOBS at a time (2 by default), one group after another, longest first as CTest orders
them. Prints a Markdown row per group, the longest first, and ends with status 1 when an entry failed.
"""
import re
import resource
import subprocess
import sys
import time


def entries(build):
    listing = subprocess.run(["ctest", "--test-dir", build, "-N"], check=True, capture_output=True,
                             text=True).stdout
    return re.findall(r"^\s*Test\s+#\d+: (\S+)$", listing, re.M)


def group_of(name):
    return name.split(":", 1)[0]


def clock(seconds):
    seconds = int(round(seconds))
    return "%d:%02d" % (seconds // 60, seconds % 60)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    build, jobs = sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else "2"
    groups = {}
    for name in entries(build):
        groups.setdefault(group_of(name), []).append(name)
    rows, failed = [], []
    for group, names in groups.items():
        pattern = "^(%s)$" % "|".join(re.escape(name) for name in names)
        started, cpu = time.monotonic(), children_cpu()
        run = subprocess.run(["ctest", "--test-dir", build, "-R", pattern, "-j", jobs, "--output-on-failure"],
                             capture_output=True, text=True)
        elapsed, cpu = time.monotonic() - started, children_cpu() - cpu
        print("%s: %d entries, %s elapsed, %s CPU%s" % (group, len(names), clock(elapsed), clock(cpu),
                                                        "" if run.returncode == 0 else ", FAILED"),
              file=sys.stderr, flush=True)
        if run.returncode != 0:
            failed.append(group)
            sys.stderr.write(run.stdout[-4000:])
        rows.append((elapsed, cpu, group, len(names)))
    print("| group | entries | elapsed | CPU |")
    print("|---|---|---|---|")
    for elapsed, cpu, group, count in sorted(rows, reverse=True):
        print("| `%s` | %d | %s | %s |" % (group, count, clock(elapsed), clock(cpu)))
    total_elapsed, total_cpu = sum(row[0] for row in rows), sum(row[1] for row in rows)
    print("| all, one group after another | %d | %s | %s |" % (sum(row[3] for row in rows), clock(total_elapsed),
                                                             clock(total_cpu)))
    if failed:
        print("failed: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
