#include "print/pdf_document.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "print/pdf_tools.h"
#include "support/session.h"

namespace kv {
namespace {

// Documents written to files in a fresh folder, for the tools to read.
class PdfDocumentTest : public ::testing::Test {
 protected:
  PdfDocumentTest() {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  ~PdfDocumentTest() override { std::filesystem::current_path(old_); }

  static std::string write(const PdfDocument& doc, const std::string& name = "doc.pdf") {
    std::ofstream(name, std::ios::binary) << doc.bytes();
    return name;
  }

  // Text laid out as the PDF device lays out its lines: the cells of a
  // page of 80 characters by 66 lines.
  static void grid_text(PdfDocument& doc, int row, int col, bool bold, const std::string& cp437) {
    const PaperSize paper = doc.paper();
    const double cw = test::cell_width(paper, 80), lh = (paper.height - 2 * kPdfMargin) / 66;
    const double size = cw / kPdfFontAdvance;
    doc.text(kPdfMargin + col * cw, paper.height - kPdfMargin - (row + 0.78) * lh, size, 100, bold,
             cp437);
  }

  test::TempDir dir;
  std::filesystem::path old_;
};

TEST_F(PdfDocumentTest, ToolsFindThePagesTheirSizeAndTheEmbeddedFonts) {
  if (!test::pdf_tools_installed()) return;
  struct Case {
    PaperSize paper;
    const char* size;
  };
  const Case cases[] = {{kPaperA4, "595.28 x 841.89 pts (A4)"},
                        {kPaperLetter, "612 x 792 pts (letter)"}};
  for (const Case& c : cases) {
    PdfDocument doc(c.paper);
    for (int i = 0; i < 3; ++i) {
      doc.begin_page();
      grid_text(doc, 0, 0, i == 1, "page (" + std::to_string(i + 1) + ") \\ \x81");
      doc.line(36, 600, 100, 600, 0.5);
      doc.rect(36, 500, 50, 20, 0.5);
    }
    EXPECT_EQ(doc.page_count(), 3u);
    const std::string file = write(doc);
    const std::string check = test::run("qpdf --check " + file + " 2>&1");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    const std::string info = test::run("pdfinfo " + file + " 2>&1");
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    EXPECT_NE(info.find(c.size), std::string::npos) << info;
    // Both faces, embedded as subsets with their Unicode maps, and no other
    // font.
    const std::string fonts = test::run("pdffonts " + file + " 2>&1");
    int regular = 0, bold = 0, lines = 0;
    std::istringstream lines_in(fonts);
    for (std::string l; std::getline(lines_in, l);) {
      if (l.find('+') == std::string::npos) continue;  // the heading
      ++lines;
      EXPECT_NE(l.find(" yes yes yes "), std::string::npos) << l;
      if (l.find("+DejaVuSansMono ") != std::string::npos) ++regular;
      if (l.find("+DejaVuSansMono-Bold ") != std::string::npos) ++bold;
    }
    EXPECT_GT(regular, 0) << fonts;
    EXPECT_GT(bold, 0) << fonts;
    EXPECT_EQ(regular + bold, lines) << fonts;
    const std::vector<test::PdfPage> pages = test::read_words(file);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(test::page_text(pages[i], c.paper, 66),
                std::vector<std::string>{"page (" + std::to_string(i + 1) + ") \\ \x81"});
  }
}

TEST_F(PdfDocumentTest, EveryCharacterOfTheCodePageComesOutAsItsOwn) {
  if (!test::pdf_tools_installed()) return;
  // The codes 33 to 254 in lines of 16 (the blanks, 32 and 255, would
  // only split words), the characters the standard PDF fonts lack among
  // them: the Greek letters, the mathematical signs, the peseta sign.
  std::vector<std::string> lines;
  for (int code = 33; code < 255; ++code) {
    if ((code - 33) % 16 == 0) lines.emplace_back();
    lines.back() += static_cast<char>(code);
  }
  PdfDocument doc(kPaperA4);
  for (size_t i = 0; i < lines.size(); ++i)
    grid_text(doc, static_cast<int>(i), 2, i % 2 == 1, lines[i]);
  const std::string file = write(doc);
  const std::vector<test::PdfPage> pages = test::read_words(file);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> want;
  for (const std::string& l : lines) want.push_back("  " + l);
  EXPECT_EQ(test::page_text(pages[0], kPaperA4, 66), want);
  // The text as Unicode, a few of those characters by name.
  const std::string text = test::run("pdftotext " + file + " - 2>&1");
  for (const char* s :
       {"\u00DF\u0393\u03C0\u03A3", "\u20A7\u0192", "\u2310\u00AC", "\u00B1\u2265\u2264"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST(PdfFont, TheFontHasAGlyphForEveryCharacterOfTheCodePage) {
  // The face fontconfig gives for the family: it must be the family itself
  // (scripts/deps.sh installs it), regular and bold, and cover the code
  // page, or a viewer would show empty boxes.
  // A configuration of its own, released at the end.
  FcConfig* config = FcInitLoadConfigAndFonts();
  ASSERT_NE(config, nullptr);
  for (const int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
    FcPattern* want = FcPatternCreate();
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kPdfFontFamily));
    FcPatternAddInteger(want, FC_WEIGHT, weight);
    FcConfigSubstitute(config, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, want, &result);
    FcPatternDestroy(want);
    ASSERT_NE(font, nullptr);
    FcChar8* family = nullptr;
    int got_weight = 0;
    FcCharSet* chars = nullptr;
    EXPECT_EQ(FcPatternGetString(font, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), kPdfFontFamily);
    EXPECT_EQ(FcPatternGetInteger(font, FC_WEIGHT, 0, &got_weight), FcResultMatch);
    EXPECT_EQ(got_weight, weight);
    ASSERT_EQ(FcPatternGetCharSet(font, FC_CHARSET, 0, &chars), FcResultMatch);
    for (int code = 1; code < 256; ++code) {
      const char32_t g = cp437_to_unicode(static_cast<uint8_t>(code));
      EXPECT_TRUE(FcCharSetHasChar(chars, g)) << code << " weight " << weight;
    }
    FcPatternDestroy(font);
  }
  FcConfigDestroy(config);
}

TEST_F(PdfDocumentTest, AnotherFamilyKeepsToTheCellsAndAMissingOneFallsBack) {
  if (!test::pdf_tools_installed()) return;
  // A proportional family is placed character by character (its words
  // come apart where its narrow letters leave gaps); a family that is not
  // installed gives way to the monospace font.
  struct Case {
    const char* family;
    bool monospaced;
  };
  for (const auto& [family, monospaced] :
       {Case{"DejaVu Sans", false}, Case{"No Such Family", true}}) {
    PdfDocument doc(kPaperA4, family);
    grid_text(doc, 3, 4, false, "Wilkinson Iris");
    grid_text(doc, 4, 0, true, "ill  MMM \x9E");
    const std::string file = write(doc);
    const std::vector<test::PdfPage> pages = test::read_words(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(test::page_text(pages[0], kPaperA4, 66, 80, monospaced),
              (std::vector<std::string>{"", "", "", "    Wilkinson Iris", "ill  MMM \x9E"}))
        << family;
    EXPECT_NE(test::run("pdffonts " + file + " 2>&1").find(" yes yes yes "), std::string::npos)
        << family << ": no embedded font";
  }
}

TEST_F(PdfDocumentTest, TheSameDrawingGivesTheSameBytes) {
  auto draw = [] {
    PdfDocument doc(kPaperA4);
    doc.begin_page();
    doc.text(36, 700, 10, 95, false, "Adams Ann");
    doc.line(36, 690, 200, 690, 0.5);
    doc.begin_page();
    doc.text(36, 700, 10, 95, true, "Baker Bea \xE0");
    return doc.bytes();
  };
  const std::string first = draw();
  EXPECT_EQ(first.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(first, draw());
  EXPECT_EQ(first.find("/CreationDate"), std::string::npos);
}

}  // namespace
}  // namespace kv
