#!/usr/bin/env bash
# scripts/library-figures.sh prints its seven lines in this order and form
# for the library directory of the build tree (others read them), and its
# count of table lines is that of the table mxcrent built there.
# Usage: library_figures_lines.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2

mapfile -t lines < <(bash "$source_dir/scripts/library-figures.sh" "$build_dir")
patterns=(
  '^declarations read:      [0-9]+$'
  '^names:                  [0-9]+$'
  '^code points named:      [0-9]+ \(public sets\)$'
  '^code points with macro: [0-9]+ \(table lines\)$'
  '^coverage:               [0-9]+ of [0-9]+ code points outside ASCII and U\+00A1-U\+00FF \([0-9]+\.[0-9]%\)$'
  '^warnings:               [0-9]+ \(-?[0-9]+ from mxlatex\.ent\)$'
  '^table build time:       see the mxcrent row of bench/run\.sh$'
)
status=0
if [ "${#lines[@]}" -ne "${#patterns[@]}" ]; then
  printf 'expected %d lines, got:\n' "${#patterns[@]}"; printf '%s\n' "${lines[@]}"
  exit 1
fi
for i in "${!patterns[@]}"; do
  [[ ${lines[i]} =~ ${patterns[i]} ]] || { echo "line $((i + 1)) is off: ${lines[i]}"; status=1; }
done
table_lines=$(grep -c . "$build_dir/lib/mxents.txt")
[[ ${lines[3]} == "code points with macro: $table_lines (table lines)" ]] ||
  { echo "mxents.txt has $table_lines lines, but: ${lines[3]}"; status=1; }
exit $status
