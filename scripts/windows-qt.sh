#!/usr/bin/env bash
# Qt for 64-bit Windows with mingw-w64, once, in the cross build's folder:
# Qt base from Debian's source package of the host's own Qt (so that the
# host's moc, rcc and uic serve as its tools), then Qt SerialPort and Qt
# Charts from Qt's source tarballs of the same version in third-party/.
# A prebuilt prefix of exactly that, qt-<version>-win64-mingw.tar.xz in
# third-party/, is unpacked instead when its sha256 is the one below and
# its build key (its .base-done stamp) is the one this script would build;
# otherwise Qt is built from its sources, and the script says why.
#   scripts/windows-qt.sh <build folder> [jobs]
# Leaves the installed Qt in <build folder>/qt/install and prints nothing
# when each part is already there (a stamp per part, written last).
# Environment: K9T_THIRD_PARTY, the folder with the tarballs (default: the
# shared/third-party folder beside the checkout); K9T_QT_PREBUILT=0 builds
# from the sources even when the prebuilt prefix is there.
set -euo pipefail
src_root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)/qt
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
third_party=${K9T_THIRD_PARTY:-$(cd "$src_root/.." && pwd)/shared/third-party}
prefix=$out/install
mkdir -p "$out" "$prefix"

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')
host=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
say() { printf '[windows-qt] %s\n' "$*"; }
elapsed() { echo "$(( $(date +%s) - $1 )) s"; }

# Qt base: Debian's source package of the installed qt6-base-dev, with the
# modules the program uses (Core, Gui, Widgets, Network for the TCP lines,
# Test for its tests). OpenGL is chosen off at the input: turning its
# feature off afterwards leaves the dynamic-GL code half in. Debian's
# tarball drops wintab.h, so tablet events are off; Direct2D stays on.
base_features=(-DINPUT_opengl=no -DFEATURE_tabletevent=OFF
  -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_vulkan=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF)
# A Qt built with other features is built again, and the modules with it.
base_key="$(dpkg-query -W -f='${source:Version}' qt6-base-dev) ${base_features[*]}"
if [[ -f $prefix/.base-done && "$(cat "$prefix/.base-done")" != "$base_key" ]]; then
  say "the cached Qt was built with other features: building it again"
  rm -rf "$prefix"
  mkdir -p "$prefix"
fi

# The prebuilt prefix, checked before it is used: the archive must be the
# one whose sum stands here (what it holds was made by this script from
# the same sources), and built from the same Debian source version of
# qt6-base with the same features. Its toolchain file chain-loads the
# mingw-w64 toolchain of the checkout it was built in; every configure
# against it names this checkout's own (QT_CHAINLOAD_TOOLCHAIN_FILE).
prebuilt=$third_party/qt-$qt_version-win64-mingw.tar.xz
prebuilt_sha256=df77299bbc7002020568b6a97a82b8a8a48b9c10f2bbad750145132094d00eb3
stamps=(.base-done .serialport-done .charts-done)
complete() { local s; for s in "${stamps[@]}"; do [[ -f $1/$s ]] || return 1; done; }
if ! complete "$prefix"; then
  why=
  if [[ "${K9T_QT_PREBUILT:-1}" == 0 ]]; then
    why="K9T_QT_PREBUILT=0"
  elif [[ ! -f $prebuilt ]]; then
    why="there is no prebuilt Qt at $prebuilt"
  else
    say "checking the prebuilt Qt $prebuilt"
    sum=$(sha256sum "$prebuilt" | cut -d' ' -f1)
    if [[ "$sum" != "$prebuilt_sha256" ]]; then
      why="the prebuilt Qt's sha256 is $sum, not $prebuilt_sha256"
    else
      key=$(tar -xJOf "$prebuilt" ./.base-done 2>/dev/null || true)
      if [[ "$key" != "$base_key" ]]; then
        why="the prebuilt Qt was built as \"${key:-(no build key)}\", this build needs \"$base_key\""
      fi
    fi
  fi
  if [[ -z "$why" ]]; then
    start=$(date +%s)
    rm -rf "$prefix" "$out/unpack"
    mkdir -p "$out/unpack"
    tar -xJf "$prebuilt" -C "$out/unpack" ||
      { rm -rf "$out/unpack"; echo "could not unpack $prebuilt" >&2; exit 1; }
    complete "$out/unpack" ||
      { rm -rf "$out/unpack"; echo "$prebuilt lacks the stamps ${stamps[*]}" >&2; exit 1; }
    mv "$out/unpack" "$prefix"
    say "Qt for Windows: unpacked the prebuilt $(basename "$prebuilt") (sha256 and build key match): $(elapsed "$start")"
  else
    say "building Qt for Windows from its sources: $why"
  fi
fi
if [[ ! -f $prefix/.base-done ]]; then
  start=$(date +%s)
  source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
  rm -rf "$out/source" "$out/build-base"
  mkdir -p "$out/source"
  say "fetching the sources of qt6-base $source_version"
  # A mirror that fails for a moment is tried again.
  for try in 1 2 3; do
    (cd "$out/source" && apt-get source -q "qt6-base=$source_version" >fetch.log 2>&1) && break
    [[ $try -eq 3 ]] && { cat "$out/source/fetch.log" >&2; exit 1; }
    say "apt-get source failed; trying again in 20 s"; sleep 20
    find "$out/source" -mindepth 1 -maxdepth 1 ! -name fetch.log -exec rm -rf {} +
  done
  base_src=$(find "$out/source" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
  [[ -n "$base_src" ]] || { echo "apt-get source left no qt6-base folder" >&2; exit 1; }
  say "configuring Qt base $qt_version for Windows"
  cmake -S "$base_src" -B "$out/build-base" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$src_root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${host[@]}" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    "${base_features[@]}" \
    >"$out/configure-base.log" 2>&1 || { tail -n 40 "$out/configure-base.log" >&2; exit 1; }
  say "building Qt base on $jobs jobs"
  cmake --build "$out/build-base" -j "$jobs" >"$out/build-base.log" 2>&1 ||
    { tail -n 40 "$out/build-base.log" >&2; exit 1; }
  cmake --install "$out/build-base" >"$out/install-base.log" 2>&1 ||
    { tail -n 40 "$out/install-base.log" >&2; exit 1; }
  rm -rf "$out/build-base"
  printf '%s\n' "$base_key" >"$prefix/.base-done"
  say "Qt base: $(elapsed "$start")"
fi

# A Qt module from Qt's own source tarball, against that Qt base.
module() {
  local name=$1
  [[ -f $prefix/.$name-done ]] && return 0
  local start tarball
  start=$(date +%s)
  tarball=$third_party/qt$name-everywhere-src-$qt_version.tar.xz
  [[ -f $tarball ]] || { echo "missing $tarball (Qt's source of Qt $name $qt_version)" >&2; exit 1; }
  rm -rf "$out/source/qt$name-everywhere-src-$qt_version" "$out/build-$name"
  mkdir -p "$out/source"
  tar -xJf "$tarball" -C "$out/source"
  say "configuring and building Qt $name on $jobs jobs"
  cmake -S "$out/source/qt$name-everywhere-src-$qt_version" -B "$out/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" "${host[@]}" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$src_root/cmake/mingw-w64.cmake" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    >"$out/configure-$name.log" 2>&1 || { tail -n 40 "$out/configure-$name.log" >&2; exit 1; }
  cmake --build "$out/build-$name" -j "$jobs" >"$out/build-$name.log" 2>&1 ||
    { tail -n 40 "$out/build-$name.log" >&2; exit 1; }
  cmake --install "$out/build-$name" >"$out/install-$name.log" 2>&1 ||
    { tail -n 40 "$out/install-$name.log" >&2; exit 1; }
  rm -rf "$out/build-$name" "$out/source/qt$name-everywhere-src-$qt_version"
  touch "$prefix/.$name-done"
  say "Qt $name: $(elapsed "$start")"
}
module serialport
module charts

# The cross-built Qt has no translations: the host's Qt of the same version
# has its Chinese ones (the dialog buttons), where the program and its
# tests look for Qt's.
if [[ ! -f $prefix/translations/qtbase_zh_CN.qm ]]; then
  qm=/usr/share/qt6/translations/qtbase_zh_CN.qm
  [[ -f $qm ]] || { echo "missing $qm (Debian: qt6-translations-l10n)" >&2; exit 1; }
  mkdir -p "$prefix/translations"
  cp "$qm" "$prefix/translations/"
fi
