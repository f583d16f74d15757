#!/usr/bin/env bash
# packages.tex typesets with the packages users add, three times: without
# marlix.sty's record of what the run loaded (FILE.mxl), with it, and with
# a record cut short and of another version. Each run has no LaTeX error,
# no missing character and no font shape substituted; Vietnamese that comes
# inside \textbf leaves the next word upright; Cyrillic stays bold in the
# title and comes upper case in the running head and in the bookmarks.
#
# Usage: packages.sh MXRPLENT LIBRARY_DIR WORK_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
mxrplent=$(realpath "$1") library_dir=$(realpath "$2") work_dir=$3
. "$here/../../scripts/region_marks.sh"
skip=77
for need in hyperref.sty fancyhdr.sty amsthm.sty russianb.ldf greek.ldf; do
  if ! command -v pdflatex >/dev/null || [ -z "$(kpsewhich $need 2>/dev/null)" ]; then
    [ "${CI:-}" = true ] && { echo "pdflatex or $need is missing"; exit 1; }
    echo "pdflatex or $need is missing; skipping"
    exit $skip
  fi
done
rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"
sed "s/<t>/$(mark start_text)/g; s|</t>|$(mark end_text)|g; s/<m>/$(mark start_math)/g;
     s|</m>|$(mark end_math)|g" "$here/packages.tex" > doc.utf8
MXLIBDIR=$library_dir "$mxrplent" doc.utf8 > doc.tex
fail() { echo "run $run: $*"; exit 1; }
for run in 1 2 3; do
  # The third run's record: a group this version does not know, one line
  # cut short, one of the old form.
  [ $run = 3 ] && printf 'enc:T2A\nnogroup\nenc:XY\nams\n\\mx@preload {enc:T5}\\mx@pre' > doc.mxl
  TEXINPUTS="$library_dir:" pdflatex -interaction=nonstopmode -file-line-error doc.tex \
    > /dev/null 2>&1 || true
  cp doc.log doc-$run.log
  # \showbox stops with "OK.", which is no error.
  if grep -a -e '^\(! \|[^ ]*:[0-9]*: \)' -e 'Missing character' -e 'Font shape .* undefined' \
      doc.log | grep -a -v ': OK\.$' > problems.txt; then
    fail "$(head -n 3 problems.txt)"
  fi
  # The box after the bold word.
  grep -a -A4 '^> \\box0=' doc.log | grep -a -q '^\.\\T5/lmr/m/n/' ||
    fail "Vietnamese after \\textbf is not upright"
  grep -a -A4 '^> \\box2=' doc.log | tr -d '\n' |
    grep -a -q '\.\\OT1/lmr/bx/n/10 0\.\\OT1/lmss/m/n/10 0' ||
    fail "\\mathbf and \\mathsf after formulas that fill the math families are not bold and sans serif"
done
pdffonts doc.pdf | grep -q 'SFBX' || fail "no bold Cyrillic font"
text=$(pdftotext doc.pdf - | tr -s ' \n' '  ')
for want in 'Глава ═ и ⟦x⟧ и ☺ и ✈' 'ГЛАВА' 'Каждое число ἀρχή, Amẹ́ríkà.' 'Вторая страница.'; do
  case $text in *"$want"*) ;; *) fail "the PDF's text lacks \"$want\": $text" ;; esac
done
# The bookmark, as hyperref writes it in UTF-16 with octal escapes.
python3 - doc.out <<'PY' || fail "the bookmark is not the title"
import re, sys
line = open(sys.argv[1], "rb").read().split(b"\n")[0]
escaped = re.search(rb"\{(\\376\\377.*?)\}\{", line).group(1)
raw = re.sub(rb"\\([0-7]{1,3})", lambda m: bytes([int(m.group(1), 8)]), escaped)
raw = re.sub(rb"\\(.)", rb"\1", raw)
# hyperref drops the math (the white brackets), as it does any formula.
sys.exit(0 if raw.decode("utf-16") == "Глава ═ и x и ☺ и ✈" else 1)
PY
echo "packages: three runs without errors, the record used and a stale one ignored"
