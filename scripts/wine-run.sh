#!/usr/bin/env bash
# Runs a program of the Windows cross build under wine, in a wine prefix of
# the build's own, with the folders that hold the DLLs it needs on its path.
# The cross build gives it to CMake as the emulator for its tests.
#   scripts/wine-run.sh --prefix <wine prefix> [--path <folder>]... [--mingw] <program.exe> [args]
#   scripts/wine-run.sh --prefix <wine prefix> --init     makes the prefix, once
#   scripts/wine-run.sh --prefix <wine prefix> --server -w|-k
#                                      waits for the prefix's wine server to end, or ends it
# --mingw puts the folders of mingw-w64's runtime DLLs (libstdc++, winpthread)
# on the path.
# wine passes no environment variable that begins with QT_ to the program:
# give Qt's options on the command line (-platform offscreen).
set -euo pipefail
prefix=
paths=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --path) paths+=("$2"); shift 2 ;;
    --mingw)
      for dll in libstdc++-6.dll libwinpthread-1.dll; do
        paths+=("$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")")
      done
      shift ;;
    *) break ;;
  esac
done
[[ -n "$prefix" && $# -gt 0 ]] || { echo "usage: $0 --prefix <dir> [--path <dir>]... <program> [args]" >&2; exit 2; }

wine=$(command -v wine64 || true)
[[ -n "$wine" ]] || wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine=$(command -v wine || true)
[[ -n "$wine" && -x "$wine" ]] || { echo "wine not found (Debian: wine64)" >&2; exit 1; }

export WINEPREFIX=$prefix WINEARCH=win64
# No messages of wine's own, no offer to install Mono or Gecko.
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$prefix"

server=$(dirname "$wine")/wineserver
[[ -x "$server" ]] || server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [[ "$1" == "--server" ]]; then
  exec "$server" "$2"
fi

if [[ "$1" == "--init" ]]; then
  if [[ ! -f "$prefix/.k9t-ready" ]]; then
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$server" -w
    [[ -f "$prefix/system.reg" ]] || { echo "wine made no prefix in $prefix" >&2; exit 1; }
    touch "$prefix/.k9t-ready"
  fi
  exit 0
fi

path=
for p in "${paths[@]}"; do path+="Z:${p//\//\\};"; done
export WINEPATH="$path${WINEPATH:-}"
exec "$wine" "$@"
