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
#include "print/pdf_tools.h"
#include "print/printer.h"
#include "print/sheet_support.h"
#include "support/fake_printer.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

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

  // Runs print on a PDF job; the file it wrote, renamed to job.pdf.
  template <typename Print>
  static std::string pdf_of(Print print, PaperSize paper = kPaperA4) {
    EXPECT_EQ(
        printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", paper), "FILE.001.pdf"),
        0);
    print();
    EXPECT_TRUE(printer_stop(0));
    std::filesystem::rename("FILE.001.pdf", "job.pdf");
    return "job.pdf";
  }

  // The same job as plain text with every line-drawing character printed
  // as a blank (the PDF draws them as strokes), and as a PDF: page for
  // page the same lines, in the same cells.
  template <typename Print>
  void expect_same_pages(Print print, size_t pages) {
    const LineCharMap kept = settings().linechar;
    for (auto& e : settings().linechar.entries) e = " ";
    const std::string text = test::printed(print);
    settings().linechar = kept;
    const std::vector<test::PdfPage> got = test::read_words(pdf_of(print));
    const auto want = test::text_pages(text, settings().ko_draw.papl);
    ASSERT_EQ(want.size(), pages);
    ASSERT_EQ(got.size(), pages);
    for (size_t i = 0; i < pages; ++i) {
      const std::vector<std::string> lines =
          test::page_text(got[i], kPaperA4, settings().ko_draw.papl);
      EXPECT_EQ(lines, want[i]) << "page " << i + 1;
      for (const std::string& l : lines)
        EXPECT_TRUE(std::none_of(l.begin(), l.end(),
                                 [](char c) {
                                   return static_cast<unsigned char>(c) >= kLineCharFirst &&
                                          static_cast<unsigned char>(c) <= kLineCharLast;
                                 }))
            << "a line-drawing character as text: " << l;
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
  if (!test::pdf_tools_installed()) return;
  std::vector<DrawNode> t = test::full_tree(32, 8);
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  test::decide(t, 7, 0, {6, 1, 6, 1});
  // The title page and three sheets.
  expect_same_pages([&] { print_draw(t, 32, 8); }, 4);
}

TEST_F(PdfPagesTest, JoinedSheetsAreCutIntoPagesAndFormFeedsEndPages) {
  if (!test::pdf_tools_installed()) return;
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

TEST_F(PdfPagesTest, APageIsA4OrLetterAsTheJobSays) {
  if (!test::pdf_tools_installed()) return;
  struct Case {
    PaperSize paper;
    const char* size;
  };
  const Case cases[] = {{kPaperA4, "595.28 x 841.89 pts (A4)"},
                        {kPaperLetter, "612 x 792 pts (letter)"}};
  for (const Case& c : cases) {
    const std::string file = pdf_of([] { EXPECT_EQ(printer_text("x\n"), 1); }, c.paper);
    const std::string info = test::run("pdfinfo " + file + " 2>&1");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find(c.size), std::string::npos) << info;
    const std::vector<test::PdfPage> pages = test::read_words(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(test::page_text(pages[0], c.paper, 66), std::vector<std::string>{"x"});
  }
}

TEST_F(PdfPagesTest, CharactersBeyondTheStandardFontsComeOutAsThemselves) {
  if (!test::pdf_tools_installed()) return;
  // Letters and signs the standard PDF fonts have no glyph for.
  const std::string file = pdf_of([] { EXPECT_EQ(printer_text("Jos\x82 \xE0\x9E\xA9\xEC\n"), 1); });
  const std::string text = test::run("pdftotext " + file + " - 2>&1");
  EXPECT_NE(text.find("Jos\u00E9 \u03B1\u20A7\u2310\u221E\n"), std::string::npos) << text;
}

// Images at this resolution show strokes of half a point two pixels wide.
constexpr int kDpi = 288;
int px(double points) {
  return static_cast<int>(std::lround(points * kDpi / 72));
}

// Is there ink along a segment (points from the page's top left corner):
// at `at` across the axis, every pixel from `from` to `to` along it with a
// dark pixel within two of it?
bool inked(const test::Gray& g, bool horizontal, double at, double from, double to) {
  for (int p = px(from); p <= px(to); ++p) {
    int darkest = 255;
    for (int d = -2; d <= 2; ++d)
      darkest = std::min(darkest, horizontal ? g.at(p, px(at) + d) : g.at(px(at) + d, p));
    if (darkest >= 128) return false;
  }
  return true;
}

// Does a dark rule run under a word, from its first cell's edge to its
// last's, in the lower half of its box?
bool underlined(const test::Gray& g, const test::PdfWord& w) {
  for (int y = px((w.y0 + w.y1) / 2); y <= px(w.y1 + 1); ++y) {
    bool rule = true;
    for (int x = px(w.x0) + 1; x < px(w.x1) - 1 && rule; ++x) rule = g.at(x, y) < 128;
    if (rule) return true;
  }
  return false;
}

TEST_F(PdfPagesTest, LineDrawingCharactersJoinFromCellToCell) {
  if (!test::pdf_tools_installed()) return;
  // A box of three by three cells with a gap in its right side.
  const std::string file =
      pdf_of([] { EXPECT_EQ(printer_text("\xDA\xC4\xC4\xBF\n\xB3   \n\xC0\xC4\xC4\xD9\n"), 1); });
  const std::vector<test::PdfPage> pages = test::read_words(file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].words.empty()) << "the box drawn as text";
  const test::Gray g = test::render_page(file, 1, kDpi, 120, 120);
  ASSERT_GT(g.width, 0);
  const double cw = test::cell_width(kPaperA4, 80);
  const double lh = (kPaperA4.height - 2 * kPdfMargin) / 66;
  auto cx = [&](int col) { return kPdfMargin + (col + 0.5) * cw; };
  auto cy = [&](int row) { return kPdfMargin + (row + 0.5) * lh; };
  // The top and bottom run unbroken from corner to corner.
  EXPECT_TRUE(inked(g, true, cy(0), cx(0), cx(3)));
  EXPECT_TRUE(inked(g, true, cy(2), cx(0), cx(3)));
  // The left side runs down through the line between.
  EXPECT_TRUE(inked(g, false, cx(0), cy(0), cy(2)));
  // The right side has no bar on the middle line; nothing beyond the box.
  EXPECT_FALSE(inked(g, false, cx(3), cy(0), cy(2)));
  EXPECT_TRUE(inked(g, false, cx(3), cy(0), cy(0) + lh / 2 - 0.5));
  EXPECT_FALSE(inked(g, true, cy(0), cx(0), cx(4)));
  EXPECT_FALSE(inked(g, false, cx(0), cy(0) - lh, cy(2)));
}

TEST_F(PdfPagesTest, BoldIsTheBoldFontAndUnderlinedTextIsUnderlined) {
  if (!test::pdf_tools_installed()) return;
  const std::string file = pdf_of([] {
    EXPECT_EQ(printer_text("\x16"
                           "Bold\x17 \x14Seed\x15 x\n"),
              1);
  });
  // pdftohtml marks the text of a bold font.
  const std::string xml = test::run("pdftohtml -xml -i -stdout " + file + " 2>&1");
  EXPECT_NE(xml.find("><b>Bold</b></text>"), std::string::npos) << xml;
  // The blank before the plain run is a gap between the words, not a glyph.
  EXPECT_NE(xml.find(">Seed x</text>"), std::string::npos) << xml;
  const std::vector<test::PdfPage> pages = test::read_words(file);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].words.size(), 3u);
  EXPECT_EQ(test::page_text(pages[0], kPaperA4, 66), std::vector<std::string>{"Bold Seed x"});
  const test::Gray g = test::render_page(file, 1, kDpi, 200, 60);
  ASSERT_GT(g.width, 0);
  EXPECT_FALSE(underlined(g, pages[0].words[0]));
  EXPECT_TRUE(underlined(g, pages[0].words[1]));
  EXPECT_FALSE(underlined(g, pages[0].words[2]));
}

TEST_F(PdfPagesTest, ASeedOfADrawIsUnderlined) {
  if (!test::pdf_tools_installed()) return;
  const std::vector<DrawNode> t = test::full_tree(2, 1);
  const std::string file = pdf_of([&] { print_draw(t, 2, 1); });
  const std::vector<test::PdfPage> pages = test::read_words(file);
  ASSERT_EQ(pages.size(), 2u);
  const auto& words = pages[1].words;
  auto word = [&](const std::string& text) {
    return std::find_if(words.begin(), words.end(),
                        [&](const test::PdfWord& w) { return w.text == text; });
  };
  const auto adams = word("Adams"), baker = word("Baker");
  ASSERT_NE(adams, words.end());
  ASSERT_NE(baker, words.end());
  const test::Gray g =
      test::render_page(file, 2, kDpi, kPaperA4.width, std::max(adams->y1, baker->y1) + 10);
  ASSERT_GT(g.width, 0);
  EXPECT_TRUE(underlined(g, *adams));
  EXPECT_FALSE(underlined(g, *baker));
}

TEST_F(PdfPagesTest, AStoppedCancelledOrEmptyJobLeavesNoFile) {
  // Nothing printed.
  ASSERT_EQ(
      printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", kPaperA4), "FILE.001.pdf"),
      0);
  // Until the job is whole it is written under a temporary name.
  EXPECT_FALSE(std::filesystem::exists("FILE.001.pdf"));
  EXPECT_TRUE(std::filesystem::exists(".FILE.001.pdf"));
  EXPECT_TRUE(printer_stop(0));
  EXPECT_FALSE(std::filesystem::exists("FILE.001.pdf"));
  EXPECT_FALSE(std::filesystem::exists(".FILE.001.pdf"));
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

// qpdf finds no fault, pdfinfo the pages and their size, pdffonts the
// embedded font, pdftotext the names of the draw on the lines the plain
// text has them.
TEST_F(PdfPagesTest, ThePdfToolsOfTheHostReadTheFile) {
  if (!test::pdf_tools_installed()) return;
  std::vector<DrawNode> t = test::full_tree(32, 8);
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  auto print = [&] { print_draw(t, 32, 8); };
  const std::string file = pdf_of(print);
  const std::string check = test::run("qpdf --check " + file + " 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  const std::string info = test::run("pdfinfo " + file + " 2>&1");
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info;
  const std::string fonts = test::run("pdffonts " + file + " 2>&1");
  EXPECT_NE(fonts.find("+DejaVuSansMono "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes yes yes "), std::string::npos) << fonts;
  // The words of the plain text, line for line (the line-drawing
  // characters, drawn as strokes, printed as blanks).
  for (auto& e : settings().linechar.entries) e = " ";
  const std::string text = test::printed(print);
  EXPECT_EQ(word_lines(test::utf8_to_cp437(test::run("pdftotext -layout " + file + " - 2>&1"))),
            word_lines(text));
}

// The share of 3 by 3 blocks whose mean gray differs by more than a sixth
// of the range: glyphs drawn a little differently move few blocks, a
// stroke missing or misplaced moves many.
double differing_blocks(const test::Gray& a, const test::Gray& b) {
  constexpr int kBlock = 3;
  int differing = 0, total = 0;
  for (int by = 0; by + kBlock <= a.height; by += kBlock)
    for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
      int sa = 0, sb = 0;
      for (int y = by; y < by + kBlock; ++y)
        for (int x = bx; x < bx + kBlock; ++x) {
          sa += a.at(x, y);
          sb += b.at(x, y);
        }
      ++total;
      if (std::abs(sa - sb) > 255 * kBlock * kBlock / 6) ++differing;
    }
  return total ? static_cast<double>(differing) / total : 1.0;
}

TEST_F(PdfPagesTest, ASheetLooksAsItsReferenceImage) {
  if (!test::pdf_tools_installed()) return;
  std::vector<DrawNode> t = test::full_tree(32, 8);
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  test::decide(t, 7, 0, {6, 1, 6, 1});
  const std::string file = pdf_of([&] { print_draw(t, 32, 8); });
  // The second sheet: the first half of the draw, seeds and results.
  test::run("pdftoppm -f 3 -l 3 -r 30 -gray -singlefile " + file + " page 2>&1");
  const std::string got = test::file_bytes("page.pgm");
  const std::string path = std::string(KV_SOURCE_DIR) + "/tests/print/golden/ta32_sheet2_30dpi.pgm";
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  const test::Gray image = test::read_pgm(got), reference = test::read_pgm(test::file_bytes(path));
  ASSERT_GT(reference.width, 0) << path;
  ASSERT_EQ(image.width, reference.width);
  ASSERT_EQ(image.height, reference.height);
  const double differing = differing_blocks(image, reference);
  EXPECT_LT(differing, 0.01) << "share of blocks that differ";
}

}  // namespace
}  // namespace kv
