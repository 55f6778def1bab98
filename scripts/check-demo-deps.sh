#!/usr/bin/env bash
# Checks that `make demo` installs none of what only the tests need: apt-get
# simulates installing the demo list (scripts/install-deps.sh demo) on a
# machine with nothing installed, as a fresh Debian would pull it in with
# every dependency, and no package of the test list may be among them.
# Exit 77 (skipped) without apt-get or without package lists.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v apt-get >/dev/null || { echo "no apt-get here: nothing to check"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/status"  # an empty dpkg database: nothing counts as installed
mapfile -t demo < <(scripts/install-deps.sh --list demo)
mapfile -t tests < <(scripts/install-deps.sh --list tests)
if ! apt-get -s -q -o Dir::State::status="$work/status" -o Debug::NoLocking=1 \
    install --no-install-recommends "${demo[@]}" > "$work/simulated" 2>&1; then
  if grep -q "Unable to locate package" "$work/simulated"; then
    echo "the package lists do not know every package (apt-get update not run?):"
    grep "Unable to locate package" "$work/simulated"
    exit 77
  fi
  cat "$work/simulated"; exit 1
fi
awk '$1 == "Inst" { print $2 }' "$work/simulated" | sort -u > "$work/pulled"
[[ -s "$work/pulled" ]] || { echo "apt-get simulated no installation"; cat "$work/simulated"; exit 1; }
status=0
for p in "${tests[@]}"; do
  if grep -qxF "$p" "$work/pulled"; then
    echo "make demo would install $p, which only the tests need"
    status=1
  fi
done
for p in "${demo[@]}"; do
  grep -qxF "$p" "$work/pulled" || { echo "the simulation misses $p of the demo list"; status=1; }
done
[[ $status == 0 ]] && echo "the demo list pulls in $(wc -l < "$work/pulled") packages, none of the test list"
exit $status
