#!/usr/bin/env bash
# A document of real text and formulas (sample.tex) converts and typesets
# with no LaTeX error, no missing character and no message of mxrplent;
# its pages are left as PNG files in the work directory to be looked at.
#
# Usage: sample.sh MXRPLENT LIBRARY_DIR WORK_DIR
set -euo pipefail

# As in proof.sh. "off" is for a replacer that runs a control word into a
# following letter in math and writes bare math forms in text math
# regions: a space is put after the quantifiers and ∂, and text math
# regions are set in \mathrm{...} instead of \text{...}.
replacer_math_forms=${PROOF_REPLACER_MATH_FORMS:-on}

here=$(dirname "$(realpath "$0")")
mxrplent=$(realpath "$1") library_dir=$(realpath "$2") work_dir=$3
skip=77

if ! command -v pdflatex >/dev/null || [ -z "$(kpsewhich lmodern.sty 2>/dev/null)" ]; then
  [ "${CI:-}" = true ] && { echo "pdflatex or lmodern is missing"; exit 1; }
  echo "pdflatex or lmodern is missing; skipping"
  exit $skip
fi

rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"
if [ "$replacer_math_forms" = off ]; then
  sed 's/\([∂∀∃]\)\([A-Za-z]\)/\1 \2/g; s/\\text{\xc2\x86/\\mathrm{\xc2\x86/g' "$here/sample.tex" > sample.utf8
else
  cp "$here/sample.tex" sample.utf8
fi
MXLIBDIR=$library_dir "$mxrplent" < sample.utf8 > sample.tex 2> mxrplent.err
TEXINPUTS="$library_dir:" pdflatex -interaction=nonstopmode -file-line-error sample.tex \
  > /dev/null 2>&1 || true

count() { grep -a -c -e "$1" "$2" || true; }
errors=$(count '^\(! \|[^ ]*:[0-9]*: \)' sample.log)
missing=$(count 'Missing character' sample.log)
messages=$(wc -l < mxrplent.err)
pages=$(sed -n 's/^Output written on sample\.pdf (\([0-9]*\) page.*/\1/p' sample.log)
echo "sample: ${pages:-0} pages, $errors LaTeX errors, $missing missing characters, $messages mxrplent messages"
if command -v pdftoppm >/dev/null && [ -f sample.pdf ]; then
  pdftoppm -r 110 -png sample.pdf page
fi
if [ -z "$pages" ] || [ $((errors + missing + messages)) -ne 0 ]; then
  grep -a -e '^\(! \|[^ ]*:[0-9]*: \)' sample.log | head -n 10 || true
  head -n 5 mxrplent.err
  exit 1
fi
