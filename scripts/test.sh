#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to CMake,
# for example -DSANITIZE=ON (with BUILD_DIR set to a directory of its own).
# The glyph proof's figures follow ctest's summary.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

ensure_packages $test_packages
build -DBUILD_TESTING=ON "$@"
cd "$build_dir"
status=0
ctest --output-on-failure -j "$jobs" || status=$?
figures=tests/library/proof/figures.txt
if [ -f "$figures" ]; then
  say "Glyph proof:"
  cat "$figures"
fi
exit $status
