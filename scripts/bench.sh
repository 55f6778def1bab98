#!/usr/bin/env bash
# Runs the benchmarks: the micro-benchmarks of the hot paths, then the report
# of the tool's figures side by side (reply path next to libmodbus, tick,
# CPU and memory, display costs, start time). BENCH_MINUTES sets how long
# the auto-run monitor polls (default 1; 10 for the long run).
set -euo pipefail
build=${1:-build}
"$build/bench/micro_bench" --benchmark_min_time=0.2
"$build/bench/k9t_bench" --minutes "${BENCH_MINUTES:-1}"
# The listener on a saturated 115200 line, without and with its log.
"$build/bench/listen_cost" --seconds 10
"$build/bench/listen_cost" --seconds 10 --log
