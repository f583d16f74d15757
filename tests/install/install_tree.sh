#!/usr/bin/env bash
# Installs the build tree into a DESTDIR under an unusual prefix and checks
# that the programs, the manual pages and (when installed) the library
# directory are in place and work from there.
# Usage: install_tree.sh BUILD_DIR "PROGRAM..."
set -euo pipefail
build=$1
read -r -a programs <<<"$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=/opt/mx-test
root=$tmp/dest$prefix
# In a cross build the programs run through the emulator named here.
read -r -a emulator <<<"${CROSSCOMPILING_EMULATOR:-}"

DESTDIR=$tmp/dest cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; exit 1; }

status=0
fail() { echo "$*"; status=1; }

for program in "${programs[@]}"; do
  [ -x "$root/bin/$program" ] || fail "program not installed: bin/$program"
done
for page in man1/mxcrent.1 man1/mxrplent.1 man1/refscrub.1 man1/mx2xindy.1 man5/mxents.txt.5; do
  [ -f "$root/share/man/$page" ] || fail "manual page not installed: share/man/$page"
done
# Nothing may land outside the prefix.
outside=$(cd "$tmp/dest" && find . \( -type f -o -type l \) ! -path ".$prefix/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

# The library directory, once the build installs one: complete, with a
# table that the installed replacer reads.
lib=$root/share/xml/marlix
if [ -d "$lib" ]; then
  [ -s "$lib/mxents.txt" ] || fail "library directory without mxents.txt"
  dangling=$(find "$lib" -xtype l)
  [ -z "$dangling" ] || fail "dangling links in the library directory: $dangling"
  if [ -x "$root/bin/mxrplent" ]; then
    out=$(printf 'caf\303\251 \342\234\201\n' |
          MXLIBDIR=$lib "${emulator[@]}" "$root/bin/mxrplent" 2>"$tmp/err") ||
      fail "installed mxrplent failed: $(cat "$tmp/err")"
    [ "$out" = $'caf\351 \\ding{33}' ] || fail "installed mxrplent wrote: $out"
    [ ! -s "$tmp/err" ] || fail "installed mxrplent said: $(cat "$tmp/err")"
  fi
fi
exit $status
