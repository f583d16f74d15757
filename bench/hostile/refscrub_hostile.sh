#!/usr/bin/env bash
# refscrub on hostile input, measured. Two tables:
#  - time: 1 MB inputs full of NUL bytes, in each state of the scanner,
#    against the same program on 1 MB of ordinary bibliography text; each
#    must keep at least a tenth of the ordinary throughput (flex rescans a
#    match from its start at each NUL inside it, so a rule whose match can
#    run across NULs would cost quadratic time here);
#  - memory: groups nested 1M and 100M deep, of one kind and alternating,
#    streamed from a generator; peak memory must not grow with the depth.
#
# Usage: bench/hostile/refscrub_hostile.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
refscrub=$build/refscrub/refscrub
[ -x "$refscrub" ] || { echo "build $refscrub first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C
size=1048576

# repeat TEXT BYTES [PREFIX]: PREFIX, then TEXT over and over, cut at BYTES
# in all; "<0>" in either stands for a NUL byte, which no shell variable holds.
repeat() {
  perl -e 'my ($t, $n, $p) = @ARGV; s/<0>/\0/g for $t, $p;
           my $s = $t x (int($n / length $t) + 1); print $p, substr($s, 0, $n - length $p)' \
    "$1" "$2" "${3:-}"
}

# seconds FILE: the best wall time of five runs, in seconds.
seconds() {
  local best="" start end t
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$refscrub" <"$1" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$(( end - start ))
    [ -z "$best" ] || [ "$t" -lt "$best" ] && best=$t
  done
  awk -v n="$best" 'BEGIN { printf "%.6f", n / 1e9 }'
}

unit='M\"uller, J. and Garc\'"'"'{\i}a, M.~A., $O(n)$ in \emph{Proc.} pp.~1--10, 1999.'
repeat "$unit"$'\n' "$size" >"$scratch/ordinary"
normal=$(seconds "$scratch/ordinary")
rate() { awk -v s="$1" -v b="$size" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }

echo "| Input (1 MB) | Time | Rate | Share of ordinary text | Target | Verdict |"
echo "|---|---|---|---|---|---|"
echo "| ordinary bibliography text | $normal s | $(rate "$normal") MB/s | 1.00 | | |"
# name, prefix and repeated text, separated by ";"
while IFS=';' read -r name prefix body; do
  repeat "$body" "$size" "$prefix" >"$scratch/input"
  t=$(seconds "$scratch/input")
  share=$(awk -v a="$normal" -v b="$t" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v s="$share" 'BEGIN { print (s >= 0.1 ? "met" : "missed") }')
  echo "| $name | $t s | $(rate "$t") MB/s | $share | at least 0.10 | $verdict |"
done <<'INPUTS'
NUL bytes only;;<0>
NUL after every byte of the text;;M<0>\<0>"<0>u<0>l<0>l<0>e<0>r<0>,<0> <0>J<0>.<0>~<0>A<0>-<0>-<0>{<0>}<0>$<0>x<0>$<0> <0>
NUL and letters, text;a;b<0>c<0>ed<0>n<0>
NUL inside math;$;a<0>\<0>b<0>
NUL inside a URL;\url{;a<0>{<0>}<0>
NUL inside \verb;\verb+;a<0>b<0>
NUL inside \cite;\cite{;a<0>{<0>}<0>
NUL after control words;;\TeX<0>\v<0>\emph<0>{<0>
NUL inside \emph;\emph{;a<0>{<0>\emph{<0>
INPUTS

echo
echo "| Nesting, streamed | Depth | Peak RSS | Result |"
echo "|---|---|---|---|"
# nest NAME UNIT: UNIT repeated 1M and 100M times.
nest() {
  local count peak status
  for count in 1000000 100000000; do
    status=$( { set +o pipefail; yes -- "$2" | tr -d '\n' | head -c $(( count * ${#2} )) |
                /usr/bin/time -f '%M %x' -o "$scratch/time" "$refscrub" >/dev/null 2>"$scratch/err"; } ; tail -n 1 "$scratch/time")
    read -r peak status <<<"$status"
    echo "| $1 | $count | $peak KiB | status $status, $(grep -c . "$scratch/err" || true) message lines |"
  done
}
nest '\emph{ in \emph{' '\emph{'
nest 'plain braces' '{'
nest 'superscripts' '$^{\mbox{\scriptsize '
nest '\emph{ and a brace, alternating' '\emph{{'
nest 'braces inside \url{' '\url{{'
nest 'braces inside \cite{' '\cite{{'
