#!/usr/bin/env python3
"""Lines of real documents in many languages (sample.txt) go through
mxrplent and pdfLaTeX with the README's preamble; what pdftotext gives
back must be each line's characters, NFC-normalised, layout ignored.

Text lines are compared character by character in order; formulas, whose
order pdftotext does not keep, by the count of each non-ASCII character.
The characters that fail today are listed in expected-failures.txt: a
failure missing from the list fails the test, and so does a listed
character that now comes back right, so that the list only shrinks.

Usage: pdf_text_round_trip.py MXRPLENT LIBRARY_DIR README WORK_DIR
"""

import collections
import difflib
import os
import re
import shutil
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77

TEXT = ("\x98", "\x9c")
MATH = ("\x96", "\x97")
TEXT_MATH = ("\x86", "\x87")


def need(ok, what):
    if ok:
        return
    if os.environ.get("CI") == "true":
        sys.exit("%s is missing" % what)
    print("%s is missing; skipping" % what)
    sys.exit(SKIP)


def kpse(name):
    return subprocess.run(["kpsewhich", name], capture_output=True, text=True).stdout.strip()


def readme_preamble(readme):
    lines = []
    for line in open(readme, encoding="utf-8"):
        if lines and not line.startswith("    \\"):
            break
        if line.startswith("    \\documentclass") or lines:
            lines.append(line[4:].rstrip("\n"))
    return lines


def read_sample():
    cases = []
    for line in open(os.path.join(HERE, "sample.txt"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        lang, region, source, text = line.rstrip("\n").split("\t")
        cases.append((lang, region, source, text))
    return cases


def read_expected():
    expected = {}
    for line in open(os.path.join(HERE, "expected-failures.txt"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        cp, region, _, reason = line.rstrip("\n").split("\t", 3)
        expected[(int(cp[2:], 16), region)] = reason
    return expected


def script(ch):
    name = unicodedata.name(ch, "")
    for s in ("LATIN", "CYRILLIC", "GREEK"):
        if s in name:
            return s.capitalize()
    return "other"


def body(cases):
    out = ["\\raggedright\\hyphenpenalty=10000 \\exhyphenpenalty=10000"]
    for i, (_, region, _, text) in enumerate(cases):
        if region == "text":
            inner = TEXT[0] + text + TEXT[1]
        else:
            formula = re.sub(r"\\text\{([^{}]*)\}",
                             lambda m: "\\text{" + TEXT_MATH[0] + m.group(1) + TEXT_MATH[1] + "}",
                             text)
            inner = "$" + MATH[0] + formula + MATH[1] + "$"
        out.append("\\noindent[%d]%s[/%d]\\par" % (i, inner, i))
    return "\n".join(out)


# The T1 fonts set ' and ` as curly quotes; which quote a message has is
# not what this test is about.
QUOTES = str.maketrans({"\u2019": "'", "\u2018": "`"})


def nfc_with_sources(text):
    """The text in NFC without white space, and for each of its characters
    the source's character it comes from: U+1F73 and U+03AD are one
    character after NFC, but each needs a macro of its own."""
    chars, sources = [], []
    for cluster in re.findall(r"\S[\u0300-\u036f]*|\s", text):
        if cluster.isspace():
            continue
        norm = unicodedata.normalize("NFC", cluster).translate(QUOTES)
        for k, ch in enumerate(norm):
            chars.append(ch)
            sources.append(cluster[k] if len(norm) == len(cluster) else cluster[0])
    return "".join(chars), sources


def text_failures(want, got):
    """(source character, what came back in its place) for each character
    that pdftotext does not give back where it stands. Characters that
    only come in addition are left alone: pdftotext may put a tall glyph
    on a line of its own, away from its place, and its own character
    fails already."""
    want, sources = nfc_with_sources(want)
    got, _ = nfc_with_sources(got)
    out = []
    matcher = difflib.SequenceMatcher(None, want, got, autojunk=False)
    for op, a1, a2, b1, b2 in matcher.get_opcodes():
        if op in ("replace", "delete"):
            out += [(sources[k], got[b1:b2]) for k in range(a1, a2)]
    return out


def math_failures(want, got):
    want, sources = nfc_with_sources(want)
    got_chars = collections.Counter(nfc_with_sources(got)[0])
    out = []
    for ch, source in zip(want, sources):
        if ord(ch) > 127:
            if got_chars[ch]:
                got_chars[ch] -= 1
            else:
                out.append((source, ""))
    return out


def main():
    mxrplent, library, readme, work = (os.path.abspath(a) for a in sys.argv[1:5])
    need(shutil.which("pdflatex") and kpse("lmodern.sty"), "pdflatex or lmodern")
    need(shutil.which("pdftotext"), "pdftotext (poppler-utils)")
    need(kpse("sfrm0700.pfb"), "cm-super (Type 1 fonts of T1 and T2A in every size)")

    cases = read_sample()
    expected = read_expected()
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    doc = "\n".join(readme_preamble(readme) + ["\\begin{document}", body(cases),
                                               "\\end{document}", ""])
    env = dict(os.environ, MXLIBDIR=library, TEXINPUTS=library + ":")
    with open(os.path.join(work, "sample.utf8"), "w", encoding="utf-8") as f:
        f.write(doc)
    with open(os.path.join(work, "sample.utf8"), "rb") as src, \
            open(os.path.join(work, "sample.tex"), "wb") as dst:
        r = subprocess.run([mxrplent], stdin=src, stdout=dst, stderr=subprocess.PIPE, env=env)
    messages = r.stderr.decode(errors="replace").splitlines()
    not_found = {int(m, 16) for m in re.findall(r"Not found: 0x([0-9a-f]+)", r.stderr.decode())}
    others = [m for m in messages if "Not found" not in m]
    subprocess.run(["pdflatex", "-interaction=nonstopmode", "-no-shell-escape", "sample.tex"],
                   cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log = open(os.path.join(work, "sample.log"), encoding="utf-8", errors="replace").read()
    errors = [l for l in log.split("\n") if l.startswith("! ")]
    if not os.path.exists(os.path.join(work, "sample.pdf")):
        sys.exit("pdflatex wrote no PDF:\n" + "\n".join(errors[:10]))
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", "sample.pdf", "-"], cwd=work,
                          capture_output=True).stdout.decode("utf-8", errors="replace")
    back = {int(k): v for k, v in re.findall(r"\[(\d+)\](.*?)\[/\1\]", text, re.S)}

    failing = {}          # (code point, region) -> (line, what came back)
    checked = collections.Counter()
    right = collections.Counter()
    for i, (lang, region, source, line) in enumerate(cases):
        got = back.get(i)
        if got is None:
            fails = [(ch, "(line lost)") for ch in line if not ch.isspace()]
        elif region == "text":
            fails = text_failures(line, got)
        else:
            fails = math_failures(line, got)
        bad = collections.Counter(ch for ch, _ in fails)
        for ch in line:
            if ord(ch) > 127:
                key = script(ch) if region == "text" else "math"
                checked[key] += 1
                right[key] += 0 if bad[ch] else 1
        for ch, instead in fails:
            failing.setdefault((ord(ch), region), (i, lang, line, instead))

    print("%d lines (%d languages) through mxrplent and pdfLaTeX; %d LaTeX errors, "
          "%d mxrplent messages" % (len(cases), len({c[0] for c in cases}), len(errors),
                                    len(messages)))
    for key in sorted(checked):
        print("  %-8s %4d of %4d non-ASCII characters come back from pdftotext"
              % (key, right[key], checked[key]))
    problems = []
    if errors:
        problems.append("LaTeX errors:\n  " + "\n  ".join(errors[:10]))
    if others:
        problems.append("mxrplent messages other than Not found:\n  " + "\n  ".join(others[:10]))
    new = sorted(set(failing) - set(expected))
    if new:
        lines = []
        for cp, region in new:
            i, lang, line, instead = failing[(cp, region)]
            why = "no macro (\\replacechar)" if cp in not_found else \
                "pdftotext gives '%s'" % instead
            lines.append("U+%04X\t%s\t%s\t%s    [line %d, %s: %s]" % (
                cp, region, chr(cp), why, i, lang, line[:60]))
        problems.append("characters that do not come back (not in expected-failures.txt):\n"
                        + "\n".join(lines))
    fixed = sorted(set(expected) - set(failing))
    if fixed:
        problems.append("characters that now come back right; remove them from "
                        "expected-failures.txt:\n" + "\n".join(
                            "U+%04X\t%s\t%s" % (cp, region, chr(cp)) for cp, region in fixed))
    print("%d characters expected to fail (expected-failures.txt), %d of them still do"
          % (len(expected), len(set(expected) & set(failing))))
    if problems:
        print("\n\n".join(problems))
        sys.exit(1)


if __name__ == "__main__":
    main()
