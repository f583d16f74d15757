#!/usr/bin/env bash
# Installing. First the build tree staged into a DESTDIR under another
# prefix: the programs, the compressed manual pages, the library directory,
# the TeX package, all inside the prefix, and no TeX database refreshed.
# Then a tree configured for a prefix of its own, installed there for real:
# its programs find their own library directory without MXLIBDIR, mxcrent
# rebuilds the table in it, and TeX finds marlix.sty in the prefix's tree.
# Usage: install_tree.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# In a cross build the programs of the build tree run through the emulator
# named here; the tree configured below for a prefix of its own is built
# for this machine.
read -r -a emulator <<<"${CROSSCOMPILING_EMULATOR:-}"
status=0
fail() { echo "$*"; status=1; }

# check_tree ROOT: the files that every install has.
check_tree() {
  local root=$1 page
  for program in mxcrent mxrplent refscrub mx2xindy; do
    [ -x "$root/bin/$program" ] || fail "program not installed: bin/$program"
  done
  for page in man1/mxcrent.1 man1/mxrplent.1 man1/refscrub.1 man1/mx2xindy.1 man5/mxents.txt.5; do
    [ -f "$root/share/man/$page.gz" ] || fail "manual page not installed: share/man/$page.gz"
  done
  for file in share/xml/marlix/mxents.txt share/xml/marlix/marlix.sty \
      share/xml/marlix/mx2xindy.xdy share/texmf/tex/latex/marlix/marlix.sty \
      share/doc/mxfilters/copyright; do
    [ -s "$root/$file" ] || fail "not installed: $file"
  done
  local dangling
  dangling=$(find "$root" -xtype l)
  [ -z "$dangling" ] || fail "dangling links installed: $dangling"
}

# convert ROOT [ENV...]: the installed replacer, run with the environment
# given, converts with the installed table.
convert() {
  local root=$1 out
  shift
  out=$(printf 'caf\303\251 \342\234\201 \342\200\224\n' | env "$@" "${emulator[@]}" "$root/bin/mxrplent" 2>"$tmp/err") ||
    fail "installed mxrplent failed: $(cat "$tmp/err")"
  [ "$out" = $'caf\351 \\ding{33} \\textemdash{}' ] || fail "installed mxrplent wrote: $out"
  [ ! -s "$tmp/err" ] || fail "installed mxrplent said: $(cat "$tmp/err")"
}

# 1. Staged.
prefix=/opt/mx-test
DESTDIR=$tmp/dest cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; exit 1; }
check_tree "$tmp/dest$prefix"
outside=$(cd "$tmp/dest" && find . \( -type f -o -type l \) ! -path ".$prefix/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
[ ! -e "$tmp/dest$prefix/share/texmf/ls-R" ] || fail "a staged install refreshed the TeX database"
convert "$tmp/dest$prefix" MXLIBDIR="$tmp/dest$prefix/share/xml/marlix"

# The default prefix keeps the library directory that the programs have
# always used.
if grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr/local' "$build/CMakeCache.txt"; then
  env -u MXLIBDIR "${emulator[@]}" "$build/mxrplent/mxrplent" --help |
    grep -qxF 'Library directory in use: /usr/local/share/xml/marlix' ||
    fail "with the prefix /usr/local, mxrplent does not look in /usr/local/share/xml/marlix"
fi

# 2. For real, under a prefix the tree was configured for.
emulator=()
prefix=$tmp/prefix
lib=$prefix/share/xml/marlix
cmake -S "$source" -B "$tmp/build" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_TESTING=OFF \
  >"$tmp/log" 2>&1 && cmake --build "$tmp/build" -j "${JOBS:-4}" >>"$tmp/log" 2>&1 &&
  cmake --install "$tmp/build" >>"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
check_tree "$prefix"
help=$(env -u MXLIBDIR "$prefix/bin/mxrplent" --help)
grep -qxF "Library directory in use: $lib" <<<"$help" ||
  fail "the installed mxrplent does not look in $lib: $help"
convert "$prefix" -u MXLIBDIR
inode=$(stat -c %i "$lib/mxents.txt")
cp "$lib/mxents.txt" "$tmp/packaged-table"
env -u MXLIBDIR "$prefix/bin/mxcrent" 2>"$tmp/err" || fail "installed mxcrent failed: $(cat "$tmp/err")"
[ "$(stat -c %i "$lib/mxents.txt")" != "$inode" ] || fail "mxcrent did not replace $lib/mxents.txt"
cmp -s "$lib/mxents.txt" "$tmp/packaged-table" || fail "mxcrent rebuilt another table than the installed one"
convert "$prefix" -u MXLIBDIR MXLIBDIR=
if command -v kpsewhich >/dev/null; then
  # The prefix's TeX tree stands in for the local one; kpathsea reads it
  # only through the database that the install refreshed.
  found=$(TEXMFLOCAL=$prefix/share/texmf kpsewhich marlix.sty || true)
  [ "$found" = "$prefix/share/texmf/tex/latex/marlix/marlix.sty" ] ||
    fail "kpsewhich marlix.sty found '$found'"
fi
exit $status
