#!/usr/bin/env bash
# Builds the programs and runs the whole toolchain on the bundled data:
# builds the entity table, converts the sample article and typesets it,
# turns the sample bibliography into XML and the sample index into a raw
# index and a typeset index. Prints one line per step and where each
# result is; everything lands in the build tree's demo/ directory.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

ensure_packages $demo_packages
build -DBUILD_TESTING=OFF

examples=$root/examples
out=$build_dir/demo
lib=$out/lib
rm -rf "$out"
mkdir -p "$out"

program() { printf '%s/%s/%s' "$build_dir" "$1" "$1"; }
step() { printf '%-13s %s\n' "$1:" "$2"; }
count() { grep -c "$@" || true; }
# N WORD [PLURAL]: "1 WORD", or "N PLURAL" (WORDs unless given)
many() { if [ "$1" = 1 ]; then echo "1 $2"; else echo "$1 ${3:-$2s}"; fi; }
# LOG: where to read the messages, when there are any
see() { if [ -s "$1" ]; then printf ' (messages in %s)' "$1"; fi; }

# 1. The entity table, from a copy of the library directory that the build
# lays out (the public entity sets and our macros).
cp -R "$build_dir/lib/." "$lib/"
rm -f "$lib/mxents.txt"
if ! MXLIBDIR=$lib "$(program mxcrent)" 2>"$out/mxcrent.log"; then
  step table "mxcrent failed: $(tail -n 1 "$out/mxcrent.log")"
  exit 1
fi
step table "$(many "$(count '^0x' "$lib/mxents.txt")" character) from the library directory, \
$(many "$(count . "$out/mxcrent.log")" message) -> $lib/mxents.txt$(see "$out/mxcrent.log")"

# 2. The article: UTF-8 with region marks to ISO 8859-1, then to PDF.
status=0
MXLIBDIR=$lib "$(program mxrplent)" <"$examples/article.tex" \
  >"$out/article.tex" 2>"$out/mxrplent.log" || status=$?
step article "mxrplent status $status, $(many "$(count 'Not found' "$out/mxrplent.log")" character) \
without a macro, $(many "$(count -v 'Not found' "$out/mxrplent.log")" "other message") -> $out/article.tex$(see "$out/mxrplent.log")"
if ! command -v pdflatex >/dev/null; then
  step typeset "skipped: pdflatex is not installed (Debian's texlive-latex-recommended)"
elif (cd "$out" && TEXINPUTS=$lib: pdflatex -interaction=nonstopmode -halt-on-error \
      article.tex >pdflatex.out 2>&1); then
  pages=$(sed -n 's/^Output written on article\.pdf (\([0-9]* pages\?\).*/\1/p' "$out/article.log")
  step typeset "pdflatex wrote $pages, $(many "$(count '^!' "$out/article.log")" error), \
$(many "$(count 'Missing character' "$out/article.log")" "missing character") -> $out/article.pdf"
else
  step typeset "pdflatex failed: $(grep -m 1 '^!' "$out/article.log" || tail -n 1 "$out/pdflatex.out")"
fi

# 3. The bibliography: LaTeX-coded text to XML, checked by a real parser.
status=0
{ echo '<references>'; "$(program refscrub)" <"$examples/references.tex" || status=$?
  echo '</references>'; } >"$out/references.xml"
if [ $status -ne 0 ]; then
  step bibliography "refscrub failed with status $status"
elif ! command -v xmllint >/dev/null; then
  step bibliography "written, not checked: xmllint is not installed (Debian's libxml2-utils) \
-> $out/references.xml"
elif xmllint --noout "$out/references.xml" 2>"$out/xmllint.log"; then
  step bibliography "well-formed XML, checked with xmllint -> $out/references.xml"
else
  step bibliography "not well-formed: $(head -n 1 "$out/xmllint.log")"
fi

# 4. The index: XML index entries to a raw index, sorted by xindy as UTF-8
# text, converted by mxrplent, then typeset on a page of its own.
status=0
"$(program mx2xindy)" "$examples/index.xml" >"$out/index.raw" 2>"$out/mx2xindy.log" ||
  status=$?
step index "mx2xindy status $status, $(many "$(count '(indexentry' "$out/index.raw")" entry entries), \
$(many "$(count . "$out/mx2xindy.log")" message) -> $out/index.raw$(see "$out/mx2xindy.log")"
if ! command -v xindy >/dev/null; then
  step typeset "skipped: xindy is not installed (Debian's xindy)"
elif xindy -q -C utf8 -I xindy -M "$lib/mx2xindy.xdy" -o "$out/index-utf8.ind" \
    -t "$out/index.ilg" "$out/index.raw" >"$out/xindy.out" 2>&1 &&
    MXLIBDIR=$lib "$(program mxrplent)" "$out/index-utf8.ind" >"$out/index.ind" \
      2>>"$out/xindy.out"; then
  pages=
  if command -v pdflatex >/dev/null && cp "$examples/index-page.tex" "$out/" &&
      (cd "$out" && TEXINPUTS=$lib: pdflatex -interaction=nonstopmode -halt-on-error \
        index-page.tex >pdflatex.out 2>&1); then
    pages="; pdflatex wrote $(sed -n 's/^Output written on index-page\.pdf (\([0-9]* pages\?\).*/\1/p' \
      "$out/index-page.log") -> $out/index-page.pdf"
  fi
  step typeset "xindy wrote $(many "$(count '\\\(sub\)*item' "$out/index.ind")" "index line"), \
$(many "$(cat "$out/index.ilg" "$out/xindy.out" | count -i -E 'warning|error')" warning) \
-> $out/index.ind$pages"
else
  step typeset "xindy failed: $(grep -m 1 -i error "$out/index.ilg" "$out/xindy.out" || true)"
fi
