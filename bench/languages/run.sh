#!/usr/bin/env bash
# Typesets real documents in many languages by three routes (mxrplent with
# the README's preamble, LaTeX's own utf8 route, iconv to Latin-1) and
# prints, per script, the documents without a LaTeX error and the share of
# characters right on the page and in the PDF's text.
#
# Usage: bench/languages/run.sh [WORK_DIR]
#   WORK_DIR  where the corpus, the typeset documents and report.md go
#             (default build-languages/)
# Settings from the environment:
#   LANGUAGES_CORPUS  the corpus directory (default WORK_DIR/corpus); it is
#                     built from the machine's files when it has no manifest
#   BUILD_DIR         the build tree whose mxrplent and mxcrent run
#                     (default build/, configured and built when missing)
#   BENCH_JOBS        parallel pdfLaTeX runs and build jobs (default 4)
#
# The table is built by mxcrent from the working tree's data/mxlatex.ent,
# with the working tree's data/marlix.sty beside it. Needs python3,
# pdfLaTeX with the packages of scripts/lib.sh, poppler-utils, cm-super,
# and for LaTeX's route texlive-lang-other (Vietnamese, T5).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(realpath -m "${1:-$root/build-languages}")
corpus=$(realpath -m "${LANGUAGES_CORPUS:-$work/corpus}")
build=$(realpath -m "${BUILD_DIR:-$root/build}")
jobs=${BENCH_JOBS:-4}

if [ ! -x "$build/mxrplent/mxrplent" ] || [ ! -x "$build/mxcrent/mxcrent" ]; then
  cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target mxrplent mxcrent library >/dev/null
if [ ! -f "$corpus/manifest.tsv" ]; then
  echo "Building the corpus in $corpus ..." >&2
  python3 "$here/corpus.py" "$corpus" >&2
fi
mkdir -p "$work"
python3 "$here/run.py" "$corpus" "$build" "$work/run" "$jobs"
