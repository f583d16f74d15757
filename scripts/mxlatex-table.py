#!/usr/bin/env python3
"""Writes the derived parts of data/mxlatex.ent, data/unmapped.txt and data/marlix.sty.

The table's reach is what LaTeX can set. This script reads LaTeX's own
tables and takes every character that they set and that the hand-written
part of mxlatex.ent (with the public entity sets' names) leaves without a
macro:
  - every code point that a *.dfu file of TeX Live maps to a text command
    (the font encodings' tables, the kernel's and inputenx's, pmboxdraw's),
    set in the encoding that has the letter as one glyph where there is one;
  - every character of unicode-math-table.tex whose command a package of
    the checked ones defines;
  - the mathematical alphanumeric symbols U+1D400 to U+1D7FF, as the math
    alphabets set them.
A character that LaTeX composes from several glyphs (an accent over a
letter, a relation with a stroke) is wrapped in \\mxchar, which gives the
PDF's text layer the character itself. What is left goes to unmapped.txt
with the reason. For marlix.sty it lists, package by package, the
commands of the table's macros that a package loaded on first use defines.

Usage: scripts/mxlatex-table.py [--check] [--texmf DIR] [--sets DIR]
  Rewrites the parts of the three files after their "Derived by" line;
  with --check writes nothing and exits 1 when one differs from what it
  would write.
"""
import argparse
import os
import re
import sys
import unicodedata

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
parser = argparse.ArgumentParser()
parser.add_argument("--check", action="store_true")
parser.add_argument("--texmf", default="/usr/share/texlive/texmf-dist")
parser.add_argument("--sets", default="/usr/share/xml/w3c-sgml-lib/schema/dtd")
parser.add_argument("--data", default=os.path.join(root, "data"))
args = parser.parse_args()

MARK_ENT = "<!-- Derived by scripts/mxlatex-table.py from LaTeX's own tables; do not edit below. -->"
MARK_UNMAPPED = "# Derived by scripts/mxlatex-table.py; do not edit below."
MARK_STY = "%% Derived by scripts/mxlatex-table.py; do not edit up to the next %% line."
MARK_STY_END = "%% End of the derived part."


def fail(message):
    sys.exit(f"mxlatex-table: {message}")


sources = []  # each file read, with the date and version it gives itself


def read(rel):
    path = os.path.join(args.texmf, "tex", rel)
    try:
        with open(path, encoding="latin-1") as f:
            text = f.read()
    except OSError as e:
        if not os.path.isdir(args.texmf) and os.environ.get("CI") != "true":
            print(f"mxlatex-table: no TeX Live in {args.texmf}; nothing checked", file=sys.stderr)
            sys.exit(77)
        fail(f"cannot read {path}: {e.strerror}")
    m = re.search(r"\\Provides(?:File|Package)\{[^}]*\}\s*(?:%.*\n\s*)*\[\s*([^]\n]*)", text)
    version = " ".join(m.group(1).split()[:2]) if m else ""
    sources.append(f"{os.path.basename(rel)} {version}".strip())
    return text


def group(text, i):
    """The text of the brace group that opens at text[i], and the index after it."""
    if text[i] != "{":
        m = re.compile(r"\\[A-Za-z@]+|\\.|.").match(text, i)
        return m.group(0), m.end()
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "\\":
            continue
        if text[j] == "{" and text[j - 1] != "\\":
            depth += 1
        elif text[j] == "}" and text[j - 1] != "\\":
            depth -= 1
            if depth == 0:
                return text[i + 1:j], j + 1
    fail(f"unbalanced braces: {text[i:i + 60]}")


def arguments(text, i, n):
    out = []
    for _ in range(n):
        while text[i] in " \t\n":
            i += 1
        value, i = group(text, i)
        out.append(value)
    return out


def without_comments(text):
    return re.sub(r"(?<!\\)%.*", "", text)


# --- LaTeX's font encodings: which command is one glyph where -------------

# Encodings in the order of preference: the document's T1 and TS1 first,
# then those whose Type 1 fonts (lmodern, cm-super, cbfonts) the set-up
# installs. OT2 and LCY have only METAFONT fonts and come last.
encodings = {
    "T1": "latex/base/t1enc.def",
    "TS1": "latex/base/ts1enc.def",
    "T2A": "latex/cyrillic/t2aenc.def",
    "T2B": "latex/cyrillic/t2benc.def",
    "T2C": "latex/cyrillic/t2cenc.def",
    "X2": "latex/cyrillic/x2enc.def",
    "LGR": "latex/greek-fontenc/lgrenc.def",
    "T5": "latex/vntex/t5enc.def",
    "OT2": "latex/cyrillic/ot2enc.def",
    "LCY": "latex/cyrillic/lcyenc.def",
}
# The .dfu tables, each with the encoding its commands belong to (None:
# the command's encoding is looked up).
dfu_files = [
    ("latex/base/t1enc.dfu", "T1"), ("latex/base/ts1enc.dfu", "TS1"),
    ("latex/base/ot1enc.dfu", None), ("latex/base/t2aenc.dfu", "T2A"),
    ("latex/base/t2benc.dfu", "T2B"), ("latex/base/t2cenc.dfu", "T2C"),
    ("latex/base/x2enc.dfu", "X2"), ("latex/greek-inputenc/lgrenc.dfu", "LGR"),
    ("latex/vntex/t5enc.dfu", "T5"), ("latex/pmboxdraw/pmboxdrawenc.dfu", None),
    ("latex/base/ot2enc.dfu", "OT2"), ("latex/base/lcyenc.dfu", "LCY"),
    ("latex/base/ly1enc.dfu", None), ("latex/base/omsenc.dfu", None),
    ("latex/base/utf8enc.dfu", None), ("latex/inputenx/ix-utf8enc.dfu", None),
]

symbols = {e: set() for e in encodings}      # \cmd that is one glyph
commands = {e: set() for e in encodings}     # any \cmd the encoding defines
composites = {e: set() for e in encodings}   # (accent, base) that is one glyph
unavailable = set()
declare = re.compile(r"\\(DeclareTextSymbol|DeclareTextAccent|DeclareTextCommand|"
                     r"DeclareTextComposite|DeclareTextCompositeCommand|"
                     r"ProvideTextCommand)\b\s*")
for enc, rel in encodings.items():
    text = without_comments(read(rel))
    for m in declare.finditer(text):
        kind = m.group(1)
        n = 4 if kind.startswith("DeclareTextComposite") else 2
        try:
            a = arguments(text, m.end(), n)
        except IndexError:
            continue
        if a[1] not in (enc, "\\LastDeclaredEncoding"):
            continue
        if kind == "DeclareTextComposite":
            composites[enc].add((a[0], a[2].strip()))
        elif kind == "DeclareTextCompositeCommand":
            pass  # drawn from several glyphs
        elif "Unavailable" in text[m.end():text.find("\n", m.end())]:
            unavailable.add(a[0])  # greek-fontenc's error for a glyph its fonts lack
        else:
            commands[enc].add(a[0])
            if kind == "DeclareTextSymbol":
                symbols[enc].add(a[0])
# LGR sets lower-case Greek with its accents as one glyph through the
# font's ligatures; textalpha's letters are LGR's.
lgr_letters = set(re.findall(r"\\DeclareTextSymbolDefault\{(\\text[A-Za-z]+)\}\{LGR\}",
                             read("latex/greek-fontenc/textalpha.sty")))
commands["LGR"] |= lgr_letters
symbols["LGR"] |= lgr_letters
# Commands that work in any encoding: the kernel's, textcomp's (TS1
# defaults), pmboxdraw's.
kernel = read("latex/base/latex.ltx")
anywhere = set(re.findall(r"\\DeclareText(?:Symbol|Command|Accent)Default\s*\{?(\\[A-Za-z]+)",
                          kernel))
anywhere |= set(re.findall(r"\\(?:DeclareRobustCommand|newcommand|def|let)\*?\s*\{?(\\[A-Za-z]+)",
                           kernel))
anywhere |= set(re.findall(r"\\(?:DeclareRobustCommand|newcommand|def|pmbd@UniDef)\*?\s*"
                           r"\{?(\\[A-Za-z]+)", read("latex/pmboxdraw/pmboxdraw.sty")))
ts1_defaults = set(re.findall(r"\\DeclareText(?:Symbol|Command)Default\{?(\\[A-Za-z]+)\}?\s*"
                              r"(?:\{TS1\}|\{\\tc@check@symbol)", kernel))

accent_re = re.compile(r"(\\[`'^~\"=.]|\\[A-Za-z]+)\s*(\{[^{}]*\}|\\[A-Za-z]+|[A-Za-z])$")


def normal(value):
    """A .dfu value as the table writes it: no @ commands, accents braced."""
    value = value.replace("\\@tabacckludge", "\\").strip()
    value = re.sub(r"\\textcompwordmark(?=\\)", "", value)

    def brace(m):
        base = m.group(2)
        return m.group(1) + (base if base.startswith("{") else "{" + base + "}")
    # \v a, \u\i, \"\CYRA: the accent's argument in braces.
    return re.sub(r"(\\[`'^~\"=.]|\\(?:[uvHcdkrbhCfGU]|textcommabelow|acc[a-z]+)(?![A-Za-z]))"
                  r"\s*(\{[^{}]*\}|\\[A-Za-z]+|[A-Za-z0-9])", brace, value)


def control_words(value):
    return re.findall(r"\\([A-Za-z]+)", value)


def one_glyph(value, enc):
    """True when the encoding sets the (normalised) value as one glyph."""
    inner = value
    m = re.fullmatch(r"\\ensuregreek\{(.*)\}", inner)
    if m:
        inner = m.group(1)
    if re.fullmatch(r"\\[A-Za-z]+", inner):
        return inner in symbols[enc] or (enc == "TS1" and inner in ts1_defaults)
    if enc == "LGR" and re.search(r"\\text[A-Z]", inner) and inner != value.strip("{}"):
        return False  # the accents of a capital stand before it, as glyphs of their own
    m = re.fullmatch(r"(\\[^{]+)\{(.*)\}", inner)
    if m and (m.group(1), m.group(2)) in composites[enc]:
        return True
    if enc == "LGR":
        # Accents and breathings before a small letter, or the iota
        # subscript after it: ligatures of the LGR fonts.
        m = re.fullmatch(r"((?:\\acc[a-z]+|\\[`'\"~=u])*)(\\text[a-z]+)(\\ypogegrammeni)?", inner)
        return bool(m) and m.group(2) in symbols["LGR"]
    if enc == "T5":
        m = re.fullmatch(r"(\\[^{]+)\{(\\[A-Za-z]+)\}", inner)
        return bool(m) and (m.group(1), m.group(2)) in composites["T5"]
    return False


def encoding_of(value, given):
    """The encoding whose commands the value uses, or None."""
    words = ["\\" + w for w in control_words(value)
             if w not in ("ensuregreek", "textcompwordmark")]
    order = [given] if given else []
    order += [e for e in encodings if e != given]
    for enc in order:
        if all(w in commands[enc] or w in anywhere for w in words):
            if enc in ("T1", "TS1") and not all(w in commands["T1"] or w in anywhere or
                                                w in ts1_defaults for w in words):
                continue
            return enc
    return None


dfu = {}  # code point -> [(file, encoding, normalised value)]
for rel, given in dfu_files:
    text = read(rel)
    for m in re.finditer(r"^[ \t]*\\DeclareUnicodeCharacter\{([0-9A-F]+)\}", text, re.M):
        cp = int(m.group(1), 16)
        value, _ = group(text, m.end())
        value = normal(value)
        if value.startswith("\\ifhmode") or cp <= 0xFF:
            continue
        enc = encoding_of(value, given)
        dfu.setdefault(cp, []).append((os.path.basename(rel), enc, value))


def dfu_choice(cp):
    """(encoding, value, one glyph) for a .dfu character, or a reason."""
    found = [(enc, v) for _, enc, v in dfu[cp] if enc]
    lacking = sorted({"\\" + w for _, _, v in dfu[cp] for w in control_words(v)} & unavailable)
    if lacking and all(enc == "LGR" for enc, _ in found):
        return f"the .dfu files' {', '.join(lacking)}: the LGR fonts (cbfonts) have no such glyph"
    if not found:
        names = sorted({w for _, _, v in dfu[cp] for w in control_words(v)})
        return "the .dfu files' command " + ", ".join("\\" + n for n in names) + \
            " is defined by no checked encoding or package"
    rank = list(encodings)
    found.sort(key=lambda ev: rank.index(ev[0]))
    for enc, v in found:
        if one_glyph(v, enc):
            return enc, v, True
    return found[0][0], found[0][1], False


# --- the table as it stands: the public sets' names, our macros ------------

def entity_sets():
    listing = os.path.join(args.data, "entity-sets.txt")
    for line in open(listing, encoding="utf-8"):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        yield fields[0], fields[1]


name_cp = {}
for path, source in entity_sets():
    if source == "-":
        continue
    with open(os.path.join(args.sets, source), encoding="latin-1") as f:
        for line in f:
            m = re.search(r'<!ENTITY\s+([^\s%]\S*)\s+"&#(x?)([0-9A-Fa-f]+)', line)
            if m and m.group(1) not in name_cp:
                name_cp[m.group(1)] = int(m.group(3), 16 if m.group(2) else 10)

ent_path = os.path.join(args.data, "mxlatex.ent")
unmapped_path = os.path.join(args.data, "unmapped.txt")
ent_text = open(ent_path, encoding="latin-1").read()
unmapped_text = open(unmapped_path, encoding="utf-8").read()
hand_ent = ent_text.split(MARK_ENT + "\n")[0]
hand_unmapped = unmapped_text.split(MARK_UNMAPPED + "\n")[0]

mapped = set()
for m in re.finditer(r'<!ENTITY\s+(\S+)\s+"([^"]*)"', hand_ent):
    name, macro = m.groups()
    if not macro:
        continue
    if name.startswith("uc--"):
        digits = name[4:]
        mapped.add(int(digits[1:], 16) if digits.startswith("x") else int(digits))
    elif name in name_cp:
        mapped.add(name_cp[name])
named = set(name_cp.values())
hand_listed = {int(m.group(1), 16) for m in re.finditer(r"^U\+([0-9A-F]+)", hand_unmapped, re.M)}
for cp in sorted(hand_listed & mapped):
    fail(f"U+{cp:04X} is listed in unmapped.txt and has a macro")

# --- unicode-math's table, and the commands the checked packages define ----

math_packages = [
    "latex/base/fontmath.ltx", "latex/base/latexsym.sty", "latex/amsfonts/amssymb.sty",
    "latex/amsfonts/amsfonts.sty", "latex/amsmath/amsmath.sty", "latex/stmaryrd/stmaryrd.sty",
    "latex/wasysym/wasysym.sty",
]
defined = set()
for rel in math_packages:
    text = without_comments(read(rel))
    defined |= set(re.findall(r"\\(?:DeclareMathSymbol|DeclareMathDelimiter|DeclareRobustCommand|"
                              r"newcommand|providecommand|def|let|chardef|mathchardef)\*?\s*"
                              r"\{?\\([A-Za-z]+)", text))
# Math alphabets and accents take an argument: they are no glyph alone.
math_table = {}
for m in re.finditer(r'\\UnicodeMathSymbol\{"([0-9A-F]+)\}\{\\([A-Za-z]+)\s*\}\{\\([A-Za-z]+)\}',
                     read("latex/unicode-math/unicode-math-table.tex")):
    math_table[int(m.group(1), 16)] = (m.group(2), m.group(3))
math_class = {"mathord": "mathord", "mathalpha": "mathord", "mathbin": "mathbin",
              "mathrel": "mathrel", "mathopen": "mathopen", "mathclose": "mathclose",
              "mathpunct": "mathpunct", "mathfence": "mathord", "mathop": None}


# --- the mathematical alphanumeric symbols ---------------------------------

greek_names = {
    "ALPHA": "alpha", "BETA": "beta", "GAMMA": "gamma", "DELTA": "delta", "EPSILON": "varepsilon",
    "ZETA": "zeta", "ETA": "eta", "THETA": "theta", "IOTA": "iota", "KAPPA": "kappa",
    "LAMDA": "lambda", "MU": "mu", "NU": "nu", "XI": "xi", "OMICRON": "omicron", "PI": "pi",
    "RHO": "rho", "FINAL SIGMA": "varsigma", "SIGMA": "sigma", "TAU": "tau", "UPSILON": "upsilon",
    "PHI": "varphi", "CHI": "chi", "PSI": "psi", "OMEGA": "omega", "DIGAMMA": "digamma",
}
# Capitals that look like Latin letters, and the symbol variants.
greek_latin = {"ALPHA": "A", "BETA": "B", "EPSILON": "E", "ZETA": "Z", "ETA": "H", "IOTA": "I",
               "KAPPA": "K", "MU": "M", "NU": "N", "OMICRON": "O", "RHO": "P", "TAU": "T",
               "CHI": "X"}
greek_symbols = {"EPSILON SYMBOL": "epsilon", "THETA SYMBOL": "vartheta",
                 "KAPPA SYMBOL": "varkappa", "PHI SYMBOL": "phi", "RHO SYMBOL": "varrho",
                 "PI SYMBOL": "varpi", "NABLA": "nabla", "PARTIAL DIFFERENTIAL": "partial",
                 "CAPITAL THETA SYMBOL": "varTheta"}
# Text letters of LGR for the upright bold and sans-serif forms.
lgr_text = {"epsilon": "textepsilon", "varepsilon": "textepsilon", "varsigma": "textfinalsigma",
            "varphi": "textphi", "digamma": "textdigamma"}


def alphanumeric(cp):
    """The macro of a mathematical alphanumeric symbol, or a reason."""
    name = unicodedata.name(chr(cp), "")
    m = re.fullmatch(r"MATHEMATICAL (BOLD ITALIC|BOLD SCRIPT|BOLD FRAKTUR|SANS-SERIF BOLD ITALIC|"
                     r"SANS-SERIF BOLD|SANS-SERIF ITALIC|BOLD|ITALIC|SCRIPT|FRAKTUR|"
                     r"DOUBLE-STRUCK|SANS-SERIF|MONOSPACE) (.*)", name)
    if not m:
        return None
    style, rest = m.groups()
    latin = re.fullmatch(r"(CAPITAL|SMALL) ([A-Z])", rest)
    digit = re.fullmatch(r"DIGIT (ZERO|ONE|TWO|THREE|FOUR|FIVE|SIX|SEVEN|EIGHT|NINE)", rest)
    if latin or digit:
        if latin:
            ch = latin.group(2) if latin.group(1) == "CAPITAL" else latin.group(2).lower()
        else:
            ch = str(["ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT",
                      "NINE"].index(digit.group(1)))
        small = ch.islower()
        forms = {
            "BOLD": f"\\mathbf{{{ch}}}", "ITALIC": ch, "BOLD ITALIC": f"\\boldsymbol{{{ch}}}",
            "SCRIPT": f"\\mxmathpzc{{{ch}}}" if small else f"\\mathscr{{{ch}}}",
            "BOLD SCRIPT": f"\\pmb{{\\mxmathpzc{{{ch}}}}}" if small else f"\\pmb{{\\mathscr{{{ch}}}}}",
            "FRAKTUR": f"\\mathfrak{{{ch}}}", "BOLD FRAKTUR": f"\\boldsymbol{{\\mathfrak{{{ch}}}}}",
            "DOUBLE-STRUCK": None if small or digit else f"\\mathbb{{{ch}}}",
            "SANS-SERIF": f"\\mathsf{{{ch}}}", "SANS-SERIF BOLD": f"\\mxsfbf{{{ch}}}",
            "SANS-SERIF ITALIC": f"\\mxsfit{{{ch}}}", "SANS-SERIF BOLD ITALIC": f"\\mxsfbfit{{{ch}}}",
            "MONOSPACE": f"\\mathtt{{{ch}}}",
        }
        if digit and style in ("ITALIC", "BOLD ITALIC", "SCRIPT", "BOLD SCRIPT", "FRAKTUR"):
            return None
        form = forms[style]
        if form is None:
            # amsfonts' \mathbb, txfonts' \varmathbb and mathpazo's have
            # capitals only.
            form = f"\\mxopenface{{{ch}}}"
        return form
    # Greek, and the dotless i and j.
    if rest in ("SMALL DOTLESS I", "SMALL DOTLESS J"):
        return "\\imath" if rest.endswith("I") else "\\jmath"
    g = re.fullmatch(r"(CAPITAL |SMALL )?(.*)", rest)
    case, letter = (g.group(1) or "").strip(), g.group(2)
    if case == "CAPITAL" and letter == "THETA SYMBOL":
        letter, case = "CAPITAL THETA SYMBOL", ""
    if letter in greek_symbols and not case:
        base = greek_symbols[letter]
        upright = None
        if base in ("nabla", "partial"):
            upright = None
    elif letter in greek_names:
        base = greek_names[letter]
        if case == "CAPITAL":
            capital = {"LAMDA": "Lambda"}.get(letter, letter.capitalize())
            base = greek_latin.get(letter) or "var" + capital
        elif letter == "OMICRON":
            base = "o"
    else:
        return None
    text_letter = None
    if letter in greek_names:
        t = lgr_text.get(greek_names[letter], "text" + greek_names[letter])
        text_letter = "\\" + (t if case == "SMALL" else "text" + t[4].upper() + t[5:])
    math_letter = base if len(base) == 1 else "\\" + base
    if letter == "CAPITAL THETA SYMBOL":
        # amsmath's \varTheta is the italic capital theta, whose bar stands
        # inside; the symbol's bar meets the sides: marlix.sty's O and bar.
        return {"ITALIC": "\\mxitThetasym", "BOLD ITALIC": "\\mxbfitThetasym",
                "BOLD": "\\mxbfThetasym"}.get(style)
    if base == "nabla" and "ITALIC" in style:
        # The math fonts' one nabla is upright: the upright form, slanted.
        if style == "ITALIC":
            return "\\mxslanted{\\nabla}"
        upright = unicodedata.lookup(name.replace(" ITALIC", ""))
        return f"\\mxslanted{{{alphanumeric(ord(upright))}}}"
    if style == "ITALIC":
        return math_letter
    if style == "BOLD ITALIC":
        return f"\\boldsymbol{{{math_letter}}}"
    if style == "BOLD":
        if text_letter:
            return f"\\mxbfgreek{{{text_letter}}}"
        return f"\\boldsymbol{{{math_letter}}}" if base in ("nabla", "partial") else \
            f"\\pmb{{{math_letter}}}"
    if style in ("SANS-SERIF BOLD", "SANS-SERIF BOLD ITALIC"):
        macro = "\\mxsfbfgreek" if style == "SANS-SERIF BOLD" else "\\mxsfbfitgreek"
        if text_letter:
            return f"{macro}{{{text_letter}}}"
        return f"\\pmb{{\\mathsf{{{math_letter}}}}}" if base in ("nabla", "partial") else None
    return None


# --- the derived entries ---------------------------------------------------

def utf16(cp):
    if cp < 0x10000:
        return f"{cp:04X}"
    v = cp - 0x10000
    return f"{0xD800 + (v >> 10):04X}{0xDC00 + (v & 0x3FF):04X}"


def text_macro(cp, enc, value, whole):
    inner = value
    m = re.fullmatch(r"\\ensuregreek\{(.*)\}", inner)
    if m:
        inner = m.group(1)
    if enc in ("T1", "TS1"):
        macro = value
    elif enc is None:
        macro = value
    else:
        macro = f"\\mxenc{{{enc}}}{{{inner}}}"
    if not whole:
        macro = f"\\mxchar{{{utf16(cp)}}}{{{macro}}}"
    # A value cannot hold a double quote.
    macro = macro.replace('\\"', "\\diaeresis")
    if re.search(r"\\[A-Za-z]+$", macro):
        macro += "{}"
    return macro


def math_macro(cp, body, cls="mathord", whole=False):
    if not whole:
        body = f"\\{cls}{{\\mxchar{{{utf16(cp)}}}{{{body}}}}}" if cls else body
    return f"${body}${{}}"


# mxrplent writes pifont's \ding{n} for these, whatever the table says.
dingbat_exceptions = {37: 0x260E, 42: 0x261B, 43: 0x261E, 72: 0x2605, 108: 0x25CF, 110: 0x25A0,
                      115: 0x25B2, 116: 0x25BC, 117: 0x25C6, 119: 0x25D7, 168: 0x2663,
                      169: 0x2666, 170: 0x2665, 171: 0x2660}
# Zapf Dingbats as Adobe maps them: 33 to 126 from U+2701, 161 to 254 from
# U+2761; 127 to 160 and 240 are no character.
dingbats = {dingbat_exceptions.get(n, n + 0x23B4 if 172 <= n <= 181 else
                                   n + (0x26C0 if n >= 161 else 0x26E0))
            for n in list(range(33, 127)) + [n for n in range(161, 255) if n != 240]}

derived = {}   # code point -> (macro, source)
left = {}      # code point -> reason
union = set()

for cp in sorted(dfu):
    union.add(cp)
    if cp in mapped:
        continue
    choice = dfu_choice(cp)
    if isinstance(choice, str):
        if 0x590 <= cp <= 0x5FF:
            # Not what LaTeX can set here: no font of the HE8 encoding
            # (babel-hebrew's david, miriam, ...) is installed.
            union.discard(cp)
            choice = ("Hebrew, utf8enc.dfu's \\heb... commands of the HE8 encoding: none of "
                      "its fonts (culmus) is in TeX Live here; and pdfLaTeX would set a word's "
                      "letters left to right")
        left[cp] = choice
        continue
    enc, value, whole = choice
    # pdfTeX's glyph-to-Unicode table knows the glyph names of cm-super's
    # T2A fonts, not those that T2B, T2C and X2 add, nor any of the
    # METAFONT-only OT2 and LCY fonts.
    # The same holds for the TS1 symbols beyond the Latin-1 ones, and T1's
    # capital sharp s is drawn as SS.
    whole = whole and enc not in ("TS1", "T2B", "T2C", "X2", "OT2", "LCY") and value != "\\SS"
    if value.startswith("\\pmboxdrawuni"):
        enc, whole = None, False  # drawn with rules: no glyph to name it
    macro = text_macro(cp, enc, value, whole)
    # A character that math also names (the angle brackets) is the math
    # symbol in a formula, where \left can take it.
    if cp in math_table and math_table[cp][0] in defined:
        macro = f"\\ifmmode\\{math_table[cp][0]}\\else{macro.removesuffix('{}')}\\fi{{}}"
    derived[cp] = (macro, enc or "pmboxdraw")

for cp, (name, cls) in sorted(math_table.items()):
    if 0x1D400 <= cp <= 0x1D7FF or cp <= 0xFF:
        continue
    if cls in ("mathaccent", "mathaccentwide", "mathbotaccent", "mathaccentoverlay",
               "mathover", "mathunder", "mathradical"):
        continue
    if name not in defined:
        continue
    union.add(cp)
    if cp in mapped or cp in derived:
        continue
    if cp in dingbats:
        left[cp] = f"mxrplent writes a pifont dingbat for it, not unicode-math's \\{name}"
        continue
    # pdfTeX's glyph-to-Unicode table names none of the symbol fonts'
    # glyphs; a delimiter or an operator is left bare, as \left and limits
    # need it.
    wrap = math_class.get(cls) if cls not in ("mathopen", "mathclose") else None
    derived[cp] = (math_macro(cp, "\\" + name, wrap, whole=wrap is None), "math")

for cp in range(0x1D400, 0x1D800):
    if not unicodedata.name(chr(cp), ""):
        continue
    union.add(cp)
    if cp in mapped:
        continue
    form = alphanumeric(cp)
    if form is None:
        left[cp] = ("no sans-serif form of this Greek symbol: the sans-serif fonts of LGR "
                    "(cbfonts) and of the math fonts checked have none")
    else:
        derived[cp] = (math_macro(cp, form), "alphabet")

# Superscript and subscript letters, digits and signs (ᵒ, ʰ, ₐ, ⁺), which
# no LaTeX table names: the small letter raised or lowered.
for cp in range(0x100, 0x2100):
    d = unicodedata.decomposition(chr(cp)).split()
    if len(d) != 2 or d[0] not in ("<super>", "<sub>") or cp in mapped or cp in derived:
        continue
    base = chr(int(d[1], 16))
    if not re.fullmatch(r"[A-Za-z0-9+=()]|\N{MINUS SIGN}", base):
        continue
    base = "\\textminus" if base == "\N{MINUS SIGN}" else base
    command = "textsuperscript" if d[0] == "<super>" else "textsubscript"
    derived[cp] = (f"\\mxchar{{{utf16(cp)}}}{{\\{command}{{{base}}}}}", "script")

for cp in left:
    derived.pop(cp, None)
left = {cp: r for cp, r in left.items() if cp not in hand_listed}


# --- the stubs of marlix.sty -----------------------------------------------

# The packages that marlix.sty loads when one of their commands is first
# used, in the order in which a command defined by several is given to
# one, each with the files that define its commands.
lazy_packages = [
    ("amstext", ["latex/amsmath/amstext.sty"]),
    ("amsbsy", ["latex/amsmath/amsbsy.sty"]),
    ("amssymb", ["latex/amsfonts/amssymb.sty", "latex/amsfonts/amsfonts.sty"]),
    ("stmaryrd", ["latex/stmaryrd/stmaryrd.sty"]),
    ("mathrsfs", ["latex/jknapltx/mathrsfs.sty"]),
    ("wasysym", ["latex/wasysym/wasysym.sty"]),
    ("pifont", ["latex/psnfss/pifont.sty"]),
    ("pmboxdraw", ["latex/pmboxdraw/pmboxdraw.sty"]),
]
definition = re.compile(r"\\(?:def|gdef|edef|let|newcommand|renewcommand|providecommand|"
                        r"DeclareRobustCommand|DeclareMathSymbol|DeclareMathDelimiter|"
                        r"DeclareMathAlphabet|DeclareSymbolFontAlphabet|DeclareMathOperator|"
                        r"DeclareMathAccent|DeclareMathRadical|mathchardef|chardef|"
                        r"pmbd@UniDef|pmbd@ProtectedDefOne|ams@newcommand)\*?\s*\{?\\([A-Za-z@]+)")


def defined_names(text):
    """The commands that a file defines, without the internal ones (with @)."""
    return {n for n in definition.findall(without_comments(text)) if "@" not in n}


sty_path = os.path.join(args.data, "marlix.sty")
sty_text = open(sty_path, encoding="latin-1").read()
sty_head, _, sty_rest = sty_text.partition(MARK_STY + "\n")
_, _, sty_tail = sty_rest.partition(MARK_STY_END + "\n")
if not sty_tail:
    fail(f"marlix.sty has no lines {MARK_STY!r} and {MARK_STY_END!r}")
# marlix.sty declares the math alphabets itself, turns, scales and clips
# boxes where graphicx is not loaded, and gives amsmath's and mathtools'
# few commands that the table uses where those packages are not loaded.
own = defined_names(sty_head + sty_tail) | {
    "mathbb", "mathfrak", "mathscr", "rotatebox", "scalebox", "reflectbox", "iint", "iiint",
    "iiiint", "overset", "underset", "coloneqq", "Coloneqq", "eqqcolon", "dblcolon", "varGamma",
    "varDelta", "varTheta", "varLambda", "varXi", "varPi", "varSigma", "varUpsilon", "varPhi",
    "varPsi", "varOmega"}
own |= set(re.findall(r"\\do\\([A-Za-z@]+)", sty_head))  # its own lazy groups
kernel_defined = set()
for rel in ("latex/base/latex.ltx", "latex/base/fontmath.ltx", "latex/base/fonttext.ltx",
            "latex/base/t1enc.def", "latex/base/ts1enc.def"):
    text = without_comments(read(rel))
    kernel_defined |= defined_names(text)
    kernel_defined |= set(re.findall(r"\\DeclareText(?:Symbol|Command|Accent)(?:Default)?"
                                     r"\s*\{?\\([A-Za-z]+)", text))
used = set(re.findall(r"\\([A-Za-z]+)", "".join(m for m, _ in derived.values())))
used |= set(re.findall(r'<!ENTITY\s+\S+\s+"([^"]*)"', hand_ent) and
            re.findall(r"\\([A-Za-z]+)", " ".join(re.findall(r'<!ENTITY\s+\S+\s+"([^"]*)"',
                                                                 hand_ent))))
used |= set(re.findall(r"\\([A-Za-z]+)", without_comments(sty_head + sty_tail)))
# What some of those commands expand to in a moving argument (a title in
# the .toc), which a later run may read before the package is loaded.
used |= {"wasyfamily", "pmboxdrawUniRobust"}
stubs = {}
taken = kernel_defined | own
for package, files in lazy_packages:
    names = set()
    for rel in files:
        names |= defined_names(read(rel))
    mine = sorted((names & used) - taken)
    taken |= set(mine)
    stubs[package] = mine
sty_lines = [MARK_STY]
for package, names in stubs.items():
    if not names:
        continue
    line = f"\\mx@lazy{{{package}}}{{"
    for name in names:
        item = f"\\do\\{name}"
        if len(line) + len(item) > 78:
            sty_lines.append(line)
            line = "  "
        line += item
    sty_lines.append(line + "}")
sty_lines.append(MARK_STY_END)
new_sty = sty_head + "\n".join(sty_lines) + "\n" + sty_tail


# --- writing ----------------------------------------------------------------

def char_name(cp):
    return unicodedata.name(chr(cp), f"U+{cp:04X}")


ent_lines = [MARK_ENT, "<!-- From TeX Live's " + ", ".join(sorted(set(sources))) + " -->"]
for cp, (macro, _) in sorted(derived.items()):
    decl = f'<!ENTITY uc--x{cp:04X} "{macro}" >'
    ent_lines.append(f"{decl:<60}<!-- U+{cp:04X} {char_name(cp)} -->")
new_ent = hand_ent + "\n".join(ent_lines) + "\n"
for macro, _ in derived.values():
    if '"' in macro:
        fail(f"a macro holds a double quote: {macro}")

un_lines = [MARK_UNMAPPED]
for cp, reason in sorted(left.items()):
    un_lines.append(f"U+{cp:04X}  {'-':<28} {reason}")
new_unmapped = hand_unmapped + "\n".join(un_lines) + "\n"

covered = len([cp for cp in union if cp in mapped or cp in derived])
print(f"mxlatex-table: {len(union)} characters LaTeX can set, {covered} with a macro "
      f"({100.0 * covered / len(union):.2f}%), {len(derived)} derived, "
      f"{len(union) - covered} in unmapped.txt", file=sys.stderr)

if args.check:
    stale = [p for p, old, new in ((ent_path, ent_text, new_ent),
                                   (unmapped_path, unmapped_text, new_unmapped),
                                   (sty_path, sty_text, new_sty)) if old != new]
    for p in stale:
        print(f"mxlatex-table: {os.path.relpath(p, root)} is not what the script derives; "
              "run scripts/mxlatex-table.py", file=sys.stderr)
    sys.exit(1 if stale else 0)
with open(ent_path, "w", encoding="latin-1") as f:
    f.write(new_ent)
with open(unmapped_path, "w", encoding="utf-8") as f:
    f.write(new_unmapped)
with open(sty_path, "w", encoding="latin-1") as f:
    f.write(new_sty)
