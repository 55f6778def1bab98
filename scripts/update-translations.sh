#!/usr/bin/env bash
# Brings translations/k9t_en.ts up to date with the sources: every text in
# tr(), QT_TR_NOOP or QT_TRANSLATE_NOOP of the program's folders, new ones
# marked unfinished for the translator, texts no source has any more
# dropped. With a file name, writes that file instead (the tests check a
# copy). Qt Linguist edits the file; lrelease builds it into the program.
set -euo pipefail
cd "$(dirname "$0")/.."
ts=${1:-translations/k9t_en.ts}
lupdate=${K9T_LUPDATE:-$(command -v lupdate || true)}
[[ -n "$lupdate" ]] || lupdate=/usr/lib/qt6/bin/lupdate
[[ -x "$lupdate" ]] || { echo "lupdate not found (Debian: qt6-l10n-tools)" >&2; exit 1; }
# The sources include their headers by the path from the root: lupdate finds
# the classes the texts belong to there.
exec "$lupdate" -silent -locations none -I . -no-obsolete -source-language zh_CN -target-language en \
  -extensions cpp,h app care commands files lines link screens translations -ts "$ts"
