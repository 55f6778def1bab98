#!/usr/bin/env bash
# Starts the virtual controller as port 4 and the tool against it; ends the
# virtual controller when the tool exits.
set -euo pipefail
build=${1:-build}
sim="$build/sim/k9t-sim"
tool="$build/app/k9t-tool"

run=$(mktemp -d)
"$sim" --state "$run/controller.state" >"$run/sim.out" 2>"$run/sim.err" &
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$run"; }
trap cleanup EXIT INT TERM

device=""
for _ in $(seq 50); do
  device=$(sed -n 's/^k9t-sim: device //p' "$run/sim.out" | head -n 1)
  [[ -n "$device" ]] && break
  sleep 0.1
done
if [[ -z "$device" ]]; then
  echo "the virtual controller did not start:" >&2
  cat "$run/sim.err" >&2
  exit 1
fi
export K9T_PORT_4="$device"
echo "virtual controller: slave 1 at 9600,N,8,1 on $device, reached as port 4"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "no display: set DISPLAY (or start Xvfb) to see the tool's window" >&2
  exit 1
fi
echo "press \"设定\" with the design values (port 4, device ID 1, 9600) to connect"
"$tool"
