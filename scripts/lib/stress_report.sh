# Sourced by the stress scripts: judges one CTest run by its log and prints one line for it.
# stress_report RUN STATUS START_SECONDS LOG prints the run's status, time, CTest summary, longest entry and
# the load, then the failures; it returns 1 when the run failed. A test that skipped itself (no display, no
# GL context) has shown nothing, so it fails the run as in CI.
stress_report() {
  local run="$1" status="$2" start="$3" log="$4" summary longest
  if grep -q "(Skipped)" "$log"; then status=1; fi
  summary="$(grep -E "tests passed|tests failed" "$log" | tail -n 1)"
  longest="$(grep -E "Test +#" "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec/\2 \1/' |
    sort -rn | head -n 1)"
  echo "run $run: status $status, $(( $(date +%s) - start )) s, $summary; longest entry: $longest s;" \
    "load $(cut -d ' ' -f 1-3 /proc/loadavg)"
  [ "$status" = 0 ] && return 0
  grep -E "\*\*\*|Failed|Timeout|\(Skipped\)" "$log" | head -n 20
  return 1
}
