#!/usr/bin/env bash
# The sample inputs stay good inputs: each program converts its sample
# without a message, the article loses every region mark, the bibliography
# gives well-formed XML and xindy reads the raw index without a warning,
# with the style that the library directory carries. Then the sample
# Makefile runs the whole toolchain with the uninstalled programs, and
# again finds nothing to do.
# Usage: examples.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
examples=$1/examples
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# In a cross build the programs run through the emulator named here.
read -r -a emulator <<<"${CROSSCOMPILING_EMULATOR:-}"
status=0
fail() { echo "$*"; status=1; }
quiet() { # NAME: the program said nothing on standard error
  [ ! -s "$tmp/$1.err" ] || fail "$1 said: $(head -n 3 "$tmp/$1.err")"
}

lib=$tmp/lib
cp -R "$build/lib" "$lib"
MXLIBDIR=$lib "${emulator[@]}" "$build/mxcrent/mxcrent" 2>"$tmp/mxcrent.err" ||
  fail "mxcrent failed"
MXLIBDIR=$lib "${emulator[@]}" "$build/mxrplent/mxrplent" <"$examples/article.tex" \
  >"$tmp/article.tex" 2>"$tmp/mxrplent.err" || fail "mxrplent failed on article.tex"
quiet mxrplent
! LC_ALL=C grep -q $'[\x80-\x9f]' "$tmp/article.tex" || fail "region marks left in article.tex"

{ echo '<references>'
  "${emulator[@]}" "$build/refscrub/refscrub" <"$examples/references.tex" || fail "refscrub failed"
  echo '</references>'; } >"$tmp/references.xml"
xmllint --noout "$tmp/references.xml" || fail "references.tex does not give well-formed XML"

"${emulator[@]}" "$build/mx2xindy/mx2xindy" <"$examples/index.xml" >"$tmp/index.raw" \
  2>"$tmp/mx2xindy.err" ||
  fail "mx2xindy failed on index.xml"
quiet mx2xindy
xindy -q -C utf8 -I xindy -M "$build/lib/mx2xindy.xdy" -o "$tmp/index-utf8.ind" -t "$tmp/index.ilg" \
  "$tmp/index.raw" >"$tmp/xindy.out" 2>&1 || fail "xindy failed: $(cat "$tmp/xindy.out")"
! grep -i -E "warning|error" "$tmp/index.ilg" "$tmp/xindy.out" || fail "xindy complained about index.raw"
MXLIBDIR=$lib "${emulator[@]}" "$build/mxrplent/mxrplent" "$tmp/index-utf8.ind" >"$tmp/index.ind" \
  2>"$tmp/mxrplent.err" || fail "mxrplent failed on index-utf8.ind"
quiet mxrplent
grep -q 'model of, \\emph{2}--\\emph{4}' "$tmp/index.ind" || fail "index.ind lacks the page range"
if command -v pdflatex >/dev/null; then
  work=$tmp/make
  mkdir "$work"
  make_toolchain() {
    make -C "$work" -f "$examples/Makefile" SOURCES="$examples" INSTALLED_LIBRARY="$build/lib" \
      MXCRENT="${emulator[*]} $build/mxcrent/mxcrent" MXRPLENT="${emulator[*]} $build/mxrplent/mxrplent" \
      REFSCRUB="${emulator[*]} $build/refscrub/refscrub" MX2XINDY="${emulator[*]} $build/mx2xindy/mx2xindy" \
      TEXINPUTS="$build/lib:" "$@" >"$work/make.log" 2>&1
  }
  make_toolchain all || fail "the Makefile failed: $(tail -n 5 "$work/make.log")"
  for file in lib/mxents.txt article-latin1.tex article.pdf references.xml index.raw index.ind \
      index-page.pdf; do
    [ -s "$work/$file" ] || fail "the Makefile made no $file"
  done
  xmllint --noout "$work/references.xml" || fail "the Makefile's references.xml is not well-formed"
  make_toolchain -q all || fail "the Makefile would run again: $(make_toolchain -n all; cat "$work/make.log")"
fi
exit $status
