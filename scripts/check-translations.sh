#!/usr/bin/env bash
# Checks translations/k9t_en.ts against the sources: lupdate, run on a copy,
# changes nothing (no text new or gone), no message is unfinished or empty,
# no English text holds a Chinese character, the English follows the
# glossary and its rules (translations/glossary.txt, scripts/check-english.pl),
# and no compiled .qm file stands in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp translations/k9t_en.ts "$work/k9t_en.ts"
PATH="$(dirname "${K9T_LUPDATE:-/usr/lib/qt6/bin/lupdate}"):$PATH" \
  scripts/update-translations.sh "$work/k9t_en.ts" > "$work/lupdate.log" 2>&1 || {
  cat "$work/lupdate.log"; exit 1; }
status=0
if grep -qi "warning\|error" "$work/lupdate.log"; then
  echo "lupdate complains:"; cat "$work/lupdate.log"; status=1
fi
if ! diff -u translations/k9t_en.ts "$work/k9t_en.ts"; then
  echo "translations/k9t_en.ts is not current: run scripts/update-translations.sh and translate what it adds"
  status=1
fi
unfinished=$(grep -c 'type="unfinished"' "$work/k9t_en.ts" || true)
vanished=$(grep -c 'type="vanished"\|type="obsolete"' "$work/k9t_en.ts" || true)
if [[ "$unfinished" != 0 || "$vanished" != 0 ]]; then
  echo "$unfinished texts have no English yet, $vanished are no longer in the sources:"
  grep -B2 'type="unfinished"\|type="vanished"\|type="obsolete"' "$work/k9t_en.ts" | grep '<source>' || true
  status=1
fi
empty=$(grep -c '<translation></translation>\|<translation/>' "$work/k9t_en.ts" || true)
if [[ "$empty" != 0 ]]; then echo "$empty translations are empty"; status=1; fi
chinese=$(grep -cP '<translation>[^<]*[\x{2E80}-\x{9FFF}\x{F900}-\x{FAFF}\x{FF00}-\x{FFEF}]' "$work/k9t_en.ts" || true)
if [[ "$chinese" != 0 ]]; then
  echo "$chinese English texts still hold Chinese characters:"
  grep -P '<translation>[^<]*[\x{2E80}-\x{9FFF}\x{F900}-\x{FAFF}\x{FF00}-\x{FFEF}]' "$work/k9t_en.ts"
  status=1
fi
if ! perl scripts/check-english.pl translations/glossary.txt "$work/k9t_en.ts" > "$work/english.log"; then
  echo "English texts that break the glossary or its rules (translations/glossary.txt):"
  cat "$work/english.log"; status=1
fi
qm=$(find . -path ./build -prune -o -path './build-*' -prune -o -name '*.qm' -print)
if [[ -n "$qm" ]]; then echo "compiled translations in the source tree: $qm"; status=1; fi
messages=$(grep -c '<message' "$work/k9t_en.ts" || true)
[[ $status == 0 ]] && echo "k9t_en.ts: $messages texts, every one translated"
exit $status
