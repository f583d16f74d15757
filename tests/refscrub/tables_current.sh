#!/bin/sh
# Checks that refscrub/latex_chars.inc is what scripts/refscrub-tables.py
# writes today from LaTeX's .dfu files (texlive-latex-base) with Debian's
# python3, whose Unicode version the file names.
# Usage: tables_current.sh SOURCE_DIR OUTPUT_FILE
set -eu
root=$1
out=$2
dfu=/usr/share/texlive/texmf-dist/tex/latex/base
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3 || true)
if [ -z "$python" ] || ! [ -f "$dfu/t1enc.dfu" ]; then
  if [ "${CI:-}" = true ]; then
    echo "python3 or LaTeX's .dfu files (texlive-latex-base) are missing"
    exit 1
  fi
  echo "skipped: needs python3 and texlive-latex-base"
  exit 77
fi
"$python" "$root/scripts/refscrub-tables.py" "$dfu" >"$out"
if ! cmp -s "$out" "$root/refscrub/latex_chars.inc"; then
  echo "refscrub/latex_chars.inc is not what scripts/refscrub-tables.py writes; run"
  echo "    scripts/refscrub-tables.py > refscrub/latex_chars.inc"
  diff "$root/refscrub/latex_chars.inc" "$out" | head -n 20
  exit 1
fi
