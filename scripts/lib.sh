# Shared by the scripts here: Debian packages and the build.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# What building needs, and what the tests and the demo need on top.
build_packages="cmake g++ make flex libfl-dev libgtest-dev libgmock-dev libhwy-dev w3c-sgml-lib"
# The TeX route and xindy: the one list that the Debian package recommends.
tex_packages=$(sed 's/#.*//' "$root/packaging/recommends.txt")
# Making the Debian package and checking it as a user meets it.
package_packages="$build_packages dpkg-dev file"
test_packages="$package_packages python3 libxml2-utils groff-base lintian poppler-utils $tex_packages
  texlive-bibtex-extra texlive-luatex fonts-stix fonts-freefont-otf fonts-dejavu-core"
demo_packages="$build_packages libxml2-utils $tex_packages"
# Cross-building for arm64 and running it under emulation; libc6:arm64
# gives qemu the dynamic loader that matches the arm64 C library.
arm64_packages="g++-aarch64-linux-gnu qemu-user-static libc6:arm64 libfl-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libhwy-dev:arm64"

say() { printf '%s\n' "$*"; }

# Installs the missing ones of the given packages when run as root;
# otherwise names the one command that installs them and stops.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    say "Installing ${missing[*]} ..."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    say "Some Debian packages are missing. Install them with:"
    say ""
    say "    sudo apt-get install -y --no-install-recommends ${missing[*]}"
    say ""
    say "then run $0 again."
    exit 1
  fi
}

# Configures (once) and builds the tree in $build_dir.
build() {
  cmake -S "$root" -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" -j "$jobs" >/dev/null
}
