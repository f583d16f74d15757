#!/usr/bin/env bash
# The proof catches each kind of bad macro: one-entry tables, each run
# through proof.sh without the OpenType references, which must pass on the
# good ones and fail on the rest; and the wrong shapes of characters
# compared with OpenType glyphs.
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

# Wrong shapes that once looked close to their OpenType reference, all in
# one table: each must be reported, with the accepted differences of these
# characters left out; their mended forms, in another table, must pass.
# code point, wrong macro, mended macro ("-" for none that matches: the
# fish tails are accepted as txfonts' design, d as upright)
shapes=(
  '297e|$\mathrel{\curlyvee}${}|-|up fish tail without its stem'
  '291b|$\mathrel{\mxlefttail\mkern-9mu\prec}${}|$\mxleftdbltail${}|double arrow-tail with one feather'
  '291c|$\mathrel{\succ\mkern-9mu\mxrighttail}${}|$\mxrightdbltail${}|double arrow-tail with one feather'
  '29dc|$\mathord{\ooalign{$\infty$\cr\hfil\pdfliteral page{q 1 g}\rule[-.1ex]{.16em}{.55ex}\pdfliteral page{Q}\kern.08em\cr}}${}|$\mxiinfin${}|incomplete infinity like a proportional sign'
  '2316|$\mxoverlay{\bigcirc}{+}${}|$\mxtarget${}|position indicator as a circled plus'
  '29b5|$\mxoverlay{\bigcirc}{-}${}|$\mxohbar${}|circle with bar as a circled minus'
  '1d6c9|$\mxbfgreek{\texttheta}${}|$\mxbftxgreek{18}${}|bold theta as the bold theta symbol'
  '1d6cb|$\mxbfgreek{\textkappa}${}|$\mxbftxgreek{20}${}|bold kappa as the bold kappa symbol'
  '1d6de|$\pmb{\varkappa}${}|$\mxbfgreek{\textkappa}${}|bold kappa symbol slanted'
  '2145|$\mathrm{D}${}|$\mxitbb{D}${}|double-struck italic D as a roman D'
  '2146|$\mathrm{d}${}|-|double-struck italic d as a roman d'
  '1d6f3|$\varTheta${}|$\mxitThetasym${}|italic capital theta symbol with the bar inside'
  '1d6fb|$\nabla${}|$\mxslanted{\nabla}${}|italic nabla upright'
  '23dd|$\mxrotate{90}{(}${}|$\mathrel{\raisebox{-1ex}{$\mxrotate{90}{(}$}}${}|bottom parenthesis on the axis'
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
  PROOF_OPENTYPE=off bash "$proof" "$mxrplent" "$proof_document" "$glyph_compare" "$library_dir" \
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

# The accepted differences less those of the shapes' code points.
shape_codes=()
for shape in "${shapes[@]}"; do shape_codes+=($((16#${shape%%|*}))); done
accepted=$work_dir/accepted-differences.txt
mkdir -p "$work_dir"
while IFS= read -r line; do
  range=${line%% *} keep=true
  if [[ $range =~ ^U\+([0-9A-F]+)(\.\.U\+([0-9A-F]+))?$ ]]; then
    first=$((16#${BASH_REMATCH[1]})) last=$((16#${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}))
    for code in "${shape_codes[@]}"; do
      [ "$code" -ge "$first" ] && [ "$code" -le "$last" ] && keep=false
    done
  fi
  $keep && printf '%s\n' "$line"
done < "$(dirname "$proof")/accepted-differences.txt" > "$accepted"

# shape_table NAME FIELD: the shapes, each with the macro of the given
# field, as one table through proof.sh; its status in shape_status.
shape_table() {
  local library_dir=$work_dir/$1/lib shape code macro
  mkdir -p "$library_dir"
  ln -sf "$package" "$library_dir/marlix.sty"
  for shape in "${shapes[@]}"; do
    IFS='|' read -r -a fields <<< "$shape"
    code=${fields[0]} macro=${fields[$2]}
    [ "$macro" = - ] || printf '0x%s\tcase                     "%s"\n' "$code" "$macro"
  done > "$library_dir/mxents.txt"
  set +e
  PROOF_ACCEPTED=$accepted bash "$proof" "$mxrplent" "$proof_document" "$glyph_compare" \
    "$library_dir" "$work_dir/$1/proof" > "$work_dir/$1/output"
  shape_status=$?
  set -e
  [ $shape_status -eq $skip ] && exit $skip
  return 0
}
shape_table wrong-shapes 1
for shape in "${shapes[@]}"; do
  IFS='|' read -r code macro mended about <<< "$shape"
  if ! grep -q "^  U+${code^^} math: another shape" "$work_dir/wrong-shapes/output"; then
    echo "$about (U+$code $macro): not reported as another shape"
    failures=$((failures + 1))
  fi
done
shape_table mended-shapes 2
if [ $shape_status -ne 0 ]; then
  echo "the mended shapes do not pass:"
  cat "$work_dir/mended-shapes/output"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ]
