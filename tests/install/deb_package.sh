#!/usr/bin/env bash
# The Debian package as a user meets it: build it, check it with lintian
# and against the libraries the programs link, install it with dpkg, run
# the README's toolchain from PATH with MXLIBDIR unset and no TEXINPUTS,
# then purge it and find nothing of it left. Installs on this machine, so
# it runs as root only.
# Usage: deb_package.sh SOURCE_DIR
set -euo pipefail
source=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing the package needs root (run the tests as root, as CI does)"
  exit 77
fi
tmp=$(mktemp -d)
installed=
cleanup() {
  if [ -n "$installed" ]; then dpkg --purge mxfilters >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
status=0
fail() { echo "$*"; status=1; }

BUILD_DIR=$tmp/build JOBS=${JOBS:-4} bash "$source/scripts/package.sh" >"$tmp/package.log" 2>&1 ||
  { cat "$tmp/package.log"; exit 1; }
debs=("$tmp"/build/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

# 1. The package itself.
lintian --allow-root --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1 ||
  fail "lintian found errors or warnings:"
echo "lintian: $(if [ -s "$tmp/lintian" ]; then cat "$tmp/lintian"; else echo no tags; fi)"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's,^\./,/,' >"$tmp/contents"
for file in /usr/bin/mxcrent /usr/bin/mxrplent /usr/bin/refscrub /usr/bin/mx2xindy \
    /usr/share/man/man1/mxrplent.1.gz /usr/share/man/man5/mxents.txt.5.gz \
    /usr/share/doc/mxfilters/copyright /usr/share/doc/mxfilters/changelog.Debian.gz \
    /usr/share/xml/marlix/mxents.txt /usr/share/xml/marlix/mx2xindy.xdy \
    /usr/share/texmf/tex/latex/marlix/marlix.sty; do
  grep -qxF "$file" "$tmp/contents" || fail "not in the package: $file"
done
! grep -q '^/usr/local' "$tmp/contents" || fail "the package installs under /usr/local"
[ "$(dpkg-deb -f "$deb" Version)" = "$(zcat <(dpkg-deb --fsys-tarfile "$deb" |
  tar -xOf - ./usr/share/doc/mxfilters/changelog.Debian.gz) | sed -n '1s/.*(\(.*)\).*/\1/p' |
  tr -d ')')" ] || fail "the package's version is not its changelog's"

# Depends names the package of every shared library that a program needs.
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d')
owner_of() { dpkg -S "$1" 2>/dev/null | grep -v '^diversion' | sed 's/:.*//' | sort -u; }
dpkg-deb -x "$deb" "$tmp/root"
for program in "$tmp"/root/usr/bin/*; do
  while read -r lib; do
    owners=$(owner_of "*/${lib##*/}")
    grep -qxF -f <(printf '%s\n' $owners) <<<"$depends_names" ||
      fail "${program##*/} needs $lib of '$owners', which Depends ($depends) lacks"
  done < <(ldd "$program" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
done

# 2. Installed, with the README's commands from PATH.
dpkg --purge mxfilters >/dev/null 2>&1 || true
dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
installed=yes
work=$tmp/work
mkdir "$work"
cp "$source"/examples/{article.tex,references.tex,index.xml} "$work"
run() { # LOG COMMAND...: runs it in the work directory as a user would
  local log=$1
  shift
  (cd "$work" && env -u MXLIBDIR -u TEXINPUTS PATH=/usr/bin:/bin "$@") >"$work/$log.out" \
    2>"$work/$log.err" || fail "$* failed: $(tail -n 3 "$work/$log.err" "$work/$log.out")"
}
run mxcrent mxcrent
[ "$(cat "$work/mxcrent.err")" = 'mxcrent: Entity "phi" with unicode 981 is assigned unicode 966' ] ||
  fail "mxcrent said: $(head -n 3 "$work/mxcrent.err")"
run mxrplent mxrplent article.tex
cp "$work/mxrplent.out" "$work/article-latin1.tex"
[ ! -s "$work/mxrplent.err" ] || fail "mxrplent said: $(head -n 3 "$work/mxrplent.err")"
run kpsewhich kpsewhich marlix.sty
[ "$(cat "$work/kpsewhich.out")" = /usr/share/texmf/tex/latex/marlix/marlix.sty ] ||
  fail "kpsewhich marlix.sty: $(cat "$work/kpsewhich.out")"
run pdflatex pdflatex -recorder -interaction=nonstopmode -halt-on-error article-latin1.tex
grep -q '^Output written on article-latin1.pdf' "$work/article-latin1.log" || fail "pdflatex wrote no PDF"
run refscrub refscrub <"$work/references.tex"
{ echo '<references>'; cat "$work/refscrub.out"; echo '</references>'; } >"$work/references.xml"
xmllint --noout "$work/references.xml" || fail "refscrub's output is not well-formed"
run mx2xindy mx2xindy <"$work/index.xml"
cp "$work/mx2xindy.out" "$work/index.raw"
run xindy xindy -M /usr/share/xml/marlix/mx2xindy.xdy -I xindy -o index.ind index.raw
grep -q 'model of, \\emph{2}--\\emph{4}' "$work/index.ind" || fail "index.ind lacks the page range"
! grep -i -E 'warning|error' "$work/index.ilg" "$work/xindy.out" || fail "xindy complained"
run make make -f "$source/examples/Makefile" -C "$work" SOURCES="$source/examples" all
[ -s "$work/index.ind" ] && [ -s "$work/article.pdf" ] || fail "the Makefile made no PDF or index"

# Suggests names the package of every TeX file that typesetting read,
# beyond what the article loads itself (lmodern) and TeX's own base.
suggests=$(dpkg-deb -f "$deb" Suggests | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g')
base=$(dpkg-query -W -f='${Depends}' texlive-latex-base | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g')
while read -r owner; do
  grep -qxF "$owner" <<<"$suggests"$'\n'"$base"$'\nlmodern' || fail "Suggests lacks $owner"
done < <(sed -n 's/^INPUT //p' "$work/article-latin1.fls" | sort -u | xargs -r realpath |
         while read -r file; do owner_of "$file"; done | sort -u)

# 3. Purged: nothing left, not even the table that mxcrent rebuilt.
dpkg --purge mxfilters >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
installed=
while read -r path; do
  # Directories count only where they are the package's own.
  case $path in */) case $path in */marlix/* | */mxfilters/) ;; *) continue ;; esac ;; esac
  [ ! -e "$path" ] || fail "left behind after purge: $path"
done <"$tmp/contents"
found=$(env -u TEXINPUTS kpsewhich marlix.sty || true)
[ -z "$found" ] || fail "TeX still finds marlix.sty after purge: $found"
exit $status
