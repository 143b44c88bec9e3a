// The PDF device of the print job: it takes the report's characters before
// any translation into printer codes and lays them out on A4 or Letter
// pages in a monospaced font. The line-drawing characters become strokes that join
// from cell to cell, underline and bold follow the attribute characters,
// and pages are cut where the report's page geometry puts them: at a form
// feed among a code's bytes, and every page length of line feeds (the page
// length and width of the printer definition's section whose code was sent
// last; a sheet of several joined pages thus becomes that many pages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/printer.h"
#include "print/pdf_document.h"
#include "print/printer.h"

namespace kv {

// White space around the printed area of a page, in points.
constexpr double kPdfMargin = 36.0;

// The paper of the user's locale.
PaperSize locale_paper();

class PdfPages final : public PageDevice {
 public:
  // Creates (or empties) the file; ok() tells whether that worked.
  PdfPages(std::string path, PaperSize paper);
  bool ok() const { return file_.ok(); }

  void put(char c) override;
  void new_line(uint32_t feeds) override;
  void code(const PrinterCode& code) override;
  // Writes the document (nothing is kept when no page holds anything).
  bool finish(bool discard) override;
  int last_error() const override { return render_error_ ? render_error_ : file_.last_error(); }
  int page_count() const override { return static_cast<int>(filled_pages()); }

  // The document as it stands (tests, benchmarks).
  std::string document() const;

 private:
  struct Run {
    uint32_t x, y, width, height;  // units, feeds, per-character width, line height
    bool bold, underline;
    std::string text;
  };
  struct Cell {
    uint32_t x, y, width, height;
    uint8_t ch;
  };
  struct Page {
    uint32_t feeds = 0;   // page length in line feeds
    uint32_t width = 0;   // printable width in horizontal units
    uint32_t extent = 0;  // rightmost unit used
    std::vector<Run> runs;
    std::vector<Cell> cells;
    bool empty() const { return runs.empty() && cells.empty(); }
  };

  void start_page();
  void end_page();
  void render(PdfDocument& doc, const Page& page) const;
  // The pages up to the last that holds anything.
  size_t filled_pages() const;

  FilePrinter file_;
  PaperSize paper_;
  std::vector<Page> pages_;  // the last one is being filled
  uint32_t page_feeds_, page_width_;
  uint32_t x_ = 0, y_ = 0;
  bool bold_ = false, underline_ = false;
  bool written_ = false;
  int render_error_ = 0;  // ENOMEM when cairo could not render the pages
};

}  // namespace kv
