#!/usr/bin/env bash
# Cross-builds for arm64 in build-arm64 (or $BUILD_DIR) and runs every test
# there under qemu-aarch64-static, then says how long each half took.
# As root it adds the arm64 architecture to dpkg and installs what is missing.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build_dir=${BUILD_DIR:-$root/build-arm64}

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  if [ "$(id -u)" -ne 0 ]; then
    say "The arm64 libraries need dpkg's arm64 architecture. Add it with:"
    say ""
    say "    sudo dpkg --add-architecture arm64"
    say ""
    say "then run $0 again."
    exit 1
  fi
  dpkg --add-architecture arm64
fi
ensure_packages $test_packages $arm64_packages

start=$(date +%s)
build -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DBUILD_TESTING=ON "$@"
built=$(date +%s)
(cd "$build_dir" && ctest --output-on-failure -j "$jobs")
tested=$(date +%s)
say "arm64: built in $((built - start)) s, tested under qemu-aarch64-static in" \
    "$((tested - built)) s, $jobs jobs"
