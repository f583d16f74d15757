#!/usr/bin/env bash
# What marlix.sty adds to a pdfLaTeX run: a one-page document with the
# README's preamble, typeset with and without \usepackage{marlix}, the two
# runs alternating; prints the medians and their ratio (target: at most
# 1.05). A third document uses characters of every kind the table has
# (Cyrillic, Greek, Vietnamese, math alphabets, symbols), to show what
# loading them on first use costs.
#
# Usage: bench/marlix_load.sh [RUNS]   (default 21 runs of each)
# Needs pdflatex with the packages of the README's preamble section.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TEXINPUTS="$root/data:"

preamble='\documentclass{article}
\usepackage[latin1]{inputenc}
\usepackage[T1]{fontenc}
\usepackage{lmodern}'
page='\section{A page of prose}
\newcount\n \n=0
\loop The measurements were taken over three seasons, and each of them
shows the same pattern: a slow rise in spring, a plateau over the summer
months and a sharp fall once the first frosts arrive. Where the samples
disagree, the difference is small, $\Delta = x_1 - x_2 < 0.05$, and
$\sum_{i=1}^{n} a_i^2 \le \left(\sum_{i=1}^{n} |a_i|\right)^2$ holds
throughout. \advance\n 1 \ifnum\n<7 \repeat
\[ f(x) = \int_0^\infty e^{-t^2}\,dt = \frac{\sqrt{\pi}}{2} \]'
printf '%s\n\\begin{document}\n%s\n\\end{document}\n' "$preamble" "$page" > plain.tex
printf '%s\n\\usepackage{marlix}\n\\begin{document}\n%s\n\\end{document}\n' \
  "$preamble" "$page" > marlix.tex
# The table's kinds of macro, as mxrplent writes them.
used='\mxenc{T2A}{\cyrkdsc}\cyra\cyrz\cyra\cyrk, \textalpha\textbeta, \mxenc{T5}{\ohorn},
\mxchar{012B}{\={\i}}, $\mathord{\mxchar{D835DC0F}{\mathbf{P}}} \mathbb{R} \mathfrak{g}
\mathscr{L} \leqslant \llbracket \mxNearrow \boldsymbol{\alpha}$, \ding{51}, \pmboxdrawuni{2554}.'
printf '%s\n\\usepackage{marlix}\n\\begin{document}\n%s\n\n%s\n\\end{document}\n' \
  "$preamble" "$page" "$used" > used.tex

typeset() { pdflatex -interaction=batchmode "$1" > /dev/null 2>&1 || { echo "$1 failed" >&2; exit 1; }; }
for doc in plain marlix used; do typeset $doc; typeset $doc; done
grep -q 'Output written on marlix.pdf (1 page' marlix.log || { echo "not one page" >&2; exit 1; }

: > plain.ms; : > marlix.ms; : > used.ms
for _ in $(seq "$runs"); do
  for doc in plain marlix used; do
    start=$(date +%s%N)
    typeset $doc
    echo $((($(date +%s%N) - start) / 1000)) >> $doc.ms
  done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }
plain=$(median plain.ms) marlix=$(median marlix.ms) used=$(median used.ms)
ratio=$(awk -v a="$marlix" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')
used_ratio=$(awk -v a="$used" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.05 ? "met" : "missed") }')
echo "| document | median ms ($runs runs) | ratio to the page without marlix |"
echo "|---|---|---|"
echo "| one page, README preamble without marlix | $plain | 1.000 |"
echo "| the same page with \\usepackage{marlix} | $marlix | $ratio (target 1.05: $verdict) |"
echo "| the page and one character of each kind of the table | $used | $used_ratio |"
