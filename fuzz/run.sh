#!/usr/bin/env bash
# Runs one fuzz target: the seeds and the regression cases from the tree,
# then new inputs for SECONDS (or until RUNS inputs, when given). New corpus
# entries and findings go under WORKDIR, never into the tree.
#   fuzz/run.sh BINARY WORKDIR SECONDS [RUNS]
set -euo pipefail
bin=$1 work=$2 seconds=$3 runs=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$bin")
[[ -x $bin ]] || { echo "$name: not built (the build's target fuzz-targets, which make test builds)"; exit 1; }
# The screen targets (screen<N>_fuzz) share the screens' seeds and regressions.
seeds=$name
[[ $name == screen*_fuzz ]] && seeds=screens_fuzz
corpus=$work/$name/corpus
findings=$work/$name/findings
mkdir -p "$corpus" "$findings" "$here/corpus/$seeds" "$here/regressions/$seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tests/sanitizers/lsan.supp:print_suppressions=0}

args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
      -artifact_prefix="$findings/" -close_fd_mask=1)
[[ $runs -gt 0 ]] && args+=(-runs="$runs")
# Qt fills caches of its own on the way (fonts, styles), so nearly every
# input of the screens target would trigger libFuzzer's leak search after it:
# there the leak check runs once, at the end.
# Their guide is the code an input reached, not how often: counted
# (libFuzzer's default), every number of ticks or answers makes a script of
# its own, and the corpus fills with near copies that slow the run (the
# figures are in the README, "Reliability runs").
[[ $name == screen*_fuzz ]] && args+=(-detect_leaks=0 -use_counters=0)

log=$work/$name/last.log
set +e
"$bin" "${args[@]}" "$corpus" "$here/corpus/$seeds" "$here/regressions/$seeds" >"$log" 2>&1
rc=$?
set -e
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
if [[ $rc -ne 0 ]]; then
  grep -v '^#[0-9]' "$log" | tail -40 || true
  echo "$name: FINDING (exit $rc); the input is in $findings; add it to fuzz/regressions/$seeds"
  exit 1
fi
echo "$name: ${execs:-?} inputs in ${seconds}s max (${rate:-?}/s), no finding; corpus $(ls "$corpus" | wc -l) entries"
