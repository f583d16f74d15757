#!/usr/bin/env bash
# Hostile inputs, measured: each filter over one line of 100 MB without a
# newline, mxrplent and refscrub over regions and groups that nest 256 MiB
# deep, and mxcrent over an entity file of one million declarations.
# Peak memory on 1 GiB of
# streamed input is checked by the memory rows of bench/run.sh. Inputs come
# from generators through pipes and are never stored, but for the entity
# file. Prints one markdown table. The cut at SIZE falls inside a unit, so
# a region or an entry is left open at the end, or a character is cut
# short (mxrplent then exits 1), and its one message is expected.
#
# Usage: bench/hostile/big_inputs.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C

for program in mxcrent mxrplent refscrub mx2xindy; do
  [ -x "$build/$program/$program" ] || { echo "build $build/$program/$program first" >&2; exit 1; }
done

. "$root/scripts/region_marks.sh"

# One unit of each filter's input: a line of typical text.
mxrplent_unit=$(printf "Caf\xc3\xa9 \xe2\x80\x94 $(mark start_math)x_\xce\xb1$(mark end_math) and $(mark start_text)a_b \xe2\x80\xa6$(mark end_text) ok\n")
refscrub_unit='M\"uller, J. and Garc\'"'"'{\i}a, M.~A., $O(n)$ in \emph{Proc.} pp.~1--10, 1999.'
mx2xindy_unit='<indexentry>alpha@$\alpha$!b|emph(<indexlocation>3</indexlocation></indexentry>'

mkdir -p "$scratch/lib"
printf '0x3b1\talpha                    "$\\alpha${}"\n0x2014\tmdash                    "---"\n0x2026\thellip                   "\\ldots{}"\n' \
  >"$scratch/lib/mxents.txt"
export MXLIBDIR=$scratch/lib

# stream UNIT SIZE: the unit repeated up to SIZE bytes, all on one line.
stream() { yes -- "$1" | tr -d '\n' | head -c "$2"; }

# measure LABEL PROGRAM SIZE: one table row.
measure() {
  local label=$1 program=$2 size=$3 unit_var=${2}_unit
  local out status messages seconds peak_kb
  # The generator ends on a broken pipe; only the program's status counts.
  out=$( { set +o pipefail; stream "${!unit_var}" "$size" |
           /usr/bin/time -f '%e %M %x' -o "$scratch/time" "$build/$program/$program" 2>"$scratch/err" |
           wc -c; } )
  messages=$(grep -c . "$scratch/err" || true)
  read -r seconds peak_kb status < <(tail -n 1 "$scratch/time")
  printf '| %s | %s | %s | %s s | %s MB/s | %s KiB | status %s, %s bytes out, %s message lines |\n' \
    "$program" "$label" "$size" "$seconds" \
    "$(awk -v s="$seconds" -v b="$(numfmt --from=iec "$size")" \
         'BEGIN { printf "%.0f", (s > 0 ? b / s / 1048576 : 0) }')" \
    "$peak_kb" "$status" "$out" "$messages"
}

echo "| Program | Input | Size | Time | Rate | Peak RSS | Result |"
echo "|---|---|---|---|---|---|---|"
for program in mxrplent refscrub mx2xindy; do
  measure "one line" "$program" 100M
done

# Nesting without end, 256 MiB of each: region marks for mxrplent (start
# math and start text in turn; math, text math and text in turn), whose
# status stack keeps a repeated nesting in one run; and groups for
# refscrub, of one kind and of kinds in turn, whose group stack keeps a run
# of one kind in one entry and stops opening elements past 256 runs.
nesting() {  # PROGRAM LABEL UNIT
  local seconds peak_kb status
  { set +o pipefail; stream "$3" 256M |
      /usr/bin/time -f '%e %M %x' -o "$scratch/time" "$build/$1/$1" \
        >/dev/null 2>"$scratch/err"; } || true
  read -r seconds peak_kb status < <(tail -n 1 "$scratch/time")
  printf '| %s | %s | 256M | %s s | | %s KiB | status %s, %s message lines |\n' \
    "$1" "$2" "$seconds" "$peak_kb" "$status" "$(grep -c . "$scratch/err" || true)"
}
nesting mxrplent "nested marks, math and text in turn" "$(printf "$(mark start_math)$(mark start_text)")"
nesting mxrplent "nested marks, math, text math, text in turn" \
  "$(printf "$(mark start_math)$(mark start_text_math)$(mark start_text)")"
nesting refscrub 'nested \emph{' '\emph{'
nesting refscrub "nested plain braces" '{'
nesting refscrub "nested superscripts" '$^{\mbox{\scriptsize '
nesting refscrub 'nested \emph{ and a brace in turn' '\emph{{'
nesting refscrub 'braces nested inside \url{' '\url{{'
nesting refscrub 'braces nested inside \cite{' '\cite{{'

# One million declarations in one entity file, the rest of the library
# directory missing.
awk 'BEGIN { for (i = 0; i < 1000000; i++)
               printf "<!ENTITY uc--x%X \"\\\\m{%d}\" >\n", 1048576 + i, i }' \
  >"$scratch/lib/mxlatex.ent"
/usr/bin/time -f '%e %M' -o "$scratch/time" "$build/mxcrent/mxcrent" 2>"$scratch/err" || true
read -r seconds peak_kb < <(tail -n 1 "$scratch/time")
printf '| mxcrent | %s declarations | %s | %s s | | %s KiB | %s table lines, %s message lines |\n' \
  1000000 "$(numfmt --to=iec "$(stat -c %s "$scratch/lib/mxlatex.ent")")" "$seconds" "$peak_kb" \
  "$(wc -l <"$scratch/lib/mxents.txt")" "$(grep -c . "$scratch/err" || true)"
