#!/usr/bin/env bash
# The manual page lists the entity files in the order mxcrent reads them;
# that order is kept in data/entity-sets.txt, and the page must follow it.
# Usage: man_page_order.sh ENTITY_SETS_TXT MXCRENT_1
set -euo pipefail
list=$1 page=$2

from_list=$(grep -v '^#' "$list" | awk 'NF { print $1 }')
# The public sets stand after "read in this order:" up to the next
# paragraph; mxlatex.ent has a paragraph of its own, read last.
from_page=$(sed -n '/read in this order:/,/^\.TP/{/read in this order:/d;/^\.TP/d;p}' "$page" |
  sed 's/\\-/-/g' | tr ',' '\n' | sed 's/^ *//; s/\.$//' | grep .)
grep -q '^\.I mxlatex\.ent$' "$page" && from_page+=$'\nmxlatex.ent'

if [ "$from_list" != "$from_page" ]; then
  echo "The manual page's order of entity files differs from $list:"
  diff <(printf '%s\n' "$from_list") <(printf '%s\n' "$from_page") || true
  exit 1
fi
