#!/usr/bin/env bash
# Runs the benchmarks: micro-benchmarks, then the end-to-end harness.
set -euo pipefail
build=${1:-build}
"$build/bench/micro_bench" --benchmark_min_time=0.2
"$build/bench/e2e_latency" --ticks 200 --interval 100
