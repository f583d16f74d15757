#!/usr/bin/env python3
"""Builds the languages corpus from files that Debian packages install.

Usage: corpus.py CORPUS_DIR

Writes one JSON file per document into CORPUS_DIR/docs and the list of
documents, with the package and file each came from, into
CORPUS_DIR/manifest.tsv. A document is a list of segments:
  t   prose, plain text (a route escapes TeX's special characters)
  l   LaTeX text from a LaTeX source, taken as it stands
  r   markup around the text (\\section*{, $, \\item, ...), ASCII
  m   math, inside $...$ or \\[...\\]
  mt  text inside \\text{...} in math
Each t and l segment carries its shape: n, bf or it.
"""

import gettext
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile

LOCALE = "/usr/share/locale"
TEXDOC = "/usr/share/doc/texlive-doc"

# Catalogues read for each language, in this order; a document takes its
# messages from them until it is long enough.
CATALOGUES = ["coreutils", "bash", "tar", "grep", "sed", "glib20", "gtk20", "gdk-pixbuf",
              "Linux-PAM", "shared-mime-info", "xkeyboard-config", "iso_3166-1", "iso_639-2",
              "iso_15924", "iso_4217", "gettext-runtime", "apt", "dpkg", "debconf",
              "util-linux", "findutils", "diffutils", "wget", "e2fsprogs", "gnupg2"]
PROSE_CHARS = 12000         # characters of message text per language
PER_CATALOGUE = 3000        # at most this much from one catalogue

# Language code, name, script group.
LANGUAGES = [
    ("cs", "Czech", "latin"), ("pl", "Polish", "latin"), ("sk", "Slovak", "latin"),
    ("sl", "Slovenian", "latin"), ("hr", "Croatian", "latin"), ("hu", "Hungarian", "latin"),
    ("ro", "Romanian", "latin"), ("tr", "Turkish", "latin"), ("az", "Azerbaijani", "latin"),
    ("lv", "Latvian", "latin"), ("lt", "Lithuanian", "latin"), ("et", "Estonian", "latin"),
    ("is", "Icelandic", "latin"), ("cy", "Welsh", "latin"), ("eo", "Esperanto", "latin"),
    ("de", "German", "latin"), ("fr", "French", "latin"), ("es", "Spanish", "latin"),
    ("pt", "Portuguese", "latin"), ("ca", "Catalan", "latin"), ("da", "Danish", "latin"),
    ("fi", "Finnish", "latin"), ("ga", "Irish", "latin"), ("mt", "Maltese", "latin"),
    ("sq", "Albanian", "latin"), ("wa", "Walloon", "latin"), ("yo", "Yoruba", "latin"),
    ("ha", "Hausa", "latin"), ("sr@latin", "Serbian (Latin)", "latin"),
    ("vi", "Vietnamese", "vietnamese"),
    ("ru", "Russian", "cyrillic"), ("uk", "Ukrainian", "cyrillic"),
    ("be", "Belarusian", "cyrillic"), ("bg", "Bulgarian", "cyrillic"),
    ("mk", "Macedonian", "cyrillic"), ("sr", "Serbian", "cyrillic"),
    ("kk", "Kazakh", "cyrillic"), ("ky", "Kyrgyz", "cyrillic"), ("mn", "Mongolian", "cyrillic"),
    ("tg", "Tajik", "cyrillic"), ("tt", "Tatar", "cyrillic"),
    ("el", "Greek", "greek"),
]

# LaTeX sources: id, language, script group, the file below TEXDOC (or
# DEB:package:path for a package that is downloaded, not installed), the
# member when the file is an archive, the source's encoding, and the
# changes a user makes when moving the file to pdfLaTeX (regex, replacement).
LATEX_SOURCES = [
    ("tex-ru-lshort-math", "ru", "cyrillic", "latex/lshort-russian/lshortru.zip", "src/math.tex", "koi8-r", []),
    ("tex-uk-lshort-math", "uk", "cyrillic", "latex/lshort-ukr/lshort-ukr-4.12.src.tar.gz",
     "lshort-ukr-4.12/src/math.tex", "koi8-u", []),
    ("tex-bg-lshort-math", "bg", "cyrillic", "latex/lshort-bulgarian/src/lshort-bg.src.zip",
     "src-bg/math.tex", "cp1251", []),
    ("tex-mn-lshort-math", "mn", "cyrillic", "latex/lshort-mongol/src/math.tex.gz", None, "mn.def", []),
    ("tex-vi-lshort-math", "vi", "vietnamese", "latex/lshort-vietnamese/src/math.tex.gz", None, "utf-8", []),
    ("tex-vi-amsldoc", "vi", "vietnamese", "latex/amsldoc-vn/amsldoc-vi.tex.gz", None, "utf-8", []),
    ("tex-vi-ntheorem", "vi", "vietnamese", "latex/ntheorem-vn/src/user-interface.tex.gz", None, "utf-8", []),
    ("tex-el-greektonoi", "el", "greek", "latex/greektonoi/greektonoi.tex.gz", None, "utf-8", []),
    ("tex-grc-babel-test", "grc", "greek", "generic/babel-greek/test-8bit-greek.tex.gz", None,
     "utf-8", []),
    ("tex-el-textalpha", "el", "greek", "latex/greek-fontenc/textalpha-doc.tex.gz", None, "utf-8", []),
    ("tex-grc-greek-utf8", "grc", "greek", "latex/greek-inputenc/greek-utf8.tex.gz", None, "utf-8", []),
    ("um-enctex-math", "en", "math", "generic/enctex/math-example.tex", None, "utf-8",
     [(r"\\mathchardef\\d=\"0064", ""), (r"\\d(?=[ xμ])", "d"), (r"\\hat(?=Λ)", r"\\hat "),
      (r"\\bye", "")]),
    ("um-unimath-example", "en", "math", "DEB:texlive-latex-recommended-doc:"
     "usr/share/doc/texlive-doc/latex/unicode-math/unimath-example.ltx", None, "utf-8",
     [(r"\\symscr\b", r"\\mathcal"), (r"\\symup\b", r"\\mathrm"), (r"\\symbf\b", r"\\mathbf")]),
    ("um-mathspec", "en", "math", "DEB:texlive-latex-recommended-doc:"
     "usr/share/doc/texlive-doc/xelatex/mathspec/mathspec.tex.gz", None, "utf-8", []),
]
LATEX_CHARS = 30000         # characters of source per LaTeX document, cut at a paragraph


def package_of(path):
    try:
        out = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True).stdout
        return out.split(":")[0].strip() or "?"
    except OSError:
        return "?"


def package_version(pkg):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                         text=True).stdout
    return out.strip()


# ---------------------------------------------------------------- prose

def usable(msg):
    if not msg or any(ord(c) < 32 and c not in "\n\t" for c in msg):
        return False
    if any(0x80 <= ord(c) < 0xA0 for c in msg):
        return False
    return True


def prose_document(code, name, group):
    texts, origins, sources, total = [], [], [], 0
    for cat in CATALOGUES:
        path = f"{LOCALE}/{code}/LC_MESSAGES/{cat}.mo"
        if not os.path.exists(path) or total >= PROSE_CHARS:
            continue
        try:
            with open(path, "rb") as f:
                catalogue = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        took = 0
        # In msgid order, so that the same catalogues give the same text.
        for key in sorted(catalogue, key=str):
            msgid = key[0] if isinstance(key, tuple) else key
            if not msgid or (isinstance(key, tuple) and key[1] != 0):
                continue
            msg = catalogue[key]
            if not usable(msg) or all(ord(c) < 128 for c in msg):
                continue
            msg = re.sub(r"\s+", " ", msg.replace("\\n", " ")).strip()
            if msg in texts:
                continue
            texts.append(msg)
            origins.append(cat)
            took += len(msg)
            total += len(msg)
            if took >= PER_CATALOGUE or total >= PROSE_CHARS:
                break
        if took:
            sources.append(path)
    if total < 300:
        return None
    segments = []
    for msg, cat in zip(texts, origins):
        segments += [["t", msg, "n", cat], ["r", "\n\n"]]
    pkgs = sorted({package_of(p) for p in sources})
    return {"id": f"po-{code.replace('@', '-')}", "lang": code, "name": name, "group": group,
            "kind": "prose", "packages": pkgs, "files": sources, "segments": segments}


# ---------------------------------------------------------------- LaTeX

def read_source(corpus, where, member, encoding):
    if where.startswith("DEB:"):
        _, pkg, path = where.split(":", 2)
        root = os.path.join(corpus, "debs", pkg)
        if not os.path.isdir(root):
            os.makedirs(os.path.join(corpus, "debs"), exist_ok=True)
            subprocess.run(["apt-get", "download", pkg], cwd=os.path.join(corpus, "debs"),
                           check=True, capture_output=True)
            deb = [f for f in os.listdir(os.path.join(corpus, "debs"))
                   if f.startswith(pkg + "_") and f.endswith(".deb")][0]
            subprocess.run(["dpkg-deb", "-x", os.path.join(corpus, "debs", deb), root], check=True)
        full = os.path.join(root, path)
        pkg_name = pkg
        shown = "/" + path
    else:
        full = os.path.join(TEXDOC, where)
        pkg_name = package_of(full)
        shown = full
    if member:
        if full.endswith(".zip"):
            data = zipfile.ZipFile(full).read(member)
        else:
            data = tarfile.open(full).extractfile(member).read()
        shown += ":" + member
    else:
        with open(full, "rb") as f:
            data = f.read()
        if full.endswith(".gz"):
            data = gzip.decompress(data)
    if encoding == "mn.def":
        text = decode_with_def(data, "mn.def")
    else:
        text = data.decode(encoding)
    return text.replace("\r\n", "\n"), pkg_name, shown


def kpse(name):
    return subprocess.run(["kpsewhich", name], capture_output=True, text=True).stdout.strip()


def decode_with_def(data, defname):
    """An 8-bit LaTeX input encoding of its own: its byte to command map
    (the .def file) joined with LaTeX's command to code point tables."""
    commands = {}
    for dfu in ["t1enc.dfu", "t2aenc.dfu", "t2benc.dfu", "t2cenc.dfu", "ts1enc.dfu"]:
        for cp, cmd in re.findall(r"\\DeclareUnicodeCharacter\{([0-9A-F]+)\}\{(\\[A-Za-z]+)\}",
                                  open(kpse(dfu), encoding="latin-1").read()):
            commands.setdefault(cmd, chr(int(cp, 16)))
    table = {}
    for byte, cmd in re.findall(r"\\DeclareInputText\{(\d+)\}\{(\\[A-Za-z]+)\}",
                                open(kpse(defname), encoding="latin-1").read()):
        if cmd in commands:
            table[int(byte)] = commands[cmd]
    return "".join(table.get(b, chr(b)) if b >= 128 else chr(b) for b in data)


SYMBOL_CMDS = {",", ";", "!", ":", " ", "%", "&", "#", "$", "_", "{", "}", "-", "/", "@",
               "\\"}
ACCENT_CMDS = {"'", "`", "^", '"', "~", "=", ".", "u", "v", "H", "c", "d", "b", "k", "r", "t"}
LETTER_CMDS = {"i", "j", "ss", "o", "O", "ae", "AE", "l", "L", "oe", "OE", "aa", "AA"}
TEXT_SECTIONS = {"chapter", "section", "subsection", "subsubsection", "paragraph", "part"}
BOLD = {"textbf"}
ITALIC = {"emph", "textit", "textsl"}
KEEP_ARG = {"textrm", "textsf", "texttt", "textup", "textmd", "textnormal", "mbox", "footnote",
            "textgreek", "textlatin", "foreignlanguage", "texorpdfstring", "title", "author",
            "caption", "textsc", "uline", "underline", "fbox", "makebox", "hbox", "intro",
            "textcyrillic", "textcolor", "textenglish"}
DROP_ARG = {"label", "ref", "pageref", "eqref", "cite", "index", "input", "include",
            "includegraphics", "hspace", "vspace", "url", "usepackage", "documentclass",
            "newcommand", "renewcommand", "providecommand", "setlength", "addtocontents",
            "addcontentsline", "setcounter", "addtocounter", "pagestyle", "thispagestyle",
            "bibliography", "bibliographystyle", "newenvironment", "renewenvironment",
            "DeclareRobustCommand", "newtheorem", "markboth", "markright", "lstset",
            "pagenumbering", "typeout", "date", "hyphenation", "nocite", "fontencoding",
            "fontfamily", "fontseries", "fontshape", "setmainfont", "setmathfont",
            "newfontfamily", "setromanfont", "setmonofont", "setsansfont", "hypersetup",
            "DeclareTextFontCommand", "newlength", "settowidth", "rule", "raisebox",
            "lettrine", "cmd", "pkg", "env", "cs", "meta", "marg", "oarg", "arg", "verbatiminput",
            "fontsize", "linespread", "counterwithin", "numberwithin", "DeclareMathOperator",
            "ensuremath", "begingroup", "endgroup", "fnsymbol", "Roman", "roman", "arabic",
            "alph", "Alph", "thanks", "textcircled", "mathversion", "selectlanguage"}
KEEP_RAW = {"TeX", "LaTeX", "LaTeXe", "ldots", "dots", "today", "par", "noindent",
            "newline", "quad", "qquad", "textbackslash", "slash", "dag", "S", "P", "copyright"}
DROP_ENV = {"verbatim", "verbatim*", "lstlisting", "lscommand", "tabular", "tabular*",
            "tabularx", "figure", "table", "picture", "tikzpicture", "thebibliography",
            "filecontents", "filecontents*", "code", "alltt", "Verbatim", "BVerbatim",
            "LTXexample", "example*", "lstcode", "minipage", "texdoc", "sourcecode",
            "description*", "comment", "tabbing", "longtable", "multicols"}
LIST_ENV = {"itemize", "enumerate", "description"}
MATH_ENV = {"equation", "equation*", "align", "align*", "gather", "gather*", "multline",
            "multline*", "eqnarray", "eqnarray*", "displaymath", "flalign", "flalign*",
            "alignat", "alignat*"}
INNER_MATH_ENV = {"array", "matrix", "pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix",
                  "smallmatrix", "cases", "aligned", "gathered", "split", "subarray",
                  "alignedat"}
TEXT_IN_MATH = {"text", "mbox", "textrm", "textit", "textbf", "hbox", "textnormal"}


class Cleaner:
    """Keeps the prose and the formulas of a LaTeX source in a small core
    of markup that every route can typeset; drops what depends on the
    source's own packages and macros."""

    def __init__(self, s, lists=None):
        self.s, self.i, self.out = s, 0, []
        self.lists = lists if lists is not None else [0]

    def emit(self, kind, text, shape=None):
        if not text:
            return
        seg = [kind, text] + ([shape] if shape else [])
        if self.out and self.out[-1][0] == kind and self.out[-1][2:] == seg[2:] and kind != "m":
            self.out[-1][1] += text
        else:
            self.out.append(seg)

    def peek(self, n=1):
        return self.s[self.i:self.i + n]

    def command(self):
        m = re.compile(r"\\([A-Za-z@]+\*?|.)").match(self.s, self.i)
        if not m:
            self.i += 1
            return ""
        self.i = m.end()
        return m.group(1)

    def skip_space(self):
        while self.i < len(self.s) and self.s[self.i] in " \t\n":
            self.i += 1

    def group(self):
        """The text of the balanced {...} at the point (after blanks), or None."""
        j = self.i
        while j < len(self.s) and self.s[j] in " \t\n":
            j += 1
        if j >= len(self.s) or self.s[j] != "{":
            return None
        depth, k = 0, j
        while k < len(self.s):
            c = self.s[k]
            if c == "\\":
                k += 2
                continue
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 0:
                    self.i = k + 1
                    return self.s[j + 1:k]
            k += 1
        self.i = len(self.s)
        return self.s[j + 1:]

    def optional(self):
        j = self.i
        while j < len(self.s) and self.s[j] in " \t":
            j += 1
        if j < len(self.s) and self.s[j] == "[":
            depth, k = 0, j
            while k < len(self.s):
                if self.s[k] == "[":
                    depth += 1
                elif self.s[k] == "]":
                    depth -= 1
                    if depth == 0:
                        self.i = k + 1
                        return self.s[j + 1:k]
                k += 1
        return None

    def sub(self, text, shape):
        inner = Cleaner(text, self.lists)
        inner.text(shape)
        for seg in inner.out:
            self.emit(*seg)

    def text(self, shape="n"):
        s = self.s
        while self.i < len(s):
            c = s[self.i]
            if c == "\\":
                start = self.i
                name = self.command()
                self.control(name, shape, start)
            elif c == "$":
                if self.peek(2) == "$$":
                    self.i += 2
                    self.math("$$", display=True)
                else:
                    self.i += 1
                    self.math("$", display=False)
            elif c == "{":
                body = self.group()
                self.emit("r", "{")
                self.sub(body, shape)
                self.emit("r", "}")
            elif c == "|":
                # Short verbatim, as these sources declare it.
                end = s.find("|", self.i + 1)
                nl = s.find("\n", self.i + 1)
                self.i = self.i + 1 if end < 0 or (0 <= nl < end) else end + 1
            elif c in "}&#^_":
                self.i += 1
            elif c == "~":
                self.i += 1
                self.emit("l", "~", shape)
            elif c == "\n" and self.s.startswith("\n", self.i + 1):
                while self.i < len(s) and s[self.i] in "\n \t":
                    self.i += 1
                self.emit("r", "\n\n")
            else:
                self.i += 1
                self.emit("l", c, shape)

    def control(self, name, shape, start):
        bare = name.rstrip("*")
        if name in ("(", "["):
            self.math("\\)" if name == "(" else "\\]", display=name == "[")
        elif name in SYMBOL_CMDS or name in ACCENT_CMDS or name in LETTER_CMDS:
            if name == "\\":
                self.optional()
                self.emit("r", "\n\n")
            elif name in ACCENT_CMDS:
                self.emit("l", "\\" + name + "{" + self.accent_arg() + "}", shape)
            else:
                self.emit("l", "\\" + name + ("{}" if name.isalpha() else ""), shape)
        elif bare in TEXT_SECTIONS:
            self.optional()
            body = self.group() or ""
            self.emit("r", "\n\n\\section*{")
            self.sub(body, "bf")
            self.emit("r", "}\n\n")
        elif bare in BOLD or bare in ITALIC:
            body = self.group() or ""
            want = "bf" if bare in BOLD else "it"
            self.emit("r", "\\textbf{" if want == "bf" else "\\emph{")
            self.sub(body, want)
            self.emit("r", "}")
        elif bare in ("bfseries", "bf"):
            self.sub(self.rest_of_group(), "bf")
        elif bare in ("itshape", "em", "it", "slshape"):
            self.sub(self.rest_of_group(), "it")
        elif bare == "item":
            self.optional()
            self.emit("r", "\n\\item " if self.lists[0] else "\n\n")
        elif bare == "begin":
            env = self.group() or ""
            self.environment(env, shape)
        elif bare == "end":
            env = self.group() or ""
            if env in LIST_ENV and self.lists[0]:
                self.lists[0] -= 1
                self.emit("r", "\n\\end{" + env + "}\n")
        elif bare == "verb":
            if self.i < len(self.s):
                delim = self.s[self.i]
                end = self.s.find(delim, self.i + 1)
                self.i = len(self.s) if end < 0 else end + 1
        elif bare in ("def", "gdef", "edef", "let", "chardef", "mathchardef", "catcode"):
            end = self.s.find("\n", self.i)
            self.i = len(self.s) if end < 0 else end
        elif bare in KEEP_RAW:
            self.emit("r", "\\" + name + "{}")
        elif bare in ("AmS", "AMS"):
            self.emit("l", "AMS", shape)
        elif bare == "href":
            self.group()
            self.sub(self.group() or "", shape)
        elif bare in DROP_ARG:
            self.optional()
            for _ in range(3 if bare in ("newcommand", "renewcommand", "providecommand",
                                          "newenvironment", "renewenvironment") else 1):
                self.optional()
                if self.group() is None:
                    if bare in ("newcommand", "renewcommand", "providecommand") and \
                            self.s.startswith("\\", self.i):
                        self.command()
                        continue
                    break
        elif bare in KEEP_ARG:
            self.optional()
            if bare in ("foreignlanguage", "textcolor"):
                self.group()
            if bare == "texorpdfstring":
                body = self.group() or ""
                self.group()
            else:
                body = self.group()
            if body is not None:
                self.sub(body, shape)
        else:
            # Unknown: drop the command, keep what its arguments say.
            self.optional()
            body = self.group()
            while body is not None:
                self.sub(body, shape)
                body = self.group() if self.peek() == "{" else None

    def accent_arg(self):
        arg = self.group()
        if arg is not None:
            return arg
        self.skip_space()
        if self.s.startswith("\\", self.i):
            name = self.command()
            if name in ACCENT_CMDS:
                return "\\" + name + "{" + self.accent_arg() + "}"
            return "\\" + name + " " if name.isalpha() else ""
        arg = self.s[self.i:self.i + 1]
        self.i += 1
        return arg

    def rest_of_group(self):
        depth, k = 0, self.i
        while k < len(self.s):
            c = self.s[k]
            if c == "\\":
                k += 2
                continue
            if c == "{":
                depth += 1
            elif c == "}":
                if depth == 0:
                    break
                depth -= 1
            k += 1
        body = self.s[self.i:k]
        self.i = k
        return body

    def environment(self, env, shape):
        if env in DROP_ENV or env.startswith("verbatim") or env.startswith("lst"):
            end = self.s.find("\\end{" + env + "}", self.i)
            self.i = len(self.s) if end < 0 else end + len(env) + 6
        elif env in MATH_ENV:
            end = self.s.find("\\end{" + env + "}", self.i)
            body = self.s[self.i:] if end < 0 else self.s[self.i:end]
            self.i = len(self.s) if end < 0 else end + len(env) + 6
            body = re.sub(r"\\(label|tag\*?)\{[^{}]*\}|\\(nonumber|notag)\b", "", body)
            if env.startswith("alignat"):
                body = re.sub(r"^\s*\{[^{}]*\}", "", body)
            if env.startswith("eqnarray"):
                body = body.replace("&=&", "&=")
            if "&" in body or "\\\\" in body:
                self.display("\\begin{aligned}" + body + "\\end{aligned}" if "&" in body
                             else "\\begin{gathered}" + body + "\\end{gathered}")
            else:
                self.display(body)
        elif env in LIST_ENV:
            self.lists[0] += 1
            self.emit("r", "\n\\begin{" + env + "}\n")
        elif env in ("document",):
            pass
        else:
            self.optional()
            if env in ("greek", "otherlanguage", "otherlanguage*"):
                self.group() if env != "greek" else None

    def display(self, body):
        pieces = math_pieces(body)
        if pieces is not None and "".join(p[1] for p in pieces).strip():
            self.emit("r", "\n\\[")
            for p in pieces:
                self.out.append(list(p))
            self.emit("r", "\\]\n")

    def math(self, close, display):
        end = self.s.find(close, self.i)
        while end > 0 and close == "$" and self.s[end - 1] == "\\":
            end = self.s.find(close, end + 1)
        if end < 0:
            self.i = len(self.s)
            return
        body = self.s[self.i:end]
        self.i = end + len(close)
        if display:
            self.display(body)
            return
        pieces = math_pieces(body)
        if pieces is not None and "".join(p[1] for p in pieces).strip():
            self.emit("r", "$")
            for p in pieces:
                self.out.append(list(p))
            self.emit("r", "$")


KNOWN_MATH = set()          # filled from pdfLaTeX by known_commands()


def math_pieces(body):
    """The formula as m and mt pieces, or None when it uses something that
    not every route has (a macro of the source, an unusual environment)."""
    body = re.sub(r"\n\s*\n", "\n", body)
    if re.search(r"\\['\"`~=.^]|\\(intertext|shortintertext|tag|label)\b", body):
        return None
    pieces, i, cur = [], 0, ""
    while i < len(body):
        m = re.compile(r"\\([A-Za-z]+)").match(body, i)
        if m:
            name = m.group(1)
            if name in TEXT_IN_MATH:
                j = m.end()
                while j < len(body) and body[j] == " ":
                    j += 1
                if j >= len(body) or body[j] != "{":
                    return None
                depth, k = 0, j
                while k < len(body):
                    if body[k] == "{":
                        depth += 1
                    elif body[k] == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    k += 1
                inner = body[j + 1:k]
                inner = re.sub(r"\\[,;: ]|~", " ", inner)
                inner = inner.replace("\\%", "%").replace("\\&", "&").replace("\\_", "_")
                if re.search(r"[\\{}$^]", inner):
                    return None
                cur += "\\text{"
                pieces.append(("m", cur))
                pieces.append(("mt", inner))
                cur = "}"
                i = k + 1
                continue
            if name in ("begin", "end"):
                env = re.compile(r"\{([A-Za-z*]+)\}").match(body, m.end())
                if not env or env.group(1) not in INNER_MATH_ENV:
                    return None
            elif KNOWN_MATH and name not in KNOWN_MATH:
                return None
            cur += m.group(0)
            i = m.end()
            continue
        if body[i] == "%":
            j = body.find("\n", i)
            i = len(body) if j < 0 else j
            continue
        if body[i] == "\\" and i + 1 < len(body):
            cur += body[i:i + 2]
            i += 2
            continue
        if body[i] == "$":
            return None
        cur += body[i]
        i += 1
    pieces.append(("m", cur))
    depth = 0
    for kind, t in pieces:
        if kind == "m":
            t = re.sub(r"\\.", "", t)
            depth += t.count("{") - t.count("}")
    if depth != 0:
        return None
    return [p for p in pieces if p[1]]


def math_commands_of(text):
    names = set()
    for m in re.finditer(r"\$\$?(.*?)\$\$?|\\\[(.*?)\\\]|\\\((.*?)\\\)|"
                         r"\\begin\{(?:equation|align|gather|multline|eqnarray)\*?\}(.*?)\\end",
                         text, re.S):
        body = next(g for g in m.groups() if g is not None)
        names.update(re.findall(r"\\([A-Za-z]+)", body))
    return names


def known_commands(names, work):
    """Which of the names pdfLaTeX knows with amsmath and amssymb loaded."""
    os.makedirs(work, exist_ok=True)
    lines = ["\\documentclass{article}\\usepackage{amsmath,amssymb}\\begin{document}"]
    for n in sorted(names):
        lines.append("\\ifdefined\\%s\\typeout{@@D %s}\\fi" % (n, n))
    lines.append("\\end{document}")
    with open(os.path.join(work, "known.tex"), "w") as f:
        f.write("\n".join(lines))
    subprocess.run(["pdflatex", "-interaction=batchmode", "known.tex"], cwd=work,
                   capture_output=True)
    log = open(os.path.join(work, "known.log"), encoding="latin-1").read()
    # \text and its kin are handled as text math; the text accents and
    # font commands that work only in text are no formula's commands.
    bad = {"d", "b", "c", "t", "u", "v", "H", "r", "k", "textbf", "textit", "emph", "verb",
           "label", "ref", "eqref", "index", "cite", "item", "section", "par", "footnote"}
    return set(re.findall(r"@@D (\w+)", log)) - bad


def cut(text, limit):
    if len(text) <= limit:
        return text
    j = text.find("\n\n", limit)
    return text if j < 0 else text[:j]


def latex_document(corpus, source):
    ident, lang, group, where, member, enc, fixes = source
    text, pkg, shown = read_source(corpus, where, member, enc)
    begin = text.find("\\begin{document}")
    body = text[begin + len("\\begin{document}"):] if begin >= 0 else text
    body = re.sub(r"(?<!\\)%[^\n]*", "", body)
    for pat, rep in fixes:
        body = re.sub(pat, rep, body)
    body = cut(body, LATEX_CHARS)
    return ident, lang, group, pkg, shown, body


def finish_latex(ident, lang, group, pkg, shown, body):
    c = Cleaner(body)
    c.text("n")
    return {"id": ident, "lang": lang, "name": ident, "group": group, "kind": "latex",
            "packages": [pkg], "files": [shown], "segments": c.out}


def main():
    corpus = sys.argv[1]
    shutil.rmtree(os.path.join(corpus, "docs"), ignore_errors=True)
    os.makedirs(os.path.join(corpus, "docs"))
    docs = []
    for code, name, group in LANGUAGES:
        d = prose_document(code, name, group)
        if d:
            docs.append(d)
        else:
            print(f"corpus: no catalogues with text for {code}", file=sys.stderr)
    raw = [latex_document(corpus, source) for source in LATEX_SOURCES]
    names = set()
    for r in raw:
        names |= math_commands_of(r[5])
    KNOWN_MATH.update(known_commands(names, os.path.join(corpus, "work")))
    for r in raw:
        docs.append(finish_latex(*r))
    with open(os.path.join(corpus, "manifest.tsv"), "w") as man:
        man.write("id\tlanguage\tgroup\tkind\tnon-ASCII\tpackages\tfiles\n")
        for d in docs:
            n = sum(1 for s in d["segments"] if s[0] != "r" for ch in s[1] if ord(ch) > 127)
            vers = ",".join(f"{p} {package_version(p)}" for p in d["packages"])
            man.write(f"{d['id']}\t{d['lang']}\t{d['group']}\t{d['kind']}\t{n}\t{vers}\t"
                      f"{' '.join(d['files'])}\n")
            with open(os.path.join(corpus, "docs", d["id"] + ".json"), "w") as f:
                json.dump(d, f, ensure_ascii=False, indent=0)
    print(f"corpus: {len(docs)} documents in {corpus}")


if __name__ == "__main__":
    main()
