// Compares the glyphs of the proof with those of the references, page by
// page, as bitmaps (binary PGM files from pdftoppm -gray).
//
// Usage: glyph_compare ACCEPTED PROOF_PAGES PROOF_PREFIX
//                      REFERENCE_PAGES REFERENCE_PREFIX [...]
//
// A pages file lists "PAGE CODE KIND" a line; the bitmap of page N is
// PREFIX-N.pgm, N zero-padded as pdftoppm does. A character in a text
// kind (outside, text) is compared with its text reference, else its math
// one; in a math kind (math, text-math) the other way round; it matches
// when it looks like either. A character without a reference must at
// least set some ink. ACCEPTED lists "U+CODE text|math reason" (or
// a range U+CODE..U+CODE) for the differences that are right; a listed difference that is compared
// and no longer differs is reported too, so the list stays true.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages.h"

namespace {

struct bitmap {
  int width = 0;
  int height = 0;
  std::vector<bool> ink;  // row by row
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x];
  }
};

struct box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

std::optional<bitmap> read_pgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  if (!(in >> magic >> width >> height >> maxval) || magic != "P5" || maxval != 255 ||
      width <= 0 || height <= 0 || width > 10000 || height > 10000) {
    return std::nullopt;
  }
  in.get();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) {
    return std::nullopt;
  }
  bitmap b{width, height, std::vector<bool>(pixels.size())};
  for (std::size_t i = 0; i < pixels.size(); ++i) b.ink[i] = pixels[i] < 128;
  return b;
}

box ink_box(const bitmap& b) {
  box r{b.width, b.height, -1, -1};
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (!b.at(x, y)) continue;
      r.left = std::min(r.left, x);
      r.right = std::max(r.right, x);
      r.top = std::min(r.top, y);
      r.bottom = std::max(r.bottom, y);
    }
  }
  return r;
}

int ink_count(const bitmap& b) { return static_cast<int>(std::count(b.ink.begin(), b.ink.end(), true)); }

bool close(int a, int b, int slack) { return std::abs(a - b) <= slack; }

// Ink of a that b has nothing of within one pixel, with b moved by (ox, oy).
int unmatched_ink(const bitmap& a, const box& ba, const bitmap& b, int ox, int oy) {
  int unmatched = 0;
  for (int y = ba.top; y <= ba.bottom; ++y) {
    for (int x = ba.left; x <= ba.right; ++x) {
      if (!a.at(x, y)) continue;
      bool near = false;
      for (int ny = -1; ny <= 1 && !near; ++ny) {
        for (int nx = -1; nx <= 1 && !near; ++nx) near = b.at(x + ox + nx, y + oy + ny);
      }
      unmatched += !near;
    }
  }
  return unmatched;
}

// Same glyph: about the same size and height above the baseline, and,
// with the ink boxes' corners put together and moved by up to two pixels
// either way, at most a tenth of the ink of either without ink of the
// other within one pixel. That forgives a stroke a pixel thicker or a
// shape a pixel off, not a missing dot, a mirror image or another arrow.
bool same_glyph(const bitmap& a, const bitmap& b) {
  box ba = ink_box(a), bb = ink_box(b);
  if (ba.empty() || bb.empty()) return ba.empty() && bb.empty();
  auto size_slack = [](int n) { return std::max(2, n / 8); };
  if (!close(ba.width(), bb.width(), size_slack(ba.width())) ||
      !close(ba.height(), bb.height(), size_slack(ba.height())) ||
      !close(ba.bottom, bb.bottom, 3)) {
    return false;
  }
  const int ink_a = ink_count(a), ink_b = ink_count(b);
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int ox = bb.left - ba.left + dx, oy = bb.top - ba.top + dy;
      // a's pixel (x, y) lies on b's (x + ox, y + oy), and back.
      if (unmatched_ink(a, ba, b, ox, oy) * 10 <= ink_a &&
          unmatched_ink(b, bb, a, -ox, -oy) * 10 <= ink_b) {
        return true;
      }
    }
  }
  return false;
}

struct page {
  std::string file;
  std::string code;
  std::string kind;
};

std::string page_file(const std::string& prefix, int number) {
  for (int width = 1; width <= 6; ++width) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", width, number);
    std::string name = prefix + "-" + digits + ".pgm";
    if (std::ifstream(name)) return name;
  }
  return prefix + "-" + std::to_string(number) + ".pgm";
}

std::vector<page> read_pages(const std::string& list, const std::string& prefix) {
  std::vector<page> pages;
  std::ifstream in(list);
  int number = 0;
  std::string code, kind;
  while (in >> number >> code >> kind) pages.push_back({page_file(prefix, number), code, kind});
  return pages;
}

std::string kind_class(const std::string& kind) {
  return kind == "outside" || kind == "text" ? "text" : "math";
}

struct accepted_list {
  std::set<std::string> keys;  // "CODE class"
};

accepted_list read_accepted(const std::string& path) {
  accepted_list list;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, which;
    fields >> code >> which;
    // U+XXXX, or a range U+XXXX..U+YYYY
    if (code.rfind("U+", 0) != 0) continue;
    std::size_t dots = code.find("..U+");
    int first = std::stoi(code.substr(2, dots == std::string::npos ? std::string::npos : dots - 2), nullptr, 16);
    int last = dots == std::string::npos ? first : std::stoi(code.substr(dots + 4), nullptr, 16);
    for (int c = first; c <= last && c - first < 0x1000; ++c) {
      char hex[16];
      std::snprintf(hex, sizeof hex, c > 0xFFFF ? "%05X" : "%04X", c);
      list.keys.insert(std::string(hex) + " " + which);
    }
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("glyph_compare");
  if (argc < 6 || argc % 2 != 0) {
    report("usage: glyph_compare ACCEPTED PROOF_PAGES PROOF_PREFIX REFERENCE_PAGES REFERENCE_PREFIX ...");
    return 2;
  }
  const accepted_list accepted = read_accepted(argv[1]);
  const std::vector<page> proof = read_pages(argv[2], argv[3]);
  // code -> reference class (text, math) -> bitmap file
  std::map<std::string, std::map<std::string, std::string>> references;
  for (int i = 4; i + 1 < argc; i += 2) {
    for (const page& p : read_pages(argv[i], argv[i + 1])) references[p.code].emplace(p.kind, p.file);
  }
  if (proof.empty()) {
    report("no proof pages");
    return 1;
  }

  // References are looked at again and again, the proof's pages once.
  std::map<std::string, bitmap> loaded;
  auto load = [&](const std::string& file) -> const bitmap* {
    auto it = loaded.find(file);
    if (it == loaded.end()) {
      std::optional<bitmap> b = read_pgm(file);
      if (!b) return nullptr;
      it = loaded.emplace(file, std::move(*b)).first;
    }
    return &it->second;
  };

  int comparisons = 0, matching = 0, unreadable = 0;
  std::set<std::string> differing_accepted, compared;
  std::vector<std::string> failures;
  int inked = 0;
  for (const page& p : proof) {
    const std::string own_class = kind_class(p.kind);
    const std::string key = p.code + " " + own_class;
    const std::optional<bitmap> mine = read_pgm(p.file);
    if (!mine) {
      ++unreadable;
      continue;
    }
    auto refs = references.find(p.code);
    if (refs == references.end()) {
      // No reference: the character must at least set something.
      ++inked;
      compared.insert(key);
      if (!ink_box(*mine).empty()) continue;
      if (accepted.keys.count(key)) {
        differing_accepted.insert(key);
      } else {
        failures.push_back("U+" + p.code + " " + p.kind + ": sets nothing (" + p.file + ")");
      }
      continue;
    }
    const std::string other_class = own_class == "text" ? "math" : "text";
    std::vector<std::string> candidates;
    for (const std::string& c : {own_class, other_class}) {
      auto file = refs->second.find(c);
      if (file != refs->second.end()) candidates.push_back(file->second);
    }
    ++comparisons;
    bool matched = false;
    for (const std::string& file : candidates) {
      const bitmap* theirs = load(file);
      if (!theirs) {
        ++unreadable;
        continue;
      }
      if (same_glyph(*mine, *theirs)) matched = true;
    }
    compared.insert(key);
    if (matched) {
      ++matching;
    } else if (accepted.keys.count(key)) {
      differing_accepted.insert(key);
    } else {
      failures.push_back("U+" + p.code + " " + p.kind + ": another glyph than the reference (" +
                         p.file + ")");
    }
  }
  std::vector<std::string> stale;
  for (const std::string& key : accepted.keys) {
    if (compared.count(key) && !differing_accepted.count(key)) stale.push_back(key);
  }

  std::cout << "glyph comparisons: " << comparisons << " (character and region kind with a reference glyph)\n"
            << "matching the reference: " << matching << "\n"
            << "without a reference, checked for ink: " << inked << "\n"
            << "accepted differences: " << differing_accepted.size() << " (characters and kind classes, "
            << accepted.keys.size() << " listed)\n"
            << "differences not accepted: " << failures.size() << "\n";
  for (const std::string& f : failures) std::cout << "  " << f << "\n";
  for (const std::string& key : stale) std::cout << "  listed as different but matching: U+" << key << "\n";
  if (unreadable) std::cout << "unreadable bitmaps: " << unreadable << "\n";
  return failures.empty() && stale.empty() && unreadable == 0 ? 0 : 1;
}
