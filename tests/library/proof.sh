#!/usr/bin/env bash
# The proof of the library directory: every character of its table, run
# through mxrplent and typeset by pdfLaTeX, gives no LaTeX error, no
# undefined control sequence and no missing character.
#
# Usage: proof.sh MXRPLENT PROOF_DOCUMENT LIBRARY_DIR WORK_DIR
set -euo pipefail

mxrplent=$(realpath "$1") proof_document=$(realpath "$2")
library_dir=$(realpath "$3") work_dir=$4
skip=77

if ! command -v pdflatex >/dev/null; then
  if [ "${CI:-}" = true ]; then
    echo "pdflatex is missing: install texlive-latex-base, texlive-latex-recommended," \
         "texlive-fonts-recommended, texlive-science, texlive-lang-greek, texlive-lang-cyrillic"
    exit 1
  fi
  echo "pdflatex is missing; skipping the proof"
  exit $skip
fi

rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"

"$proof_document" < "$library_dir/mxents.txt" > proof.utf8
MXLIBDIR=$library_dir "$mxrplent" < proof.utf8 > proof.tex 2> mxrplent.err

# -draftmode: the log tells all that is checked; no PDF, so no bitmap fonts.
TEXINPUTS="$library_dir:" pdflatex -draftmode -interaction=nonstopmode \
  -file-line-error proof.tex > /dev/null 2>&1 || true

count() { grep -c -e "$1" proof.log || true; }
characters=$(grep -c '\\par$' proof.tex || true)
errors=$(count '^\(! \|\./proof\.tex:[0-9]*: \)')
undefined=$(count 'Undefined control sequence')
missing=$(count '^Missing character')
reports=$(wc -l < mxrplent.err)

echo "characters: $characters"
echo "LaTeX errors: $errors"
echo "undefined control sequences: $undefined"
echo "missing characters: $missing"
echo "mxrplent messages: $reports"

if [ "$characters" -eq 0 ] || ! grep -q '^proof: all characters set' proof.log; then
  echo "pdflatex did not set the whole document"
  exit 1
fi
if [ "$errors" -ne 0 ] || [ "$undefined" -ne 0 ] || [ "$missing" -ne 0 ] || [ "$reports" -ne 0 ]; then
  grep -e '^\./proof\.tex:[0-9]*: ' -e '^! ' -e '^Missing character' proof.log | head -n 20
  head -n 5 mxrplent.err
  exit 1
fi
