#!/usr/bin/env bash
# Builds the programs and runs the main job on the bundled data: the
# entity table built from the sample library directory.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

ensure_packages $demo_packages
build -DBUILD_TESTING=OFF

libdir="$build_dir/demo/lib"
rm -rf "$libdir"
mkdir -p "$libdir"
cp -R "$root/data/sample-lib/." "$libdir/"
MXLIBDIR="$libdir" "$build_dir/mxcrent/mxcrent"
say "Entity table written to $libdir/mxents.txt; its first lines:"
head -n 12 "$libdir/mxents.txt"
