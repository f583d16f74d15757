#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from its seed corpus under fuzz/corpus/ (which stays as it is).
#   bash scripts/fuzz.sh [SECONDS]      default 30 seconds a target
# Exits non-zero if any target finds a crash, a leak, a hang or a broken
# property; the input that did it is kept under $FUZZ_DIR/findings/.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

seconds=${1:-30}
fuzz_dir=${FUZZ_DIR:-$root/build-fuzz}
targets="declaration_reader table_reader text_pass refscrub mx2xindy"

ensure_packages cmake make flex libfl-dev clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$fuzz_dir" >/dev/null
cmake --build "$fuzz_dir" -j "$(( jobs > 6 ? 6 : jobs ))" >/dev/null

# One target: a scratch copy of its seeds grows during the run.
run_target() {
  local target=$1 work="$fuzz_dir/run/$1"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$fuzz_dir/findings/$target"
  cp "$root/fuzz/corpus/$target/"* "$work/corpus/"
  if "$fuzz_dir/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=20000 \
      -print_final_stats=1 -artifact_prefix="$fuzz_dir/findings/$target/" \
      "$work/corpus" >"$work/log" 2>&1; then
    say "fuzz_$target: $(grep -m1 'stat::number_of_executed_units' "$work/log" |
                           awk '{print $2}') runs, no finding"
  else
    say "fuzz_$target: FINDING, see $work/log and $fuzz_dir/findings/$target/"
    grep -m3 -E 'ERROR|property broken|SUMMARY' "$work/log" >&2 || true
    return 1
  fi
}
export -f run_target say
export fuzz_dir root seconds

# As many targets at a time as there are processors.
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_target {}'
