#!/usr/bin/env bash
# Prints the figures of the library directory built in the build tree:
# what the declaration reader finds in the 37 files, how many of the
# characters that the public sets name get a macro (both from the
# library_figures tool, which uses mxcrent's own reader), the warnings of
# mxcrent, and how long building the table takes.
#
# Usage: scripts/library-figures.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath "${1:-$root/build}")
library_dir=$build_dir/lib
mxcrent=$build_dir/mxcrent/mxcrent
library_figures=$build_dir/mxcrent/library_figures
runs=20
# In a cross build the programs run through the emulator that it names.
read -r -a emulator <<<"${CROSSCOMPILING_EMULATOR:-}"

if [ ! -x "$mxcrent" ] || [ ! -x "$library_figures" ] || [ ! -f "$library_dir/mxents.txt" ]; then
  echo "No built library directory in $build_dir; build the project first." >&2
  exit 1
fi

# mxcrent rewrites the table it reads from; a scratch copy of the
# directory keeps the built one as it is.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The first five figures come from mxcrent's own reader, built as a tool.
if ! figures=$(MXLIBDIR=$library_dir "${emulator[@]}" "$library_figures" 2>"$scratch/figures.err"); then
  cat "$scratch/figures.err" >&2
  exit 1
fi
rm "$scratch/figures.err"
cp -RL "$library_dir/." "$scratch/"
warnings=$(MXLIBDIR=$scratch "${emulator[@]}" "$mxcrent" 2>&1 >/dev/null | grep -c . || true)
: > "$scratch/mxlatex.ent"
public_warnings=$(MXLIBDIR=$scratch "${emulator[@]}" "$mxcrent" 2>&1 >/dev/null | grep -c . || true)
cp -L "$library_dir/mxlatex.ent" "$scratch/mxlatex.ent"

best=
for _ in $(seq $runs); do
  start=$(date +%s%N)
  MXLIBDIR=$scratch "${emulator[@]}" "$mxcrent" 2>/dev/null
  elapsed=$(( ($(date +%s%N) - start) / 1000 ))
  if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
done

printf '%s\n' "$figures"
echo "warnings:               $warnings ($((warnings - public_warnings)) from mxlatex.ent)"
echo "table build time:       $((best / 1000)).$(printf '%03d' $((best % 1000))) ms (best of $runs)"
