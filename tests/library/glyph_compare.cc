// Compares the glyphs of the proof with those of the references, page by
// page, as bitmaps (binary PGM files from pdftoppm -gray).
//
// Usage: glyph_compare ACCEPTED PROOF_PAGES PROOF_PREFIX
//                      REFERENCE_PAGES REFERENCE_PREFIX [...]
//                      [--opentype REFERENCE_PAGES REFERENCE_PREFIX]
//
// A pages file lists "PAGE CODE KIND" a line; the bitmap of page N is
// PREFIX-N.pgm, N zero-padded as pdftoppm does. The references before
// --opentype are LaTeX's own (KIND text or math), those after it glyphs
// of OpenType fonts (KIND the font's tag). A character in a text kind
// (outside, text) is compared with its text reference, else its math one;
// in a math kind (math, text-math) the other way round; it matches when
// it looks like either. A character that LaTeX cannot set is compared
// with the OpenType glyphs, as the same character in another font, and
// matches when it is like one of them; one that no font has must at
// least set some ink. ACCEPTED lists "U+CODE text|math|both reason" (or a
// range U+CODE..U+CODE) for the differences that are right, and for
// wrong shapes not yet mended, whose reason begins "to fix"; a listed
// difference that is compared with a reference and no longer differs is
// reported too, so the list stays true.
#include <algorithm>
#include <cmath>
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

struct box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// A page's ink, kept only around its ink box, in the page's coordinates.
struct bitmap {
  box ink_box;
  int ink_count = 0;
  int left = 0, top = 0, width = 0, height = 0;  // what is kept
  std::vector<unsigned char> ink, near;          // near: ink within one pixel
  bool get(const std::vector<unsigned char>& plane, int x, int y) const {
    x -= left, y -= top;
    return x >= 0 && y >= 0 && x < width && y < height && plane[y * width + x];
  }
  bool at(int x, int y) const { return get(ink, x, y); }
  bool near_at(int x, int y) const { return get(near, x, y); }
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
  bitmap b;
  box& r = b.ink_box;
  r = {width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[y * width + x] >= 128) continue;
      ++b.ink_count;
      r.left = std::min(r.left, x), r.right = std::max(r.right, x);
      r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
    }
  }
  if (r.empty()) return b;
  // The ink box and a blank margin of two pixels, room for the near plane.
  b.left = r.left - 2, b.top = r.top - 2, b.width = r.width() + 4, b.height = r.height() + 4;
  b.ink.assign(static_cast<std::size_t>(b.width) * b.height, 0);
  b.near = b.ink;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      if (pixels[y * width + x] >= 128) continue;
      b.ink[(y - b.top) * b.width + x - b.left] = 1;
      for (int ny = -1; ny <= 1; ++ny) {
        for (int nx = -1; nx <= 1; ++nx) b.near[(y - b.top + ny) * b.width + x - b.left + nx] = 1;
      }
    }
  }
  return b;
}

bool close(int a, int b, int slack) { return std::abs(a - b) <= slack; }

// Whether at most limit pixels of a's ink have none of b's within one
// pixel, with b moved by (ox, oy).
bool mostly_near(const bitmap& a, const bitmap& b, int ox, int oy, int limit) {
  const box& ba = a.ink_box;
  int unmatched = 0;
  for (int y = ba.top; y <= ba.bottom; ++y) {
    for (int x = ba.left; x <= ba.right; ++x) {
      if (a.at(x, y) && !b.near_at(x + ox, y + oy) && ++unmatched > limit) return false;
    }
  }
  return true;
}

// Same glyph: about the same size and height above the baseline, and,
// with the ink boxes' corners put together and moved by up to two pixels
// either way, at most a tenth of the ink of either without ink of the
// other within one pixel. That forgives a stroke a pixel thicker or a
// shape a pixel off, not a missing dot, a mirror image or another arrow.
bool same_glyph(const bitmap& a, const bitmap& b) {
  const box &ba = a.ink_box, &bb = b.ink_box;
  if (ba.empty() || bb.empty()) return ba.empty() && bb.empty();
  auto size_slack = [](int n) { return std::max(2, n / 8); };
  if (!close(ba.width(), bb.width(), size_slack(ba.width())) ||
      !close(ba.height(), bb.height(), size_slack(ba.height())) ||
      !close(ba.bottom, bb.bottom, 3)) {
    return false;
  }
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int ox = bb.left - ba.left + dx, oy = bb.top - ba.top + dy;
      // a's pixel (x, y) lies on b's (x + ox, y + oy), and back.
      if (mostly_near(a, b, ox, oy, a.ink_count / 10) && mostly_near(b, a, -ox, -oy, b.ink_count / 10)) {
        return true;
      }
    }
  }
  return false;
}

// The same character in another font (the OpenType references). Fonts
// differ in proportions, stroke weight, serifs and the size of arrow
// heads; another character differs in its parts. So: the same number of
// ink pieces and of holes, proportions and size within a factor of 1.6,
// the middle's height within a third of the size, and, with both ink
// boxes stretched to a 48 x 48 grid, at most 5% of either's ink and no
// patch of more than 20 cells farther than four cells (four pixels for a
// small glyph) and two pixels from the other's ink: a missing stem, a
// second feather, a bar that sticks out of a circle, a slant or a loop of
// its own. Set on the characters that have both a reference from LaTeX's
// tables and an OpenType one (83% of them pass; polytonic Greek, box
// drawing and cm-super's Cyrillic fail on design) and on the wrong shapes
// that proof_checks.sh sets, which all fail; five pixels would let a
// one-feathered arrow-tail and a slanted kappa pass.
constexpr int grid = 48;
// In chamfer steps, 3 a cell: four cells, and for a small glyph at
// least four pixels, which its stretching makes more cells.
int near_distance(int size) { return 3 * std::max(4, 4 * grid / size); }
// A glyph a few pixels wide or high is stretched most across that
// side, where four cells are less than a pixel: ink within two of the
// glyph's own pixels is near as well.
constexpr float near_pixels = 2;
constexpr int far_ink_per_mille = 50;
constexpr int far_patch_cells = 20;
constexpr int smallest_piece = 12;  // pixels: less is a rendering speck

struct shape {
  box ink;
  int pieces = 0, holes = 0;
  std::vector<bool> cells;               // grid x grid, row by row
  std::vector<unsigned short> distance;  // to the nearest ink cell, chamfer 3-4
  std::vector<float> pixel_distance;     // the same in the glyph's pixels
  int cell_count = 0;
};

// Ink pieces (8-connected) and holes (4-connected blank not open to the
// ink box's surroundings), within the box and a blank margin of one pixel.
void count_pieces(const bitmap& b, shape& s) {
  const int left = s.ink.left - 1, top = s.ink.top - 1;
  const int w = s.ink.width() + 2, h = s.ink.height() + 2;
  std::vector<unsigned char> ink(static_cast<std::size_t>(w) * h), seen(ink.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ink[y * w + x] = b.at(left + x, top + y);
  }
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (seen[start]) continue;
    const bool is_ink = ink[start];
    int size = 0;
    bool open = false;
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back(), x = i % w, y = i / w;
      stack.pop_back();
      ++size;
      open |= x == 0 || y == 0 || x == w - 1 || y == h - 1;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!is_ink && dx != 0 && dy != 0)) continue;
          const int nx = x + dx, ny = y + dy, n = ny * w + nx;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[n] || ink[n] != is_ink) continue;
          seen[n] = 1;
          stack.push_back(n);
        }
      }
    }
    if (size < smallest_piece) continue;
    if (is_ink) {
      ++s.pieces;
    } else if (!open) {
      ++s.holes;
    }
  }
}

shape normalised(const bitmap& b) {
  const unsigned short far = 60000;
  shape s{b.ink_box, 0, 0, std::vector<bool>(grid * grid), std::vector<unsigned short>(grid * grid, far),
          std::vector<float>(grid * grid, far), 0};
  if (s.ink.empty()) return s;
  count_pieces(b, s);
  // Sums of ink over [0, x) x [0, y) of the box.
  const int w = s.ink.width(), h = s.ink.height();
  std::vector<int> sums(static_cast<std::size_t>(w + 1) * (h + 1));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      sums[(y + 1) * (w + 1) + x + 1] = b.at(s.ink.left + x, s.ink.top + y) + sums[y * (w + 1) + x + 1] +
                                        sums[(y + 1) * (w + 1) + x] - sums[y * (w + 1) + x];
    }
  }
  auto span = [](int cell, int size, int& from, int& to) {
    from = cell * size / grid;
    to = std::max(from + 1, (cell + 1) * size / grid);
  };
  for (int gy = 0; gy < grid; ++gy) {
    int y0, y1;
    span(gy, h, y0, y1);
    for (int gx = 0; gx < grid; ++gx) {
      int x0, x1;
      span(gx, w, x0, x1);
      int inked = sums[y1 * (w + 1) + x1] - sums[y0 * (w + 1) + x1] - sums[y1 * (w + 1) + x0] +
                  sums[y0 * (w + 1) + x0];
      // a quarter of the cell: a thin stroke survives the shrinking
      bool on = inked * 4 >= (x1 - x0) * (y1 - y0);
      s.cells[gy * grid + gx] = on;
      s.cell_count += on;
      if (on) s.distance[gy * grid + gx] = 0, s.pixel_distance[gy * grid + gx] = 0;
    }
  }
  // Chamfer distances in two passes: 3 a cell and 4 a diagonal one, and
  // in pixels, a cell being w / grid pixels wide and h / grid high.
  const float across = static_cast<float>(w) / grid, down = static_cast<float>(h) / grid,
              diagonal = std::sqrt(across * across + down * down);
  auto relax = [&](int x, int y, int dx, int dy, int step) {
    int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= grid || ny >= grid) return;
    unsigned short& d = s.distance[y * grid + x];
    d = static_cast<unsigned short>(std::min<int>(d, s.distance[ny * grid + nx] + step));
    float& p = s.pixel_distance[y * grid + x];
    p = std::min(p, s.pixel_distance[ny * grid + nx] + (dx == 0 ? down : dy == 0 ? across : diagonal));
  };
  for (int y = 0; y < grid; ++y) {
    for (int x = 0; x < grid; ++x) {
      relax(x, y, -1, 0, 3), relax(x, y, 0, -1, 3), relax(x, y, -1, -1, 4), relax(x, y, 1, -1, 4);
    }
  }
  for (int y = grid - 1; y >= 0; --y) {
    for (int x = grid - 1; x >= 0; --x) {
      relax(x, y, 1, 0, 3), relax(x, y, 0, 1, 3), relax(x, y, 1, 1, 4), relax(x, y, -1, 1, 4);
    }
  }
  return s;
}

// Whether a's ink lies near b's: few far cells, in no large patch.
bool near_ink(const shape& a, const shape& b, int limit) {
  std::vector<bool> far(grid * grid);
  int far_count = 0;
  for (int i = 0; i < grid * grid; ++i) {
    far[i] = a.cells[i] && b.distance[i] > limit && b.pixel_distance[i] > near_pixels;
    far_count += far[i];
  }
  if (far_count * 1000 > far_ink_per_mille * a.cell_count) return false;
  std::vector<int> stack;
  for (int start = 0; start < grid * grid; ++start) {
    if (!far[start]) continue;
    int patch = 0;
    far[start] = false;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back(), x = i % grid, y = i / grid;
      stack.pop_back();
      if (++patch > far_patch_cells) return false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy, n = ny * grid + nx;
          if (nx < 0 || ny < 0 || nx >= grid || ny >= grid || !far[n]) continue;
          far[n] = false;
          stack.push_back(n);
        }
      }
    }
  }
  return true;
}

bool same_shape(const shape& a, const shape& b) {
  if (a.ink.empty() || b.ink.empty()) return a.ink.empty() && b.ink.empty();
  if (a.pieces != b.pieces || a.holes != b.holes) return false;
  auto within = [](double x, double y) { return x <= y * 1.6 && y <= x * 1.6; };
  // Eight pixels of slack keep a hairline's proportions from counting.
  const double aspect_a = (a.ink.width() + 8.0) / (a.ink.height() + 8.0),
               aspect_b = (b.ink.width() + 8.0) / (b.ink.height() + 8.0);
  const int size_a = std::max(a.ink.width(), a.ink.height()),
            size_b = std::max(b.ink.width(), b.ink.height());
  const double middle_a = (a.ink.top + a.ink.bottom) / 2.0, middle_b = (b.ink.top + b.ink.bottom) / 2.0;
  if (!within(aspect_a, aspect_b) || !within(size_a, size_b) ||
      std::abs(middle_a - middle_b) > std::max(size_a, size_b) / 3.0) {
    return false;
  }
  const int near = near_distance(std::max(size_a, size_b));
  return near_ink(a, b, near) && near_ink(b, a, near);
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
  std::set<std::string> to_fix;  // those whose reason begins "to fix"
};

accepted_list read_accepted(const std::string& path) {
  accepted_list list;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, which, reason;
    fields >> code >> which >> std::ws;
    std::getline(fields, reason);
    // U+XXXX, or a range U+XXXX..U+YYYY
    if (code.rfind("U+", 0) != 0) continue;
    std::size_t dots = code.find("..U+");
    int first = std::stoi(code.substr(2, dots == std::string::npos ? std::string::npos : dots - 2), nullptr, 16);
    int last = dots == std::string::npos ? first : std::stoi(code.substr(dots + 4), nullptr, 16);
    for (int c = first; c <= last && c - first < 0x1000; ++c) {
      char hex[16];
      std::snprintf(hex, sizeof hex, c > 0xFFFF ? "%05X" : "%04X", c);
      for (const std::string& kind_class : {std::string("text"), std::string("math")}) {
        if (which != kind_class && which != "both") continue;
        list.keys.insert(std::string(hex) + " " + kind_class);
        if (reason.rfind("to fix", 0) == 0) list.to_fix.insert(std::string(hex) + " " + kind_class);
      }
    }
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("glyph_compare");
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> opentype_args;
  auto marker = std::find(args.begin(), args.end(), "--opentype");
  if (marker != args.end()) {
    opentype_args.assign(marker + 1, args.end());
    args.erase(marker, args.end());
  }
  if (args.size() < 5 || args.size() % 2 != 1 || opentype_args.size() % 2 != 0) {
    report("usage: glyph_compare ACCEPTED PROOF_PAGES PROOF_PREFIX REFERENCE_PAGES REFERENCE_PREFIX ... "
           "[--opentype REFERENCE_PAGES REFERENCE_PREFIX ...]");
    return 2;
  }
  const accepted_list accepted = read_accepted(args[0]);
  const std::vector<page> proof = read_pages(args[1], args[2]);
  // code -> reference class (text, math) -> bitmap file
  std::map<std::string, std::map<std::string, std::string>> references;
  for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
    for (const page& p : read_pages(args[i], args[i + 1])) references[p.code].emplace(p.kind, p.file);
  }
  // code -> the bitmap files of the fonts that have it
  std::map<std::string, std::vector<std::string>> opentype;
  for (std::size_t i = 0; i + 1 < opentype_args.size(); i += 2) {
    for (const page& p : read_pages(opentype_args[i], opentype_args[i + 1])) {
      opentype[p.code].push_back(p.file);
    }
  }
  if (proof.empty()) {
    report("no proof pages");
    return 1;
  }

  // References are looked at again and again, the proof's pages once.
  int unreadable = 0;
  std::map<std::string, bitmap> loaded;
  auto load = [&](const std::string& file) -> const bitmap* {
    auto it = loaded.find(file);
    if (it == loaded.end()) {
      std::optional<bitmap> b = read_pgm(file);
      if (!b) {
        ++unreadable;
        return nullptr;
      }
      it = loaded.emplace(file, std::move(*b)).first;
    }
    return &it->second;
  };
  std::map<std::string, shape> shapes;
  auto load_shape = [&](const std::string& file) -> const shape* {
    auto it = shapes.find(file);
    if (it == shapes.end()) {
      const bitmap* b = load(file);
      if (!b) return nullptr;
      it = shapes.emplace(file, normalised(*b)).first;
    }
    return &it->second;
  };
  auto like_opentype = [&](const shape& mine, const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
      const shape* theirs = load_shape(file);
      return theirs && same_shape(mine, *theirs);
    });
  };

  int latex_comparisons = 0, opentype_comparisons = 0, matching = 0;
  std::set<std::string> unreferenced;
  std::set<std::string> differing_accepted, compared;
  std::vector<std::string> failures;
  for (const page& p : proof) {
    const std::string own_class = kind_class(p.kind);
    const std::string key = p.code + " " + own_class;
    const std::optional<bitmap> mine = read_pgm(p.file);
    if (!mine) {
      ++unreadable;
      continue;
    }
    auto refs = references.find(p.code);
    auto fonts = opentype.find(p.code);
    // Only a reference glyph shows that a listed difference is gone.
    if (refs != references.end() || fonts != opentype.end()) compared.insert(key);
    bool matched = false;
    std::string against;
    if (refs != references.end()) {
      ++latex_comparisons;
      against = "another glyph than the reference";
      const std::string other_class = own_class == "text" ? "math" : "text";
      for (const std::string& c : {own_class, other_class}) {
        auto file = refs->second.find(c);
        if (file == refs->second.end()) continue;
        const bitmap* theirs = load(file->second);
        if (theirs && same_glyph(*mine, *theirs)) matched = true;
      }
    } else if (fonts != opentype.end()) {
      ++opentype_comparisons;
      against = "another shape than the OpenType references";
      matched = like_opentype(normalised(*mine), fonts->second);
      for (const std::string& file : fonts->second) against += " " + file;
    } else {
      unreferenced.insert(p.code);
      against = "sets nothing";
      matched = !mine->ink_box.empty();
    }
    if (matched) {
      matching += refs != references.end() || fonts != opentype.end();
    } else if (accepted.keys.count(key)) {
      differing_accepted.insert(key);
    } else {
      failures.push_back("U+" + p.code + " " + p.kind + ": " + against + " (" + p.file + ")");
    }
  }
  std::vector<std::string> stale;
  for (const std::string& key : accepted.keys) {
    if (compared.count(key) && !differing_accepted.count(key)) stale.push_back(key);
  }
  // The OpenType comparison's own check: where LaTeX's tables set a
  // character too, its glyph should be like one of the fonts'.
  int both = 0, alike = 0;
  for (const auto& [code, files] : opentype) {
    auto refs = references.find(code);
    if (refs == references.end()) continue;
    ++both;
    alike += std::any_of(refs->second.begin(), refs->second.end(), [&](const auto& ref) {
      const shape* theirs = load_shape(ref.second);
      return theirs && like_opentype(*theirs, files);
    });
  }

  std::cout << "glyph comparisons: " << latex_comparisons + opentype_comparisons
            << " (character and region kind with a reference glyph: " << latex_comparisons << " from LaTeX's, "
            << opentype_comparisons << " from OpenType fonts)\n"
            << "matching the reference: " << matching << "\n"
            << "characters without a reference glyph in any font, checked for ink: " << unreferenced.size();
  for (const std::string& code : unreferenced) std::cout << " U+" << code;
  std::cout << "\n"
            << "accepted differences: " << differing_accepted.size() << " (characters and kind classes, "
            << accepted.keys.size() << " listed, " << accepted.to_fix.size() << " of them wrong shapes still to fix)\n"
            << "differences not accepted: " << failures.size() << "\n";
  for (const std::string& f : failures) std::cout << "  " << f << "\n";
  for (const std::string& key : stale) std::cout << "  listed as different but matching: U+" << key << "\n";
  if (!opentype.empty()) {
    std::cout << "OpenType glyphs like LaTeX's own, where both set a character: " << alike << " of " << both
              << "\n";
  }
  if (unreadable) std::cout << "unreadable bitmaps: " << unreadable << "\n";
  return failures.empty() && stale.empty() && unreadable == 0 ? 0 : 1;
}
