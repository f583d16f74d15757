#!/usr/bin/env python3
"""Typesets the languages corpus by three routes and counts what survives.

Usage: run.py CORPUS_DIR BUILD_DIR WORK_DIR [JOBS]

Routes:
  mxrplent  prose in text regions, formulas in math regions, \\text{} in
            them in text math regions; mxrplent with a table that mxcrent
            builds from the working tree's data; the README's preamble and
            amsmath, which the formulas use and marlix.sty does not load
  utf8      the UTF-8 source with LaTeX's utf8 inputenc, fontenc LGR, T2A,
            T1, and what a user adds for the script (babel, textalpha, T5)
  iconv     iconv -f UTF-8 -t ISO-8859-1//TRANSLIT, latin1 inputenc, T1

For each route and script: documents without a LaTeX error, characters
right in the PDF's text (pdftotext, NFC, compared as counts per code
point, so layout and hyphenation do not matter) and characters right on
the page (each distinct character set once in each style it occurs in,
in the route's preamble, and checked in the log: no macro, LaTeX errors,
missing glyphs, substituted shapes, iconv's replacements, nothing set).
"""

import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

TEXT_START, TEXT_END = "\x98", "\x9c"
MATH_START, MATH_END = "\x96", "\x97"
TM_START, TM_END = "\x86", "\x87"

# TeX's special characters as mxrplent writes them in text regions; the
# other routes' prose gets the same.
ESCAPES = {"!": "!{}", '"': "{\\mbox{\\char34{}}}", "#": "\\#", "$": "\\$", "%": "\\%",
           "&": "\\&", "'": "'{}", "-": "-{}", "<": "<{}", ">": ">{}", "?": "?{}",
           "\\": "{\\mbox{\\char92{}}}", "^": "{\\mbox{\\char94{}}}", "_": "{\\mbox{\\char95{}}}",
           "`": "`{}", "{": "\\{", "}": "\\}", "~": "{\\mbox{\\char126{}}}"}

BABEL = {"ru": "russian", "uk": "ukrainian", "be": "belarusian", "bg": "bulgarian",
         "sr": "serbianc", "mn": "mongolian"}


def escape(text):
    return "".join(ESCAPES.get(c, c) for c in text)


def readme_preamble():
    lines, on = [], False
    for line in open(os.path.join(ROOT, "README.md"), encoding="utf-8"):
        if line.startswith("    \\documentclass"):
            on = True
        if on:
            if not line.startswith("    \\"):
                break
            lines.append(line[4:].rstrip("\n"))
    return "\n".join(lines)


def dfu_table():
    """Code point to the LaTeX encodings whose .dfu file maps it."""
    table = collections.defaultdict(set)
    for enc in ["t2a", "t2b", "t2c", "x2"]:
        path = kpse(enc + "enc.dfu")
        if path:
            for cp in re.findall(r"\\DeclareUnicodeCharacter\{([0-9A-F]+)\}",
                                 open(path, encoding="latin-1").read()):
                table[int(cp, 16)].add(enc.upper())
    return table


def kpse(name):
    return subprocess.run(["kpsewhich", name], capture_output=True, text=True).stdout.strip()


def utf8_preamble(doc, dfu):
    group, lang = doc["group"], doc["lang"]
    pre = ["\\documentclass{article}", "\\usepackage[utf8]{inputenc}"]
    if group == "cyrillic":
        chars = {ord(c) for s in doc["segments"] for c in s[1] if 0x400 <= ord(c) < 0x530}
        best = max(["T2A", "T2B", "T2C", "X2"],
                   key=lambda e: (sum(1 for c in chars if e in dfu.get(c, ())), e == "T2A"))
        pre.append("\\usepackage[LGR,T1,%s]{fontenc}" % best)
        if lang in BABEL:
            pre.append("\\usepackage[english,%s]{babel}" % BABEL[lang])
    elif group == "vietnamese":
        pre += ["\\usepackage[LGR,T2A,T1,T5]{fontenc}", "\\usepackage{lmodern}",
                "\\usepackage[english,vietnamese]{babel}"]
    else:
        pre += ["\\usepackage[LGR,T2A,T1]{fontenc}", "\\usepackage{lmodern}"]
        if group == "greek":
            pre.append("\\usepackage{textalpha}")
    pre += ["\\usepackage{textcomp}", "\\usepackage{amsmath,amssymb}"]
    variant = {"cyrillic": "cyrillic-" + lang, "vietnamese": "vietnamese",
               "greek": "greek"}.get(group, "latin")
    return "\n".join(pre), variant


ICONV_PREAMBLE = "\n".join(["\\documentclass{article}", "\\usepackage[latin1]{inputenc}",
                            "\\usepackage[T1]{fontenc}", "\\usepackage{lmodern}",
                            "\\usepackage{textcomp}", "\\usepackage{amsmath,amssymb}"])


def render(doc, route):
    out, in_math = [], False
    for seg in doc["segments"]:
        kind, text = seg[0], seg[1]
        if route == "mxrplent":
            # Each formula, a run of m and mt segments, is one math region.
            if kind in ("m", "mt") and not in_math:
                out.append(MATH_START)
            elif kind not in ("m", "mt") and in_math:
                out.append(MATH_END)
            in_math = kind in ("m", "mt")
        if kind == "t":
            out.append(TEXT_START + text + TEXT_END if route == "mxrplent" else escape(text))
        elif kind == "mt" and route == "mxrplent":
            out.append(TM_START + text + TM_END)
        else:
            out.append(text)
    if in_math:
        out.append(MATH_END)
    return "".join(out)


def run(cmd, cwd, env=None, stdin=None, timeout=120):
    e = dict(os.environ)
    e.update(env or {})
    try:
        return subprocess.run(cmd, cwd=cwd, env=e, input=stdin, capture_output=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired as t:
        return subprocess.CompletedProcess(cmd, 124, t.stdout or b"", t.stderr or b"")


class Library:
    def __init__(self, build, work):
        self.dir = os.path.join(work, "lib")
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.copytree(os.path.join(build, "lib"), self.dir)
        for f in ["mxlatex.ent", "marlix.sty"]:
            shutil.copy(os.path.join(ROOT, "data", f), self.dir)
        self.mxrplent = os.path.join(build, "mxrplent", "mxrplent")
        r = run([os.path.join(build, "mxcrent", "mxcrent")], work, {"MXLIBDIR": self.dir})
        self.mxcrent_messages = r.stderr.decode(errors="replace").splitlines()
        self.lines = sum(1 for _ in open(os.path.join(self.dir, "mxents.txt"), "rb"))


def typeset(work, name, source, route, lib, preamble, record=None):
    """Writes NAME.tex for the route, runs pdfLaTeX once, as a first run
    or with marlix.sty's record of another run (`record`, a .mxl file);
    returns the facts."""
    os.makedirs(work, exist_ok=True)
    doc = preamble + "\n\\tracinglostchars=1\n\\begin{document}\n" + source + "\n\\end{document}\n"
    facts = {"not_found": collections.Counter()}
    env = {}
    if route == "mxrplent":
        r = run([lib.mxrplent], work, {"MXLIBDIR": lib.dir}, doc.encode("utf-8"))
        data = r.stdout
        for m in re.finditer(rb"Not found: 0x([0-9a-f]+)", r.stderr):
            facts["not_found"][int(m.group(1), 16)] += 1
        env = {"TEXINPUTS": lib.dir + ":"}
    elif route == "iconv":
        r = run(["iconv", "-f", "UTF-8", "-t", "ISO-8859-1//TRANSLIT"], work, None,
                doc.encode("utf-8"))
        data = r.stdout
    else:
        data = doc.encode("utf-8")
    with open(os.path.join(work, name + ".tex"), "wb") as f:
        f.write(data)
    for ext in (".pdf", ".log", ".aux", ".mxl"):
        if os.path.exists(os.path.join(work, name + ext)):
            os.remove(os.path.join(work, name + ext))
    if record and os.path.exists(record):
        shutil.copy(record, os.path.join(work, name + ".mxl"))
    run(["pdflatex", "-interaction=nonstopmode", "-no-shell-escape", name + ".tex"], work, env,
        timeout=300)
    log = ""
    if os.path.exists(os.path.join(work, name + ".log")):
        log = open(os.path.join(work, name + ".log"), encoding="utf-8", errors="replace").read()
    facts["log"] = log
    facts["errors"] = [l for l in log.split("\n") if l.startswith("! ")]
    facts["missing"] = len(re.findall(r"Missing character: There is no", log))
    pdf = os.path.join(work, name + ".pdf")
    facts["pdf"] = os.path.exists(pdf)
    facts["text"] = ""
    facts["type3"] = []
    if facts["pdf"]:
        facts["text"] = run(["pdftotext", "-enc", "UTF-8", pdf, "-"], work).stdout.decode(
            "utf-8", errors="replace")
        fonts = run(["pdffonts", pdf], work).stdout.decode(errors="replace").splitlines()[2:]
        facts["type3"] = sorted({l.split()[0] for l in fonts if " Type 3 " in l})
    return facts


# ---------------------------------------------------------------- scripts

def script_of(ch, ctx, lang):
    if ctx == "m":
        return "math"
    cp = ord(ch)
    name = unicodedata.name(ch, "")
    if "CYRILLIC" in name:
        return "Cyrillic"
    if "GREEK" in name or 0x370 <= cp < 0x400 or 0x1F00 <= cp < 0x2000:
        if 0x1F00 <= cp < 0x2000:
            return "Greek polytonic"
        return "Greek"
    if "LATIN" in name or (0xC0 <= cp < 0x250 and unicodedata.category(ch).startswith("L")):
        return "Vietnamese" if lang == "vi" else "Latin"
    if unicodedata.category(ch) == "Sm":
        return "math symbols in text"
    return "punctuation and symbols"


SCRIPT_ORDER = ["Latin", "Vietnamese", "Cyrillic", "Greek", "Greek polytonic", "math",
                "math symbols in text", "punctuation and symbols"]


def occurrences(doc):
    """(character, context) of every non-ASCII character of the text, as
    the source has it: U+1F73 and U+03AD are one character after NFC, but
    each needs a macro of its own."""
    occ = []
    for seg in doc["segments"]:
        kind, text = seg[0], seg[1]
        if kind == "r":
            continue
        ctx = "m" if kind == "m" else (seg[2] if len(seg) > 2 else "n")
        for ch in text:
            if ord(ch) > 127:
                occ.append((ch, ctx))
    return occ


# ASCII that TeX's fonts turn into other characters: what pdftotext gives
# back for them is not the input's.
LIGATURES = [("---", "\u2014"), ("--", "\u2013"), ("``", "\u201c"), ("''", "\u201d"),
             ("'", "\u2019"), ("`", "\u2018"), ("<<", "\u00ab"), (">>", "\u00bb"),
             (",,", "\u201e"), ("!`", "\u00a1"), ("?`", "\u00bf"), ("~", "\u00a0")]


def derived(doc):
    c = collections.Counter()
    for seg in doc["segments"]:
        text = seg[1]
        for pat, ch in LIGATURES:
            if seg[0] == "t" and pat not in ("'", "`", ",,"):
                continue
            n = text.count(pat)
            c[ch] += n
            text = text.replace(pat, " ")
    return c


# ---------------------------------------------------------------- probes

CTX_NAMES = {"n": "upright", "bf": "bold", "it": "italic", "m": "math"}


def probe_source(items, route):
    lines = []
    for i, (ch, ctx) in enumerate(items):
        if route == "mxrplent":
            inner = {"n": TEXT_START + ch + TEXT_END,
                     "bf": "\\textbf{" + TEXT_START + ch + TEXT_END + "}",
                     "it": "\\emph{" + TEXT_START + ch + TEXT_END + "}",
                     "m": "$" + MATH_START + ch + MATH_END + "$"}[ctx]
        else:
            inner = {"n": ch, "bf": "\\textbf{%s}" % ch, "it": "\\emph{%s}" % ch,
                     "m": "$%s$" % ch}[ctx]
        lines.append("\\typeout{@@P %d}\\setbox0\\hbox{%s}\\showbox0 "
                     "\\noindent[%d]\\unhcopy0[/]\\par" % (i, inner, i))
    lines.append("\\typeout{@@P end}")
    return "\\showboxdepth=20 \\showboxbreadth=200 \\tracingonline=0\n" + "\n".join(lines)


GLYPH = re.compile(r"^\.+\\(\S+) (.*)$")
NODES = {"kern", "glue", "penalty", "mathon", "mathoff", "hbox", "vbox", "rule", "mark",
         "discretionary", "special", "write", "insert", "pdfliteral", "pdfcolorstack",
         "leaders", "cleaders", "xleaders", "openout", "closeout", "vadjust", "pdfstartlink",
         "pdfendlink", "pdfdest", "pdfsetmatrix", "pdfsave", "pdfrestore", "localpar",
         "unset", "noalign", "glue(\\parskip)", "pdfrefximage", "pdfrefxform"}


def font_facts(work, preamble, font_ids, lib, route):
    """tfm name of each NFSS font id, and whether pdfTeX has a Type 1 font for it."""
    ids = sorted(i for i in font_ids if i.count("/") == 4)
    lines = []
    for k, fid in enumerate(ids):
        enc, fam, ser, shape, size = fid.split("/")
        lines.append("\\usefont{%s}{%s}{%s}{%s}\\fontsize{%s}{%s}\\selectfont"
                     "\\typeout{@@F %d \\fontname\\font}" % (enc, fam, ser, shape, size, size, k))
    # marlix.sty loads an encoding when a character first needs it: the
    # probe's record has this document load the same ones.
    facts = typeset(os.path.join(work, "fonts"), "fonts", "\n".join(lines), route, lib, preamble,
                    os.path.join(work, "probe.mxl"))
    tfm = {}
    for k, name in re.findall(r"@@F (\d+) (\S+)", facts["log"]):
        tfm[ids[int(k)]] = name.split(" ")[0]
    mapped = set()
    path = kpse("pdftex.map")
    if path:
        for line in open(path, encoding="latin-1"):
            if line.strip() and not line.startswith("%"):
                mapped.add(line.split()[0])
    result = {}
    for fid, name in tfm.items():
        vf = bool(kpse(name + ".vf"))
        result[fid] = (name, vf or name in mapped)
    return result


def judge_probes(items, facts, route, work, preamble, lib):
    log = facts["log"]
    chunks = re.split(r"@@P (\d+|end)\n", log)
    by_index = {}
    for k in range(1, len(chunks) - 1, 2):
        if chunks[k] != "end":
            by_index[int(chunks[k])] = chunks[k + 1]
    glyph_fonts, font_ids = {}, set()
    for i, chunk in by_index.items():
        fonts = []
        for line in chunk.split("\n"):
            m = GLYPH.match(line)
            if m and m.group(1) not in NODES and not m.group(1).startswith(("kern", "glue", "hbox",
                                                                         "vbox", "rule")):
                fonts.append(m.group(1))
        glyph_fonts[i] = fonts
        font_ids.update(fonts)
    ff = font_facts(work, preamble, font_ids, lib, route)
    texts = {int(k): v for k, v in re.findall(r"\[(\d+)\](.*?)\[/\]", facts["text"], re.S)}
    tfms_of = {}
    for i, item in enumerate(items):
        tfms_of[item] = sorted({ff[f][0] if f in ff else f for f in glyph_fonts.get(i, [])})
    verdicts = {}
    for i, (ch, ctx) in enumerate(items):
        chunk = by_index.get(i, "")
        faults = []
        cp = ord(ch)
        if route == "mxrplent" and facts["not_found"].get(cp):
            faults.append("no macro (\\replacechar)")
        if route == "iconv" and not (0xA0 <= cp <= 0xFF):
            got = subprocess.run(["iconv", "-f", "UTF-8", "-t", "ISO-8859-1//TRANSLIT"],
                                 input=ch.encode(), capture_output=True).stdout
            faults.append("iconv gives '%s'" % got.decode("latin-1"))
        errs = [l for l in chunk.split("\n") if l.startswith("! ") and l != "! OK."]
        if errs and not faults:
            faults.append("LaTeX error: " + errs[0][2:70])
        m = re.search(r"Missing character: There is no (.*?) in font (\S+)!", chunk)
        if m and not faults:
            faults.append("no glyph in font " + m.group(2))
        fonts = glyph_fonts.get(i, [])
        rules = "\\rule(" in chunk
        cat = unicodedata.category(ch)
        if not faults and not fonts and not rules and cat[0] not in "ZC" and cat != "Mn":
            faults.append("nothing set")
        if not faults and ctx in ("bf", "it") and cat.startswith("L") and fonts:
            # Bold or italic set in the very font of the upright letter.
            upright = tfms_of.get((ch, "n"))
            if upright and tfms_of[(ch, ctx)] == upright:
                faults.append("%s asked, set upright medium (%s)" % (CTX_NAMES[ctx],
                                                                     " ".join(upright)))
        bitmap = sorted({ff[f][0] for f in fonts if f in ff and not ff[f][1]})
        back = unicodedata.normalize("NFC", re.sub(r"\s", "", texts.get(i, "")))
        verdicts[(ch, ctx)] = {"faults": faults, "bitmap": bitmap, "text": back}
    return verdicts


# ---------------------------------------------------------------- report

def aim(ours, theirs):
    """Every document typesets, 99.5% right on the page, 99% in the text,
    and ahead of LaTeX's utf8 route on both."""
    missed = []
    n = ours["chars"]
    if ours["docs_ok"] < ours["docs"]:
        missed.append("errors")
    if ours["page"] < 0.995 * n or ours["page"] < theirs["page"]:
        missed.append("page")
    if ours["text"] < 0.99 * n or ours["text"] < theirs["text"]:
        missed.append("text")
    return "met" if not missed else "missed: " + ", ".join(missed)


def pct(a, b):
    return "%.1f%%" % (100.0 * a / b) if b else "-"


def main():
    corpus, build, work = (os.path.abspath(a) for a in sys.argv[1:4])
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    os.makedirs(work, exist_ok=True)
    docs = []
    for name in sorted(os.listdir(os.path.join(corpus, "docs"))):
        docs.append(json.load(open(os.path.join(corpus, "docs", name), encoding="utf-8")))
    lib = Library(build, work)
    dfu = dfu_table()
    ours = readme_preamble()
    routes = ["mxrplent", "utf8", "iconv"]

    def preamble_of(doc, route):
        if route == "mxrplent":
            return ours + "\n\\usepackage{amsmath}", "all"
        if route == "iconv":
            return ICONV_PREAMBLE, "all"
        return utf8_preamble(doc, dfu)

    tasks = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for doc in docs:
            for route in routes:
                pre, _ = preamble_of(doc, route)
                tasks[(doc["id"], route)] = pool.submit(
                    typeset, os.path.join(work, route, doc["id"]), "doc", render(doc, route),
                    route, lib, pre)
        # One probe document for each route and preamble.
        probes = collections.defaultdict(set)
        pre_of_variant = {}
        for doc in docs:
            for route in routes:
                pre, variant = preamble_of(doc, route)
                pre_of_variant[(route, variant)] = pre
                occ = set(occurrences(doc))
                probes[(route, variant)].update(occ | {(ch, "n") for ch, ctx in occ if ctx != "m"})
        probe_items = {k: sorted(v) for k, v in probes.items()}
        probe_tasks = {}
        for (route, variant), items in probe_items.items():
            d = os.path.join(work, "probe", route, variant)
            probe_tasks[(route, variant)] = pool.submit(
                typeset, d, "probe", probe_source(items, route), route, lib,
                pre_of_variant[(route, variant)])
        results = {k: f.result() for k, f in tasks.items()}
        probe_facts = {k: f.result() for k, f in probe_tasks.items()}
    verdicts = {}
    for (route, variant), items in probe_items.items():
        verdicts[(route, variant)] = judge_probes(
            items, probe_facts[(route, variant)], route,
            os.path.join(work, "probe", route, variant), pre_of_variant[(route, variant)], lib)

    # Counting.
    table = collections.defaultdict(lambda: collections.Counter())
    fails = {r: collections.defaultdict(lambda: {"page": 0, "text": 0, "docs": set(),
                                                 "reason": "", "back": "", "example": ""})
             for r in routes}
    doc_rows = []
    for doc in docs:
        occ = occurrences(doc)
        der = derived(doc)
        row = [doc["id"], doc["lang"], doc["group"], str(len(occ))]
        for route in routes:
            f = results[(doc["id"], route)]
            _, variant = preamble_of(doc, route)
            v = verdicts[(route, variant)]
            got = collections.Counter(unicodedata.normalize("NFC", f["text"]))
            for ch, n in der.items():
                got[ch] = max(0, got[ch] - n)
            ok_doc = f["pdf"] and not f["errors"]
            scripts = {script_of(ch, ctx, doc["lang"]) for ch, ctx in occ}
            for s in scripts | {"all"}:
                table[(route, s)]["docs"] += 1
                table[(route, s)]["docs_ok"] += 1 if ok_doc else 0
            # Text: per code point, as many as came back, given to the
            # occurrences in order.
            left = dict(got)
            page_ok = text_ok = 0
            for ch, ctx in occ:
                s = script_of(ch, ctx, doc["lang"])
                verdict = v.get((ch, ctx), {"faults": ["not probed"], "bitmap": []})
                on_page = f["pdf"] and not verdict["faults"]
                # A character that is not set cannot come back; the text that
                # came back is left to the others.
                nfc = unicodedata.normalize("NFC", ch)
                unset = not f["pdf"] or any(k in fault for fault in verdict["faults"]
                                            for k in UNSET)
                in_text = not unset and all(left.get(c, 0) > 0 for c in nfc)
                if in_text:
                    for c in nfc:
                        left[c] -= 1
                for key in (s, "all"):
                    t = table[(route, key)]
                    t["chars"] += 1
                    t["page"] += 1 if on_page else 0
                    t["text"] += 1 if in_text else 0
                    t["bitmap"] += 1 if (on_page and verdict["bitmap"]) else 0
                page_ok += on_page
                text_ok += in_text
                if not on_page or not in_text:
                    e = fails[route][(ch, ctx if not on_page else "")]
                    e["page"] += 0 if on_page else 1
                    e["text"] += 0 if in_text else 1
                    e["docs"].add(doc["id"])
                    if not e["reason"]:
                        e["reason"] = "; ".join(verdict["faults"]) or (
                            "no PDF" if not f["pdf"] else "")
                        e["back"] = verdict.get("text", "")
                    if not e["example"]:
                        e["example"] = context_of(doc, ch)
            row += ["%d/%d/%d" % (page_ok, text_ok, len(occ)), str(len(f["errors"])),
                    ",".join(f["type3"][:3])]
        doc_rows.append(row)

    report = []
    report.append("# Languages corpus: %d documents, %d non-ASCII characters\n"
                  % (len(docs), table[("mxrplent", "all")]["chars"]))
    report.append("Table: %d lines from the working tree's data (%d mxcrent messages).\n"
                  % (lib.lines, len(lib.mxcrent_messages)))
    report.append("| script | characters | documents | " + " | ".join(
        "%s: no error | %s: on page | %s: in text" % (r, r, r) for r in routes) +
        " | aim (mxrplent) |")
    report.append("|---|---|---|" + "---|---|---|" * len(routes) + "---|")
    for s in SCRIPT_ORDER + ["all"]:
        t0 = table[("mxrplent", s)]
        if not t0["chars"]:
            continue
        cells = [s, str(t0["chars"]), str(t0["docs"])]
        for r in routes:
            t = table[(r, s)]
            cells += ["%d of %d" % (t["docs_ok"], t["docs"]), pct(t["page"], t["chars"]),
                      pct(t["text"], t["chars"])]
        cells.append(aim(table[("mxrplent", s)], table[("utf8", s)]))
        report.append("| " + " | ".join(cells) + " |")
    report.append("")
    for r in routes:
        t = table[(r, "all")]
        report.append("%s: %s of the characters right on the page are set from bitmap (Type 3) "
                      "fonts." % (r, pct(t["bitmap"], t["page"])))
    report.append("")
    report.append("Wrong on the page, by reason (characters):\n")
    report.append("| route | " + " | ".join(REASONS) + " |")
    report.append("|---|" + "---|" * len(REASONS))
    for r in routes:
        c = collections.Counter()
        for (ch, ctx), e in fails[r].items():
            if e["page"]:
                c[reason_class(e["reason"])] += e["page"]
        report.append("| %s | " % r + " | ".join(str(c[k]) for k in REASONS) + " |")
    report.append("")
    for r in routes:
        items = sorted(fails[r].items(), key=lambda kv: -(kv[1]["page"] + kv[1]["text"]))
        report.append("## %s: failing characters, worst first (%d)\n" % (r, len(items)))
        report.append("| code point | char | name | style | wrong on page | wrong in text | "
                      "documents | reason | pdftotext gives | example |")
        report.append("|---|---|---|---|---|---|---|---|---|---|")
        for (ch, ctx), e in items:
            report.append("| U+%04X | %s | %s | %s | %d | %d | %d | %s | %s | %s |" % (
                ord(ch), ch, unicodedata.name(ch, "?"), CTX_NAMES.get(ctx, ""), e["page"],
                e["text"], len(e["docs"]), e["reason"].replace("|", "/"),
                e["back"].replace("|", "/")[:20], e["example"].replace("|", "/")))
        report.append("")
    report.append("## Documents\n")
    report.append("| document | language | group | characters | " + " | ".join(
        "%s page/text/all | errors | Type 3" % r for r in routes) + " |")
    report.append("|---|---|---|---|" + "---|---|---|" * len(routes))
    for row in doc_rows:
        report.append("| " + " | ".join(row) + " |")
    text = "\n".join(report) + "\n"
    with open(os.path.join(work, "report.md"), "w", encoding="utf-8") as f:
        f.write(text)
    summary = {r: {s: dict(table[(r, s)]) for s in SCRIPT_ORDER + ["all"]} for r in routes}
    with open(os.path.join(work, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1)
    print(text.split("\n## ")[0])
    print("Full report: " + os.path.join(work, "report.md"))


UNSET = ("no macro", "LaTeX error", "iconv", "no glyph", "nothing set", "not probed")
REASONS = ["no macro", "LaTeX error", "no glyph", "bold or italic lost", "iconv replaced",
           "nothing set", "no PDF", "other"]


def reason_class(reason):
    for key, cls in (("no macro", "no macro"), ("LaTeX error", "LaTeX error"),
                     ("no glyph", "no glyph"), ("asked", "bold or italic lost"),
                     ("iconv", "iconv replaced"), ("nothing set", "nothing set"),
                     ("no PDF", "no PDF")):
        if key in reason:
            return cls
    return "other"


def context_of(doc, ch):
    for seg in doc["segments"]:
        t = seg[1]
        k = t.find(ch)
        if seg[0] != "r" and k >= 0:
            return re.sub(r"\s+", " ", t[max(0, k - 20):k + 20])
    return ""


if __name__ == "__main__":
    main()
