// A PDF document of pages of monospaced text, strokes and filled
// rectangles, rendered by cairo. Text bytes are code page 437; they are
// drawn in DejaVu Sans Mono (its bold face for bold), found through
// fontconfig and embedded in the file as a subset, so every viewer shows
// the same glyphs. Where that family is not installed, fontconfig's
// monospace font takes its place, stretched to the same advance so that
// text keeps to its cells; where no font at all is found, pages carry
// their strokes and rectangles but no text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Page sizes in points (1/72 inch).
struct PaperSize {
  double width;
  double height;
};
constexpr PaperSize kPaperA4{595.28, 841.89};
constexpr PaperSize kPaperLetter{612.0, 792.0};

// The font family text is drawn in.
constexpr const char* kPdfFontFamily = "DejaVu Sans Mono";
// Its advance as a part of the font size: 1233 of its 2048 units.
constexpr double kPdfFontAdvance = 1233.0 / 2048.0;

class PdfDocument {
 public:
  // family: the font family to look for (tests name a missing one).
  explicit PdfDocument(PaperSize paper, std::string family = kPdfFontFamily)
      : paper_(paper), family_(std::move(family)) {}
  PaperSize paper() const { return paper_; }

  // Starts a new page; the drawing calls below go to it. Coordinates are
  // in points from the bottom left corner of the page.
  void begin_page();
  size_t page_count() const { return pages_.size(); }

  // Text at baseline (x, y): size in points, horizontal scaling in percent
  // (100: kPdfFontAdvance of the size per character).
  void text(double x, double y, double size, double scale, bool bold, std::string_view cp437);
  void line(double x1, double y1, double x2, double y2, double width);
  // A filled rectangle, gray 0 (black) to 1 (white).
  void rect(double x, double y, double w, double h, double gray);

  // The whole file, rendered afresh on each call (a document of no page
  // has one blank page); empty when cairo fails (out of memory). The same
  // drawing gives the same bytes: the file carries no creation date.
  std::string bytes() const;

 private:
  enum class Kind : uint8_t { kText, kLine, kRect };
  struct Op {
    Kind kind;
    bool bold;
    double a, b, c, d, e;  // text: x y size scale; line: x1 y1 x2 y2 width; rect: x y w h gray
    std::string text;      // code page 437
  };

  PaperSize paper_;
  std::string family_;
  std::vector<std::vector<Op>> pages_;
};

}  // namespace kv
