#!/usr/bin/env bash
# The zip's program under wine against the virtual controller built into it
# (port text "sim"): the command line's backup and compare, then the main
# window under a private Xvfb with Qt's Windows platform plugin (its
# FreeType font engine), connected
# with Enter in the port box, captured to <build>/artifacts/wine-main.png;
# then the window's whole tour (the build's window_tests.exe) on the same
# display, every screen captured to <build>/artifacts/wine_*.png.
#   scripts/windows-tour.sh <build folder> <program folder>
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
program=$(cd "$2" && pwd)
prefix=$build/wine
run() { "$src/scripts/wine-run.sh" --prefix "$prefix" "$@"; }
exec 3>&1  # the build's own output, for what run_cli says
# A command-line run. wine's own loader has been seen to die by SIGSEGV
# (exit 139, a signal no Windows program gets: wine turns the program's own
# faults into exceptions) once in many runs on a busy machine; such a run
# is tried once more, and said so, with what it may have left (OUTPUT, or
# - for none) removed first.
#   run_cli OUTPUT <program.exe> args...
run_cli() {
  local output=$1 rc=0
  shift
  run "$@" || rc=$?
  if [[ $rc -eq 139 ]]; then
    say "wine itself died by SIGSEGV running $(basename "$1") $2; trying once more" >&3
    [[ "$output" != - ]] && rm -f "$output"
    rc=0
    run "$@" || rc=$?
  fi
  return $rc
}
say() { printf '[windows] %s\n' "$*"; }
out=$build/artifacts
mkdir -p "$out"
exe=$program/k9t-tool.exe
run --init

# The built-in controller keeps what it saves beside the settings, in
# %APPDATA%\k9t: start from none.
appdata=$(find "$prefix/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Roaming' | head -n 1)
[[ -n "$appdata" ]] || { echo "no AppData\\Roaming in $prefix" >&2; exit 1; }
rm -rf "$appdata/k9t"

backup=$out/wine-backup.txt
rm -f "$backup"
run_cli "$backup" "$exe" backup --port sim --id 1 --lang en "$backup" >"$out/wine-backup.log" 2>&1 ||
  { cat "$out/wine-backup.log" >&2; echo "backup against sim under wine failed" >&2; exit 1; }
[[ -s "$backup" ]] || { echo "the backup under wine wrote no file" >&2; exit 1; }
run_cli - "$exe" compare --port sim --id 1 --lang en "$backup" >"$out/wine-compare.log" 2>&1 ||
  { cat "$out/wine-compare.log" >&2; echo "compare against sim under wine failed" >&2; exit 1; }
say "under wine against sim: $(grep -v 'read [0-9]*/' "$out/wine-backup.log" | tail -n 1); compare: no difference"

# The console form as a prompt runs it: "k9t-tool" typed in cmd is
# k9t-tool.com (.COM before .EXE), which cmd waits for, whose output is on
# cmd's console and whose exit code is cmd's.
#   cmd_run EXPECTED-EXIT OUTPUT ARGS...
cmd_run() {
  local expected=$1 output=$2 rc=0
  shift 2
  (cd "$program" && run cmd /c k9t-tool "$@") >"$output" 2>&1 || rc=$?
  if [[ $rc -eq 139 ]]; then
    say "wine itself died by SIGSEGV running cmd /c k9t-tool $1; trying once more" >&3
    rc=0
    (cd "$program" && run cmd /c k9t-tool "$@") >"$output" 2>&1 || rc=$?
  fi
  if [[ $rc -ne $expected ]]; then
    cat "$output" >&2
    echo "cmd /c k9t-tool $*: exit code $rc, not $expected" >&2
    exit 1
  fi
}
console=$out/wine-cmd
rm -rf "$console"
mkdir -p "$console"
cmd_run 0 "$console/version.txt" --version
grep -q '^k9t-tool ' "$console/version.txt" || { cat "$console/version.txt" >&2; exit 1; }
cmd_run 0 "$console/scan.txt" scan --port sim --lang en
# The built-in controller has no baud rate on a wire: "ID 1", without one
# (and cmd ends its lines with CR LF).
grep -Eq $'^ID 1([ ,\r]|$)' "$console/scan.txt" || { cat "$console/scan.txt" >&2; echo "cmd /c k9t-tool scan printed no controller" >&2; exit 1; }
cmd_run 0 "$console/backup.txt" backup --port sim --id 1 --lang en "$console/backup.json"
[[ -s "$console/backup.json" ]] || { echo "cmd /c k9t-tool backup wrote no file" >&2; exit 1; }
cmd_run 0 "$console/compare-same.txt" compare --port sim --id 1 --lang en "$console/backup.json"
# The same file with the microstep of motor 1 changed: a difference, exit 1.
python3 - "$console/backup.json" "$console/changed.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
for register in data["registers"]:
    if register["number"] == 40002:
        register["value"] = 16 if register["value"] != 16 else 32
json.dump(data, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False, indent=4)
PY
cmd_run 1 "$console/compare-changed.txt" compare --port sim --id 1 --lang en "$console/changed.json"
grep -q '40002' "$console/compare-changed.txt" ||
  { cat "$console/compare-changed.txt" >&2; echo "cmd /c k9t-tool compare named no difference" >&2; exit 1; }
cmd_run 2 "$console/usage.txt" compare --port sim --lang en
say "cmd /c k9t-tool under wine (k9t-tool.com): --version 0, scan 0 ("$(grep "^ID " "$console/scan.txt" | head -n 1)"), backup 0, compare 0 when equal, 1 when different, 2 for a usage error"

# The window: the remembered connection is the built-in controller.
mkdir -p "$appdata/k9t"
printf '[connection]\r\nport=sim\r\nid=1\r\nbaud=9600\r\n' >"$appdata/k9t/k9t-tool.ini"
# Xvfb picks a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/wine-display" \
  >"$out/wine-xvfb.log" 2>&1 &
xvfb=$!
display=
for _ in $(seq 50); do
  display=$(cat "$out/wine-display" 2>/dev/null || true)
  [[ -n "$display" ]] && break
  sleep 0.2
done
[[ -n "$display" ]] || { cat "$out/wine-xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
display=:$display
tool=
cleanup() {
  [[ -n "$tool" ]] && kill "$tool" 2>/dev/null
  # The program's process lives in the prefix's wine server: end them both.
  run --server -k 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
# The wine server of the command-line runs keeps a desktop without a display:
# the window must start a new one on this display.
run --server -k 2>/dev/null || true
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
# Qt's FreeType font engine: with the GDI one, wine draws no text in line
# edits (the labels and buttons it draws).
run "$exe" -platform windows:fontengine=freetype >"$out/wine-window.log" 2>&1 &
tool=$!
window=
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  sleep 0.5
done
[[ -n "$window" ]] || { cat "$out/wine-window.log" >&2; echo "no window of k9t-tool.exe under wine" >&2; exit 1; }
sleep 3
# Enter in the port box presses "设定".
xdotool windowfocus "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" Return
sleep 5
import -window root "$out/wine-main.png"
say "the main window under wine connected to sim: $out/wine-main.png"

# The whole tour, as the Linux build's real-window test makes it: every
# screen from the main one and back, the auto-run monitor following a
# running project, its plot zoomed with its menu open, and the traffic
# monitor, each captured. It is the build's window_tests.exe (the program's
# screens and host, built into a test), on the same display.
kill "$tool" 2>/dev/null || true
run --server -k 2>/dev/null || true
tool=
rm -f "$out"/wine_*.png
tour_rc=0
timeout 600 "$src/scripts/wine-run.sh" --prefix "$prefix" --path "$build/qt/install/bin" --mingw \
  "$build/window_tests.exe" -platform windows:fontengine=freetype >"$out/wine-tour.log" 2>&1 || tour_rc=$?
if [[ $tour_rc -ne 0 ]] || ! grep -q '^\[  PASSED  \] 1 test' "$out/wine-tour.log"; then
  tail -n 40 "$out/wine-tour.log" >&2
  echo "the window's tour under wine failed (exit $tour_rc): $out/wine-tour.log" >&2
  exit 1
fi
shots=("$out"/wine_*.png)
say "the window's tour under wine against sim: ${#shots[@]} screens captured ($out/wine_*.png)"
