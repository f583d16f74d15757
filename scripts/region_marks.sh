# The UTF-8 bytes of a region mark, as mxrplent's one header defines it,
# for printf: `printf "$(mark start_math)x$(mark end_math)"` gives C2 96,
# x, C2 97.
# shellcheck shell=bash

mark() {
  local code
  code=$(sed -n "s/^inline constexpr int $1_delimiter = 0x\([0-9A-Fa-f]*\);/\1/p" \
    "$(dirname "${BASH_SOURCE[0]}")/../mxrplent/region_marks.h")
  [ -n "$code" ] || { echo "no region mark $1 in mxrplent/region_marks.h" >&2; exit 1; }
  printf '\\x%x\\x%x' $((0xC0 | 0x$code >> 6)) $((0x80 | (0x$code & 0x3F)))
}
