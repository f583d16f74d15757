#!/usr/bin/env bash
# Times mxcrent over a generated library directory of the usual size:
# 37 files, about 5,000 declarations in all, a macro for most names.
# Usage: bench/mxcrent_bench.sh [path-to-mxcrent] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mxcrent=${1:-$root/build/mxcrent/mxcrent}
runs=${2:-20}
lib=$(mktemp -d)
trap 'rm -rf "$lib"' EXIT

# The public sets of the list mxcrent reads; mxlatex.ent is made below.
files=$(grep -v '^#' "$root/data/entity-sets.txt" | awk '$2 != "-" { print $1 }')
code=$((0x2000))
for file in $files; do
  mkdir -p "$lib/$(dirname "$file")"
  for _ in $(seq 70); do
    printf '<!ENTITY e%x "&#x%05X;" ><!--comment-->\n' "$code" "$code"
    code=$((code + 1))
  done >"$lib/$file"
done
for ((c = 0x2000; c < code; c++)); do
  printf '<!ENTITY e%x "\\macro%x{}" >\n' "$c" "$c"
done >"$lib/mxlatex.ent"

declarations=$(cat "$lib"/*/*.ent "$lib/mxlatex.ent" | grep -c '<!ENTITY')
echo "library: $(echo "$files" | wc -w) entity sets and mxlatex.ent, $declarations declarations"
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  MXLIBDIR=$lib "$mxcrent"
  times+=($(( ($(date +%s%N) - start) / 1000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "mxcrent: median of $runs runs: $median microseconds ($(wc -l <"$lib/mxents.txt") table lines)"
