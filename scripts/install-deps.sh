#!/usr/bin/env bash
# Installs the Debian packages the program needs, when any of them is
# missing. Runs apt-get as root, or through sudo.
#   scripts/install-deps.sh          what the tool and every test need
#   scripts/install-deps.sh demo     only what building and running the tool
#                                    and the virtual controller need
#   scripts/install-deps.sh --list demo|tests
#                                    prints one list, one name a line
set -euo pipefail

# Building and running the tool and the virtual controller (make demo).
demo_packages=(
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-translations-l10n qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libmodbus-dev
  fonts-wqy-microhei
)
# Only the tests, the benchmarks, the fuzz targets and the package (make test).
test_packages=(
  libgtest-dev googletest libbenchmark-dev
  socat mbpoll
  xvfb xauth x11-utils imagemagick
  dpkg-dev desktop-file-utils
  clang libclang-rt-14-dev
)

if [[ "${1:-}" == "--list" ]]; then
  case "${2:-}" in
    demo) printf '%s\n' "${demo_packages[@]}" ;;
    tests) printf '%s\n' "${test_packages[@]}" ;;
    *) echo "usage: $0 --list demo|tests" >&2; exit 2 ;;
  esac
  exit 0
fi
case "${1:-}" in
  demo) packages=("${demo_packages[@]}") ;;
  "") packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [demo | --list demo|tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
