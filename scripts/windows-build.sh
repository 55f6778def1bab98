#!/usr/bin/env bash
# The Windows cross build (make windows): Qt for Windows once
# (scripts/windows-qt.sh, cached in the build folder), the program and its
# tests with mingw-w64, the tests under wine, then the program folder zipped
# and tried under wine against the built-in virtual controller
# (scripts/windows-tour.sh), and the NSIS installer, also tried under wine:
# a silent install and the installed program's --version.
#   scripts/windows-build.sh [build folder] [jobs]
# Environment: K9T_WINDOWS_INSTALLER=0 leaves out the installer and its try
# (says so); K9T_THIRD_PARTY as for scripts/windows-qt.sh.
# Leaves <build>/k9t-tool-<version>-win64.zip and
# <build>/k9t-tool-<version>-setup.exe.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-windows}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$build"
build=$(cd "$build" && pwd)
say() { printf '[windows] %s\n' "$*"; }
began=$(date +%s)
mark=$began
step() { local now; now=$(date +%s); say "$1: $((now - mark)) s"; mark=$now; }

"$src/scripts/windows-qt.sh" "$build" "$jobs"
step "Qt for Windows"
qt=$build/qt/install
mingw=x86_64-w64-mingw32
wine_prefix=$build/wine
emulator="$src/scripts/wine-run.sh;--prefix;$wine_prefix;--path;$qt/bin;--mingw"

# The program's icon file for its resources: the icon drawer is a program of
# ours, built here for the build host (packaging/host-icon), as the cross
# build cannot run its own.
host=$build/host-icon
cmake -S "$src/packaging/host-icon" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  >"$build/configure-host-icon.log" 2>&1 || { tail -n 20 "$build/configure-host-icon.log" >&2; exit 1; }
cmake --build "$host" >"$build/build-host-icon.log" 2>&1 ||
  { tail -n 20 "$build/build-host-icon.log" >&2; exit 1; }
icon=$host/k9t-tool.ico
"$host/k9t-draw-icon" "$host/icons" 16 24 32 48 64 128 256 --ico "$icon"
# Where this Qt's sources are, for the program folder's note on them.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')
qt_source="Qt base: Debian's source package qt6-base $(dpkg-query -W -f='${source:Version}' qt6-base-dev)
  (apt-get source qt6-base=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)); Qt SerialPort and
  Qt Charts: Qt's qtserialport-everywhere-src-$qt_version.tar.xz and
  qtcharts-everywhere-src-$qt_version.tar.xz (download.qt.io, archive/qt/${qt_version%.*}/$qt_version/submodules/).
  Built for Windows by scripts/windows-qt.sh."

# The program and its tests; the virtual controller k9t-sim, the benchmarks
# and the fuzz targets are Linux programs (libmodbus, pseudo-terminals).
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DK9T_BUILD_SIM=OFF -DK9T_BUILD_BENCH=OFF -DK9T_FUZZ=OFF \
  -DK9T_WINDOWS_ICON="$icon" -DK9T_QT_SOURCE="$qt_source" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
  -DCMAKE_INSTALL_BINDIR=. >"$build/configure.log" 2>&1 ||
  { tail -n 40 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 60 "$build/build.log" >&2; exit 1; }
if grep -q 'warning:' "$build/build.log"; then
  grep -B2 -A4 'warning:' "$build/build.log" >&2
  echo "the Windows build has warnings" >&2; exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
step "the program and its tests for Windows"

# The tests under wine: each test program is one wine process.
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" --init
# The screen tests run on Qt's offscreen plugin, which on Windows finds no
# font unless QT_QPA_FONTDIR names a folder of them, and then measures every
# caption in a stand-in. It gets the fonts wine offers the program here
# (Qt's Windows plugin under wine measures text in these, as on Linux): the
# faces fontconfig picks for Latin and for Chinese text. Wine passes no QT_
# variable from the shell: it goes into the prefix's own environment.
fonts=$build/wine-fonts
rm -rf "$fonts"
mkdir -p "$fonts"
for pattern in sans-serif sans-serif:bold sans-serif:lang=zh-cn; do
  face=$(fc-match -f '%{file}' "$pattern")
  [[ -f "$face" ]] || { echo "fontconfig offers no font for $pattern" >&2; exit 1; }
  cp -f "$face" "$fonts/"
done
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR \
  /d "Z:${fonts//\//\\}" /f >/dev/null
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" --server -w
rm -rf "$build/wine-results"
mkdir -p "$build/wine-results"
tests_ok=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" >"$build/wine-tests.log" 2>&1 || tests_ok=0
python3 - "$build/wine-results" "$src/tests/under_wine.cmake" <<'PY'
import glob, re, sys
import xml.etree.ElementTree as ET
passed = failed = 0
failures = []
for path in sorted(glob.glob(sys.argv[1] + '/*.xml')):
    for case in ET.parse(path).getroot().iter('testcase'):
        if case.get('result', 'completed') != 'completed' or case.get('status') == 'notrun':
            continue
        if case.find('failure') is not None:
            failed += 1
            failures.append(f"{case.get('classname')}.{case.get('name')}")
        else:
            passed += 1
left_out = re.findall(r'set\(k9t_under_wine_left_out_\w+\s+([^)]*)\)', open(sys.argv[2]).read())
left = sum(len(re.findall(r'"[^"]+"', group)) for group in left_out)
for f in failures:
    print(f'[windows] failed under wine: {f}')
print(f'[windows] tests under wine: {passed} passed, {failed} failed, {left} left out (tests/under_wine.cmake)')
PY
if [[ $tests_ok -eq 0 ]]; then
  grep -E 'tests passed|\*\*\*Failed|Timeout|Not Run' "$build/wine-tests.log" >&2 || true
  echo "the tests under wine failed: $build/wine-tests.log" >&2; exit 1
fi
step "the tests under wine"

# The program folder: what runs on a machine without Qt, stripped.
name=k9t-tool-$version-win64
stage=$build/stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage/$name" >"$build/install.log" 2>&1 ||
  { tail -n 20 "$build/install.log" >&2; exit 1; }
find "$stage/$name" \( -name '*.exe' -o -name '*.com' -o -name '*.dll' \) \
  -exec $mingw-strip --strip-unneeded {} +
for f in k9t-tool.exe k9t-tool.com Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll \
         Qt6SerialPort.dll Qt6Charts.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
         translations/qtbase_zh_CN.qm libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
         manual/zh/index.html licenses/LICENSE.txt licenses/LGPL-3.0.txt licenses/Qt.txt \
         licenses/mingw-w64.txt licenses/SOURCES.txt; do
  [[ -f "$stage/$name/$f" ]] || { echo "the program folder lacks $f" >&2; exit 1; }
done
(cd "$stage/$name" && find . -type f | sed 's|^\./||' | sort) >"$build/zip-files.txt"
say "the program folder: $(wc -l <"$build/zip-files.txt") files; the licences: $(cd "$stage/$name" && ls licenses | tr '\n' ' ')"
# The two programs' resources, read back from the files: the window form a
# GUI program, the console form a console one, each with the icon, the
# version information and the manifest.
/usr/bin/python3 "$src/scripts/windows-check-exe.py" "$version" "$stage/$name/k9t-tool.exe" gui \
  "$stage/$name/k9t-tool.com" console | sed 's/^/[windows] /' ||
  { echo "the programs' resources are not what they should be" >&2; exit 1; }
rm -f "$build/$name.zip"
(cd "$stage" && zip -q -r -9 "$build/$name.zip" "$name")
size() { du -h --apparent-size "$1" | cut -f1; }
say "$name.zip: $(size "$build/$name.zip") ($(du -sh --apparent-size "$stage/$name" | cut -f1) unpacked)"
# The zip's program, as a user starts it from the unpacked folder.
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" "$stage/$name/k9t-tool.exe" --version \
  >"$build/zip-version.txt" 2>&1 || { cat "$build/zip-version.txt" >&2; exit 1; }
grep -q "$version" "$build/zip-version.txt" ||
  { echo "the zip's k9t-tool.exe --version printed:" >&2; cat "$build/zip-version.txt" >&2; exit 1; }
step "the zip"

# The zip's program against the built-in virtual controller: backup,
# compare and the main window.
"$src/scripts/windows-tour.sh" "$build" "$stage/$name"
step "the built-in controller under wine"

if [[ "${K9T_WINDOWS_INSTALLER:-1}" == 0 ]]; then
  say "left out: the NSIS installer and its silent install under wine (K9T_WINDOWS_INSTALLER=0)"
  say "done in $(( $(date +%s) - began )) s"
  exit 0
fi
setup=$build/k9t-tool-$version-setup.exe
IFS=. read -r v1 v2 v3 v4 <<<"$version.0.0.0"
size_kb=$(du -sk --apparent-size "$stage/$name" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION4="${v1:-0}.${v2:-0}.${v3:-0}.${v4:-0}" \
  -DSOURCE="$stage/$name" -DLICENSE="$src/LICENSE" -DOUTFILE="$setup" -DICON="$icon" \
  -DSIZE_KB="$size_kb" "$src/packaging/windows/k9t-tool.nsi" >"$build/makensis.log" 2>&1 ||
  { cat "$build/makensis.log" >&2; exit 1; }
say "$(basename "$setup"): $(size "$setup")"
/usr/bin/python3 - "$setup" "$version" <<'PY' | sed 's/^/[windows] /' || { echo "the installer's resources are not what they should be" >&2; exit 1; }
import sys, pefile
pe = pefile.PE(sys.argv[1])
table = {}
for info in getattr(pe, "FileInfo", []):
    for entry in info:
        for st in getattr(entry, "StringTable", []):
            table.update({k.decode(): v.decode() for k, v in st.entries.items()})
icons = [e for e in pe.DIRECTORY_ENTRY_RESOURCE.entries if e.id == pefile.RESOURCE_TYPE["RT_ICON"]]
missing = [k for k in ("CompanyName", "ProductName", "FileVersion", "LegalCopyright") if not table.get(k)]
if missing or table.get("FileVersion") != sys.argv[2] or not icons:
    print(f"setup: missing {missing}, FileVersion {table.get('FileVersion')!r}, icons {len(icons)}")
    sys.exit(1)
print(f"{sys.argv[1].rsplit('/', 1)[-1]}: \"{table['ProductName']}\" {table['FileVersion']}, "
      f"{table['CompanyName']}, the program's icon")
PY
# A silent install into a folder of its own, and the installed program.
target='C:\k9t-tool-test'
rm -rf "$wine_prefix/drive_c/k9t-tool-test"
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" "$setup" /S "/D=$target"
installed=$wine_prefix/drive_c/k9t-tool-test
for f in k9t-tool.exe uninstall.exe platforms/qwindows.dll; do
  [[ -f "$installed/$f" ]] || { echo "the silent install left no $f in $target" >&2; exit 1; }
done
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" "$installed/k9t-tool.exe" --version \
  >"$build/installed-version.txt" 2>&1 || { cat "$build/installed-version.txt" >&2; exit 1; }
grep -q "$version" "$build/installed-version.txt" ||
  { echo "the installed k9t-tool.exe --version printed:" >&2; cat "$build/installed-version.txt" >&2; exit 1; }
say "installed with /S under wine; k9t-tool.exe --version: $(head -n 1 "$build/installed-version.txt")"
(cd "$installed" && find . -type f | sed 's|^\./||' | sort) >"$build/installed-files.txt"
for f in licenses/LICENSE.txt licenses/LGPL-3.0.txt licenses/Qt.txt licenses/mingw-w64.txt \
         licenses/SOURCES.txt k9t-tool.com; do
  grep -qx "$f" "$build/installed-files.txt" || { echo "the installed folder lacks $f" >&2; exit 1; }
done
# The uninstaller's entry in the list of programs, as the installer wrote it.
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" reg query \
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\k9t-tool' >"$build/installed-entry.txt" 2>&1 || true
for value in Publisher EstimatedSize DisplayIcon DisplayVersion; do
  grep -q "$value" "$build/installed-entry.txt" ||
    { cat "$build/installed-entry.txt" >&2; echo "the uninstall entry has no $value" >&2; exit 1; }
done
say "the installed folder: $(wc -l <"$build/installed-files.txt") files with licenses/; its entry: $(grep -E 'Publisher|EstimatedSize' "$build/installed-entry.txt" | sed 's/  */ /g' | tr '\n' ';')"

# A copy of the program that runs keeps its files in use: the installer
# stops (silent: exit code 2) and writes nothing (a file taken away before
# stays away). The console form's long scan holds the running mark as the
# window does.
rm -f "$installed/licenses/SOURCES.txt"
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" "$installed/k9t-tool.com" scan --port sim \
  --ids 1-247 --all --wait 1000 >"$build/running-copy.log" 2>&1 &
running=$!
sleep 8
blocked=0
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" "$setup" /S "/D=$target" || blocked=$?
kill "$running" 2>/dev/null || true
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" --server -k 2>/dev/null || true
wait "$running" 2>/dev/null || true
[[ $blocked -eq 2 ]] || { echo "the installer did not stop for the running copy (exit $blocked)" >&2; exit 1; }
[[ ! -e "$installed/licenses/SOURCES.txt" ]] ||
  { echo "the installer wrote into the folder while the program ran" >&2; exit 1; }
"$src/scripts/wine-run.sh" --prefix "$wine_prefix" "$setup" /S "/D=$target" ||
  { echo "the installer failed once the program was closed" >&2; exit 1; }
[[ -f "$installed/licenses/SOURCES.txt" ]] || { echo "the second install wrote nothing" >&2; exit 1; }
say "a running copy: the silent install stopped with exit code 2 and replaced nothing; once it was closed, it installed"
step "the installer"
say "done in $(( $(date +%s) - began )) s"
