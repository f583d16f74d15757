#!/usr/bin/env bash
# Builds the Debian package: a Release tree configured for /usr, with
# Debian's build flags, in build-deb/ (or $BUILD_DIR), then cpack -G DEB.
# Prints the path of the package.
set -euo pipefail
BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-deb}
. "$(dirname "$0")/lib.sh"

ensure_packages $package_packages
# Hardening and the rest, as a Debian build sets them.
for flags in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
  export "$flags=$(dpkg-buildflags --get "$flags")"
done
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
build -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cd "$build_dir"
rm -f ./*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$build_dir"/*.deb
