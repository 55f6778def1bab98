#!/usr/bin/env bash
# Runs the fuzz targets in DIR: each one not of a screen for SECONDS (or
# RUNS inputs, when given), and the screen targets (screen<N>_fuzz) for
# SECONDS between them, each its share. WHICH limits the run to the screen
# targets ("screen") or to the others ("other"); default both.
#   fuzz/run_all.sh DIR WORKDIR SECONDS [RUNS] [WHICH]
set -euo pipefail
dir=$1 work=$2 seconds=$3 runs=${4:-0} which=${5:-all}
here=$(cd "$(dirname "$0")" && pwd)
[[ -d $dir ]] || { echo "no fuzz targets in $dir (the build's target fuzz-targets, which make test builds)"; exit 1; }
mapfile -t screens < <(ls "$dir" | grep -E '^screen[0-9]+_fuzz$' | sort -V)
# (screens_fuzz: the one target all screens had before they got one each,
# left over in an older build folder.)
mapfile -t others < <(ls "$dir" | grep '_fuzz$' | grep -vE '^(screen[0-9]+|screens)_fuzz$')
rc=0
if [[ $which != screen ]]; then
  for t in "${others[@]}"; do
    "$here/run.sh" "$dir/$t" "$work" "$seconds" "$runs" || rc=1
  done
fi
if [[ $which != other && ${#screens[@]} -gt 0 ]]; then
  # Each its share, less a second for its start (the application, the
  # screen, the seeds), so that together they keep to SECONDS.
  share=$(( seconds / ${#screens[@]} - 1 ))
  [[ $share -lt 1 ]] && share=1
  for t in "${screens[@]}"; do
    "$here/run.sh" "$dir/$t" "$work" "$share" "$runs" || rc=1
  done
fi
exit $rc
