#!/usr/bin/env bash
# Prints the figures of the library directory built in the build tree:
# what the declaration reader finds in the 37 files, how many of the
# characters that the public sets name get a macro, the warnings of
# mxcrent, and how long building the table takes.
#
# Usage: scripts/library-figures.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath "${1:-$root/build}")
library_dir=$build_dir/lib
mxcrent=$build_dir/mxcrent/mxcrent
runs=20

if [ ! -x "$mxcrent" ] || [ ! -f "$library_dir/mxents.txt" ]; then
  echo "No built library directory in $build_dir; build the project first." >&2
  exit 1
fi

public_sets=$(grep -v '^#' "$root/data/entity-sets.txt" | awk '{ print $1 }')

# One line per declaration as the reader sees it: name, then the code
# point of a single character reference or "-".
declarations() {
  awk '
    function number(text,   n, i, d) {
      if (index(text, "#")) return 0
      i = index(text, "x")
      if (i == 0) return text + 0
      n = 0
      for (i++; i <= length(text); i++) {
        d = index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
        if (d < 0) break
        n = n * 16 + d
      }
      return n
    }
    {
      i = index($0, "<!ENTITY ")
      if (i == 0) next
      rest = substr($0, i + 9)
      sub(/^[ \t\r\v\f]+/, "", rest)
      if (rest == "" || substr(rest, 1, 1) == "%") next
      name = rest
      sub(/[ \t\r\v\f].*/, "", name)
      value = substr(rest, length(name) + 1)
      q = index(value, "\"")
      code = 0
      if (q) {
        value = substr(value, q + 1)
        e = index(value, "\"")
        value = e ? substr(value, 1, e - 1) : ""
        if (substr(value, 1, 1) == "&" && length(value) >= 3)
          code = number(substr(value, 3, length(value) - 3))
      }
      print name, (code ? code : "-")
    }' "$@"
}

cd "$library_dir"
public=$(declarations $public_sets)
own=$(declarations mxlatex.ent)

declarations_read=$(printf '%s\n%s\n' "$public" "$own" | grep -c .)
names=$(printf '%s\n%s\n' "$public" "$own" | awk '{ print $1 }' | sort -u | grep -c .)
named=$(printf '%s\n' "$public" | awk '$2 != "-" { print $2 }' | sort -nu)
code_points=$(printf '%s\n' "$named" | grep -c .)
beyond_latin1=$(printf '%s\n' "$named" | awk '$1 > 127 && !($1 >= 161 && $1 <= 255)')
with_macro=$(awk 'NF { print hex_code($1) }
  function hex_code(code,   n, i) {
    n = 0
    for (i = 3; i <= length(code); i++)
      n = n * 16 + index("0123456789abcdef", substr(code, i, 1)) - 1
    return n
  }' mxents.txt | sort -n)
table_lines=$(printf '%s\n' "$with_macro" | grep -c .)
covered=$(comm -12 <(printf '%s\n' "$beyond_latin1" | sort) <(printf '%s\n' "$with_macro" | sort) | grep -c . || true)
wanted=$(printf '%s\n' "$beyond_latin1" | grep -c .)

# mxcrent rewrites the table it reads from; a scratch copy of the
# directory keeps the built one as it is.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -RL "$library_dir/." "$scratch/"
warnings=$(MXLIBDIR=$scratch "$mxcrent" 2>&1 >/dev/null | grep -c . || true)
: > "$scratch/mxlatex.ent"
public_warnings=$(MXLIBDIR=$scratch "$mxcrent" 2>&1 >/dev/null | grep -c . || true)
cp -L "$library_dir/mxlatex.ent" "$scratch/mxlatex.ent"

best=
for _ in $(seq $runs); do
  start=$(date +%s%N)
  MXLIBDIR=$scratch "$mxcrent" 2>/dev/null
  elapsed=$(( ($(date +%s%N) - start) / 1000 ))
  if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
done

echo "declarations read:      $declarations_read"
echo "names:                  $names"
echo "code points named:      $code_points (public sets)"
echo "code points with macro: $table_lines (table lines)"
echo "coverage:               $covered of $wanted code points outside ASCII and U+00A1-U+00FF" \
     "($(awk -v c="$covered" -v w="$wanted" 'BEGIN { printf "%.1f%%", 100 * c / w }'))"
echo "warnings:               $warnings ($((warnings - public_warnings)) from mxlatex.ent)"
echo "table build time:       $((best / 1000)).$(printf '%03d' $((best % 1000))) ms (best of $runs)"
