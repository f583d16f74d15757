#!/usr/bin/env bash
# The proof catches each kind of bad macro: one-entry tables, each run
# through proof.sh, which must pass on the good one and fail on the rest.
#
# Usage: proof_checks.sh MXRPLENT PROOF_DOCUMENT LIBRARY_DIR WORK_DIR
set -euo pipefail

proof=$(dirname "$(realpath "$0")")/proof.sh
mxrplent=$1 proof_document=$2 package=$(realpath "$3")/marlix.sty work_dir=$4
skip=77

# expected result, macro for U+2026, what the case is about
cases=(
  'pass|\ldots{}|a text macro'
  'pass|$\alpha${}|a math macro'
  'pass|\ldots|a control word, kept apart from the next letter'
  'fail|\nosuchmacro{}|an undefined command'
  'fail|\alpha{}|a math command in text'
  'fail|\Pisymbol{pzd}{130}|a slot without glyph'
  'pass|\ding{130}|a dingbat without glyph, shown as the marker'
  'fail|\.{}|an accent losing its empty argument'
)

failures=0
for i in "${!cases[@]}"; do
  IFS='|' read -r expected macro about <<< "${cases[$i]}"
  library_dir=$work_dir/case$i/lib
  mkdir -p "$library_dir"
  ln -sf "$package" "$library_dir/marlix.sty"
  printf '0x2026\thellip                   "%s"\n' "$macro" > "$library_dir/mxents.txt"

  set +e
  bash "$proof" "$mxrplent" "$proof_document" "$library_dir" "$work_dir/case$i/proof" \
    > "$work_dir/case$i/output"
  status=$?
  set -e
  [ $status -eq $skip ] && exit $skip

  result=fail
  [ $status -eq 0 ] && result=pass
  if [ $result != "$expected" ]; then
    echo "$about ($macro): expected $expected, got $result"
    cat "$work_dir/case$i/output"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ]
