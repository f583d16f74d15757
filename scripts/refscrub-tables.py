#!/usr/bin/env python3
"""Writes refscrub/latex_chars.inc: the characters of LaTeX's text commands.

Reads LaTeX's own tables (the *.dfu files of texlive-latex-base), which say
which command gives which character, and takes from them
  - every command that stands alone for one character (\\ss, \\textsection),
  - the combining mark of every accent command (\\v C is U+010C, C + U+030C),
then adds, for every accent and every base letter, the precomposed character
that Unicode has for the pair. Every accented letter of the .dfu files must
come out the same, or the script fails.

Usage: scripts/refscrub-tables.py [DFU_DIR] > refscrub/latex_chars.inc
"""
import glob
import os
import re
import sys
import unicodedata

dfu_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/texlive/texmf-dist/tex/latex/base"

# Accents that no .dfu file uses on a letter; their marks are the ones
# LaTeX's font encodings draw: a bar under, a tie over two letters.
marks_without_dfu_entry = {"b": 0x331, "t": 0x361}
# The accent commands of LaTeX's text encodings, the one list of them, and
# what each typesets on an empty argument ("\'{}"): the accent alone.
accent_commands = {"`": "`", "'": "&#xb4;", "^": "^", "~": "~", '"': "&#xa8;", "=": "&#xaf;",
                   ".": "&#x2d9;", "u": "&#x2d8;", "v": "&#x2c7;", "H": "&#x2dd;", "c": "&#xb8;",
                   "k": "&#x2db;", "r": "&#x2da;", "d": ".", "b": "_", "t": "&#x2040;",
                   "textcommabelow": ","}
# Where one command stands for several characters, the one it is for.
preferred = {"textendash": 0x2013, "textemdash": 0x2014, "textlangle": 0x27E8,
             "textrangle": 0x27E9}

entries = []
for path in sorted(glob.glob(os.path.join(dfu_dir, "*.dfu"))):
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"\\DeclareUnicodeCharacter\{([0-9A-F]+)\}\{(.*)\}\s*(%.*)?$", line.strip())
            if m:
                entries.append((int(m.group(1), 16), m.group(2).replace("\\@tabacckludge", "\\")))
if not entries:
    sys.exit(f"refscrub-tables: no .dfu files in {dfu_dir}")

words = {}
for cp, value in entries:
    m = re.fullmatch(r"\\([A-Za-z]+)", value)
    if m:
        name = m.group(1)
        words.setdefault(name, set()).add(cp)
word_cp = {}
for name, cps in words.items():
    if len(cps) > 1 and name not in preferred:
        sys.exit(f"refscrub-tables: \\{name} stands for several characters: {sorted(cps)}")
    word_cp[name] = preferred.get(name, min(cps))

# Accented letters of the .dfu files: accent, then a letter or \i, \j or
# another letter command, with or without a space or braces.
accent_re = re.compile(r"\\([`'^~\"=.]|[A-Za-z]+)\s*(?:\{)?\s*([A-Za-z]|\\[A-Za-z]+)\s*\}?")
def base_char(unit):
    if unit.startswith("\\"):
        name = unit[1:]
        if name in ("i", "j"):
            return name
        return chr(word_cp[name]) if name in word_cp else None
    return unit

marks = dict(marks_without_dfu_entry)
dfu_accented = []
for cp, value in entries:
    m = accent_re.fullmatch(value)
    if not m or m.group(1) not in accent_commands:
        continue
    base = base_char(m.group(2))
    decomposed = unicodedata.normalize("NFD", chr(cp))
    if base is None or len(decomposed) < 2:
        continue
    mark = ord(decomposed[-1])
    if unicodedata.normalize("NFD", base) + chr(mark) != decomposed:
        continue  # a Cyrillic or other letter that is not base + mark here
    if marks.setdefault(m.group(1), mark) != mark:
        sys.exit(f"refscrub-tables: \\{m.group(1)} has two marks")
    dfu_accented.append((base, mark, cp))
missing = [a for a in accent_commands if a not in marks]
if missing:
    sys.exit(f"refscrub-tables: no mark found for {missing}")

# Bases: the ASCII letters and the letter commands' characters.
bases = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("z") + 1)]
letter_commands = ["aa", "AA", "ae", "AE", "o", "O", "oe", "OE", "ss", "SS", "l", "L", "dh", "DH",
                   "dj", "DJ", "th", "TH", "ng", "NG"]
extra_letters = {"aa": 0xE5, "AA": 0xC5}
for name in letter_commands:
    cp = word_cp.get(name, extra_letters.get(name))
    if cp is None:
        sys.exit(f"refscrub-tables: no character for \\{name}")
    bases.append(chr(cp))
# and every other base that an accented letter of the .dfu files has
bases += sorted({base for base, _, _ in dfu_accented} - set(bases))

# Bases are composed again with a second accent (\'{\"u} is U+01D8:
# u, U+0308, U+0301),
# until no new character comes of it.
compositions = {}
while bases:
    new_bases = []
    for base in bases:
        for mark in sorted(set(marks.values())):
            composed = unicodedata.normalize("NFC", base + chr(mark))
            if len(composed) == 1 and (ord(base), mark) not in compositions:
                compositions[(ord(base), mark)] = ord(composed)
                new_bases.append(composed)
    bases = sorted(set(new_bases))
for base, mark, cp in dfu_accented:
    if compositions.get((ord(base), mark)) != cp:
        sys.exit(f"refscrub-tables: U+{cp:04X} of the .dfu files is not {base} + U+{mark:04X}")

out = sys.stdout
out.write("// Generated by scripts/refscrub-tables.py from LaTeX's *.dfu tables and\n")
out.write(f"// Unicode {unicodedata.unidata_version}'s canonical compositions. Do not edit.\n\n")
out.write("// Commands that stand for one character, by name in byte order.\n")
out.write("constexpr letter_word dfu_words[] = {\n")
for name in sorted(word_cp):
    out.write(f'    {{"{name}", 0x{word_cp[name]:x}}},\n')
out.write("};\n\n// Each accent command: its combining mark, and the accent alone.\n")
out.write("constexpr accent_mark accent_marks[] = {\n")
def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
for accent in sorted(marks):
    out.write(f"    {{{c_string(accent)}, 0x{marks[accent]:x}, {c_string(accent_commands[accent])}}},\n")
out.write("};\n\n// The same in the rules' patterns (refscrub.l), which the build checks.\n")
symbols = "".join(sorted(a for a in marks if len(a) == 1 and not a.isalpha()))
words = "|".join(sorted(a for a in marks if a.isalpha()))
out.write(f"// ACCENT_SYMBOL [{symbols}]\n// ACCENT_WORD   {words}\n")
out.write("\n// Base character and mark to the precomposed character, in that order.\n")
out.write("constexpr composition compositions[] = {\n")
for (base, mark), cp in sorted(compositions.items()):
    out.write(f"    {{0x{base:x}, 0x{mark:x}, 0x{cp:x}}},\n")
out.write("};\n")
print(f"refscrub-tables: {len(word_cp)} commands, {len(marks)} accents, "
      f"{len(compositions)} compositions, {len(dfu_accented)} accented letters of the .dfu files checked",
      file=sys.stderr)
