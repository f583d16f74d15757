#!/usr/bin/env bash
# The proof catches each kind of bad macro: one-entry tables, each run
# through proof.sh, which must pass on the good ones and fail on the rest.
# U+E000 is named by no reference, so only typesetting is checked there;
# U+2026, U+2192 and U+21D6 have reference glyphs.
#
# Usage: proof_checks.sh MXRPLENT PROOF_DOCUMENT GLYPH_COMPARE LIBRARY_DIR WORK_DIR
set -euo pipefail

proof=$(dirname "$(realpath "$0")")/proof.sh
mxrplent=$1 proof_document=$2 glyph_compare=$3 package=$(realpath "$4")/marlix.sty work_dir=$5
skip=77

# expected result ("forms": pass with the replacer's math forms on, as
# proof.sh has them, else fail), code point, macro, what the case is about
cases=(
  'pass|e000|\ldots{}|a text macro'
  'pass|e000|$\alpha${}|a math macro'
  'forms|e000|\ldots|a control word before a letter, kept apart by the replacer'
  'fail|e000|\nosuchmacro{}|an undefined command'
  'fail|e000|\alpha{}|a math command in text'
  'fail|e000|\Pisymbol{pzd}{130}|a slot without glyph'
  'pass|e000|\ding{130}|a dingbat without glyph, shown as the marker'
  'fail|e000|\.{}|an accent losing its empty argument'
  'pass|2026|\ldots{}|the reference glyph'
  'fail|2026|\textperiodcentered{}|another glyph'
  'fail|e000|\relax{}|a macro that compiles and sets nothing'
  'fail|2026|\relax{}|a macro that compiles and sets nothing, where a reference exists'
  'fail|2192|$\leftarrow${}|the mirror image'
  'pass|21d6|$\mxNwarrow${}|the reference arrow'
  'fail|21d6|$\mxSwarrow${}|the arrow turned the other way'
)

failures=0
for i in "${!cases[@]}"; do
  IFS='|' read -r expected code macro about <<< "${cases[$i]}"
  if [ "$expected" = forms ]; then
    expected=fail
    [ "${PROOF_REPLACER_MATH_FORMS:-on}" = on ] && expected=pass
  fi
  library_dir=$work_dir/case$i/lib
  mkdir -p "$library_dir"
  ln -sf "$package" "$library_dir/marlix.sty"
  printf '0x%s\tcase                     "%s"\n' "$code" "$macro" > "$library_dir/mxents.txt"

  set +e
  bash "$proof" "$mxrplent" "$proof_document" "$glyph_compare" "$library_dir" \
    "$work_dir/case$i/proof" > "$work_dir/case$i/output"
  status=$?
  set -e
  [ $status -eq $skip ] && exit $skip

  result=fail
  [ $status -eq 0 ] && result=pass
  if [ $result != "$expected" ]; then
    echo "$about (U+$code $macro): expected $expected, got $result"
    cat "$work_dir/case$i/output"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ]
