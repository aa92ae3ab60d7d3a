# Sourced by scripts/checks/fuzz.sh: runs libFuzzer targets side by side and judges them.
# run_fuzzers BINARIES ARTIFACTS SECONDS LINE... runs BINARIES/fuzz_NAME for each LINE "NAME DISPLAY SEED..."
# for SECONDS, as many at once as there are cores, each on a corpus copied from its seed files and folders;
# DISPLAY "x" runs it in an X server of its own. An input that takes more than 10 s counts as a hang, and a
# run that outlives its time by fuzz_grace seconds (60 unless set) is stopped and fails. Then it prints each
# target's result and returns 1 when any did not end cleanly (a crash, a broken round trip, a hang, a run
# that outlived its time or could not start): its output is shown, and the input that broke it, kept under
# ARTIFACTS, is printed in hex. A NAME ending in ":N" runs N seconds when that is less than SECONDS (a small
# reader that its seeds and a few seconds cover). Expects here (the repository's root) and work (a scratch
# folder) to be set.
run_fuzzers() {
  local binaries="$1" artifacts="$2" seconds="$3"
  shift 3
  local line name display seeds corpus running=0 status=0 input run_seconds
  for line in "$@"; do
    read -r name display seeds <<< "$line"
    run_seconds="$seconds"
    if [[ "$name" == *:* ]]; then
      [ "${name#*:}" -lt "$seconds" ] && run_seconds="${name#*:}"
      name="${name%%:*}"
    fi
    corpus="$work/$name"
    mkdir -p "$corpus"
    # shellcheck disable=SC2086
    find $seeds -type f -exec cp {} "$corpus"/ \;
    rm -f "$artifacts/$name"-*
    local runner=()
    if [ "$display" = x ]; then runner=(bash "$here/scripts/lib/with-x-server.sh" -screen 0 640x480x24 --); fi
    echo "== fuzz_$name for ${run_seconds}s"
    # Standard output is closed for the target: error reports of bad input would flood the log.
    ( code=0
      timeout --verbose --kill-after=10 "$((run_seconds + ${fuzz_grace:-60}))" "${runner[@]}" "$binaries/fuzz_$name" \
        -max_total_time="$run_seconds" -timeout=10 -close_fd_mask=1 -max_len=8192 \
        -artifact_prefix="$artifacts/$name-" "$corpus" >"$work/$name.log" 2>&1 </dev/null || code=$?
      echo "$code" >"$work/$name.status" ) &
    running=$((running + 1))
    if [ "$running" -ge "$(nproc)" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait

  for line in "$@"; do
    read -r name _ <<< "$line"
    name="${name%%:*}"
    echo "== fuzz_$name"
    local code
    code=$(cat "$work/$name.status")
    if [ "$code" = 0 ]; then
      grep -E "^Done [0-9]+ runs" "$work/$name.log" || true
    else
      status=1
      # timeout says when it stops a run (its status is then 124, or 137 after a kill, which a target that
      # dies by itself may end with too).
      if grep -q "^timeout: sending signal" "$work/$name.log"; then
        echo "fuzz_$name outlived its time by more than ${fuzz_grace:-60}s and was stopped"
      else
        echo "fuzz_$name ended with status $code"
      fi
      tail -n 60 "$work/$name.log"
      for input in "$artifacts/$name"-*; do
        [ -e "$input" ] || continue
        echo "-- $input"
        od -An -tx1 -v "$input" | head -n 64
      done
    fi
  done
  return "$status"
}
