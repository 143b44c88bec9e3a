// A small PDF writer: pages of text in the standard Courier fonts and of
// strokes and filled rectangles, written as one uncompressed PDF 1.4 file
// with a correct cross-reference table. Text bytes are code page 437; the
// fonts carry an encoding that maps its letters to their glyphs.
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

class PdfDocument {
 public:
  explicit PdfDocument(PaperSize paper) : paper_(paper) {}
  PaperSize paper() const { return paper_; }

  // Starts a new page; the drawing calls below go to it.
  void begin_page();
  size_t page_count() const { return pages_.size(); }

  // Text at baseline (x, y): size in points, horizontal scaling in percent
  // (100: the font's own widths).
  void text(double x, double y, double size, double scale, bool bold, std::string_view cp437);
  void line(double x1, double y1, double x2, double y2, double width);
  // A filled rectangle, gray 0 (black) to 1 (white).
  void rect(double x, double y, double w, double h, double gray);

  // The whole file.
  std::string bytes() const;

 private:
  PaperSize paper_;
  std::vector<std::string> pages_;  // content streams
};

// A PDF string literal of bytes: ( ) and \ escaped, bytes outside the
// printable ASCII range written as octal escapes.
std::string pdf_string(std::string_view bytes);

}  // namespace kv
