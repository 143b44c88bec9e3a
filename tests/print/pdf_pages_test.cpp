#include "print/pdf_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/keys.h"
#include "platform/sysinfo.h"
#include "print/draw_sheet.h"
#include "print/pdf_document.h"
#include "print/pdf_reader.h"
#include "print/printer.h"
#include "print/sheet_support.h"
#include "support/fake_printer.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PdfDocument, StringsCannotEscapeTheirLiteral) {
  struct Case {
    std::string bytes, literal;
  };
  const Case cases[] = {
      {"Adams Ann", "(Adams Ann)"},
      {"a(b)c\\", "(a\\(b\\)c\\\\)"},
      {") Tj ET\n", "(\\) Tj ET\\012)"},
      {std::string("\x01\x7f\x82\xff", 4), "(\\001\\177\\202\\377)"},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf_string(c.bytes), c.literal) << c.bytes;
}

TEST(PdfDocument, TheCrossReferenceTableFindsEveryObject) {
  PdfDocument doc(kPaperA4);
  for (int i = 0; i < 3; ++i) {
    doc.begin_page();
    doc.text(36, 700, 10, 100, i == 1, "page (" + std::to_string(i + 1) + ") \\ \x81");
    doc.line(36, 600, 100, 600, 0.5);
  }
  const test::PdfFile f = test::read_pdf(doc.bytes());
  ASSERT_EQ(f.pages.size(), 3u);
  EXPECT_EQ(f.objects, 5u + 2 * 3);  // catalog, tree, two fonts, encoding; page and content each
  for (const test::PdfPage& p : f.pages) EXPECT_EQ(p.media, "[0 0 595.28 841.89]");
  ASSERT_EQ(f.pages[1].runs.size(), 1u);
  EXPECT_EQ(f.pages[1].runs[0].text, "page (2) \\ \x81");
  EXPECT_EQ(f.pages[1].runs[0].font, 2);
  ASSERT_EQ(f.pages[2].strokes.size(), 1u);
  EXPECT_EQ(f.pages[2].strokes[0].x2, 100);
}

TEST(LocalePaper, TheTerritoryOfALocaleNameGivesItsPaper) {
  struct Case {
    const char* name;
    LocalePaper paper;
  };
  const Case cases[] = {
      {"en_US.UTF-8", LocalePaper::kLetter}, {"fr_CA", LocalePaper::kLetter},
      {"es_MX.utf8", LocalePaper::kLetter},  {"en_GB.UTF-8", LocalePaper::kA4},
      {"de_DE@euro", LocalePaper::kA4},      {"C", LocalePaper::kA4},
      {"POSIX", LocalePaper::kA4},           {"en_AU.UTF-8", LocalePaper::kA4},
  };
  for (const Case& c : cases) EXPECT_EQ(paper_of_locale_name(c.name), c.paper) << c.name;
}

TEST(LocalePaper, TheEnvironmentChoosesThePaper) {
  const std::string kept = platform_getenv("LC_ALL");
  // Whether or not the host has these locales installed.
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(platform_locale_paper(), LocalePaper::kLetter);
  EXPECT_EQ(locale_paper().height, kPaperLetter.height);
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(platform_locale_paper(), LocalePaper::kA4);
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  EXPECT_EQ(platform_locale_paper(), LocalePaper::kA4);
  if (kept.empty())
    unsetenv("LC_ALL");
  else
    setenv("LC_ALL", kept.c_str(), 1);
}

// Print jobs on the PDF device in a fresh folder, with the plain-text
// printer definition.
class PdfPagesTest : public test::HeadlessTest {
 protected:
  PdfPagesTest() {
    test::use_definition("GENERIC.PDF");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  ~PdfPagesTest() override { std::filesystem::current_path(old_); }

  // Runs print on a PDF job; the file's bytes.
  template <typename Print>
  std::string pdf_of(Print print, PaperSize paper = kPaperA4) {
    EXPECT_EQ(
        printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", paper), "FILE.001.pdf"),
        0);
    print();
    EXPECT_TRUE(printer_stop(0));
    const std::string bytes = file_bytes("FILE.001.pdf");
    std::filesystem::remove("FILE.001.pdf");
    return bytes;
  }

  // The same job as plain text with every line-drawing character printed
  // as a blank (the PDF draws them as strokes), and as a PDF: page for
  // page the same lines.
  template <typename Print>
  void expect_same_pages(Print print, size_t pages) {
    const LineCharMap kept = settings().linechar;
    for (auto& e : settings().linechar.entries) e = " ";
    const std::string text = test::printed(print);
    settings().linechar = kept;
    const test::PdfFile f = test::read_pdf(pdf_of(print));
    const auto want = test::text_pages(text, settings().ko_draw.papl);
    ASSERT_EQ(want.size(), pages);
    ASSERT_EQ(f.pages.size(), pages);
    for (size_t i = 0; i < pages; ++i) {
      EXPECT_EQ(test::page_text(f.pages[i], kPaperA4, settings().ko_draw.papl), want[i])
          << "page " << i + 1;
      for (const test::PdfRun& r : f.pages[i].runs)
        EXPECT_TRUE(std::none_of(r.text.begin(), r.text.end(),
                                 [](char c) {
                                   return static_cast<unsigned char>(c) >= kLineCharFirst &&
                                          static_cast<unsigned char>(c) <= kLineCharLast;
                                 }))
            << "a line-drawing character as text: " << r.text;
    }
  }

  static void print_draw(const std::vector<DrawNode>& t, int entries, int seeds) {
    SheetEvent e = test::sheet_event();
    e.entries = entries;
    e.seeds = seeds;
    e.indicate_state = true;
    DrawSheets s(e, test::table_lookup());
    EXPECT_EQ(s.print_knockout_draw(t), 0);
  }

  test::TempDir dir;
  std::filesystem::path old_;
};

TEST_F(PdfPagesTest, ADrawHasTheLinesOfItsTextOnTheSamePages) {
  std::vector<DrawNode> t = test::full_tree(32, 8);
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  test::decide(t, 7, 0, {6, 1, 6, 1});
  // The title page and three sheets.
  expect_same_pages([&] { print_draw(t, 32, 8); }, 4);
}

TEST_F(PdfPagesTest, JoinedSheetsAreCutIntoPagesAndFormFeedsEndPages) {
  std::vector<DrawNode> t = test::full_tree(128, 4);
  test::decide(t, 63, 0, {6, 4, 6, 4});
  // Sheets of two joined pages: the 128 lines take a title page and three
  // sheets (the final's, and a half of the draw each) of two pages, all
  // filled with line feeds.
  settings().ko_draw.join = 2;
  expect_same_pages([&] { print_draw(t, 128, 4); }, 7);
  // With a form feed a sheet ends there, wherever it stands on its page.
  settings().ko_draw.join = 1;
  settings().draw_sheets.feed.bytes = "\f";
  expect_same_pages([&] { print_draw(t, 128, 4); }, 10);
}

TEST_F(PdfPagesTest, APageIsLetterWhereTheLocaleSaysSo) {
  const test::PdfFile f =
      test::read_pdf(pdf_of([] { EXPECT_EQ(printer_text("x\n"), 1); }, kPaperLetter));
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_EQ(f.pages[0].media, "[0 0 612 792]");
}

// Strokes of one axis at the fixed coordinate `at` (within a tolerance):
// do they cover [from, to] without a gap?
bool covered(const std::vector<test::PdfStroke>& strokes, bool horizontal, double at, double from,
             double to) {
  std::vector<std::pair<double, double>> spans;
  for (const test::PdfStroke& s : strokes) {
    const bool h = s.y1 == s.y2, v = s.x1 == s.x2;
    if (horizontal && h && std::abs(s.y1 - at) < 0.05)
      spans.emplace_back(std::min(s.x1, s.x2), std::max(s.x1, s.x2));
    if (!horizontal && v && std::abs(s.x1 - at) < 0.05)
      spans.emplace_back(std::min(s.y1, s.y2), std::max(s.y1, s.y2));
  }
  std::sort(spans.begin(), spans.end());
  double reach = from;
  for (const auto& [a, b] : spans)
    if (a <= reach + 0.01) reach = std::max(reach, b);
  return reach >= to - 0.01;
}

TEST_F(PdfPagesTest, LineDrawingCharactersJoinFromCellToCell) {
  // A box of three by three cells with a gap in its right side.
  const test::PdfFile f = test::read_pdf(
      pdf_of([] { EXPECT_EQ(printer_text("\xDA\xC4\xC4\xBF\n\xB3   \n\xC0\xC4\xC4\xD9\n"), 1); }));
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_TRUE(f.pages[0].runs.empty() || std::all_of(f.pages[0].runs.begin(), f.pages[0].runs.end(),
                                                     [](const test::PdfRun& r) {
                                                       return r.text.find_first_not_of(' ') ==
                                                              std::string::npos;
                                                     }));
  const double cw = (kPaperA4.width - 2 * kPdfMargin) / 80;
  const double lh = (kPaperA4.height - 2 * kPdfMargin) / 66;
  const double top = kPaperA4.height - kPdfMargin;
  auto cx = [&](int col) { return kPdfMargin + (col + 0.5) * cw; };
  auto cy = [&](int row) { return top - (row + 0.5) * lh; };
  const auto& s = f.pages[0].strokes;
  // The top and bottom run unbroken from corner to corner.
  EXPECT_TRUE(covered(s, true, cy(0), cx(0), cx(3)));
  EXPECT_TRUE(covered(s, true, cy(2), cx(0), cx(3)));
  // The left side runs down through the line between.
  EXPECT_TRUE(covered(s, false, cx(0), cy(2), cy(0)));
  // The right side has no bar on the middle line; nothing beyond the box.
  EXPECT_FALSE(covered(s, false, cx(3), cy(2), cy(0)));
  EXPECT_FALSE(covered(s, true, cy(0), cx(0), cx(4)));
}

TEST_F(PdfPagesTest, BoldIsTheBoldFontAndUnderlinedTextIsUnderlined) {
  const test::PdfFile f = test::read_pdf(pdf_of([] {
    EXPECT_EQ(printer_text("\x16"
                           "Bold\x17 \x14Seed\x15 x\n"),
              1);
  }));
  ASSERT_EQ(f.pages.size(), 1u);
  const auto& runs = f.pages[0].runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "Bold");
  EXPECT_EQ(runs[0].font, 2);
  EXPECT_EQ(runs[1].text, " ");
  EXPECT_EQ(runs[2].text, "Seed");
  EXPECT_EQ(runs[2].font, 1);
  EXPECT_EQ(runs[3].text, " x");
  const double cw = runs[2].size * 0.6 * runs[2].scale / 100;
  // One stroke: under "Seed", a little below its baseline.
  ASSERT_EQ(f.pages[0].strokes.size(), 1u);
  const test::PdfStroke& u = f.pages[0].strokes[0];
  EXPECT_NEAR(u.x1, runs[2].x, 0.01);
  EXPECT_NEAR(u.x2, runs[2].x + 4 * cw, 0.02);
  EXPECT_LT(u.y1, runs[2].y);
  EXPECT_GT(u.y1, runs[2].y - runs[2].size / 2);
}

TEST_F(PdfPagesTest, ASeedOfADrawIsUnderlined) {
  const std::vector<DrawNode> t = test::full_tree(2, 1);
  const test::PdfFile f = test::read_pdf(pdf_of([&] { print_draw(t, 2, 1); }));
  ASSERT_EQ(f.pages.size(), 2u);
  const auto& runs = f.pages[1].runs;
  const auto adams = std::find_if(runs.begin(), runs.end(), [](const test::PdfRun& r) {
    return r.text.find("Adams Ann") != std::string::npos;
  });
  ASSERT_NE(adams, runs.end());
  EXPECT_TRUE(std::any_of(f.pages[1].strokes.begin(), f.pages[1].strokes.end(),
                          [&](const test::PdfStroke& s) {
                            return s.y1 == s.y2 && std::abs(s.x1 - adams->x) < 0.01 &&
                                   s.y1 < adams->y && s.y1 > adams->y - adams->size / 2;
                          }));
}

TEST_F(PdfPagesTest, AStoppedCancelledOrEmptyJobLeavesNoFile) {
  // Nothing printed.
  ASSERT_EQ(
      printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", kPaperA4), "FILE.001.pdf"),
      0);
  EXPECT_TRUE(std::filesystem::exists("FILE.001.pdf"));
  EXPECT_TRUE(printer_stop(0));
  EXPECT_FALSE(std::filesystem::exists("FILE.001.pdf"));
  // Printed, then cancelled.
  ASSERT_EQ(
      printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", kPaperA4), "FILE.001.pdf"),
      0);
  EXPECT_EQ(printer_text("abc\n"), 1);
  EXPECT_TRUE(printer_stop(-1));
  EXPECT_FALSE(std::filesystem::exists("FILE.001.pdf"));
  // A key while printing and N: the report unwinds and the job ends.
  ASSERT_EQ(
      printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", kPaperA4), "FILE.001.pdf"),
      0);
  EXPECT_EQ(test::text_at(48, 13, 12), "FILE.001.pdf");
  EXPECT_EQ(printer_text("abc\n"), 1);
  push_key('x');
  term.then(
      [] { EXPECT_NE(test::row_text(13).find("Continue printing (Y/N) ?"), std::string::npos); });
  term.type("n");
  EXPECT_EQ(printer_text("def\n"), 0);
  EXPECT_TRUE(printer_stopped());
  EXPECT_TRUE(printer_stop(-1));
  EXPECT_FALSE(std::filesystem::exists("FILE.001.pdf"));
  EXPECT_EQ(window_depth(), 0);
}

// The host's PDF tools, where installed, take the file as a PDF: qpdf finds
// no fault, pdfinfo the pages and their size, pdftotext the names of the
// draw on the lines the plain text has them.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) out += "\n(exit status not 0)";
  }
  return out;
}

// The words of each line that has any, in order.
std::vector<std::string> word_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line, word;
  auto end_word = [&] {
    if (word.empty()) return;
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : text + "\n") {
    if (c == '\n' || c == '\f') {
      end_word();
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else if (c == ' ') {
      end_word();
    } else {
      word += c;
    }
  }
  return out;
}

TEST_F(PdfPagesTest, ThePdfToolsOfTheHostReadTheFile) {
  if (run("command -v qpdf && command -v pdfinfo && command -v pdftotext").find("not 0") !=
      std::string::npos)
    GTEST_SKIP() << "qpdf or poppler-utils not installed";
  std::vector<DrawNode> t = test::full_tree(32, 8);
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  auto print = [&] { print_draw(t, 32, 8); };
  std::ofstream("draw.pdf", std::ios::binary) << pdf_of(print);
  const std::string check = run("qpdf --check draw.pdf 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  const std::string info = run("pdfinfo draw.pdf 2>&1");
  EXPECT_NE(info.find(" 4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info;
  // The words of the plain text, line for line (the line-drawing
  // characters, drawn as strokes, printed as blanks).
  for (auto& e : settings().linechar.entries) e = " ";
  const std::string text = test::printed(print);
  EXPECT_EQ(word_lines(run("pdftotext -layout draw.pdf - 2>&1")), word_lines(text));
}

// A grayscale image of the PGM (P5) form pdftoppm writes.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
};

Gray read_pgm(const std::string& bytes) {
  Gray g;
  int max = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &max, &used) != 3 ||
      max != 255)
    return {};
  g.pixels = bytes.substr(static_cast<size_t>(used) + 1);
  if (g.pixels.size() != static_cast<size_t>(g.width) * static_cast<size_t>(g.height)) return {};
  return g;
}

// The share of 3 by 3 blocks whose mean gray differs by more than a sixth
// of the range: glyphs drawn by another font of the same widths move few
// blocks, a stroke missing or misplaced moves many.
double differing_blocks(const Gray& a, const Gray& b) {
  constexpr int kBlock = 3;
  int differing = 0, total = 0;
  for (int by = 0; by + kBlock <= a.height; by += kBlock)
    for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
      int sa = 0, sb = 0;
      for (int y = by; y < by + kBlock; ++y)
        for (int x = bx; x < bx + kBlock; ++x) {
          const size_t i =
              static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
          sa += static_cast<unsigned char>(a.pixels[i]);
          sb += static_cast<unsigned char>(b.pixels[i]);
        }
      ++total;
      if (std::abs(sa - sb) > 255 * kBlock * kBlock / 6) ++differing;
    }
  return total ? static_cast<double>(differing) / total : 1.0;
}

TEST_F(PdfPagesTest, ASheetLooksAsItsReferenceImage) {
  if (run("command -v pdftoppm").find("not 0") != std::string::npos)
    GTEST_SKIP() << "poppler-utils not installed";
  std::vector<DrawNode> t = test::full_tree(32, 8);
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  test::decide(t, 7, 0, {6, 1, 6, 1});
  std::ofstream("draw.pdf", std::ios::binary) << pdf_of([&] { print_draw(t, 32, 8); });
  // The second sheet: the first half of the draw, seeds and results.
  run("pdftoppm -f 3 -l 3 -r 30 -gray -singlefile draw.pdf page 2>&1");
  const std::string got = file_bytes("page.pgm");
  const std::string path = std::string(KV_SOURCE_DIR) + "/tests/print/golden/ta32_sheet2_30dpi.pgm";
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  const Gray image = read_pgm(got), reference = read_pgm(file_bytes(path));
  ASSERT_GT(reference.width, 0) << path;
  ASSERT_EQ(image.width, reference.width);
  ASSERT_EQ(image.height, reference.height);
  const double differing = differing_blocks(image, reference);
  EXPECT_LT(differing, 0.01) << "share of blocks that differ";
}

}  // namespace
}  // namespace kv
