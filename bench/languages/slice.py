#!/usr/bin/env python3
"""Picks the test fixture's lines from the corpus: for each document the
line (a whole message, a sentence of a paragraph, a formula) with the most
characters that the lines picked before it lack.

Usage: slice.py CORPUS_DIR > tests/languages/sample.txt
"""

import json
import os
import re
import sys

MAX_LEN = 110
LINES = {"po-vi": 3, "po-kk": 2, "po-yo": 2, "tex-grc-babel-test": 2, "tex-grc-greek-utf8": 3,
         "um-enctex-math": 4, "um-unimath-example": 2}
FORMULAS_WITH_TEXT = {"tex-ru-lshort-math", "tex-uk-lshort-math", "tex-mn-lshort-math",
                      "tex-bg-lshort-math", "tex-vi-lshort-math"}
PLAIN = re.compile(r"^[^\\{}$%&#^_~|]+$")


def candidates(doc):
    segs = doc["segments"]
    out = []
    if doc["kind"] == "prose":
        out = [("text", s[1], s[3]) for s in segs if s[0] == "t"]
    else:
        prose = "".join(s[1] if s[0] == "l" else "\n" for s in segs)
        for sentence in re.split(r"(?<=[.;:!?])\s+|\n", prose):
            sentence = re.sub(r"\s+", " ", sentence).strip()
            if PLAIN.match(sentence) and len(sentence) > 8:
                out.append(("text", sentence, ""))
        formula, inside = "", False
        for s in segs + [["r", ""]]:
            if s[0] in ("m", "mt"):
                formula += s[1]
                inside = True
            elif inside:
                f = re.sub(r"\s+", " ", formula).strip()
                if "\\begin" not in f and "\\\\" not in f and "&" not in f:
                    out.append(("math", f, ""))
                formula, inside = "", False
    return [c for c in out if len(c[1]) <= MAX_LEN and any(ord(ch) > 127 for ch in c[1])]


def score(text, seen, symbols):
    """New characters first, then many of the language's letters, then short."""
    wanted = {ch for ch in text if ord(ch) > 127 and (symbols or ch.isalpha())}
    return (len(wanted - seen), len(wanted), -len(text))


def show(doc, cand):
    kind, text, origin = cand
    where = "%s/%s" % (doc["lang"], origin) if origin else doc["id"]
    print("%s\t%s\t%s\t%s" % (doc["lang"], kind, where, text))


def main():
    corpus = sys.argv[1]
    docs = [json.load(open(os.path.join(corpus, "docs", f), encoding="utf-8"))
            for f in sorted(os.listdir(os.path.join(corpus, "docs")))]
    seen = set()
    print("# language\tregion\tdocument\ttext (README.md says where each document comes from)")
    for doc in docs:
        cands = candidates(doc)
        if doc["id"] in FORMULAS_WITH_TEXT:
            maths = [c for c in cands if c[0] == "math" and "\\text{" in c[1]
                     and any(ord(ch) > 127 for ch in c[1])]
            cands = [c for c in cands if c[0] == "text"]
        else:
            maths = []
        for _ in range(LINES.get(doc["id"], 1)):
            if not cands:
                break
            best = max(cands, key=lambda c: score(c[1], seen, doc["group"] == "math"))
            cands.remove(best)
            seen.update(best[1])
            show(doc, best)
        if maths:
            show(doc, min(maths, key=lambda c: len(c[1])))


if __name__ == "__main__":
    main()
