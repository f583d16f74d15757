#!/usr/bin/env bash
# What mxrplent writes for unmarked math in a LaTeX file, for control
# characters in a text region, for characters under a macro that takes
# one argument in a formula and for a macro before a region's end
# typesets with pdfLaTeX and the README's preamble, and the PDF's text
# gives the characters back.
#
# Usage: typesets.sh MXRPLENT LIBRARY_DIR WORK_DIR
set -euo pipefail
mxrplent=$(realpath "$1") library_dir=$(realpath "$2") work_dir=$3
. "$(dirname "$0")/../../scripts/region_marks.sh"
skip=77
if ! command -v pdflatex >/dev/null || ! command -v pdftotext >/dev/null ||
   [ -z "$(kpsewhich lmodern.sty 2>/dev/null)" ]; then
  [ "${CI:-}" = true ] && { echo "pdflatex, pdftotext or lmodern is missing"; exit 1; }
  echo "pdflatex, pdftotext or lmodern is missing; skipping"
  exit $skip
fi
rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"

# U+2208 and U+221E have math-only macros; NUL, ESC, VT, DEL and 0x01
# stand in a text region.
printf '%s\n' '\documentclass{article}' '\usepackage[latin1]{inputenc}' \
  '\usepackage[T1]{fontenc}' '\usepackage{lmodern}' '\usepackage{marlix}' \
  '\begin{document}' > doc.utf8
printf 'Unmarked math: $x \xe2\x88\x88 A$, $y^\xe2\x88\x9e$, and \xe2\x88\x88 in text.\n\n' >> doc.utf8
printf "$(mark start_text)Controls: a\x00b\x1bc\x0bd\x7fe\x01f.$(mark end_text)\n" >> doc.utf8
# In formulas: an accent over Λ (\ifmmode form), 𝐁 (\mathord form) and Β
# (\mathrm form) is as wide as the letter alone, as it is over the
# letter; the bullet keeps the spacing of a binary operator. A check that
# fails prints its name. Arguments go through %b: \\ is one backslash.
m=$(mark start_math) n=$(mark end_math)
same_width() { # NAME FORMULA FORMULA
  printf '\\setbox0\\hbox{$%b$}\\setbox2\\hbox{$%b$}' "$2" "$3"
  printf '\\ifdim\\wd0=\\wd2 \\else\\fbox{%s wrong}\\fi\n' "$1"
}
{
  printf '\n\nFormulas:\n'
  same_width hat "$m\\\\hat \xce\x9b$n" '\\Lambda'
  same_width vec "$m\\\\vec \xf0\x9d\x90\x81$n" "$m\xf0\x9d\x90\x81$n"
  same_width beta "$m\\\\tilde \xce\x92$n" '\\mathrm{B}'
  same_width bullet "$m a\xe2\x80\xa2b$n" 'a\\bullet b'
  # \left takes the angle brackets; they come back, on a line of their own.
  printf '$%b$ end.\n\n' "$m\\\\left\xe2\x9f\xa8x^\xe2\x84\xa4\\\\right\xe2\x9f\xa9$n"
  # A macro before the end of a text region keeps the space after it.
  printf '%b\n' "$(mark start_text)Words: \xd0\xbc\xd0\xb8\xd1\x80 \xd0\xb8$(mark end_text) $(mark start_text)\xd1\x82\xd1\x80\xd1\x83\xd0\xb4.$(mark end_text)"
} >> doc.utf8
printf '%s\n' '\end{document}' >> doc.utf8

status=0
MXLIBDIR=$library_dir "$mxrplent" doc.utf8 > doc.tex 2> mxrplent.err || status=$?
expected_err='mxrplent: doc.utf8:9: warning: control character 0x0 dropped from a text region'
if [ "$status" -ne 0 ] || [ "$(cat mxrplent.err)" != "$expected_err" ]; then
  echo "mxrplent: status $status, messages:"; cat mxrplent.err; exit 1
fi
TEXINPUTS="$library_dir:" pdflatex -interaction=nonstopmode -halt-on-error doc.tex \
  > /dev/null 2>&1 || { echo "pdflatex failed:"; grep -a -A3 '^!' doc.log | head; exit 1; }
text=$(pdftotext doc.pdf - | tr -s ' \n' '  ')
case $text in
  *wrong*) echo "a formula is set wrong: $text"; exit 1 ;;
esac
for want in 'Unmarked math: x ∈ A, y ∞ , and ∈ in text.' 'Controls: abcdef.' \
  'Formulas: xℤ end.' '⟨' '⟩' 'Words: мир и труд.'; do
  case $text in
    *"$want"*) ;;
    *) echo "the PDF's text lacks \"$want\": $text"; exit 1 ;;
  esac
done
echo "typeset: unmarked math, a text region's control characters, formulas, words"
