#!/usr/bin/env bash
# A document of real text and formulas (sample.tex) converts and typesets
# with no LaTeX error, no missing character and no message of mxrplent; its
# prose in many languages comes back from the PDF's text, Cyrillic and
# Greek come out in their bold and italic fonts, every font is Type 1. Its
# pages are left as PNG files in the work directory to be looked at.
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
. "$here/../../scripts/region_marks.sh"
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
  text_math=$(mark start_text_math)
  sed "s/\\([∂∀∃]\\)\\([A-Za-z]\\)/\\1 \\2/g; s/\\\\text{$text_math/\\\\mathrm{$text_math/g" \
    "$here/sample.tex" > sample.utf8
else
  cp "$here/sample.tex" sample.utf8
fi
MXLIBDIR=$library_dir "$mxrplent" < sample.utf8 > sample.tex 2> mxrplent.err
# Twice: the first run loads marlix.sty's packages and encodings on first
# use, the second in the preamble, as sample.mxl lists them.
count() { grep -a -c -e "$1" "$2" || true; }
errors=0 missing=0
for run in 1 2; do
  TEXINPUTS="$library_dir:" pdflatex -interaction=nonstopmode -file-line-error sample.tex \
    > /dev/null 2>&1 || true
  cp sample.log sample-$run.log
  errors=$((errors + $(count '^\(! \|[^ ]*:[0-9]*: \)' sample.log)))
  missing=$((missing + $(count 'Missing character' sample.log)))
done
messages=$(wc -l < mxrplent.err)
pages=$(sed -n 's/^Output written on sample\.pdf (\([0-9]*\) page.*/\1/p' sample.log)
echo "sample: ${pages:-0} pages, $errors LaTeX errors, $missing missing characters, $messages mxrplent messages"
if command -v pdftoppm >/dev/null && [ -f sample.pdf ]; then
  pdftoppm -r 110 -png sample.pdf page
fi
if [ -z "$pages" ] || [ $((errors + missing + messages)) -ne 0 ]; then
  grep -a -e '^\(! \|[^ ]*:[0-9]*: \)' sample-1.log sample-2.log | head -n 10 || true
  head -n 5 mxrplent.err
  exit 1
fi
command -v pdftotext >/dev/null && command -v pdffonts >/dev/null || exit 0

# Every word of the prose comes back from the PDF's text as it went in: the
# words of the lines between "Croatian" and "Superscripts", and the bold and
# italic Greek and Cyrillic.
pdftotext -enc UTF-8 sample.pdf sample.txt
tr -s ' \n' '\n\n' < sample.txt > got-words.txt
sed -n '/^Croatian/,/Formulas/p' sample.utf8 | sed '$d' |
  LC_ALL=C sed 's/\\[a-z]*\*\{0,1\}//g; s/[{}]//g; s/\xc2[\x80-\x9f]//g' |
  tr -s ' \n' '\n\n' | grep -v '^$' > want-words.txt
# Canonically equal forms (e and a combining dot for ė) count as the same.
if command -v python3 >/dev/null; then
  for f in got-words.txt want-words.txt; do
    python3 -c 'import sys, unicodedata; sys.stdout.write(unicodedata.normalize("NFC", sys.stdin.read()))' \
      < $f > $f.nfc && mv $f.nfc $f
  done
fi
lost=$(grep -v -x -F -f got-words.txt want-words.txt || true)
if [ -n "$lost" ]; then
  echo "words not given back by the PDF's text:"
  printf '%s\n' "$lost" | head -n 20
  exit 1
fi
# Bold, italic and bold italic Cyrillic and Greek in their own fonts
# (cm-super's SFBX, SFTI, SFBI; cbfonts' grxn, grmi, grxi), all Type 1.
pdffonts sample.pdf > fonts.txt
for font in SFRM SFBX SFTI SFBI grmn grxn grmi grxi; do
  grep -q "+$font" fonts.txt || { echo "no $font font: a shape was replaced"; exit 1; }
done
if awk 'NR > 2 && $2 != "Type" { bad = 1 } END { exit !bad }' fonts.txt; then
  echo "fonts that are not Type 1:"; awk 'NR > 2 && $2 != "Type"' fonts.txt
  exit 1
fi
echo "sample: $(wc -l < want-words.txt) words back from the PDF's text; Cyrillic and Greek in bold, italic and bold italic"
