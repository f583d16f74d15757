#!/usr/bin/env bash
# Measures the four filters against their peers on generated corpora and
# prints one markdown table with each target, met or missed.
#
# Usage: bench/run.sh [SIZE]
#   SIZE  size of the prose and bibliography corpora (default 64M; K, M, G)
# Settings from the environment:
#   BENCH_RUNS  counted runs of each command (default 5, at least 5 for
#               the table to count), after one warm-up round
#   BENCH_BIG   the large input of the memory check (default 1G)
#   BENCH_JOBS  parallel build jobs (default 4)
#   BENCH_STARTUP_RUNS  counted runs of each start-up command (default 300)
#   BENCH_SMALL_RUNS    counted runs on each small document (default 100)
#   BENCH_COMPARE  another mxrplent binary (say, of an older commit) to
#               measure in the same rounds, beside each copier target;
#               BENCH_COMPARE_LABEL names it in the table
#
# Builds the programs in Release in build-release/ and the benchmark tools
# in build-release/bench/, then runs every group of commands alternately:
# one round runs each command of the group once. A flex table option that
# flex refuses for a compared scanner is listed with flex's reason. Needs
# flex, and the peers iconv, recode, GNU sed and tex2xindy (Debian: xindy)
# on the PATH.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-64M}
runs=${BENCH_RUNS:-5}
big=${BENCH_BIG:-1G}
jobs=${BENCH_JOBS:-4}
startup_runs=${BENCH_STARTUP_RUNS:-300}
small_runs=${BENCH_SMALL_RUNS:-100}
small_sizes=(10K 100K 1M)
index_entries=200000
build=$root/build-release
tools=$build/bench
export LC_ALL=C

say() { printf '%s\n' "$*" >&2; }

say "Building the programs (Release) and the benchmark tools..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
cmake -S "$root/bench" -B "$tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" -j"$jobs" >/dev/null

gen=$tools/bench-gen
measure_tool=$tools/bench-measure
mxcrent=$build/mxcrent/mxcrent
mxrplent=$build/mxrplent/mxrplent
refscrub=$build/refscrub/refscrub
mx2xindy=$build/mx2xindy/mx2xindy

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the library directory that the build lays out in lib/;
# mxcrent builds the table if it is missing.
library_source=$build/lib
library_note="the library directory of the build tree"
lib=$work/lib
mkdir -p "$lib"
cp -R "$library_source/." "$lib/"
if [[ ! -s $lib/mxents.txt ]]; then
  MXLIBDIR=$lib "$mxcrent" 2>/dev/null || true
fi
export MXLIBDIR=$lib
table_lines=$( [[ -f $lib/mxents.txt ]] && wc -l <"$lib/mxents.txt" || echo 0)

say "Generating the corpora ($size; index: $index_entries entries)..."
"$gen" prose "$size" >"$work/prose.tex"
"$gen" prose-latin1 "$size" >"$work/latin1.tex"
"$gen" bib "$size" >"$work/bib.tex"
"$gen" index-xml "${index_entries}e" >"$work/index.xml"
"$gen" index-idx "${index_entries}e" >"$work/index.idx"
: >"$work/empty"

declare -A wall rss status
bytes() { stat -c %s "$1"; }

# Runs the commands collected in `commands` and records their figures.
commands=()
add() { commands+=("$@" ';;'); }
measure() {
  local name w c r s
  while IFS=$'\t' read -r name w c r s; do
    wall[$name]=$w rss[$name]=$r status[$name]=$s
  done < <("$measure_tool" "$@" "${commands[@]}")
  commands=()
}

rows=()
mb_per_s() { awk -v b="$1" -v t="$2" 'BEGIN { printf "%.1f", b / t / 1e6 }'; }
per_s() { awk -v n="$1" -v t="$2" 'BEGIN { printf "%.0f", n / t }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.2f ms", t * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# verdict MEASURED REQUIRED at-least|at-most
verdict() {
  awk -v m="$1" -v r="$2" -v how="$3" 'BEGIN {
    ok = how == "at-least" ? m >= r : m <= r
    if (ok) print "met"
    else if (m == 0 || r == 0) print "missed"
    else if (how == "at-least") printf "missed: %.2f times short\n", r / m
    else printf "missed: %.2f times over\n", m / r }'
}
# Target and verdict cells of one row, collected by `target` and written
# (and emptied) by `emit`; several targets of a row are joined by "; ".
target_text='' verdict_text=''
target() {  # TEXT-WITH-%s MEASURED REQUIRED at-least|at-most
  local required="at least $3"
  [[ $4 == at-most ]] && required="at most $3"
  target_text+="${target_text:+; }${1//%s/$2} ($required)"
  verdict_text+="${verdict_text:+; }$(verdict "$2" "$3" "$4")"
}
emit() {  # JOB COMMAND INPUT THROUGHPUT RSS NOTE
  rows+=("| $1 | $2 | $3 | $4 | $5 | $target_text | $verdict_text | $6 |")
  target_text='' verdict_text=''
}
note_of() {  # NAME [NOTE]
  local note=${2:-}
  [[ ${status[$1]} != 0 ]] && note="${note:+$note; }exit status ${status[$1]}"
  echo "$note"
}
# row JOB NAME INPUT-FILE LABEL [NOTE]: throughput in MB/s.
row() {
  emit "$1" "$4" "$(basename "$3")" "$(mb_per_s "$(bytes "$3")" "${wall[$2]}") MB/s" \
    "$(mib "${rss[$2]}")" "$(note_of "$2" "${5:-}")"
}

# The block copier targets that mxrplent runs here, best first: it names
# them when asked to force one that does not exist.
copier_targets=()
read -r -a copier_targets < <(MXRPLENT_TARGET=none "$mxrplent" </dev/null 2>&1 >/dev/null |
  sed -n 's/.*these do: //p')
compare=${BENCH_COMPARE:-}
compare_label=${BENCH_COMPARE_LABEL:-the compared binary}

say "Measuring mxrplent against iconv and recode..."
prose=$work/prose.tex latin1=$work/latin1.tex
add mxrplent "$prose" "$mxrplent"
for t in "${copier_targets[@]}"; do
  add "mxrplent-$t" "$prose" env MXRPLENT_TARGET="$t" "$mxrplent"
done
[[ -n $compare ]] && add mxrplent-compare "$prose" "$compare"
# The same text over and over: the prose's first 256 KB, cut after a
# paragraph, repeated to its size. The processor then learns the order of
# the stops, so the gap to the prose is what its mispredicted branches cost.
repeated=$work/prose-repeated.tex
head -c 262144 "$prose" | awk -v RS= -v ORS='\n\n' 'NR > 1 { print previous } { previous = $0 }' \
  >"$work/piece.tex"
while (( $(bytes "$repeated" 2>/dev/null || echo 0) < $(bytes "$prose") )); do
  cat "$work/piece.tex" "$work/piece.tex" "$work/piece.tex" "$work/piece.tex" >>"$repeated"
done
repeat_target=${copier_targets[0]:-}
for t in "${copier_targets[@]}"; do [[ $t == AVX2 ]] && repeat_target=AVX2; done
add mxrplent-repeated "$repeated" env MXRPLENT_TARGET="$repeat_target" "$mxrplent"
# The Latin-1 counterpart has the same letters and no stop at all: what
# the copier costs without them, so that the gap is what the stops cost.
add mxrplent-latin1 "$latin1" env MXRPLENT_TARGET="$repeat_target" "$mxrplent"
add iconv "$latin1" iconv -f UTF-8 -t ISO-8859-1
add recode "$prose" recode -f u8..ltex
add cat-prose "$prose" cat
add cat-latin1 "$latin1" cat
measure "$runs" 1
not_found=$("$mxrplent" <"$prose" 2>&1 >/dev/null | grep -c 'Not found' || true)
mx=$(mb_per_s "$(bytes "$prose")" "${wall[mxrplent]}")
target "%s x iconv" "$(ratio "$mx" "$(mb_per_s "$(bytes "$latin1")" "${wall[iconv]}")")" 3 at-least
target "%s x recode" "$(ratio "${wall[recode]}" "${wall[mxrplent]}")" 20 at-least
row mxrplent mxrplent "$prose" "mxrplent (copier ${copier_targets[0]:-unknown})" \
  "$not_found characters reported not found"
iconv_rate=$(mb_per_s "$(bytes "$latin1")" "${wall[iconv]}")
for t in "${copier_targets[@]}"; do
  name=mxrplent-$t
  case $t in
    AVX2)
      target "%s x iconv" "$(ratio "$(mb_per_s "$(bytes "$prose")" "${wall[$name]}")" "$iconv_rate")" 4 at-least
      target "%s x recode" "$(ratio "${wall[recode]}" "${wall[$name]}")" 30 at-least ;;
    AVX3_DL)
      [[ -n $compare ]] &&
        target "%s x $compare_label" "$(ratio "${wall[mxrplent-compare]}" "${wall[$name]}")" 1 at-least ;;
  esac
  row mxrplent "$name" "$prose" "mxrplent, MXRPLENT_TARGET=$t" \
    "$(ratio "$(mb_per_s "$(bytes "$prose")" "${wall[$name]}")" "$iconv_rate") x iconv"
done
if [[ -n $compare ]]; then
  row mxrplent mxrplent-compare "$prose" "$compare_label" \
    "$(ratio "$(mb_per_s "$(bytes "$prose")" "${wall[mxrplent-compare]}")" "$iconv_rate") x iconv"
fi
repeat_wall=${wall[mxrplent-$repeat_target]:-${wall[mxrplent]}}
row mxrplent mxrplent-repeated "$repeated" \
  "mxrplent, MXRPLENT_TARGET=$repeat_target, the prose's first 256 KB repeated" \
  "$(ratio "$repeat_wall" "${wall[mxrplent-repeated]}") x its speed on the prose, $(ratio "$(mb_per_s "$(bytes "$repeated")" "${wall[mxrplent-repeated]}")" "$iconv_rate") x iconv"
row mxrplent mxrplent-latin1 "$latin1" \
  "mxrplent, MXRPLENT_TARGET=$repeat_target, on iconv's input (no stops)" \
  "$(ratio "$(mb_per_s "$(bytes "$latin1")" "${wall[mxrplent-latin1]}")" "$iconv_rate") x iconv; the prose's stops take $(awk -v p="$repeat_wall" -v pb="$(bytes "$prose")" -v l="${wall[mxrplent-latin1]}" -v lb="$(bytes "$latin1")" \
    'BEGIN { printf "%.0f%%", 100 * (1 - l / lb / (p / pb)) }') of its time"
row mxrplent iconv "$latin1" "iconv -f UTF-8 -t ISO-8859-1" "holds its whole input"
row mxrplent recode "$prose" "recode -f u8..ltex"
row mxrplent cat-prose "$prose" "cat"
row mxrplent cat-latin1 "$latin1" "cat"

say "Measuring refscrub against the flex copy scanner and GNU sed..."
bib=$work/bib.tex
add refscrub "$bib" "$refscrub"
while IFS='|' read -r scanner description flags outcome; do
  [[ $outcome == built ]] && add "$scanner" "$bib" "$tools/$scanner"
done <"$tools/scanners.txt"
add sed "$bib" sed -f "$root/bench/bib.sed"
add cat-bib "$bib" cat
measure "$runs" 1
if [[ -n ${wall[copy-refscrub]:-} ]]; then
  target "%s x flex copy scanner" "$(ratio "${wall[copy-refscrub]}" "${wall[refscrub]}")" 2 at-least
fi
target "%s x sed" "$(ratio "${wall[sed]}" "${wall[refscrub]}")" 5 at-least
row refscrub refscrub "$bib" "refscrub"
while IFS='|' read -r scanner description flags outcome; do
  label="$description${flags:+, flex $flags}"
  if [[ $outcome == built ]]; then
    row refscrub "$scanner" "$bib" "$label"
  else
    emit refscrub "$label" "" "" "" "$outcome"
  fi
done <"$tools/scanners.txt"
row refscrub sed "$bib" "GNU sed, 12 substitutions"
row refscrub cat-bib "$bib" "cat"

say "Measuring mx2xindy against tex2xindy..."
xml=$work/index.xml idx=$work/index.idx
add mx2xindy "$xml" "$mx2xindy"
add tex2xindy "$idx" tex2xindy
add cat-xml "$xml" cat
add cat-idx "$idx" cat
measure "$runs" 1
entry_row() {  # INPUT-FILE NAME LABEL
  emit mx2xindy "$3" "$(basename "$1")" \
    "$(per_s "$index_entries" "${wall[$2]}") entries/s ($(mb_per_s "$(bytes "$1")" "${wall[$2]}") MB/s)" \
    "$(mib "${rss[$2]}")" "$(note_of "$2")"
}
target "%s x tex2xindy" "$(ratio "${wall[tex2xindy]}" "${wall[mx2xindy]}")" 1 at-least
entry_row "$xml" mx2xindy mx2xindy
entry_row "$idx" tex2xindy tex2xindy
entry_row "$xml" cat-xml cat
entry_row "$idx" cat-idx cat

say "Measuring start-up on empty input..."
empty=$work/empty
add start-mxrplent "$empty" "$mxrplent"
add start-iconv "$empty" iconv -f UTF-8 -t ISO-8859-1
add start-true "$empty" true
add start-cat "$empty" cat
measure "$startup_runs" 10
startup_row() {  # NAME LABEL
  emit start-up "$2" empty "$(ms "${wall[$1]}")" "$(mib "${rss[$1]}")" \
    "$(note_of "$1" "$(ratio "${wall[$1]}" "${wall[start-true]}") x true")"
}
target "%s x true" "$(ratio "${wall[start-mxrplent]}" "${wall[start-true]}")" 1.4 at-most
target "%s x iconv" "$(ratio "${wall[start-mxrplent]}" "${wall[start-iconv]}")" 1 at-most
startup_row start-mxrplent "mxrplent, table of $table_lines lines"
startup_row start-iconv "iconv -f UTF-8 -t ISO-8859-1"
startup_row start-true "true"
startup_row start-cat "cat"

# Typical documents are small, so start-up and the pass weigh alike there.
say "Measuring mxrplent and iconv on small documents (${small_sizes[*]})..."
for small in "${small_sizes[@]}"; do
  "$gen" prose "$small" >"$work/prose-$small.tex"
  "$gen" prose-latin1 "$small" >"$work/latin1-$small.tex"
  add "small-mxrplent-$small" "$work/prose-$small.tex" "$mxrplent"
  add "small-iconv-$small" "$work/latin1-$small.tex" iconv -f UTF-8 -t ISO-8859-1
  measure "$small_runs" 5
  small_row() {  # NAME LABEL INPUT-FILE
    emit small "$2" "$(basename "$3")" \
      "$(ms "${wall[$1]}") ($(mb_per_s "$(bytes "$3")" "${wall[$1]}") MB/s)" \
      "$(mib "${rss[$1]}")" "$(note_of "$1")"
  }
  target "%s x iconv's time" \
    "$(ratio "${wall[small-mxrplent-$small]}" "${wall[small-iconv-$small]}")" 0.8 at-most
  small_row "small-mxrplent-$small" mxrplent "$work/prose-$small.tex"
  small_row "small-iconv-$small" "iconv -f UTF-8 -t ISO-8859-1" "$work/latin1-$small.tex"
done

say "Measuring mxcrent on the library directory..."
mkdir -p "$work/lib-mxcrent"
cp -R "$library_source/." "$work/lib-mxcrent/"
declarations=$(find -L "$work/lib-mxcrent" -name '*.ent' -exec cat {} + | grep -c '<!ENTITY' || true)
add mxcrent "$empty" "$mxcrent"
export MXLIBDIR=$work/lib-mxcrent
measure "$runs" 1
export MXLIBDIR=$lib
emit mxcrent "mxcrent, $declarations declarations" library "$(ms "${wall[mxcrent]}")" \
  "$(mib "${rss[mxcrent]}")" "$(note_of mxcrent "$table_lines table lines")"

say "Checking memory at 10M and $big of streamed input..."
memory_check() {  # NAME CORPUS PROGRAM
  local small large
  small=$("$gen" "$2" 10M | "$measure_tool" 1 0 "$1" - "$3" | cut -f4)
  large=$("$gen" "$2" "$big" | "$measure_tool" 1 0 "$1" - "$3" | cut -f4)
  target "%s MiB at $big" "$(awk -v k="$large" 'BEGIN { printf "%.1f", k / 1024 }')" 8 at-most
  target "grows %s MiB" \
    "$(awk -v a="$small" -v b="$large" 'BEGIN { d = (b - a) / 1024; printf "%.1f", d < 0 ? -d : d }')" 1 at-most
  emit memory "$1" "$2, 10M / $big" "" "$(mib "$small") / $(mib "$large")" \
    "streamed from the generator"
}
for name in mxrplent refscrub mx2xindy; do
  path=${!name}
  corpus=$(case $name in mxrplent) echo prose ;; refscrub) echo bib ;; *) echo index-xml ;; esac)
  memory_check "$name" "$corpus" "$path"
done

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
# The SIMD features that decide which copier runs.
simd=$(grep -m1 -E '^(flags|Features)' /proc/cpuinfo | cut -d: -f2 | tr ' ' '\n' |
  grep -xE 'sse2|ssse3|sse4_2|avx2|avx512f|avx512bw|avx512_vbmi2|asimd|aes|sve|sve2' |
  tr '\n' ' ' | sed 's/ $//')
echo "Benchmark of $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($cpu; SIMD: ${simd:-none known}), commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)."
echo "mxrplent's copier targets here, best first: ${copier_targets[*]:-none}${compare:+; compared with $compare_label}."
echo "Medians of $runs runs after a warm-up ($startup_runs at start-up, $small_runs on small documents), commands alternating; prose and bibliography $size, index $index_entries entries; MB = 10^6 bytes; library: $library_note."
echo
echo "| Job | Command | Input | Throughput | Peak RSS | Target | Verdict | Note |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
