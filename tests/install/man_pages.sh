#!/usr/bin/env bash
# Renders every manual page and fails on any warning from groff, and from
# man when it is installed.
# Usage: man_pages.sh DOCS_DIR
set -euo pipefail
docs=$1
pages=(mxcrent.1 mxrplent.1 refscrub.1 mx2xindy.1 mxents.txt.5)
have_man=$(command -v man || true)
status=0
for page in "${pages[@]}"; do
  file=$docs/$page
  if [ ! -f "$file" ]; then
    echo "missing manual page $page"
    status=1
    continue
  fi
  warnings=$(groff -ww -z -man "$file" 2>&1 >/dev/null)
  if [ -n "$have_man" ]; then
    warnings+=$'\n'$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  fi
  warnings=$(printf "%s" "$warnings" | sed "/^$/d")
  if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings"
    status=1
  fi
  # Each page names its program or file and the sections a user looks for.
  for section in NAME DESCRIPTION "EXIT STATUS" DIAGNOSTICS EXAMPLES "REPORTING BUGS" "SEE ALSO"; do
    case $page in *.5) [[ $section = "EXIT STATUS" || $section = DIAGNOSTICS ]] && continue ;; esac
    grep -q "^\.SH \"\?$section\"\?$" "$file" || { echo "$page: no $section section"; status=1; }
  done
done
[ -n "$have_man" ] || echo "man is not installed: checked with groff only"
exit $status
