// Test support: reads back the PDF files the PDF device writes through the
// host's PDF tools (qpdf, and poppler's pdfinfo, pdffonts, pdftotext and
// pdftoppm, which scripts/deps.sh installs for the tests): the words of each
// page with their boxes, rebuilt into the lines of the character grid they
// were laid out on, and pages rendered as grayscale images.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "print/pdf_pages.h"

namespace kv::test {

// What a shell command writes to its standard output; a failing status
// adds a line saying so.
inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) out += "\n(exit status not 0)";
  }
  return out;
}

// Whether the tools are there; a test that needs them fails without them.
inline bool pdf_tools_installed() {
  const bool found =
      run("command -v qpdf pdfinfo pdffonts pdftotext pdftoppm").find("not 0") == std::string::npos;
  if (!found) ADD_FAILURE() << "qpdf or poppler-utils missing: scripts/deps.sh installs them";
  return found;
}

inline std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A word as pdftotext finds it: its box in points from the page's top left
// corner, its characters as code page 437 bytes.
struct PdfWord {
  double x0, y0, x1, y1;
  std::string text;
};

struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};

// UTF-8 as code page 437 (ASCII, line ends included, as it is); a
// character the code page lacks becomes '?'.
inline std::string utf8_to_cp437(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t g = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < s.size(); ++k)
      g = g << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    const uint8_t c = g < 0x80 ? static_cast<uint8_t>(g) : unicode_to_cp437(g);
    out += c ? static_cast<char>(c) : '?';
    i += n;
  }
  return out;
}

inline std::string xml_unescape(const std::string& s) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    for (const auto& [name, c] : kEntities) {
      const std::string n = name;
      if (s.compare(i, n.size(), n) == 0) {
        out += c;
        i += n.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += s[i++];
  }
  return out;
}

// The pages of a file and their words (pdftotext -bbox).
inline std::vector<PdfPage> read_words(const std::string& path) {
  std::vector<PdfPage> pages;
  const std::string html = run("pdftotext -bbox '" + path + "' - 2>&1");
  const std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  const std::regex word(
      R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*)</word>)re");
  size_t at = 0;
  while (at < html.size()) {
    const size_t nl = html.find('\n', at);
    const std::string line = html.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? html.size() : nl + 1;
    std::smatch m;
    if (std::regex_search(line, m, page)) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (std::regex_search(line, m, word)) {
      if (pages.empty()) {
        ADD_FAILURE() << "a word before the first page";
        continue;
      }
      pages.back().words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                    std::stod(m[4]), utf8_to_cp437(xml_unescape(m[5]))});
    }
  }
  return pages;
}

// The width of a character cell on a page of `columns` characters.
inline double cell_width(PaperSize paper, uint32_t columns) {
  return (paper.width - 2 * kPdfMargin) / columns;
}

// The text of a page on its grid of `feeds` lines and `columns` characters:
// one string per line, trailing blanks dropped, trailing empty lines too.
// Every word must start on a cell's left edge and, in a monospaced font,
// be one cell wide a character.
inline std::vector<std::string> page_text(const PdfPage& page, PaperSize paper, uint32_t feeds,
                                          uint32_t columns = 80, bool monospaced = true) {
  const double pitch = (paper.height - 2 * kPdfMargin) / feeds;
  const double cw = cell_width(paper, columns);
  std::vector<std::string> rows(feeds);
  for (const PdfWord& w : page.words) {
    const double mid = (w.y0 + w.y1) / 2;
    const auto row = static_cast<size_t>(std::floor((mid - kPdfMargin) / pitch));
    const double col = (w.x0 - kPdfMargin) / cw;
    EXPECT_NEAR(col, std::round(col), 0.02) << "off its cell: " << w.text;
    if (monospaced) {
      EXPECT_NEAR(w.x1 - w.x0, cw * static_cast<double>(w.text.size()), 0.02 * cw)
          << "not one cell a character: " << w.text;
    }
    if (row >= rows.size() || col < -0.5) {
      ADD_FAILURE() << "text outside the page: " << w.text;
      continue;
    }
    const auto c = static_cast<size_t>(std::lround(col));
    std::string& s = rows[row];
    if (s.size() < c + w.text.size()) s.resize(c + w.text.size(), ' ');
    s.replace(c, w.text.size(), w.text);
  }
  for (std::string& s : rows)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Plain text cut into pages at form feeds and every `feeds` lines, in the
// form page_text gives.
inline std::vector<std::vector<std::string>> text_pages(const std::string& text, uint32_t feeds) {
  std::vector<std::vector<std::string>> pages(1, std::vector<std::string>(1));
  for (const char c : text) {
    const bool fresh = pages.back().size() == 1 && pages.back()[0].empty();
    if (c == '\f') {
      if (!fresh) pages.emplace_back(1);  // as the device: nothing to end on a fresh page
    } else if (c == '\n') {
      if (pages.back().size() == feeds)
        pages.emplace_back(1);
      else
        pages.back().emplace_back();
    } else {
      pages.back().back() += c;
    }
  }
  for (auto& p : pages) {
    for (std::string& s : p)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!p.empty() && p.back().empty()) p.pop_back();
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// A grayscale image of the PGM (P5) form pdftoppm writes.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return static_cast<unsigned char>(
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
  }
};

inline Gray read_pgm(const std::string& bytes) {
  Gray g;
  int max = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &max, &used) != 3 ||
      max != 255)
    return {};
  g.pixels = bytes.substr(static_cast<size_t>(used) + 1);
  if (g.pixels.size() != static_cast<size_t>(g.width) * static_cast<size_t>(g.height)) return {};
  return g;
}

// One page of a file rendered at `dpi` (pdftoppm, anti-aliased gray), or
// the part of it `width` by `height` points from its top left corner.
inline Gray render_page(const std::string& path, int page, int dpi, double width = 0,
                        double height = 0) {
  const std::string p = std::to_string(page);
  std::string crop;
  if (width > 0 && height > 0)
    crop = " -x 0 -y 0 -W " + std::to_string(std::lround(width * dpi / 72)) + " -H " +
           std::to_string(std::lround(height * dpi / 72));
  run("pdftoppm -f " + p + " -l " + p + " -r " + std::to_string(dpi) + crop +
      " -gray -singlefile '" + path + "' rendered 2>&1");
  Gray g = read_pgm(file_bytes("rendered.pgm"));
  std::remove("rendered.pgm");
  return g;
}

}  // namespace kv::test
