#!/usr/bin/env bash
# Prints the figures of the library directory built in the build tree:
# what the declaration reader finds in the 37 files, how many of the
# characters that the public sets name get a macro (both from the
# library_figures tool, which uses mxcrent's own reader) and the warnings
# of mxcrent. Building the table is timed by bench/run.sh alone; the last
# line points there.
#
# Usage: scripts/library-figures.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath "${1:-$root/build}")
library_dir=$build_dir/lib
mxcrent=$build_dir/mxcrent/mxcrent
library_figures=$build_dir/mxcrent/library_figures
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

printf '%s\n' "$figures"
echo "warnings:               $warnings ($((warnings - public_warnings)) from mxlatex.ent)"
echo "table build time:       see the mxcrent row of bench/run.sh"
