#!/usr/bin/env bash
# The Debian package as a user meets it, installed into a dpkg root of the
# test's own and never into the system's: build it and check it with
# lintian and against the libraries the programs link; install it into
# the private root, where dpkg runs the maintainer scripts chrooted, and
# run the programs from PATH there, with the library directory they find
# there; edit the conffile and upgrade, twice, and find the edit kept and
# the table built from it; change an entity set and find the trigger
# rebuilding the table; typeset every character of the table with the
# installed marlix.sty and find every file TeX read in a package that the
# package names; purge, and find nothing of the package left and nothing
# else gone.
#
# The private root holds a shell and the few commands the maintainer
# scripts use, the libraries the programs link, and w3c-sgml-lib copied
# from the system with its file list, all recorded in the root's own dpkg
# database. TeX and xindy run outside it, on the files installed in it.
# chroot needs root, or a user namespace where the test is root.
# Usage: deb_package.sh SOURCE_DIR   (KEEP_TMP=1 keeps its directory)
set -euo pipefail
source=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  if unshare --user --map-root-user true 2>/dev/null; then
    exec unshare --user --map-root-user bash "$0" "$@"
  fi
  echo "skipped: chroot into the private root needs root or a user namespace"
  exit 77
fi
tmp=$(mktemp -d)
trap '[ -n "${KEEP_TMP:-}" ] || rm -rf "$tmp"' EXIT
status=0
fail() { echo "$*"; status=1; }
root=$tmp/root
arch=$(dpkg --print-architecture)

BUILD_DIR=$tmp/build JOBS=${JOBS:-4} bash "$source/scripts/package.sh" >"$tmp/package.log" 2>&1 ||
  { cat "$tmp/package.log"; exit 1; }
debs=("$tmp"/build/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)

# names FIELD...: the package names in the package's relation fields.
names() {
  local field
  for field in "$@"; do dpkg-deb -f "$deb" "$field"; done |
    tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | sed '/^$/d' | sort -u
}

# 1. The package itself.
lintian --allow-root --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1 ||
  fail "lintian found errors or warnings:"
echo "lintian: $(if [ -s "$tmp/lintian" ]; then cat "$tmp/lintian"; else echo no tags; fi)"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's,^\./,/,' >"$tmp/contents"
for file in /usr/bin/mxcrent /usr/bin/mxrplent /usr/bin/refscrub /usr/bin/mx2xindy \
    /usr/share/man/man1/mxcrent.1.gz /usr/share/man/man5/mxents.txt.5.gz \
    /usr/share/doc/mxfilters/copyright /usr/share/doc/mxfilters/changelog.Debian.gz \
    /usr/share/doc/mxfilters/README.md.gz /usr/share/doc/mxfilters/examples/Makefile \
    /usr/share/doc/mxfilters/examples/article.tex /usr/share/bug/mxfilters/control \
    /etc/mxfilters/mxlatex.ent /usr/share/xml/marlix/mx2xindy.xdy \
    /usr/share/xml/marlix/iso8879/isoamsa.ent /usr/share/texmf/tex/latex/marlix/marlix.sty; do
  grep -qxF "$file" "$tmp/contents" || fail "not in the package: $file"
done
! grep -q '^/usr/local\|mxents\.txt$' "$tmp/contents" ||
  fail "the package holds a table or installs under /usr/local"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles >"$tmp/conffiles"
[ "$(cat "$tmp/conffiles")" = /etc/mxfilters/mxlatex.ent ] ||
  fail "conffiles: $(cat "$tmp/conffiles")"
bug_address=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/bug/mxfilters/control |
  sed -n 's/^Send-To: //p')
grep -qF "<$bug_address>" <<<"$(dpkg-deb -f "$deb" Maintainer)" ||
  fail "the Maintainer is not the bug address $bug_address"
[ "$version" = "$(dpkg-deb --fsys-tarfile "$deb" |
  tar -xOf - ./usr/share/doc/mxfilters/changelog.Debian.gz | zcat |
  sed -n '1s/.*(\(.*\)).*/\1/p')" ] || fail "the package's version is not its changelog's"

# One version: the package's, the manual pages', marlix.sty's (and, below,
# --version's); and the bug address in every manual page.
upstream=${version%-*}
dpkg-deb -x "$deb" "$tmp/unpacked"
for page in "$tmp"/unpacked/usr/share/man/man*/*.gz; do
  zcat "$page" | head -n 1 | grep -qF "\"mxfilters $upstream\"" ||
    fail "${page##*/} is not of version $upstream: $(zcat "$page" | head -n 1)"
  zcat "$page" | grep -qF "$bug_address" || fail "${page##*/} names no bug address"
done
for sty in usr/share/texmf/tex/latex/marlix/marlix.sty usr/share/xml/marlix/marlix.sty; do
  grep -q "^\\\\ProvidesPackage{marlix}\[[0-9/]* v$upstream " "$tmp/unpacked/$sty" ||
    fail "$sty is not of version $upstream: $(grep ProvidesPackage "$tmp/unpacked/$sty")"
done

# Depends names the package of every shared library that a program needs.
owner_of() { dpkg -S "$1" 2>/dev/null | grep -v '^diversion' | sed 's/:.*//' | sort -u; }
depends_names=$(names Depends)
for program in "$tmp"/unpacked/usr/bin/*; do
  while read -r lib; do
    owners=$(owner_of "*/${lib##*/}")
    grep -qxF -f <(printf '%s\n' $owners) <<<"$depends_names" ||
      fail "${program##*/} needs $lib of '$owners', which Depends lacks"
  done < <(ldd "$program" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
done

# 2. The private root: what the maintainer scripts and the programs run
# on, and the packages that Depends names, as the system has them.
# make_root DIR: such a root in DIR.
make_root() {
  local root=$1 dir pkg name
  mkdir -p "$root"/{etc,tmp,usr/bin,usr/sbin,usr/lib,usr/lib64,var/log}
  mkdir -p "$root"/var/lib/dpkg/{info,updates,triggers}
  for dir in bin sbin lib lib64; do ln -s "usr/$dir" "$root/$dir"; done
  touch "$root"/var/lib/dpkg/{status,available}
  # Each program and the libraries it links.
  { for file in /bin/sh /usr/bin/{dash,env,mkdir,rm,rmdir,cat,cp,mv,sed,cut,md5sum,dpkg,dpkg-query} \
      "$tmp"/unpacked/usr/bin/*; do
      echo "$file"
      ldd "$file" 2>/dev/null | grep -o '/[^ ]*' || true
    done; } | sort -u | while read -r path; do cp -L --parents "$path" "$root"; done
  for pkg in $depends_names; do
    # The package of this architecture (or of all), where several are installed.
    name=$(dpkg-query -W -f='${binary:Package} ${Architecture}\n' "$pkg" |
      awk -v arch="$arch" '$2 == arch || $2 == "all" { print $1; exit }')
    { dpkg-query -s "$name"; echo; } >>"$root/var/lib/dpkg/status"
    dpkg -L "$name" >"$root/var/lib/dpkg/info/$name.list"
  done
  sed 's,^/,,' "$root/var/lib/dpkg/info/w3c-sgml-lib.list" |
    tar -C / --no-recursion -cf - -T - | tar -C "$root" --no-same-owner -xf -
}
make_root "$root"

# in_root COMMAND...: runs it in the private root as a user would, with
# a clean environment.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp "$@"; }
# dpkg's log too stays in the root.
dpkg_root() { dpkg --root="$root" --log="$root/var/log/dpkg.log" "$@"; }
# repack VERSION [APPENDED]: the package again, as VERSION, with a line
# appended to its mxlatex.ent.
repack() {
  local dir=$tmp/repack-$1
  rm -rf "$dir"
  dpkg-deb -R "$deb" "$dir"
  sed -i "s/^Version: .*/Version: $1/" "$dir/DEBIAN/control"
  if [ -n "${2:-}" ]; then echo "$2" >>"$dir/etc/mxfilters/mxlatex.ent"; fi
  if [ -n "${OLD_LAYOUT:-}" ]; then
    # As 0.2.0 had it: the macros a plain file in the library directory,
    # no conffile, no maintainer script but a postrm.
    mv "$dir/etc/mxfilters/mxlatex.ent" "$dir/usr/share/xml/marlix/"
    rm -rf "$dir/etc" "$dir"/DEBIAN/{conffiles,preinst,postinst,triggers}
  fi
  (cd "$dir" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z |
    xargs -0 md5sum >DEBIAN/md5sums)
  dpkg-deb --root-owner-group -b "$dir" "$tmp/mxfilters_$1.deb" >/dev/null
  echo "$tmp/mxfilters_$1.deb"
}
table=$root/var/lib/mxfilters/mxents.txt
conffile=$root/etc/mxfilters/mxlatex.ent
# table_line CODE: the table's line for the code point 0xCODE.
table_line() { grep "^0x$1	" "$table" || true; }

# 3. Installed: the postinst built the table from the conffile, and the
# programs run from PATH, with the directories they find there.
dpkg_root -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
! grep -v '^\(Selecting\|(Reading\|Preparing\|Unpacking\|Setting up\)' "$tmp/dpkg.log" ||
  fail "installing said more than dpkg's progress (above)"
[ -s "$table" ] || fail "the postinst built no table"
help=$(in_root mxrplent --help)
for line in "Library directory in use: /usr/share/xml/marlix" \
    "LaTeX macros in use: /etc/mxfilters/mxlatex.ent" \
    "Entity table in use: /var/lib/mxfilters/mxents.txt"; do
  grep -qxF "$line" <<<"$help" || fail "mxrplent --help lacks '$line'"
done
in_root mxcrent --version | grep -qxF "mxcrent (mxfilters) $upstream" ||
  fail "mxcrent --version: $(in_root mxcrent --version)"
grep -qF "$bug_address" <<<"$help" || fail "--help names no bug address"
work=$root/tmp/work
mkdir "$work"
cp "$source"/examples/{article.tex,references.tex,index.xml} "$work"
# run LOG COMMAND...: runs it in the private root's work directory.
run() {
  local log=$1
  shift
  in_root sh -c 'cd /tmp/work && exec "$@"' sh "$@" >"$work/$log.out" 2>"$work/$log.err" ||
    fail "$* failed: $(tail -n 3 "$work/$log.err")"
}
run mxcrent mxcrent
[ "$(cat "$work/mxcrent.err")" = 'mxcrent: Entity "phi" with unicode 981 is assigned unicode 966' ] ||
  fail "mxcrent said: $(head -n 3 "$work/mxcrent.err")"
run mxcrent-quiet mxcrent --quiet
[ ! -s "$work/mxcrent-quiet.err" ] || fail "mxcrent --quiet said: $(cat "$work/mxcrent-quiet.err")"
run mxrplent mxrplent article.tex
[ ! -s "$work/mxrplent.err" ] || fail "mxrplent said: $(head -n 3 "$work/mxrplent.err")"
grep -q 'texteuro' "$work/mxrplent.out" || fail "mxrplent converted no euro sign"
run refscrub refscrub references.tex
{ echo '<references>'; cat "$work/refscrub.out"; echo '</references>'; } >"$work/references.xml"
xmllint --noout "$work/references.xml" || fail "refscrub's output is not well-formed"
run mx2xindy mx2xindy index.xml
xindy -C utf8 -M "$root/usr/share/xml/marlix/mx2xindy.xdy" -I xindy -o "$work/index-utf8.ind" \
  -t "$work/index.ilg" "$work/mx2xindy.out" >"$work/xindy.out" 2>&1 || fail "xindy failed"
# The printed forms stand in mxrplent's text marks, as the documented route has them.
run mxrplent-index mxrplent index-utf8.ind
grep -q 'model of, \\emph{2}--\\emph{4}' "$work/mxrplent-index.out" || fail "index.ind lacks the page range"

# 4. Typeset: TeX finds the installed marlix.sty in the tree that
# tex-common's trigger refreshes (here by hand, in the private root), and
# every character of the table typesets. Every file TeX reads, but the
# package's own and the document's, belongs to a package that the
# package names. TeX's caches go to the test's own directory.
grep -qxF 'interest-noawait /usr/share/texmf' /var/lib/dpkg/info/tex-common.triggers ||
  fail "tex-common no longer refreshes /usr/share/texmf"
texmf=$root/usr/share/texmf
export TEXMFDEBIAN="{$texmf,/usr/share/texmf}" TEXMFVAR=$tmp/texmf-var TEXMFCONFIG=$tmp/texmf-config
export TEXMFHOME=$tmp/texmf-home
mktexlsr "$texmf" >/dev/null 2>&1
[ "$(env -u TEXINPUTS kpsewhich marlix.sty)" = "$texmf/tex/latex/marlix/marlix.sty" ] ||
  fail "TeX does not find the installed marlix.sty: $(env -u TEXINPUTS kpsewhich marlix.sty)"
# The preamble that the installed README gives.
zcat "$root/usr/share/doc/mxfilters/README.md.gz" |
  sed -n '/^    \\documentclass/,/^    \\usepackage{marlix}/s/^    //p' >"$tmp/preamble"
grep -qx '\\usepackage{marlix}' "$tmp/preamble" || fail "no preamble in the README: $(cat "$tmp/preamble")"
{
  cat "$tmp/preamble"
  echo '\begin{document}'
  # Each character in a text region, then in a math region; then the
  # text again in a footnote's size.
  perl -CO -ne 'printf "\x{98}%c\x{9c} \$\x{96}%c\x{97}\$\n", hex $1, hex $1 if /^0x([0-9a-f]+)\t/' \
    "$table"
  echo '\footnotesize'
  perl -CO -ne 'printf "\x{98}%c\x{9c}\n", hex $1 if /^0x([0-9a-f]+)\t/' "$table"
  echo '\end{document}'
} >"$work/every.tex"
run every mxrplent every.tex
cp "$work/every.out" "$work/every-latin1.tex"
[ ! -s "$work/every.err" ] || fail "mxrplent said: $(head -n 3 "$work/every.err")"
(cd "$work" && env -u TEXINPUTS pdflatex -recorder -interaction=nonstopmode -halt-on-error \
  every-latin1.tex >pdflatex.out 2>&1) || fail "pdflatex failed: $(grep -m 3 -A 2 '^!' "$work/every-latin1.log")"
grep -q '^Output written on every-latin1.pdf' "$work/every-latin1.log" || fail "pdflatex wrote no PDF"
sed -n 's/^INPUT //p' "$work/every-latin1.fls" | sort -u >"$tmp/read"
grep '^/' "$tmp/read" | grep -v "^$root/\|^$TEXMFVAR/" >"$tmp/read-system" || true
[ "$(wc -l <"$tmp/read-system")" -gt 100 ] ||
  fail "the recorder lists only $(wc -l <"$tmp/read-system") files of the system"
# Debian ships the LH fonts' metrics as METAFONT sources, which TeX makes
# into TFM files at first use; a bitmap font made there means that the
# Type 1 font of a package is missing.
! grep "^$TEXMFVAR/.*pk$" "$tmp/read" ||
  fail "TeX made the bitmap fonts above: a font package is missing"
named=$(names Depends Recommends)
# The owners of the files as TeX named them and of what their links lead to.
{ cat "$tmp/read-system"; xargs -r -d '\n' realpath -e <"$tmp/read-system"; } | sort -u \
  >"$tmp/paths"
{ xargs -r -d '\n' dpkg-query -S <"$tmp/paths" 2>/dev/null || true; } | grep -v '^diversion ' \
  >"$tmp/owned" || true
sed 's/^[^:]*: //' "$tmp/owned" | sort -u >"$tmp/owned-paths"
# TeX's own generated data (formats, maps, file name databases, the
# configuration that tex-common makes of its parts) has no package: TeX
# Live's triggers make it under /var/lib/texmf and /etc/texmf.
comm -23 "$tmp/paths" "$tmp/owned-paths" | grep -v '^/var/lib/texmf/\|^/etc/texmf/' \
  >"$tmp/unowned" || true
[ ! -s "$tmp/unowned" ] || fail "TeX read files of no package: $(head -n 5 "$tmp/unowned")"
sed 's/: .*//' "$tmp/owned" | tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u >"$tmp/owners"
owner_count=0
while read -r owner; do
  owner_count=$((owner_count + 1))
  grep -qxF "$owner" <<<"$named" ||
    fail "TeX read $(grep -m 1 "^$owner[:,]" "$tmp/owned" | sed 's/^[^:]*: //') of $owner, which the package does not name"
done <"$tmp/owners"
[ "$owner_count" -gt 0 ] || fail "no file that TeX read has an owner"
echo "TeX read $(wc -l <"$tmp/read-system") files of $owner_count packages: $(tr '\n' ' ' <"$tmp/owners")"

# 5. Upgraded with the user's macros: the edited conffile stays, and the
# table is rebuilt from it, also where the user never ran mxcrent. A
# newer version of our own macros is the conffile question, answered for
# the user's file.
snowman='<!ENTITY uc--x2603 "\mxsnowman{}">'
echo "$snowman" >>"$conffile"
sed -i 's|^<!ENTITY mdash .*|<!ENTITY mdash "\\mxdash{}">|' "$conffile"
edited=$(cat "$conffile")
same=$(repack "${version}+1")
dpkg_root -i "$same" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
[ "$(cat "$conffile")" = "$edited" ] || fail "the upgrade changed the edited mxlatex.ent"
[ -n "$(table_line 2603 | grep -F '\mxsnowman{}')" ] ||
  fail "after the upgrade the table lacks the user's macro: $(table_line 2603)"
[ -n "$(table_line 2014 | grep -F '\mxdash{}')" ] ||
  fail "after the upgrade the table has another em dash: $(table_line 2014)"
changed=$(dpkg_root -V mxfilters || true)
[ "$changed" = "??5?????? c /etc/mxfilters/mxlatex.ent" ] || fail "dpkg -V: $changed"
newer=$(repack "${version}+2" '<!ENTITY uc--x2604 "\mxcomet{}">')
dpkg_root --force-confold -i "$newer" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
[ "$(cat "$conffile")" = "$edited" ] || fail "the upgrade with --force-confold changed mxlatex.ent"
[ -f "$conffile.dpkg-dist" ] || fail "the new mxlatex.ent is not kept as mxlatex.ent.dpkg-dist"
[ -n "$(table_line 2603)" ] && [ -z "$(table_line 2604)" ] ||
  fail "the table is not the kept mxlatex.ent's"

# 6. A changed entity set, as an upgrade of w3c-sgml-lib brings it: dpkg
# runs the postinst by the trigger, and the table follows.
set_file=$root/usr/share/xml/marlix/iso8879/isonum.ent
sed -i 's|<!ENTITY half *"&#x000BD;" >|<!ENTITY half "\&#x2153;">|' "$(realpath "$set_file")"
grep -q '&#x2153;' "$(realpath "$set_file")" || fail "the test could not change isonum.ent"
dpkg-trigger --admindir="$root/var/lib/dpkg" --no-await /usr/share/xml/w3c-sgml-lib/schema/dtd \
  >"$tmp/trigger.err" 2>&1 || fail "dpkg-trigger: $(cat "$tmp/trigger.err")"
dpkg_root --triggers-only --pending >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
[ -n "$(table_line 2153)" ] || fail "the trigger did not rebuild the table: $(cat "$tmp/dpkg.log")"

# 7. Purged: nothing of the package left, the table and a killed run's
# temporary file gone with it, and a file of the user's beside them kept.
temp_marker=$(sed -n 's/.*temp_file_marker = "\([^"]*\)";.*/\1/p' "$source/mxcrent/table_output.h")
: >"$root/var/lib/mxfilters/mxents.txt${temp_marker}Ab12Cd"
echo mine >"$root/var/lib/mxfilters/mxents.txt.backup"
dpkg_root --purge mxfilters >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
[ "$(ls -A "$root/var/lib/mxfilters")" = mxents.txt.backup ] ||
  fail "the table's directory holds: $(ls -A "$root/var/lib/mxfilters")"
[ ! -e "$root/etc/mxfilters" ] || fail "left behind after purge: /etc/mxfilters"
while read -r path; do
  # Directories count only where they are the package's own.
  case $path in */) case $path in */marlix/* | */mxfilters/) ;; *) continue ;; esac ;; esac
  [ ! -e "$root$path" ] && [ ! -L "$root$path" ] || fail "left behind after purge: $path"
done <"$tmp/contents"
[ -f "$root/usr/share/xml/w3c-sgml-lib/schema/dtd/XX-MathML2-20031104/iso8879/isoamsa.ent" ] ||
  fail "purging removed w3c-sgml-lib's files"

# 8. From 0.2.0, whose macros were a plain file of the package: macros
# the user edited there become the conffile and the table's, without a
# question; unedited ones give way to the new conffile.
for edit in yes no; do
  root=$tmp/root-from-0.2.0-$edit
  make_root "$root"
  old=$(OLD_LAYOUT=yes repack 0.2.0-1)
  dpkg_root -i "$old" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }
  if [ $edit = yes ]; then echo "$snowman" >>"$root/usr/share/xml/marlix/mxlatex.ent"; fi
  dpkg_root -i "$deb" </dev/null >"$tmp/dpkg.log" 2>&1 ||
    { fail "upgrading from 0.2.0 failed: $(cat "$tmp/dpkg.log")"; continue; }
  table=$root/var/lib/mxfilters/mxents.txt
  if [ $edit = yes ]; then
    [ "$(tail -n 1 "$root/etc/mxfilters/mxlatex.ent")" = "$snowman" ] ||
      fail "the macros edited in 0.2.0 were lost"
    [ -n "$(table_line 2603)" ] || fail "the table lacks the macro edited in 0.2.0"
  else
    cmp -s "$root/etc/mxfilters/mxlatex.ent" "$source/data/mxlatex.ent" ||
      fail "an unedited 0.2.0 left another mxlatex.ent than the package's"
  fi
  [ ! -e "$root/usr/share/xml/marlix/mxlatex.ent" ] && [ ! -e "$root/etc/mxfilters/mxlatex.ent.before-0.3.0" ] ||
    fail "the upgrade from 0.2.0 left the old macros behind"
done
exit $status
