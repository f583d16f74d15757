#!/usr/bin/env bash
# The proof of a library directory: every character of its table and
# U+00A1 to U+00FF, in each of the four region kinds (outside, text, math,
# text math inside math), run through mxrplent and typeset by pdfLaTeX,
# gives no LaTeX error, no undefined control sequence and no missing
# character; and where LaTeX's own tables (utf8 inputenc's *.dfu files) or
# unicode-math's table name the character, it looks like their glyph, and
# elsewhere like the character in one of the OpenType fonts that
# proof_document names, set by LuaLaTeX.
#
# Usage: proof.sh MXRPLENT PROOF_DOCUMENT GLYPH_COMPARE LIBRARY_DIR WORK_DIR
# LuaLaTeX keeps its font cache in $PROOF_LUATEX_CACHE, else in WORK_DIR;
# $PROOF_ACCEPTED may name another list of accepted differences, and
# PROOF_OPENTYPE=off leaves the OpenType references out.
set -euo pipefail

# The replacer's math forms. "on": a letter follows each character in math
# regions, and text math regions are set inside \text{...}; this needs a
# replacer that spaces a control word from a following letter and writes
# math forms in text math regions as \ensuremath{...}. "off": no letter
# follows in math regions and text math regions are set inside
# \mathrm{...}, which a replacer writing bare math forms passes.
replacer_math_forms=${PROOF_REPLACER_MATH_FORMS:-on}
opentype_references=${PROOF_OPENTYPE:-on}

here=$(dirname "$(realpath "$0")")
mxrplent=$(realpath "$1") proof_document=$(realpath "$2") glyph_compare=$(realpath "$3")
library_dir=$(realpath "$4") work_dir=$5
accepted=${PROOF_ACCEPTED:-$here/accepted-differences.txt}
resolution=400
skip=77

need="texlive-latex-base texlive-latex-recommended texlive-latex-extra texlive-fonts-recommended"
need+=" texlive-science texlive-lang-greek texlive-lang-cyrillic texlive-lang-other lmodern"
need+=" cm-super poppler-utils texlive-luatex fonts-stix fonts-freefont-otf fonts-dejavu-core"
if ! command -v pdflatex >/dev/null || ! command -v pdftoppm >/dev/null ||
   ! command -v kpsewhich >/dev/null || [ -z "$(kpsewhich lmodern.sty)" ] ||
   ! command -v lualatex >/dev/null || [ -z "$(kpsewhich luaotfload.sty)" ]; then
  if [ "${CI:-}" = true ]; then
    echo "pdflatex, lualatex, pdftoppm or lmodern is missing: install $need"
    exit 1
  fi
  echo "pdflatex, lualatex, pdftoppm or lmodern is missing; skipping the proof"
  exit $skip
fi
math_table=$(kpsewhich unicode-math-table.tex)

rm -rf "$work_dir"
mkdir -p "$work_dir/pages"
cd "$work_dir"
"$proof_document" opentype < "$library_dir/mxents.txt" > reference-opentype.tex
missing_fonts=$(sed -n 's/^\\referencefont\(\[[a-z]*\]\)\?{[^}]*}{\([^}]*\)}{\([^}]*\)}$/\2 \3/p' reference-opentype.tex |
  while read -r file package; do [ -n "$(kpsewhich "$file")" ] || echo "$file ($package)"; done)
if [ "$opentype_references" = on ] && [ -n "$missing_fonts" ]; then
  echo "OpenType fonts missing:" $missing_fonts
  [ "${CI:-}" = true ] && exit 1
  exit $skip
fi
export TEXINPUTS="$here:$library_dir:"
started=$(date +%s)
# The OpenType references need nothing of the rest: LuaLaTeX sets them
# meanwhile. Its font cache takes seconds to build, so it may outlive the run.
export TEXMFVAR=${PROOF_LUATEX_CACHE:-$work_dir/luatex-cache}
export TEXMFCACHE=$TEXMFVAR
opentype=
if [ "$opentype_references" = on ]; then
  lualatex -interaction=nonstopmode -file-line-error reference-opentype.tex > /dev/null 2>&1 &
  opentype=$!
else
  : > reference-opentype-pages.txt
  : > reference-opentype-fonts.txt
  : > reference-opentype.log
fi
trap '[ -z "$opentype" ] || kill "$opentype" 2> /dev/null || true' EXIT

pdflatex_run() {
  pdflatex -interaction=nonstopmode -file-line-error "$@" > /dev/null 2>&1 || true
}
error_line='^\(! \|[^ ]*:[0-9]*: \)'
# The figures go to standard output and to figures.txt in the work directory.
figure() { printf '%s\n' "$*" | tee -a figures.txt; }
count() { grep -a -c -e "$1" "$2" || true; }

# The proof document, converted and typeset.
forms=()
[ "$replacer_math_forms" = off ] && forms=(plain-text-math)
"$proof_document" proof "${forms[@]}" < "$library_dir/mxents.txt" > proof.utf8
MXLIBDIR=$library_dir "$mxrplent" < proof.utf8 > proof.tex 2> mxrplent.err
# TeX gives up after 100 errors in one paragraph, which one bad line can
# make: such a line is set aside as failed, and the rest typeset again.
cp proof.tex proof-converted.tex
: > given-up-lines.txt
for _ in $(seq 5); do
  pdflatex_run proof.tex
  grep -a -q '^(That makes 100 errors' proof.log || break
  line=$(grep -a -o '^\./proof\.tex:[0-9]*:  ==> Fatal error' proof.log | cut -d: -f2)
  [ -n "$line" ] || break
  echo "$line" >> given-up-lines.txt
  sed -i "${line}s/^/%/" proof.tex
done

# The references: a first pass finds the characters that utf8 inputenc
# declares but cannot set (Greek symbols it has no text glyph for, a math
# command that takes an argument); the second leaves them out.
"$proof_document" reference "$math_table" < "$library_dir/mxents.txt" > reference-all.tex
cp reference-all.tex reference.tex
pdflatex -draftmode -interaction=nonstopmode -file-line-error reference.tex > /dev/null 2>&1 || true
{ grep -a -o '^\./reference\.tex:[0-9]*:' reference.log || true; } | cut -d: -f2 | sort -un > reference-unset.txt
awk 'FILENAME == ARGV[1] { unset[$1] = 1; next } !(FNR in unset)' reference-unset.txt reference-all.tex > reference.tex
pdflatex_run reference.tex
pdflatex_run "$here/reference-tx.tex"
[ -z "$opentype" ] || wait $opentype || true
opentype=

# Every region kind of every character has a line of its own, so an error
# with a line number names them.
failed_lines() {
  { grep -a -o '^\./proof\.tex:[0-9]*:' proof.log || true; cat given-up-lines.txt; } |
    cut -d: -f2 | sort -un > failed-lines.txt
  awk 'FILENAME == ARGV[1] { failed[$1] = 1; next }
       FNR in failed { split($0, f, /[{}]/); print f[2], f[4] }' failed-lines.txt proof-converted.tex |
    sort -u
}
failed=$(failed_lines)
characters=$(grep -c '^\\proofline{[0-9A-F]*}{outside}' proof-converted.tex || true)
given_up=$(wc -l < given-up-lines.txt)
errors=$(( $(count "$error_line" proof.log) + given_up ))
undefined=$(count 'Undefined control sequence' proof.log)
missing=$(count 'Missing character' proof.log)
messages=$(wc -l < mxrplent.err)
# A final {} that is an argument (as in \.{}) typesets, but mxrplent puts a
# space in its place before a letter, and the accent lands on the letter.
argument_group='"[^"]*[^A-Za-z$"]{}"$'
argument_groups=$(count "$argument_group" "$library_dir/mxents.txt")
reference_errors=$(($(count "$error_line" reference.log) + $(count "$error_line" reference-tx.log) +
  $(count "$error_line" reference-opentype.log)))

figure "characters: $characters (the table's and U+00A1-U+00FF)"
figure "region kinds: outside, text, math, text math inside" \
     "$([ "$replacer_math_forms" = off ] && echo '\mathrm{...}, no letter after math' || echo '\text{...}')"
for kind in outside text math text-math; do
  bad=$(printf '%s\n' "$failed" | awk -v k="$kind" '$2 == k' | grep -c . || true)
  figure "proven in $kind: $((characters - bad)) of $characters"
done
figure "LaTeX errors: $errors ($given_up lines given up after 100 errors)"
figure "undefined control sequences: $undefined"
figure "missing characters: $missing"
figure "mxrplent messages: $messages"
figure "macros ending in an argument {}: $argument_groups"

if [ "$characters" -eq 0 ] || ! grep -a -q '^proof: all characters set' proof.log; then
  echo "pdflatex did not set the whole document"
  exit 1
fi
if [ $((errors + undefined + missing + messages + argument_groups)) -ne 0 ]; then
  grep -a -e "$error_line" proof.log | head -n 20 || true
  printf '%s\n' "$failed" | head -n 20
  head -n 5 mxrplent.err
  grep -e "$argument_group" "$library_dir/mxents.txt" | head -n 5 || true
  exit 1
fi
if [ "$reference_errors" -ne 0 ]; then
  echo "the reference documents did not typeset cleanly: $reference_errors errors"
  grep -a -e "$error_line" reference.log reference-tx.log reference-opentype.log | head -n 5
  exit 1
fi

# Bitmaps of every page, each document split over the processors.
jobs=$(nproc 2>/dev/null || echo 2)
render() {
  local pages chunk first
  pages=$(wc -l < "$1-pages.txt")
  chunk=$(( (pages + jobs - 1) / jobs ))
  [ $chunk -ge 200 ] || chunk=200
  for ((first = 1; first <= pages; first += chunk)); do
    pdftoppm -r $resolution -gray -f $first -l $((first + chunk - 1)) "$1.pdf" "pages/$1" &
  done
}
for doc in proof reference reference-tx reference-opentype; do render $doc; done
wait

status=0
"$glyph_compare" "$accepted" proof-pages.txt pages/proof \
  reference-pages.txt pages/reference reference-tx-pages.txt pages/reference-tx \
  --opentype reference-opentype-pages.txt pages/reference-opentype |
  tee -a figures.txt || status=1
figure "references: $(wc -l < reference-pages.txt) from LaTeX's tables and amssymb/stmaryrd," \
     "$(wc -l < reference-tx-pages.txt) from txfonts, $(wc -l < reference-unset.txt) named but not settable"
[ "$opentype_references" = off ] ||
  figure "OpenType references: $(wc -l < reference-opentype-pages.txt) glyphs of" \
       "$(awk '{ printf "%s%s (%s)", (NR > 1 ? ", " : ""), $2, $3 }' reference-opentype-fonts.txt)"
figure "proof time: $(($(date +%s) - started)) s"
exit $status
