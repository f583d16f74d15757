#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its contents and
# its dependencies: every shared library that a packaged program needs, and
# every file that the package links to, belongs to a package it depends on.
# Usage: deb_package.sh BUILD_DIR "PROGRAM..."
set -euo pipefail
build=$1
read -r -a programs <<<"$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; exit 1; }
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
# In a cross build the programs run through the emulator named here.
read -r -a emulator <<<"${CROSSCOMPILING_EMULATOR:-}"
# The libraries a program loads, as ldd lists them; the dynamic loader
# does the listing itself, so this works under the emulator too.
libraries_of() {
  if [ ${#emulator[@]} -eq 0 ]; then
    ldd "$1"
  else
    LD_TRACE_LOADED_OBJECTS=1 "${emulator[@]}" "$1"
  fi
}

status=0
fail() { echo "$*"; status=1; }

dpkg-deb -c "$deb" >"$tmp/contents"
has() { grep -q " \./usr/local/$1\( -> .*\)\?$" "$tmp/contents"; }
for program in "${programs[@]}"; do
  has "bin/$program" || fail "not in the package: bin/$program"
done
for page in man1/mxcrent.1 man1/mxrplent.1 man1/refscrub.1 man1/mx2xindy.1 man5/mxents.txt.5; do
  has "share/man/$page" || fail "not in the package: share/man/$page"
done

[ "$(dpkg-deb -f "$deb" Package)" = mxfilters ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
# Package names in Depends, one a line.
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d')
# Packages that hold a file: PATTERN is a path or a dpkg -S glob.
owners_of() {
  dpkg -S "$1" 2>/dev/null | grep -v '^diversion' | sed 's/: \/.*//' | tr ',' '\n' |
    sed 's/:.*//; s/[[:space:]]//g' | sed '/^$/d' | sort -u
}
needs() { # FILE OWNERS...: fails unless one of OWNERS is in Depends
  local file=$1
  shift
  [ $# -gt 0 ] || { fail "no Debian package holds $file"; return; }
  grep -qxF -f <(printf '%s\n' "$@") <<<"$depends_names" && return
  fail "$file is in $*, which Depends ($depends) lacks"
}

dpkg-deb -x "$deb" "$tmp/root"
# The library directory, once the build installs one, sits where the
# programs look by default, with its table.
if [ -d "$tmp/root/usr/local/share/xml" ]; then
  [ -s "$tmp/root/usr/local/share/xml/marlix/mxents.txt" ] ||
    fail "the package has no share/xml/marlix/mxents.txt"
fi
for program in "${programs[@]}"; do
  file=$tmp/root/usr/local/bin/$program
  [ -f "$file" ] || continue
  while read -r lib; do
    # Libraries are found under /lib or /usr/lib, whichever dpkg knows.
    needs "$lib" $(owners_of "*/${lib##*/}")
  done < <(libraries_of "$file" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
  ! libraries_of "$file" | grep 'not found' || fail "$program needs a library that is not installed"
  # The package is for the machine the programs run on: that of their C library.
  libc=$(libraries_of "$file" | awk '$1 == "libc.so.6" { print $3 }')
  libc_arch=$(dpkg -S "*/${libc##*/}" 2>/dev/null |
              grep -F -e ": ${libc#/usr}" -e ": /usr${libc#/usr}" |
              sed -n 's/^libc6:\([^:]*\):.*/\1/p')
  arch=$(dpkg-deb -f "$deb" Architecture)
  [ "$libc_arch" = "$arch" ] ||
    fail "$program loads the C library of ${libc_arch:-no package}, the package is for $arch"
done
while read -r link; do
  target=$(readlink "$link")
  case $target in
    /*) needs "$target" $(owners_of "$target"; owners_of "$(realpath -m "$target")") ;;
    *) [ -e "$link" ] || fail "dangling link in the package: ${link#"$tmp/root"}" ;;
  esac
done < <(find "$tmp/root" -type l)
exit $status
