#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to CMake,
# for example -DSANITIZE=ON (with BUILD_DIR set to a directory of its own).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

ensure_packages $test_packages
build -DBUILD_TESTING=ON "$@"
cd "$build_dir"
ctest --output-on-failure -j "$jobs"
