#!/usr/bin/env bash
# Hostile inputs against the scanners' speed: each scanner over 1 MB of
# an input made to be slow, against its own throughput on ordinary text.
# flex rescans a match from its start at each NUL, so a match that runs
# across NULs used to cost quadratic time or worse; a match attempt that
# fails far ahead is repeated at each later start; and a flood of
# messages costs a write each. Target: at least a tenth of the ordinary
# throughput. Standard error goes to a file. Prints one markdown table;
# exits 1 when a target is missed.
#
# Usage: bench/hostile/scanner_speed.sh [BUILD_DIR]   (default: build)
#
# One line per case below: the program, a label, a unit that is repeated
# (one a line) up to the size, and optionally a tail that ends the input;
# "~" stands for a NUL. A case of `hostile_line` is one line instead: a
# head (say, what opens a state) and a unit repeated after it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C
size=1000000

# Ordinary text, for the throughput each case is held against.
declare -A ordinary=(
  [mx2xindy]='<indexentry>alpha@$\alpha$!b|emph(<indexlocation>3</indexlocation></indexentry>'
  [refscrub]='M\"uller, J. and Garc\'"'"'{\i}a, M.~A., $O(n)$ in \emph{Proc.} pp.~1--10, 1999.'
)

cases() {
  hostile mx2xindy "entries, then 16000 bytes of tags never closed, half NULs" \
    '<indexentry>a<~>b<indexlocation>1</indexlocation></indexentry>' "$(printf '<~%.0s' {1..8000})"
  hostile mx2xindy "closed tags in keys, half NULs" \
    "<indexentry>a<b$(printf '~x%.0s' {1..2000})><indexlocation>1</indexlocation></indexentry>"
  hostile mx2xindy "NULs in keys and locations" \
    '<indexentry>~a~~b@~|~(<indexlocation>~1~</indexlocation>~</indexentry>~'
  hostile mx2xindy "processing instructions with NULs" "<?x$(printf '~%.0s' {1..4000})?>"
  hostile mx2xindy "lines of 12000 bytes of <?~>" "$(printf '<?~>%.0s' {1..3000})"
  hostile mx2xindy "a flood of messages, one a byte" \
    "<indexentry>a@$(printf '@%.0s' {1..4000})<indexlocation>1</indexlocation></indexentry>"
  hostile_line refscrub "NUL bytes only" '' '~'
  hostile_line refscrub "NUL after every byte of the text" '' \
    'M~\~"~u~l~l~e~r~,~ ~J~.~~~A~-~-~{~}~$~x~$~ ~'
  hostile_line refscrub "NUL and letters, text" 'a' 'b~c~ed~n~'
  hostile_line refscrub "NUL inside math" '$' 'a~\~b~'
  hostile_line refscrub "NUL inside a URL" '\url{' 'a~{~}~'
  hostile_line refscrub "NUL inside \verb" '\verb+' 'a~b~'
  hostile_line refscrub "NUL inside \cite" '\cite{' 'a~{~}~'
  hostile_line refscrub "NUL after control words" '' '\TeX~\v~\emph~{~'
  hostile_line refscrub "NUL inside \emph" '\emph{' 'a~{~\emph{~'
  hostile_line refscrub "plain runs cut before each ed and n" '' 'xed\,yn\,ed\-n\-'
  hostile_line refscrub "one plain run, no line end" '' 'plain text ed n e d '
}

# repeat UNIT SIZE FILE [TAIL]: UNIT once a line, then TAIL, SIZE bytes
# in all; "~" as NUL.
repeat() {
  local tail=${4:-}
  { { yes -- "$1" || true; } | head -c $(($2 - ${#tail})); printf '%s' "$tail"; } |
    tr '~' '\0' >"$3"
}

# seconds PROGRAM FILE: the best wall-clock time of three runs.
seconds() {
  local best=
  for _ in 1 2 3; do
    local start=$EPOCHREALTIME
    status=0
    "$build/$1/$1" <"$2" >/dev/null 2>"$scratch/err" || status=$?
    local took
    took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }')
    best=$(awk -v a="${best:-$took}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}

declare -A normal_rate=()
status=0
missed=0

# rate FILE SECONDS: MB/s.
rate() { awk -v b="$(stat -c %s "$1")" -v s="$2" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }

# one_line HEAD UNIT SIZE FILE: HEAD, then UNIT over and over, SIZE bytes
# in all, with no newline; "~" as NUL.
one_line() {
  { printf '%s' "$1"; { set +o pipefail; yes -- "$2" | tr -d '\n' | head -c $(($3 - ${#1})); }; } |
    tr '~' '\0' >"$4"
}

hostile() {
  local program=$1 label=$2
  repeat "$3" "$size" "$scratch/input" "${4:-}"
  measure_case "$program" "$label"
}

hostile_line() {
  local program=$1 label=$2
  one_line "$3" "$4" "$size" "$scratch/input"
  measure_case "$program" "$label"
}

# measure_case PROGRAM LABEL: one row for the input in $scratch/input.
measure_case() {
  local program=$1 label=$2
  [ -x "$build/$program/$program" ] || { echo "build $build/$program/$program first" >&2; exit 1; }
  if [ -z "${normal_rate[$program]:-}" ]; then
    repeat "${ordinary[$program]}" $((16 * size)) "$scratch/normal"
    normal_rate[$program]=$(rate "$scratch/normal" "$(seconds "$program" "$scratch/normal")")
    printf '| %s | ordinary text | %s | %s MB/s | | | |\n' "$program" 16M "${normal_rate[$program]}"
  fi
  local took this verdict
  seconds "$program" "$scratch/input" >"$scratch/took"
  took=$(<"$scratch/took")
  this=$(rate "$scratch/input" "$took")
  if awk -v r="$this" -v n="${normal_rate[$program]}" 'BEGIN { exit !(r * 10 >= n) }'; then
    verdict=met
  else
    verdict=missed
    missed=1
  fi
  printf '| %s | %s | 1M | %s MB/s | %s s | %s | %s |\n' "$program" "$label" "$this" "$took" \
    "$status" "$verdict"
}

echo "| Program | Input | Size | Rate | Time | Status | At least a tenth of ordinary |"
echo "|---|---|---|---|---|---|---|"
cases
exit "$missed"
