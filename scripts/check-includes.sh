#!/usr/bin/env bash
# Checks the includes of the sources against the layout the README's table
# gives, from the #include lines alone (no build needed):
#   - every quoted include names its file from the repository's root
#     ("link/protocol/registers.h"), and that file exists;
#   - no two folders include each other, however far round: the folders'
#     graph has no cycle, nor has the graph of the top-level folders;
#   - the protocol floor (link/protocol/) includes only itself and no Qt;
#   - the virtual controller (sim/) stands on that floor only;
#   - the link (link/) includes nothing of the simulator, the screens, the
#     commands or the care tools, and rtu/ and line/ meet in one direction
#     only (rtu/ stands on line/).
# Prints every fault and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

faults=0
fault() {
  echo "check-includes: $*" >&2
  faults=$((faults + 1))
}

# "file<TAB>included" for every quoted include of the tracked sources.
edges=$(git ls-files -z '*.h' '*.cpp' | xargs -0 awk '
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    name = $0
    sub(/^[^"]*"/, "", name)
    sub(/".*$/, "", name)
    print FILENAME "\t" name
  }')
qt=$(git ls-files -z 'link/protocol/*.h' 'link/protocol/*.cpp' |
     xargs -0 -r grep -l '^[ \t]*#[ \t]*include[ \t]*<Q' || true)
for f in $qt; do fault "$f: the protocol floor includes Qt"; done

folder_edges=
top_edges=
while IFS=$'\t' read -r file name; do
  [[ -n "$file" ]] || continue
  if [[ ! -f "$name" ]]; then
    fault "$file: \"$name\" is no file from the repository's root"
    continue
  fi
  from=$(dirname "$file")
  to=$(dirname "$name")
  case "$from" in
    link/protocol) [[ "$to" == link/protocol ]] || fault "$file: the protocol floor includes $name" ;;
    sim) [[ "$to" == sim || "$to" == link/protocol ]] || fault "$file: the simulator includes $name" ;;
    link/line) [[ "$to" == link/line || "$to" == link/protocol || "$to" == files ]] ||
                 fault "$file: the byte line includes $name" ;;
  esac
  if [[ "$from" == link || "$from" == link/* ]]; then
    case "$to" in
      link | link/* | files | translations) ;;
      *) fault "$file: the link includes $name" ;;
    esac
  fi
  [[ "$from" == "$to" ]] || folder_edges+="$from $to"$'\n'
  [[ "${from%%/*}" == "${to%%/*}" ]] || top_edges+="${from%%/*} ${to%%/*}"$'\n'
done <<<"$edges"

# tsort names a loop on stderr.
for graph in folder top; do
  pairs=${graph}_edges
  loops=$(printf '%s' "${!pairs}" | sort -u | tsort 2>&1 >/dev/null || true)
  if [[ -n "$loops" ]]; then
    [[ $graph == top ]] && what="top-level folders" || what=folders
    fault "the $what include each other round a loop:"
    printf '%s\n' "$loops" | sed 's/^/    /' >&2
  fi
done

if ((faults)); then
  echo "check-includes: $faults fault(s)" >&2
  exit 1
fi
echo "check-includes: $(printf '%s\n' "$edges" | grep -c .) includes, every one from the root;" \
     "no folder loop; the floor, the simulator and the link within their bounds"
