#include "print/pdf_document.h"

#include <cstdio>

namespace kv {

namespace {

// Glyph names of code page 437 from 128 on, as the standard Courier fonts
// hold them; characters those fonts lack (the line-drawing and block
// characters, which are drawn as strokes, and most Greek letters) show as
// a question mark.
// clang-format off
constexpr const char* kUpperGlyphs[128] = {
  "Ccedilla", "udieresis", "eacute", "acircumflex", "adieresis", "agrave", "aring", "ccedilla",
  "ecircumflex", "edieresis", "egrave", "idieresis", "icircumflex", "igrave", "Adieresis", "Aring",
  "Eacute", "ae", "AE", "ocircumflex", "odieresis", "ograve", "ucircumflex", "ugrave",
  "ydieresis", "Odieresis", "Udieresis", "cent", "sterling", "yen", "question", "florin",
  "aacute", "iacute", "oacute", "uacute", "ntilde", "Ntilde", "ordfeminine", "ordmasculine",
  "questiondown", "question", "logicalnot", "onehalf", "onequarter", "exclamdown", "guillemotleft", "guillemotright",
  // 176..223
  "question", "question", "question", "bar", "question", "question", "question", "question",
  "question", "question", "bar", "question", "question", "question", "question", "question",
  "question", "question", "question", "question", "hyphen", "plus", "question", "question",
  "question", "question", "question", "question", "question", "equal", "question", "question",
  "question", "question", "question", "question", "question", "question", "question", "question",
  "question", "question", "question", "question", "question", "question", "question", "question",
  // 224..255
  "question", "germandbls", "question", "question", "question", "question", "mu", "question",
  "question", "question", "question", "question", "question", "question", "question", "question",
  "question", "plusminus", "question", "question", "question", "question", "divide", "question",
  "degree", "periodcentered", "periodcentered", "question", "question", "twosuperior", "question", "space",
};
// clang-format on

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string encoding_object() {
  std::string s = "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128";
  for (int i = 0; i < 128; ++i) {
    s += (i % 8 == 0) ? "\n/" : " /";
    s += kUpperGlyphs[i];
  }
  s += "] >>";
  return s;
}

}  // namespace

std::string pdf_string(std::string_view bytes) {
  std::string s = "(";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 32 || u >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", u);
      s += buf;
    } else {
      s += c;
    }
  }
  s += ')';
  return s;
}

void PdfDocument::begin_page() {
  pages_.emplace_back();
}

void PdfDocument::text(double x, double y, double size, double scale, bool bold,
                       std::string_view cp437) {
  if (pages_.empty()) begin_page();
  std::string& p = pages_.back();
  p += "BT /";
  p += bold ? "F2 " : "F1 ";
  p += number(size) + " Tf " + number(scale) + " Tz 1 0 0 1 " + number(x) + ' ' + number(y) +
       " Tm " + pdf_string(cp437) + " Tj ET\n";
}

void PdfDocument::line(double x1, double y1, double x2, double y2, double width) {
  if (pages_.empty()) begin_page();
  pages_.back() += number(width) + " w " + number(x1) + ' ' + number(y1) + " m " + number(x2) +
                   ' ' + number(y2) + " l S\n";
}

void PdfDocument::rect(double x, double y, double w, double h, double gray) {
  if (pages_.empty()) begin_page();
  pages_.back() += number(gray) + " g " + number(x) + ' ' + number(y) + ' ' + number(w) + ' ' +
                   number(h) + " re f 0 g\n";
}

std::string PdfDocument::bytes() const {
  // Objects: 1 catalog, 2 page tree, 3 and 4 the fonts, 5 their encoding,
  // then a page and its content stream for each page.
  std::vector<std::string> objects;
  std::string kids;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (i) kids += ' ';
    kids += std::to_string(6 + 2 * i) + " 0 R";
  }
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) +
                    " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding 5 0 R >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding 5 0 R >>");
  objects.push_back(encoding_object());
  const std::string media = "[0 0 " + number(paper_.width) + ' ' + number(paper_.height) + ']';
  for (size_t i = 0; i < pages_.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + media +
                      " /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                      std::to_string(7 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(pages_[i].size()) + " >>\nstream\n" +
                      pages_[i] + "endstream");
  }

  std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t off : offsets) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace kv
