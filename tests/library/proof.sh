#!/usr/bin/env bash
# The proof of a library directory: every character of its table, run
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

error_line='^\(! \|[^ ]*:[0-9]*: \)'
# A final {} that is an argument (as in \.{}) typesets, but mxrplent puts a
# space in its place before a letter, and the accent lands on the letter.
argument_group='"[^"]*[^A-Za-z$"]{}"$'

count() { grep -a -c -e "$1" "$2" || true; }
characters=$(count '\\par$' proof.tex)
errors=$(count "$error_line" proof.log)
undefined=$(count 'Undefined control sequence' proof.log)
missing=$(count '^Missing character' proof.log)
messages=$(wc -l < mxrplent.err)
argument_groups=$(count "$argument_group" "$library_dir/mxents.txt")

echo "characters: $characters"
echo "LaTeX errors: $errors"
echo "undefined control sequences: $undefined"
echo "missing characters: $missing"
echo "mxrplent messages: $messages"
echo "macros ending in an argument {}: $argument_groups"

if [ "$characters" -eq 0 ] || ! grep -a -q '^proof: all characters set' proof.log; then
  echo "pdflatex did not set the whole document"
  exit 1
fi
if [ $((errors + undefined + missing + messages + argument_groups)) -ne 0 ]; then
  grep -a -e "$error_line" -e '^Missing character' proof.log | head -n 20 || true
  head -n 5 mxrplent.err
  grep -e "$argument_group" "$library_dir/mxents.txt" | head -n 5 || true
  exit 1
fi
