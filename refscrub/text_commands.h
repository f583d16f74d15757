// What refscrub writes for LaTeX's text commands: the character or text
// that each one typesets, as XML character data. The characters of LaTeX's
// own tables are generated into latex_chars.inc; the rest is listed here.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

struct letter_word {
  std::string_view name;
  char32_t code_point;
};

struct accent_mark {
  std::string_view command;  // "'" or "v", without the backslash
  char32_t mark;             // the combining character
  std::string_view alone;    // what it typesets on an empty argument
};

struct composition {
  char32_t base;
  char32_t mark;
  char32_t composed;
};

struct text_word {
  std::string_view name;
  std::string_view text;
};

#include "latex_chars.inc"

// Words that give a text of their own, or nothing: logos, symbols,
// spaces, font switches, commands whose argument stays as text,
// biblatex's punctuation commands, and the journals of AASTeX's class
// (\apj, \mnras), which NASA ADS's exports write. Looked up before
// LaTeX's tables.
constexpr text_word text_words[] = {
    {"AA", "&#xc5;"},
    {"AMSLaTeX", "AMS-LaTeX"},
    {"AMSTeX", "AMS-TeX"},
    {"AllTeX", "(La)TeX"},
    {"AmS", "AMS"},
    {"AmSLaTeX", "AMS-LaTeX"},
    {"AmSTeX", "AMS-TeX"},
    {"BibLaTeX", "BibLaTeX"},
    {"BibTeX", "BibTeX"},
    {"BibitemOpen", ""},
    {"ConTeXt", "ConTeXt"},
    {"Dash", "&#x2014;"},
    {"Huge", ""},
    {"KOMAScript", "KOMA-Script"},
    {"LARGE", ""},
    {"LaTeX", "LaTeX"},
    {"LaTeXTeX", "(La)TeX"},
    {"LaTeXe", "LaTeX2&#x3b5;"},
    {"Large", ""},
    {"LuaLaTeX", "LuaLaTeX"},
    {"LuaTeX", "LuaTeX"},
    {"LyX", "LyX"},
    {"METAFONT", "METAFONT"},
    {"METAPOST", "MetaPost"},
    {"MF", "METAFONT"},
    {"MP", "MetaPost"},
    {"Mc", "Mc"},  // TUGboat's, for Robert McGaffey
    {"MetaPost", "MetaPost"},
    {"No", "&#x2116;"},
    {"P", "&#xb6;"},
    {"POSTSCRIPT", "PostScript"},
    {"PS", "PostScript"},
    {"PiCTeX", "PiCTeX"},
    {"PlainTeX", "plain TeX"},
    {"S", "&#xa7;"},
    {"SLiTeX", "SLiTeX"},
    {"SliTeX", "SliTeX"},
    {"TUB", "TUGboat"},
    {"TeX", "TeX"},
    {"XYpic", "XY-pic"},
    {"XeLaTeX", "XeLaTeX"},
    {"XeTeX", "XeTeX"},
    {"aa", "&#xe5;"},
    {"aap", "A&amp;A"},
    {"aapr", "A&amp;A&#160;Rv"},
    {"aaps", "A&amp;AS"},
    {"aas", "AAS Meeting Abstracts"},
    {"acro", ""},
    {"actaa", "AcA"},
    {"addabbrvspace", " "},
    {"addcolon", ":"},
    {"addcomma", ","},
    {"adddot", "."},
    {"adddotspace", ". "},
    {"addnbspace", "&#160;"},
    {"addnbthinspace", "&#x202f;"},
    {"addperiod", "."},
    {"addsemicolon", ";"},
    {"addslash", "/"},
    {"addspace", " "},
    {"addthinspace", "&#x2009;"},
    {"aj", "AJ"},
    {"allowbreak", ""},
    {"allowhyphens", ""},
    {"ao", "ApOpt"},
    {"apj", "ApJ"},
    {"apjl", "ApJL"},
    {"apjlett", "ApJL"},
    {"apjs", "ApJS"},
    {"apjsupp", "ApJS"},
    {"aplett", "Astrophys.&#160;Lett."},
    {"applopt", "ApOpt"},
    {"apspr", "Astrophys.&#160;Space&#160;Phys.&#160;Res."},
    {"apss", "Ap&amp;SS"},
    {"araa", "ARA&amp;A"},
    {"astap", "A&amp;A"},
    {"azh", "AZh"},
    {"b", ""},
    {"baas", "BAAS"},
    {"bain", "BAN"},
    {"bf", ""},
    {"bfseries", ""},
    {"bibdatedash", "&#x2013;"},
    {"bibfield", ""},
    {"bibinfo", ""},
    {"bibitem", ""},
    {"bibrangedash", "&#x2013;"},
    {"boldmath", ""},
    {"break", ""},
    {"bs", "&#x5c;"},
    {"c", ""},
    {"caa", "ChA&amp;A"},
    {"cal", ""},
    {"cite", ""},
    {"cjaa", "ChJA&amp;A"},
    {"copyright", "&#xa9;"},
    {"cprime", "&#x2b9;"},
    {"csname", ""},
    {"cyr", ""},
    {"d", ""},
    {"dag", "&#x2020;"},
    {"dante", "DANTE"},
    {"dash", "&#x2013;"},
    {"ddag", "&#x2021;"},
    {"dots", "&#x2026;"},
    {"dps", "AAS/DPS Meeting Abstracts"},
    {"eTeX", "&#x3b5;-TeX"},
    {"eV", "e.V."},
    {"else", ""},
    {"em", ""},
    {"emdash", "&#x2014;"},
    {"emph", ""},
    {"endash", "&#x2013;"},
    {"endcsname", ""},
    {"enquote", ""},
    {"enskip", "&#x2002;"},
    {"enspace", "&#x2002;"},
    {"ensuremath", ""},
    {"euro", "&#x20ac;"},
    {"expandafter", ""},
    {"fcp", "FCPh"},
    {"fi", ""},
    {"flq", "&#x2039;"},
    {"flqq", "&#xab;"},
    {"footnotesize", ""},
    {"foreignlanguage", ""},
    {"frq", "&#x203a;"},
    {"frqq", "&#xbb;"},
    {"gca", "GeoCoA"},
    {"glq", "&#x201a;"},
    {"glqq", "&#x201e;"},
    {"grl", "Geophys.&#160;Res.&#160;Lett."},
    {"grq", "&#x2018;"},
    {"grqq", "&#x201c;"},
    {"guillemotleft", "&#xab;"},
    {"guillemotright", "&#xbb;"},
    {"hbox", ""},
    {"hfil", ""},
    {"hfill", ""},
    {"hologo", ""},
    {"hphantom", ""},
    {"href", ""},
    {"hskip", ""},
    {"hspace", ""},
    {"huge", ""},
    {"hyp", "-"},
    {"iaucirc", "IAUC"},
    {"icarus", "Icarus"},
    {"ignorespaces", ""},
    {"indent", ""},
    {"isdot", ""},
    {"it", ""},
    {"item", " "},
    {"itshape", ""},
    {"jaavso", "JAAVSO"},
    {"jcap", "JCAP"},
    {"jcp", "JChPh"},
    {"jgr", "J.&#160;Geophys.&#160;Res."},
    {"jqsrt", "JQSRT"},
    {"jrasc", "JRASC"},
    {"k", ""},
    {"kern", ""},
    {"large", ""},
    {"ldots", "&#x2026;"},
    {"linebreak", ""},
    {"lq", "&#x2018;"},
    {"maps", "M&amp;PS"},
    {"mbox", ""},
    {"mdseries", ""},
    {"memras", "MmRAS"},
    {"memsai", "MmSAI"},
    {"mkbibacro", ""},
    {"mkbibbrackets", ""},
    {"mkbibemph", ""},
    {"mkbibparens", ""},
    {"mkbibquote", ""},
    {"mnras", "MNRAS"},
    {"na", "NewA"},
    {"nar", "NewAR"},
    {"nat", "Nature"},
    {"negthinspace", ""},
    {"newblock", " "},
    {"newline", " "},
    {"no", "&#x2116;"},
    {"nobreak", ""},
    {"noindent", ""},
    {"nolinebreak", ""},
    {"noopsort", ""},
    {"nopunct", ""},
    {"normalfont", ""},
    {"normalshape", ""},
    {"normalsize", ""},
    {"nphysa", "NuPhA"},
    {"null", ""},
    {"par", " "},
    {"pasa", "PASA"},
    {"pasj", "PASJ"},
    {"pasp", "PASP"},
    {"path", ""},
    {"pdfLaTeX", "pdfLaTeX"},
    {"pdfTeX", "pdfTeX"},
    {"phantom", ""},
    {"physrep", "PhR"},
    {"physscr", "PhyS"},
    {"planss", "Planet.&#160;Space&#160;Sci."},
    {"pounds", "&#xa3;"},
    {"pra", "PhRvA"},
    {"prb", "PhRvB"},
    {"prc", "PhRvC"},
    {"prd", "PhRvD"},
    {"pre", "PhRvE"},
    {"prl", "PhRvL"},
    {"procspie", "Proc.&#160;SPIE"},
    {"protect", ""},
    {"psj", "PSJ"},
    {"qjras", "QJRAS"},
    {"qquad", "&#x2003;&#x2003;"},
    {"quad", "&#x2003;"},
    {"r", ""},
    {"relax", ""},
    {"rm", ""},
    {"rmfamily", ""},
    {"rmxaa", "RMxAA"},
    {"rq", "&#x2019;"},
    {"sc", ""},
    {"scriptsize", ""},
    {"scshape", ""},
    {"selectfont", ""},
    {"sf", ""},
    {"sffamily", ""},
    {"skytel", "S&amp;T"},
    {"sl", ""},
    {"slBibTeX", "BibTeX"},
    {"slMF", "METAFONT"},
    {"slash", "/"},
    {"slshape", ""},
    {"small", ""},
    {"smc", ""},
    {"solphys", "SoPh"},
    {"sovast", "Soviet&#160;Ast."},
    {"space", " "},
    {"ssf", ""},
    {"ssr", "SSRv"},
    {"string", ""},
    {"t", ""},
    {"textasciicircum", "^"},
    {"textasciitilde", "~"},
    {"textbackslash", "&#x5c;"},
    {"textbar", "|"},
    {"textbf", ""},
    {"textbraceleft", "{"},
    {"textbraceright", "}"},
    {"textcommabelow", ""},
    {"textdied", "&#x2020;"},
    {"textdivorced", "&#x26ae;"},
    {"textdollar", "$"},
    {"textgreater", "&gt;"},
    {"textit", ""},
    {"textless", "&lt;"},
    {"textmarried", "&#x26ad;"},
    {"textmd", ""},
    {"textnormal", ""},
    {"textquotedbl", "\""},
    {"textquotesingle", "'"},
    {"textrm", ""},
    {"textsc", ""},
    {"textsf", ""},
    {"textsl", ""},
    {"textsubscript", ""},
    {"textsuperscript", ""},
    {"texttt", ""},
    {"textunderscore", "_"},
    {"textup", ""},
    {"thinspace", "&#x2009;"},
    {"tiny", ""},
    {"tt", ""},
    {"ttfamily", ""},
    {"tubissue", "TUGboat&#160;"},
    {"u", ""},
    {"unboldmath", ""},
    {"underbar", ""},
    {"underline", ""},
    {"unskip", ""},
    {"unspace", ""},
    {"upshape", ""},
    {"url", ""},
    {"urlprefix", "URL "},
    {"v", ""},
    {"verb", ""},
    {"vphantom", ""},
    {"vskip", ""},
    {"vspace", ""},
    {"zap", "ZA"},
};

// Control symbols other than accents: a backslash and one character.
constexpr text_word control_symbols[] = {
    {"\t", " "},       {"\n", " "},       {" ", " "},        {"!", ""},  {"#", "#"},
    {"$", "$"},        {"%", "%"},        {"&", "&amp;"},    {",", "&#x2009;"},
    {"-", ""},         {"/", ""},         {":", "&#x205f;"}, {";", "&#x2005;"},
    {"@", ""},         {"_", "_"},        {"{", "{"},        {"}", "}"},
};

// The same by the symbol's byte; the others give nothing.
constexpr std::array<std::string_view, 128> control_symbol_texts = [] {
  std::array<std::string_view, 128> texts;
  texts.fill("");
  for (const text_word& s : control_symbols) texts[static_cast<unsigned char>(s.name[0])] = s.text;
  return texts;
}();

template <typename Entry, size_t n>
constexpr bool sorted_by_name(const Entry (&table)[n]) {
  return std::is_sorted(table, table + n,
                        [](const Entry& a, const Entry& b) { return a.name < b.name; });
}
static_assert(sorted_by_name(text_words) && sorted_by_name(dfu_words));
static_assert(sorted_by_name(control_symbols));

// Every accent has its mark and its text alone.
constexpr bool accents_complete() {
  for (const accent_mark& a : accent_marks)
    if (a.command.empty() || a.mark < 0x300 || a.mark > 0x36f || a.alone.empty()) return false;
  return true;
}
static_assert(accents_complete());

template <typename Entry, size_t n>
constexpr const Entry* find_by_name(const Entry (&table)[n], std::string_view name) {
  const Entry* it = std::lower_bound(table, table + n, name,
                                     [](const Entry& e, std::string_view key) { return e.name < key; });
  return it != table + n && it->name == name ? it : nullptr;
}

// Every word of both tables in one hash table, built by the compiler:
// a slot holds 1 + the index of a text word, or -1 - the index of a word
// of LaTeX's tables, or 0. A text word hides a word of LaTeX's tables.
constexpr uint32_t name_hash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

constexpr size_t word_slot_count = 2048;  // a power of two, well over both tables

constexpr std::array<int16_t, word_slot_count> word_slots = [] {
  std::array<int16_t, word_slot_count> slots{};
  auto insert = [&](std::string_view name, int16_t value) {
    for (size_t i = name_hash(name);; ++i) {
      int16_t& slot = slots[i & (word_slot_count - 1)];
      if (slot == 0) {
        slot = value;
        return;
      }
      std::string_view there = slot > 0 ? text_words[slot - 1].name : dfu_words[-slot - 1].name;
      if (there == name) return;
    }
  };
  for (size_t i = 0; i < std::size(text_words); ++i) insert(text_words[i].name, static_cast<int16_t>(i + 1));
  for (size_t i = 0; i < std::size(dfu_words); ++i) insert(dfu_words[i].name, static_cast<int16_t>(-1 - static_cast<int>(i)));
  return slots;
}();

// The entry of a word: a text word, or else a word of LaTeX's tables.
struct word_entry {
  const text_word* text = nullptr;
  const letter_word* letter = nullptr;
};

constexpr word_entry find_word(std::string_view name) {
  for (size_t i = name_hash(name);; ++i) {
    int16_t slot = word_slots[i & (word_slot_count - 1)];
    if (slot == 0) return {};
    if (slot > 0 && text_words[slot - 1].name == name) return {&text_words[slot - 1], nullptr};
    if (slot < 0 && dfu_words[-slot - 1].name == name) return {nullptr, &dfu_words[-slot - 1]};
  }
}
static_assert(find_word("TeX").text && find_word("oe").letter && !find_word("nonesuch").text);

// The accents of the symbols, by the symbol's byte.
constexpr std::array<const accent_mark*, 128> symbol_accents = [] {
  std::array<const accent_mark*, 128> accents{};
  for (const accent_mark& a : accent_marks)
    if (a.command.size() == 1) accents[static_cast<unsigned char>(a.command[0])] = &a;
  return accents;
}();

// The accent of a command ("'" or "v"), or nullptr if it is none.
constexpr const accent_mark* find_accent(std::string_view command) {
  if (command.size() == 1) return symbol_accents[static_cast<unsigned char>(command[0]) & 0x7f];
  for (const accent_mark& a : accent_marks)
    if (a.command == command) return &a;
  return nullptr;
}

// The same for the ASCII letters, looked up directly: by mark (a
// combining mark is U+0300 to U+036F) and letter.
constexpr size_t mark_count = 0x70;
constexpr std::array<std::array<char32_t, 128>, mark_count> ascii_compositions = [] {
  std::array<std::array<char32_t, 128>, mark_count> table{};
  for (const composition& c : compositions)
    if (c.base < 128 && c.mark >= 0x300 && c.mark < 0x300 + mark_count)
      table[c.mark - 0x300][c.base] = c.composed;
  return table;
}();

// The precomposed character of base and mark, or 0 if Unicode has none.
constexpr char32_t compose(char32_t base, char32_t mark) {
  if (base < 128 && mark >= 0x300 && mark < 0x300 + mark_count) return ascii_compositions[mark - 0x300][base];
  const composition* end = compositions + std::size(compositions);
  const composition* it = std::lower_bound(
      compositions, end, composition{base, mark, 0}, [](const composition& a, const composition& b) {
        return a.base != b.base ? a.base < b.base : a.mark < b.mark;
      });
  return it != end && it->base == base && it->mark == mark ? it->composed : 0;
}
