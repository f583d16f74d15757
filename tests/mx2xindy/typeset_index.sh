#!/usr/bin/env bash
# The route from XML index entries to a typeset index, as the README gives
# it: mx2xindy, xindy with the library's style and its UTF-8 rules,
# mxrplent, pdfLaTeX. The text of the PDF must give every key of
# typeset_index.xml as it was written, in the order a reader expects
# (typeset_index.txt), and only the entries with a slip are reported and
# left out. Exits 77 where xindy, pdfLaTeX or pdftotext is missing.
# Usage: typeset_index.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
for tool in xindy pdflatex pdftotext; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
here=$1/tests/mx2xindy
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# In a cross build the programs run through the emulator named here.
read -r -a emulator <<<"${CROSSCOMPILING_EMULATOR:-}"
export MXLIBDIR=$build/lib
status=0
fail() { echo "$*"; status=1; }
cd "$tmp"

mx2xindy_status=0
cp "$here/typeset_index.xml" .
"${emulator[@]}" "$build/mx2xindy/mx2xindy" typeset_index.xml >index.raw 2>mx2xindy.err ||
  mx2xindy_status=$?
[ "$mx2xindy_status" -eq 1 ] || fail "mx2xindy ended with status $mx2xindy_status, not 1"
diff -u - mx2xindy.err <<'END' || fail "mx2xindy reported other slips"
mx2xindy: typeset_index.xml:22: empty last key level left out
mx2xindy: typeset_index.xml:23: text after the cross-reference left out
mx2xindy: typeset_index.xml:32: empty key level: entry left out
mx2xindy: typeset_index.xml:33: empty key level: entry left out
mx2xindy: typeset_index.xml:34: empty sort key: entry left out
mx2xindy: typeset_index.xml:35: empty cross-reference target: entry left out
END

xindy -C utf8 -M "$build/lib/mx2xindy.xdy" -I xindy -o index-utf8.ind -t index.ilg index.raw \
  >xindy.out 2>&1 || fail "xindy failed: $(cat xindy.out)"
! grep -i -E 'warning|error' index.ilg xindy.out || fail "xindy complained"
"${emulator[@]}" "$build/mxrplent/mxrplent" index-utf8.ind >index.ind 2>mxrplent.err ||
  fail "mxrplent failed"
[ ! -s mxrplent.err ] || fail "mxrplent said: $(head -n 3 mxrplent.err)"

cp "$here/typeset_index.tex" index-doc.tex
TEXINPUTS=$build/lib: pdflatex -interaction=nonstopmode -halt-on-error index-doc.tex >pdflatex.out ||
  fail "pdflatex failed: $(grep -A 2 '^!' index-doc.log)"
! grep -E '^!|Missing character|Warning' index-doc.log || fail "pdflatex complained"
pdftotext index-doc.pdf - | tr -d '\f' | sed '/^$/d' >index.txt
diff -u "$here/typeset_index.txt" index.txt || fail "the typeset index reads otherwise"
exit $status
