#!/usr/bin/env bash
# mxcrent on the real library directory warns only where the public
# editions disagree among themselves, never about mxlatex.ent.
#
# Usage: warnings.sh MXCRENT LIBRARY_DIR EXPECTED WORK_DIR
set -euo pipefail

mxcrent=$1 library_dir=$2 expected=$3 work_dir=$4

# A copy, so that the run does not rewrite the built table.
rm -rf "$work_dir"
mkdir -p "$work_dir"
cp -RL "$library_dir/." "$work_dir/"
MXLIBDIR=$work_dir "$mxcrent" 2> "$work_dir/warnings.txt"
diff -u "$expected" "$work_dir/warnings.txt"
