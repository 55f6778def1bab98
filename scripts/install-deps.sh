#!/usr/bin/env bash
# Installs the Debian packages the program needs, when any of them is
# missing. Runs apt-get as root, or through sudo.
#   scripts/install-deps.sh          what the tool and every test need
#   scripts/install-deps.sh demo     only what building and running the tool
#                                    and the virtual controller need
#   scripts/install-deps.sh windows  what the Windows cross build needs (make
#                                    windows): mingw-w64, wine, NSIS, and the
#                                    source entries apt-get source needs for
#                                    Qt's own sources
#   scripts/install-deps.sh --list demo|tests|windows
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
  socat mbpoll poppler-utils
  xvfb xauth x11-utils imagemagick xdotool openbox
  dpkg-dev desktop-file-utils
  clang libclang-rt-14-dev
)
# The Windows cross build (make windows): the compiler, the program's tests
# and its installer under wine, the zip; Qt for Windows is built from the
# sources of the same Qt as the host's (scripts/windows-qt.sh), whose moc,
# rcc, uic and lrelease serve as its host tools.
windows_packages=(
  g++-mingw-w64-x86-64-posix wine64 nsis zip xz-utils dpkg-dev python3 python3-pefile
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  googletest cmake ninja-build make
  xvfb xauth x11-utils imagemagick xdotool fonts-wqy-microhei fonts-dejavu-core fontconfig
)

# apt-get source needs a source entry: one per binary entry of this
# release, copied from the machine's own sources with the same URIs,
# suites, components and keys (nothing else names an archive).
add_source_entries() {
  local list=/etc/apt/sources.list.d/k9t-deb-src.sources
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n "$codename" ]] || { echo "no VERSION_CODENAME in /etc/os-release" >&2; return 1; }
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base$'; then
    return 0
  fi
  local entries
  entries=$(python3 - "$codename" <<'PY'
import glob, re, sys
codename = sys.argv[1]
out = []
# deb822 files: every stanza of Types deb whose suites hold the release.
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    if path.endswith('k9t-deb-src.sources'):
        continue
    for stanza in re.split(r'\n\s*\n', open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith('#') or ':' not in line or line[0].isspace():
                continue
            key, value = line.split(':', 1)
            fields[key.strip()] = value.strip()
        if 'deb' not in fields.get('Types', '').split():
            continue
        if fields.get('Enabled', 'yes').lower() == 'no':
            continue
        if codename not in fields.get('Suites', '').split():
            continue
        lines = ['Types: deb-src']
        for key in ('URIs', 'Suites', 'Components', 'Signed-By'):
            if key in fields:
                lines.append(f'{key}: {fields[key]}')
        out.append('\n'.join(lines))
# One-line files: "deb [options] URI suite components".
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        text = open(path).read()
    except OSError:
        continue
    for line in text.splitlines():
        words = line.split('#', 1)[0].split()
        if len(words) < 3 or words[0] != 'deb':
            continue
        rest = words[1:]
        options = []
        if rest[0].startswith('['):
            while rest and not rest[0].endswith(']'):
                options.append(rest.pop(0))
            options.append(rest.pop(0))
        if len(rest) >= 2 and rest[1] == codename:
            out.append(' '.join(['deb-src'] + options + rest))
print('\n\n'.join(out))
PY
)
  [[ -n "$entries" ]] || { echo "no binary entry for $codename in the apt sources to copy" >&2; return 1; }
  local tmp
  tmp=$(mktemp)
  if grep -q '^deb-src ' <<<"$entries"; then
    list=/etc/apt/sources.list.d/k9t-deb-src.list
  fi
  printf '%s\n' "$entries" >"$tmp"
  echo "adding source entries: $list"
  "${as_root[@]}" install -m 644 "$tmp" "$list"
  rm -f "$tmp"
  # Only the new entries are read again.
  "${as_root[@]}" apt-get update -q -o Dir::Etc::sourcelist="$list" \
    -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base$' || {
    echo "apt has no source package qt6-base after adding $list" >&2; return 1; }
}

if [[ "${1:-}" == "--list" ]]; then
  case "${2:-}" in
    demo) printf '%s\n' "${demo_packages[@]}" ;;
    tests) printf '%s\n' "${test_packages[@]}" ;;
    windows) printf '%s\n' "${windows_packages[@]}" ;;
    *) echo "usage: $0 --list demo|tests|windows" >&2; exit 2 ;;
  esac
  exit 0
fi
case "${1:-}" in
  demo) packages=("${demo_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  "") packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [demo | windows | --list demo|tests|windows]" >&2; exit 2 ;;
esac

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "installing: ${missing[*]}"
  if [[ ${#as_root[@]} -gt 0 ]] && ! command -v sudo >/dev/null; then
    echo "need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # A mirror that fails for a moment is tried again.
  for try in 1 2 3; do
    "${as_root[@]}" apt-get update -q && "${as_root[@]}" apt-get install -y -q \
      --no-install-recommends "${missing[@]}" && break
    [[ $try -eq 3 ]] && exit 1
    echo "apt-get failed; trying again in 20 s" >&2; sleep 20
  done
fi
if [[ "${1:-}" == "windows" ]]; then
  add_source_entries
fi
