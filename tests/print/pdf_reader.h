// Test support: reads back the PDF files the PDF device writes. It checks
// the file's structure the way a viewer finds its way through it (the
// cross-reference table, the trailer, the page tree, stream lengths) and
// recovers each page's text on the character grid it was laid out on, and
// its strokes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "print/pdf_pages.h"

namespace kv::test {

struct PdfStroke {
  double x1, y1, x2, y2;
};

struct PdfRun {
  int font;  // 1 regular, 2 bold
  double size, scale, x, y;
  std::string text;  // the bytes shown, escapes undone
};

struct PdfPage {
  std::string media;  // "[0 0 w h]"
  std::vector<PdfRun> runs;
  std::vector<PdfStroke> strokes;
};

struct PdfFile {
  std::vector<PdfPage> pages;
  size_t objects = 0;
};

inline std::string pdf_unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    if (s[i + 1] >= '0' && s[i + 1] <= '7') {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[++i];
    }
  }
  return out;
}

// Parses a file; every structural fault is a test failure.
inline PdfFile read_pdf(const std::string& bytes) {
  PdfFile f;
  EXPECT_EQ(bytes.rfind("%PDF-1.4\n", 0), 0u);
  const size_t sx = bytes.rfind("startxref\n");
  if (sx == std::string::npos) {
    ADD_FAILURE() << "no startxref";
    return f;
  }
  const size_t xref = std::stoul(bytes.substr(sx + 10));
  EXPECT_EQ(bytes.compare(bytes.size() - 6, 6, "%%EOF\n"), 0);
  if (bytes.compare(xref, 7, "xref\n0 ") != 0) {
    ADD_FAILURE() << "startxref does not point at the table";
    return f;
  }
  const size_t count = std::stoul(bytes.substr(xref + 7));
  const size_t table = bytes.find('\n', xref + 7) + 1;
  EXPECT_EQ(bytes.substr(table, 20), "0000000000 65535 f \n");
  std::map<size_t, std::string> objects;
  for (size_t i = 1; i < count; ++i) {
    const std::string entry = bytes.substr(table + 20 * i, 20);
    EXPECT_EQ(entry.substr(10), " 00000 n \n") << "entry " << i;
    const size_t off = std::stoul(entry.substr(0, 10));
    const std::string head = std::to_string(i) + " 0 obj\n";
    EXPECT_EQ(bytes.compare(off, head.size(), head), 0) << "object " << i << " not at " << off;
    const size_t end = bytes.find("\nendobj\n", off);
    objects[i] = bytes.substr(off + head.size(), end - off - head.size());
  }
  f.objects = count - 1;
  const std::string trailer = bytes.substr(table + 20 * count);
  EXPECT_EQ(trailer.rfind("trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>", 0), 0u);
  EXPECT_NE(objects[1].find("/Type /Catalog /Pages 2 0 R"), std::string::npos);

  // The page tree: its kids in order, each with its content stream.
  std::smatch m;
  const std::string& tree = objects[2];
  if (!std::regex_search(tree, m, std::regex(R"(/Kids \[([^\]]*)\] /Count (\d+))"))) {
    ADD_FAILURE() << "no page tree";
    return f;
  }
  const std::string kids = m[1];
  const size_t declared = std::stoul(m[2]);
  const std::regex ref(R"((\d+) 0 R)");
  for (auto it = std::sregex_iterator(kids.begin(), kids.end(), ref); it != std::sregex_iterator();
       ++it) {
    const std::string& page = objects[std::stoul((*it)[1])];
    PdfPage p;
    std::smatch pm;
    EXPECT_TRUE(std::regex_search(page, pm, std::regex(R"(/MediaBox (\[[^\]]*\]))")));
    p.media = pm[1];
    EXPECT_TRUE(std::regex_search(page, pm, std::regex(R"(/Contents (\d+) 0 R)")));
    const std::string& content = objects[std::stoul(pm[1])];
    EXPECT_TRUE(std::regex_search(content, pm, std::regex(R"(^<< /Length (\d+) >>\nstream\n)")));
    const size_t length = std::stoul(pm[1]);
    const size_t start = pm[0].length();
    EXPECT_EQ(content.size(), start + length + std::string("endstream").size()) << "stream length";
    const std::string stream = content.substr(start, length);
    const std::regex text(
        R"(^BT /F(\d) ([\d.]+) Tf ([\d.]+) Tz 1 0 0 1 ([\d.-]+) ([\d.-]+) Tm \((.*)\) Tj ET$)");
    const std::regex line(R"(^[\d.]+ w ([\d.-]+) ([\d.-]+) m ([\d.-]+) ([\d.-]+) l S$)");
    size_t at = 0;
    while (at < stream.size()) {
      const size_t nl = stream.find('\n', at);
      const std::string l = stream.substr(at, nl - at);
      at = nl + 1;
      std::smatch lm;
      if (std::regex_match(l, lm, text))
        p.runs.push_back({std::stoi(lm[1]), std::stod(lm[2]), std::stod(lm[3]), std::stod(lm[4]),
                          std::stod(lm[5]), pdf_unescape(lm[6])});
      else if (std::regex_match(l, lm, line))
        p.strokes.push_back(
            {std::stod(lm[1]), std::stod(lm[2]), std::stod(lm[3]), std::stod(lm[4])});
    }
    f.pages.push_back(std::move(p));
  }
  EXPECT_EQ(f.pages.size(), declared);
  return f;
}

// The text of a page on its grid of `feeds` lines of one line feed each:
// one string per line, trailing blanks dropped, trailing empty lines too.
inline std::vector<std::string> page_text(const PdfPage& page, PaperSize paper, uint32_t feeds) {
  const double pitch = (paper.height - 2 * kPdfMargin) / feeds;
  std::vector<std::string> rows(feeds);
  for (const PdfRun& r : page.runs) {
    const double cw = r.size * 0.6 * r.scale / 100;
    const auto row = static_cast<size_t>(std::floor((paper.height - kPdfMargin - r.y) / pitch));
    const auto col = static_cast<size_t>(std::lround((r.x - kPdfMargin) / cw));
    if (row >= rows.size()) {
      ADD_FAILURE() << "text below the page: " << r.text;
      continue;
    }
    std::string& s = rows[row];
    if (s.size() < col + r.text.size()) s.resize(col + r.text.size(), ' ');
    s.replace(col, r.text.size(), r.text);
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

}  // namespace kv::test
