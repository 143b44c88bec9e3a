/*
 * Checks how configuration text becomes settings: which lines are stored, refused or skipped, and
 * what is reported for each. The fixture's helpers hand a string to the parser with either the
 * main or the printer keyword table; the return value is the number of errors and the reports
 * collect in a string. The results land in one shared settings object, so many table-driven cases
 * reset it before each row. Numbers from an earlier parse stay in force within a test, while
 * strings are dropped at each new read. Later fixtures cover the pop-up report mode, reading from
 * disk, start-up and the monochrome display switch.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "config/settings.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Takes integers so that NUL bytes and codes above 127 can be listed. A plain literal converted to
// a string would end at the first NUL.
std::string bytes_of(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// The settings are shared and the helpers do not reset them, so a test that parses twice sees what
// the first call left. Rows that need defaults call settings_reset() themselves.
class ConfigTest : public ::testing::Test {
 protected:
  test::ProgramStateGuard clean;

  // Returns the error count. The report text is emptied first, so it covers the latest call alone,
  // but the settings are not touched here.
  int parse_main(std::string_view text) {
    out.clear();
    return parse_config("KV.PRM", text, main_keywords(), kReportStream, &out);
  }
  int parse_printer(std::string_view text) {
    out.clear();
    return parse_config("LASER.PDF", text, printer_keywords(), kReportStream, &out);
  }

  // A reference to the shared object, not a copy: values changed by the parser or by
  // settings_reset() show through it at once.
  Settings& s = settings();
  std::string out;
};

// ---- the main table --------------------------------------------------------

TEST_F(ConfigTest, MainFileSetsEveryKey) {
  EXPECT_EQ(parse_main("[System]\n"
                       "Seed_mode = 3\n"
                       "Score_method = 4321\n"
                       "Msg_delay = 20\n"
                       "[Printer]\n"
                       "Pdf = \"LASER.PDF\"\n"
                       "Pdf = \"DOT.PDF\"\n"
                       "[Display]\n"
                       "Shadow = 1\nBackgnd = 2\nHeader = 3\nFields = 4\n"
                       "Csrbar = 5\nErrmsg = 6\nBrowse = 7\n"),
            0)
      << out;
  // Pdf may be repeated and each line fills the next slot, so two lines set slots 0 and 1 and
  // leave slot 2 empty.
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.seed_mode, 3u);
  EXPECT_EQ(s.score_method, 4321u);
  EXPECT_EQ(s.msg_delay, 20u);
  EXPECT_EQ(s.pdf[0], "LASER.PDF");
  EXPECT_EQ(s.pdf[1], "DOT.PDF");
  EXPECT_EQ(s.pdf[2], "");
  const uint32_t colours[] = {s.shadow, s.backgnd, s.header, s.fields,
                              s.csrbar, s.errmsg,  s.browse};
  // The seven colour lines were given 1 to 7 in this same order, so two keys wired to each other's
  // fields would show up here.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(colours[i], i + 1);
}

// Tests both edges of each range. For Msg_delay, 4 and 37 are refused, while 5 and 36 are stored.
// Where the low limit is 0 the text is "-1", so the check must see a signed number before it is
// stored as unsigned.
TEST_F(ConfigTest, MainDefaultsAndRanges) {
  struct Case {
    const char* section;
    const char* key;
    // A pointer to member lets one loop read whichever field the row names.
    uint32_t Settings::*field;
    int lo, hi, dflt;
  };
  const Case cases[] = {
      {"System", "Seed_mode", &Settings::seed_mode, 0, 5, 0},
      {"System", "Msg_delay", &Settings::msg_delay, 5, 36, 10},
      {"Display", "Shadow", &Settings::shadow, 0, 255, 112},
      {"Display", "Backgnd", &Settings::backgnd, 0, 255, 23},
      {"Display", "Header", &Settings::header, 0, 255, 96},
      {"Display", "Fields", &Settings::fields, 0, 255, 112},
      {"Display", "Csrbar", &Settings::csrbar, 0, 255, 71},
      {"Display", "Errmsg", &Settings::errmsg, 0, 255, 78},
      {"Display", "Browse", &Settings::browse, 0, 255, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    settings_reset();
    EXPECT_EQ(s.*c.field, static_cast<uint32_t>(c.dflt));
    const std::string head = std::string("[") + c.section + "]\n" + c.key + " = ";
    EXPECT_EQ(parse_main(head + std::to_string(c.lo - 1)), 1);
    EXPECT_EQ(out, "Error in KV.PRM   Line 2: Value out of range\n");
    // A refused value must leave the field as it was, not clamp it to the nearest limit.
    EXPECT_EQ(s.*c.field, static_cast<uint32_t>(c.dflt));
    EXPECT_EQ(parse_main(head + std::to_string(c.hi + 1)), 1);
    EXPECT_EQ(parse_main(head + std::to_string(c.lo)), 0);
    EXPECT_EQ(s.*c.field, static_cast<uint32_t>(c.lo));
    EXPECT_EQ(parse_main(head + std::to_string(c.hi)), 0);
    EXPECT_EQ(s.*c.field, static_cast<uint32_t>(c.hi));
  }
}

// The value is read as a signed 32-bit number and kept in an unsigned field. So -1 is accepted and
// becomes 0xFFFFFFFF, and a number with too many digits stops at 2147483647, the largest signed
// value.
TEST_F(ConfigTest, ScoreMethodIsALongWithoutRangeCheck) {
  EXPECT_EQ(s.score_method, 1234u);
  EXPECT_EQ(parse_main("[System]\nScore_method = 2000000000\n"), 0);
  EXPECT_EQ(s.score_method, 2000000000u);
  EXPECT_EQ(parse_main("[System]\nScore_method = -1\n"), 0);
  EXPECT_EQ(s.score_method, 0xFFFFFFFFu);
  // Far too many digits saturate rather than overflow.
  EXPECT_EQ(parse_main("[System]\nScore_method = 99999999999999999999999\n"), 0);
  EXPECT_EQ(s.score_method, 2147483647u);
}

// Reading stops at the first character that is not a digit, so "20 ms" gives 20. Msg_delay accepts
// 5 to 36: "x" counts as 0 and "-12" is negative, both too low, and the twenty nines are too high.
// The refused rows expect the default, 10.
TEST_F(ConfigTest, NumbersTakeTheLeadingDigits) {
  struct Case {
    const char* value;
    int errors;
    uint32_t stored;
  };
  const Case cases[] = {
      {"20 ms", 0, 20},
      {"+7", 0, 7},
      {"x", 1, 10} /* no digits is 0: out of range */,
      {"-12", 1, 10},
      {"99999999999999999999", 1, 10},
  };
  for (const Case& c : cases) {
    settings_reset();
    EXPECT_EQ(parse_main(std::string("[System]\nMsg_delay = ") + c.value), c.errors) << c.value;
    EXPECT_EQ(s.msg_delay, c.stored) << c.value;
  }
}

TEST_F(ConfigTest, OutOfRangeMsgDelayKeepsTheDefault) {
  EXPECT_EQ(parse_main("[System]\nMsg_delay = 4\n"), 1);
  // A bad value gives one message with the reason. It is not followed by an echo of the line, as
  // lines with an unknown key are.
  EXPECT_EQ(out, "Error in KV.PRM   Line 2: Value out of range\n");
  EXPECT_EQ(s.msg_delay, 10u);
}

// Blanks are allowed before and inside the brackets, around the key and around the equals sign,
// and a comment may follow the value.
TEST_F(ConfigTest, NamesIgnoreCaseAndBlanksAreOptional) {
  EXPECT_EQ(parse_main("[system]\nmsg_delay=20\n"), 0) << out;
  EXPECT_EQ(s.msg_delay, 20u);
  EXPECT_EQ(parse_main("  [  DISPLAY  ]  \n\tSHADOW\t =\t 9 ; comment\n"), 0) << out;
  EXPECT_EQ(s.shadow, 9u);
}

TEST_F(ConfigTest, KeysAndSectionsMatchByPrefixInTableOrder) {
  // Key texts longer than the key name match it.
  EXPECT_EQ(parse_printer("[KO Draw]\nMarginal = 30\n"), 0) << out;
  // The table's name only has to be the start of the text: "Marginal" begins with Marg, so 30 goes
  // to that key.
  EXPECT_EQ(s.ko_draw.marg, 30u);
  EXPECT_EQ(parse_printer("[Point Sheets]\nPaplMarg = 33\n"), 0) << out;
  // "PaplMarg" begins with Papl, so papl takes the 33 and marg keeps its default of 4.
  EXPECT_EQ(s.point_sheets.papl, 33u);
  EXPECT_EQ(s.point_sheets.marg, 4u);
  EXPECT_EQ(parse_printer("[Printer Setup]\nUline_off = \"x\"\n"), 0) << out;
  EXPECT_EQ(s.printer.uline_off.bytes, "x");
  EXPECT_FALSE(s.printer.uline_on.has_bytes());
  // Shorter texts do not match.
  EXPECT_EQ(parse_printer("[KO Draw]\nMar = 30\n"), 1);
  EXPECT_EQ(out, "(  2) Mar = 30\n");
  EXPECT_EQ(parse_printer("[KO Dr]\n"), 1);
  // The same key name in another section is another setting.
  EXPECT_EQ(parse_printer("[Entry List]\nMarg = 9\n[Event List]\nMarg = 8\n"), 0);
  EXPECT_EQ(s.entry_list.marg, 9u);
  EXPECT_EQ(s.event_list.marg, 8u);
}

// A line the parser cannot place is echoed after its number, which is padded to three columns, and
// counts as one error. A key with nothing but blanks after the equals sign is refused in the same
// way.
TEST_F(ConfigTest, RejectedLines) {
  struct Case {
    const char* text;
    const char* report;
  };
  // The literals with byte 9B are split in two because a hex escape takes in as many hex digits as
  // follow; unsplit, the "2" or "1" after it would become part of the escape.
  const Case cases[] = {
      {"Seed_mode = 1\n", "(  1) Seed_mode = 1\n"},  // before any section
      {"[System]\nSeed_mode 1\n", "(  2) Seed_mode 1\n"},
      {"[System]\nSeed_mode =   \n", "(  2) Seed_mode =   \n"},
      {"[System]\nNo_such_key = 1\n", "(  2) No_such_key = 1\n"},
      {"[System\n", "(  1) [System\n"},
      {"[System]\n = 1\n", "(  2)  = 1\n"},
      // Control characters of a rejected line are shown as '?'.
      {"[System]\nx\x1b[2J\n", "(  2) x?[2J\n"},
      // So are bytes above 127: a raw or UTF-8 encoded C1 control (CSI).
      {"[System]\nx\x9b"
       "2J\xc2\x9b"
       "1m\n",
       "(  2) x?2J??1m\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_main(c.text), 1) << c.text;
    EXPECT_EQ(out, c.report) << c.text;
  }
}

// Lines that are blank or start with a semicolon are skipped, and so are lines whose first
// character is a control character, DEL or a byte above 127. The same bytes further along a line
// do not hide it: there the line is rejected and reported.
TEST_F(ConfigTest, IgnoredLines) {
  EXPECT_EQ(parse_main("\n   \n; comment\n\t;x\n\x01junk\n\x7f junk\n\xe9t\xe9\n"), 0) << out;
}

TEST_F(ConfigTest, UnknownSectionRejectsItsKeysUntilTheNextSection) {
  EXPECT_EQ(parse_main("[System]\nSeed_mode = 1\n[Colours]\nShadow = 1\nSeed_mode = 2\n"
                       "[System]\nMsg_delay = 30\n"),
            3);
  EXPECT_EQ(out, "(  3) [Colours]\n(  4) Shadow = 1\n(  5) Seed_mode = 2\n");
  EXPECT_EQ(s.seed_mode, 1u);
  EXPECT_EQ(s.msg_delay, 30u);
}

// The broken header is the single error. System stays in force, so the Seed_mode line after it is
// still stored.
TEST_F(ConfigTest, SectionWithoutBracketKeepsTheCurrentSection) {
  EXPECT_EQ(parse_main("[System]\n[Display\nSeed_mode = 4\n"), 1);
  EXPECT_EQ(s.seed_mode, 4u);
}

TEST_F(ConfigTest, EleventhPdfIsAnErrorAndTheFirstTenStay) {
  std::string text = "[Printer]\n";
  for (int i = 0; i < 11; ++i)
    text += std::string("Pdf = \"P").append(std::to_string(i)).append(".PDF\"\n");
  EXPECT_EQ(parse_main(text), 2);
  EXPECT_EQ(out,
            "Error in KV.PRM   Line 12: String too long\n"
            "( 12) Pdf = \"P10.PDF\"\n");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(s.pdf[static_cast<size_t>(i)],
              std::string("P").append(std::to_string(i)).append(".PDF"));
}

TEST_F(ConfigTest, PdfNameLength) {
  EXPECT_EQ(parse_main("[Printer]\nPdf = \"AB\"\nPdf = \"ABCDEFGH.PDFX\"\nPdf = \"A\\000B\"\n"
                       "Pdf = \"ABC\"\nPdf = \"ABCDEFGH.PDF\"\n"),
            3);
  EXPECT_EQ(out,
            "Error in KV.PRM   Line 2: String too long\n"
            "Error in KV.PRM   Line 3: String too long\n"
            "Error in KV.PRM   Line 4: Invalid char\n");
  EXPECT_EQ(s.pdf[0], "ABC");
  EXPECT_EQ(s.pdf[1], "ABCDEFGH.PDF");
}

// Negative numbers and numbers past the end get a fixed text, so the lookup must check its index
// at both ends.
TEST(ConfigErrorText, NumbersOutsideTheListAreUndefined) {
  EXPECT_STREQ(config_error_text(0), "No error");
  EXPECT_STREQ(config_error_text(5), "Undefined Error");
  EXPECT_STREQ(config_error_text(-1), "Undefined Error");
  EXPECT_STREQ(config_error_text(99), "Undefined Error");
}

// ---- the printer table -----------------------------------------------------

struct NumberKey {
  const char* section;
  const char* key;
  int lo, hi, dflt;
  // A function is used because the fields sit inside a section's own struct, such as
  // printer.h_pitch, and a pointer to member of Settings cannot name a member of a member.
  uint32_t& (*get)(Settings&);
};

// The lambda captures nothing, so it converts to a plain function pointer. The return type has to
// be spelled out: left to deduction it would be a value, which does not convert to a function
// returning a reference.
#define KV_FIELD(path) [](Settings& st) -> uint32_t& { return st.path; }
// Each row gives section, key, lowest and highest accepted value, default and target field. A
// field must appear in one row only, since the test expects the other rows to keep their defaults
// while one is changed.
const NumberKey kPrinterNumbers[] = {
    {"Printer", "H_pitch", 1, 144, 72, KV_FIELD(printer.h_pitch)},
    {"Printer", "V_pitch", 1, 240, 120, KV_FIELD(printer.v_pitch)},
    {"Draw Sheets", "Off", 0, 20000, 0, KV_FIELD(draw_sheets.off)},
    {"Draw Sheets", "Marg", 0, 1000, 0, KV_FIELD(draw_sheets.marg)},
    {"Draw Sheets", "Pagw", 80, 30000, 10080, KV_FIELD(draw_sheets.pagw)},
    {"Draw Sheets", "Papl", 40, 30000, 51, KV_FIELD(draw_sheets.papl)},
    {"KO Draw", "Marg", 0, 1000, 10, KV_FIELD(ko_draw.marg)},
    {"KO Draw", "Pagw", 80, 30000, 10080, KV_FIELD(ko_draw.pagw)},
    {"KO Draw", "Papl", 40, 30000, 51, KV_FIELD(ko_draw.papl)},
    {"KO Draw", "Join", 1, 40, 1, KV_FIELD(ko_draw.join)},
    {"KO Draw", "Matw", 8, 40, 8, KV_FIELD(ko_draw.matw)},
    {"KO Draw", "Venw", 17, 40, 17, KV_FIELD(ko_draw.venw)},
    {"KO Draw", "Resw", 8, 40, 8, KV_FIELD(ko_draw.resw)},
    {"KO Draw", "Namw", 8, 40, 8, KV_FIELD(ko_draw.namw)},
    {"RR Draw", "Pagw", 80, 30000, 10080, KV_FIELD(rr_draw.pagw)},
    {"RR Draw", "Papl", 20, 1000, 51, KV_FIELD(rr_draw.papl)},
    {"RR Draw", "Namw", 10, 37, 15, KV_FIELD(rr_draw.namw)},
    {"RR Draw", "Resw", 5, 17, 10, KV_FIELD(rr_draw.resw)},
    {"Event List", "Marg", 0, 200, 4, KV_FIELD(event_list.marg)},
    {"Event List", "Papl", 0, 200, 68, KV_FIELD(event_list.papl)},
    {"Event List", "Join", 0, 2000, 1, KV_FIELD(event_list.join)},
    {"Entry List", "Marg", 0, 200, 4, KV_FIELD(entry_list.marg)},
    {"Entry List", "Papl", 0, 200, 68, KV_FIELD(entry_list.papl)},
    {"Entry List", "Join", 0, 2000, 1, KV_FIELD(entry_list.join)},
    {"Player List", "Marg", 0, 200, 4, KV_FIELD(player_list.marg)},
    {"Player List", "Papl", 0, 200, 70, KV_FIELD(player_list.papl)},
    {"Player List", "Join", 0, 2000, 1, KV_FIELD(player_list.join)},
    {"Result List", "Marg", 0, 200, 4, KV_FIELD(result_list.marg)},
    {"Result List", "Papl", 0, 200, 66, KV_FIELD(result_list.papl)},
    {"Result List", "Join", 0, 2000, 1, KV_FIELD(result_list.join)},
    {"Point Sheets", "Papl", 0, 200, 70, KV_FIELD(point_sheets.papl)},
    {"Point Sheets", "Marg", 0, 2000, 4, KV_FIELD(point_sheets.marg)},
    {"Score Sheets", "Marg", 0, 200, 4, KV_FIELD(score_sheets.marg)},
    {"Score Sheets", "Papl", 0, 200, 70, KV_FIELD(score_sheets.papl)},
    {"Score Sheets", "Join", 0, 2000, 1, KV_FIELD(score_sheets.join)},
    {"Advice Labels", "Off", 0, 1000, 0, KV_FIELD(advice_labels.off)},
    {"Advice Labels", "Height", 7, 1000, 9, KV_FIELD(advice_labels.height)},
    {"Advice Labels", "Width", 10, 30000, 3360, KV_FIELD(advice_labels.width)},
    {"Advice Labels", "Join", 0, 100, 0, KV_FIELD(advice_labels.join)},
    {"Mailing Labels", "Marg", 0, 1000, 0, KV_FIELD(mailing_labels.marg)},
    {"Mailing Labels", "Off", 0, 10000, 0, KV_FIELD(mailing_labels.off)},
    {"Mailing Labels", "Height", 4, 1000, 9, KV_FIELD(mailing_labels.height)},
    {"Mailing Labels", "Width", 40, 20000, 2880, KV_FIELD(mailing_labels.width)},
    {"Mailing Labels", "Cols", 1, 4, 2, KV_FIELD(mailing_labels.cols)},
    {"Mailing Labels", "Join", 0, 50, 0, KV_FIELD(mailing_labels.join)},
};
#undef KV_FIELD

// Each row is driven through the same steps. For H_pitch, 0 and 145 are refused and 72 stays; then
// 1 and 144 are stored in turn.
TEST_F(ConfigTest, PrinterNumbersDefaultsRangesAndTargets) {
  for (const NumberKey& k : kPrinterNumbers) {
    SCOPED_TRACE(std::string(k.section) + " " + k.key);
    settings_reset();
    EXPECT_EQ(k.get(s), static_cast<uint32_t>(k.dflt));
    const std::string head = std::string("[") + k.section + "]\n" + k.key + "=";
    EXPECT_EQ(parse_printer(head + std::to_string(k.lo - 1)), 1);
    EXPECT_EQ(parse_printer(head + std::to_string(k.hi + 1)), 1);
    EXPECT_EQ(k.get(s), static_cast<uint32_t>(k.dflt));
    EXPECT_EQ(parse_printer(head + std::to_string(k.lo)), 0);
    EXPECT_EQ(k.get(s), static_cast<uint32_t>(k.lo));
    // Only this setting changed: every other keeps its default.
    EXPECT_EQ(parse_printer(head + std::to_string(k.hi)), 0);
    // The comparison with the other rows is made while the high limit is stored, because it
    // differs from the default in every row. The low limit often equals it, as with Off at 0, and
    // would prove little.
    EXPECT_EQ(k.get(s), static_cast<uint32_t>(k.hi));
    // Rows are told apart by address, as key names such as Marg and Join come back in several
    // sections.
    for (const NumberKey& other : kPrinterNumbers)
      if (&other != &k) {
        EXPECT_EQ(other.get(s), static_cast<uint32_t>(other.dflt)) << other.key;
      }
  }
}

struct CodeKey {
  const char* section;
  const char* key;
  // Longest string accepted, counted in bytes after the escapes are decoded.
  int max;
  // True if H= and V= options may follow the string.
  bool pitch;
  PrinterCode& (*get)(Settings&);
};

// Same device as for the numbers, but it yields the whole code, so a test can look at the bytes
// and both pitch values.
#define KV_CODE(path) [](Settings& st) -> PrinterCode& { return st.path; }
// Init takes 50 bytes in the Printer section and 40 elsewhere; the other codes take 20. The four
// underline and bold codes are the ones without pitch options.
const CodeKey kPrinterCodes[] = {
    {"Printer", "Init", 50, true, KV_CODE(printer.init)},
    {"Printer", "Uline_on", 20, false, KV_CODE(printer.uline_on)},
    {"Printer", "Uline_off", 20, false, KV_CODE(printer.uline_off)},
    {"Printer", "Bold_on", 20, false, KV_CODE(printer.bold_on)},
    {"Printer", "Bold_off", 20, false, KV_CODE(printer.bold_off)},
    {"Draw Sheets", "Init", 40, true, KV_CODE(draw_sheets.init)},
    {"Draw Sheets", "Hdr", 20, true, KV_CODE(draw_sheets.hdr)},
    {"Draw Sheets", "Ctl", 20, true, KV_CODE(draw_sheets.ctl)},
    {"Draw Sheets", "Feed", 20, true, KV_CODE(draw_sheets.feed)},
    {"KO Draw", "Init", 40, true, KV_CODE(ko_draw.init)},
    {"KO Draw", "Hdr", 20, true, KV_CODE(ko_draw.hdr)},
    {"KO Draw", "Ctl", 20, true, KV_CODE(ko_draw.ctl)},
    {"RR Draw", "Init", 40, true, KV_CODE(rr_draw.init)},
    {"RR Draw", "Hdr", 20, true, KV_CODE(rr_draw.hdr)},
    {"RR Draw", "Ctl", 20, true, KV_CODE(rr_draw.ctl)},
    {"Event List", "Init", 40, true, KV_CODE(event_list.init)},
    {"Event List", "Feed", 20, true, KV_CODE(event_list.feed)},
    {"Entry List", "Init", 40, true, KV_CODE(entry_list.init)},
    {"Entry List", "Feed", 20, true, KV_CODE(entry_list.feed)},
    {"Player List", "Init", 40, true, KV_CODE(player_list.init)},
    {"Player List", "Feed", 20, true, KV_CODE(player_list.feed)},
    {"Result List", "Init", 40, true, KV_CODE(result_list.init)},
    {"Result List", "Feed", 20, true, KV_CODE(result_list.feed)},
    {"Point Sheets", "Init", 40, true, KV_CODE(point_sheets.init)},
    {"Point Sheets", "Feed", 20, true, KV_CODE(point_sheets.feed)},
    {"Score Sheets", "Init", 40, true, KV_CODE(score_sheets.init)},
    {"Score Sheets", "Feed", 20, true, KV_CODE(score_sheets.feed)},
    {"Advice Labels", "Init", 40, true, KV_CODE(advice_labels.init)},
    {"Advice Labels", "Feed", 20, true, KV_CODE(advice_labels.feed)},
    {"Mailing Labels", "Init", 40, true, KV_CODE(mailing_labels.init)},
    {"Mailing Labels", "Feed", 20, true, KV_CODE(mailing_labels.feed)},
};
#undef KV_CODE

// For each key, a string one byte over the limit must be refused and store nothing, and one of
// exactly the limit must be stored whole. A final string with "h=5" after it shows whether the key
// takes pitch options.
TEST_F(ConfigTest, PrinterCodesLengthsPitchAndTargets) {
  for (const CodeKey& k : kPrinterCodes) {
    SCOPED_TRACE(std::string(k.section) + " " + k.key);
    settings_reset();
    const std::string head = std::string("[") + k.section + "]\n" + k.key + " = ";
    const std::string full(static_cast<size_t>(k.max), 'x');
    EXPECT_EQ(parse_printer(head + "\"" + full + "x\""), 1);
    EXPECT_EQ(out, "Error in LASER.PDF   Line 2: String too long\n");
    EXPECT_FALSE(k.get(s).has_bytes());
    EXPECT_EQ(parse_printer(head + "\"" + full + "\""), 0);
    EXPECT_EQ(k.get(s).bytes, full);
    // With this key's string set, no other code may hold one, which catches two keys that share a
    // target.
    for (const CodeKey& other : kPrinterCodes)
      if (&other != &k) {
        EXPECT_FALSE(other.get(s).has_bytes()) << other.section << other.key;
      }
    // Pitch options only where the key has them.
    EXPECT_EQ(parse_printer(head + "\"ab\", h=5"), k.pitch ? 0 : 1);
    if (k.pitch) {
      EXPECT_EQ(k.get(s).h, 5);
      EXPECT_EQ(k.get(s).bytes, "ab");
    } else {
      // Without pitch options the comma is just text after the closing quote, and that is reported
      // as a missing quote.
      EXPECT_EQ(out, "Error in LASER.PDF   Line 2: Missing Quote\n");
    }
  }
}

// A code set to nothing and a code never set are two states: the first has bytes of length 0, the
// second has none. Code that tests the length alone would mix them up.
TEST_F(ConfigTest, EmptyCodeIsNotNoCode) {
  EXPECT_EQ(parse_printer("[Printer]\nUline_on = \"\"\n"), 0) << out;
  // Has to be an ASSERT, which stops the test, because the next line dereferences the bytes.
  ASSERT_TRUE(s.printer.uline_on.has_bytes());
  EXPECT_EQ(s.printer.uline_on.bytes->size(), 0u);
  EXPECT_FALSE(s.printer.uline_off.has_bytes());
}

TEST_F(ConfigTest, CodeStringForms) {
  struct Case {
    const char* value;
    // A std::string, since some expected results contain NUL bytes.
    std::string bytes;
  };
  // Octal escapes take up to three digits and keep the low eight bits: \777 is 511 and gives 255,
  // \400 is 256 and gives 0. In \1010 the fourth digit is an ordinary "0", and in \18 the 8 ends
  // the number, giving 1 and then "8". \e is 27, but a capital \E stands for itself. Strings with
  // blanks or tabs between them are joined.
  const Case cases[] = {
      {R"("\033E"   ; reset)", bytes_of({27, 69})},
      {R"("\033" "E")", bytes_of({27, 69})},
      {"\"\\033\"\t\"E\"\t", bytes_of({27, 69})},
      {R"("\a\b\e\f\n\r\t")", bytes_of({7, 8, 27, 12, 10, 13, 9})},
      {R"("\0\7\77\101\1010")", bytes_of({0, 7, 63, 65, 65, '0'})},
      {R"("\777\400")", bytes_of({255, 0})},
      {R"("\18\9")", bytes_of({1, '8', '9'})},
      {R"("\"\\\~\E\ ")", "\"\\~E "},
      {R"("a b}{|!")", "a b}{|!"},
      {R"("")", ""},
      {R"("" "" "x")", "x"},
  };
  for (const Case& c : cases) {
    settings_reset();
    EXPECT_EQ(parse_printer(std::string("[Printer]\nBold_on = ") + c.value), 0) << c.value << "\n"
                                                                                << out;
    EXPECT_EQ(s.printer.bold_on.bytes, c.bytes) << c.value;
  }
}

TEST_F(ConfigTest, CodeStringErrors) {
  struct Case {
    // The value may hold a NUL, so a char pointer would not do.
    std::string value;
    const char* message;
  };
  // The last row passes its length, 5, because the constructor would otherwise stop at the NUL.
  // The parser ends the line there too, so the backslash has nothing after it, just as at a real
  // line end.
  const Case cases[] = {
      {"\"abc", "Missing Quote"},                     // ends at the line end
      {"\"a~b\"", "Missing Quote"},                   // "~" cannot stand for itself
      {"\"a\x7f\"", "Missing Quote"},                 // nor DEL
      {"\"a\xc4\"", "Missing Quote"},                 // nor codes above 127
      {"\"a\tb\"", "Missing Quote"},                  // nor control characters
      {"27", "Missing Quote"},                        // no quote at all
      {"\"a\" b", "Missing Quote"},                   // text after the string
      {"\"a\" \"b", "Missing Quote"},                 // unfinished second segment
      {"\"a\\", "Invalid char"},                      // backslash at the line end
      {"\"a\\\xc4\"", "Invalid char"},                // backslash before a code above "~"
      {"\"a\\\x01\"", "Invalid char"},                // or before a control character
      {std::string("\"a\\\0\"", 5), "Invalid char"},  // the line ends at the NUL
  };
  for (const Case& c : cases) {
    settings_reset();
    EXPECT_EQ(parse_printer("[Printer]\nBold_on = " + c.value), 1) << c.value;
    EXPECT_EQ(out, std::string("Error in LASER.PDF   Line 2: ") + c.message + "\n") << c.value;
    EXPECT_FALSE(s.printer.bold_on.has_bytes()) << c.value;
  }
}

// Options may come in either order and either case, and a repeated one takes the last value. One
// that is not given stays 0. If any option is wrong, the string before it is dropped as well, so
// neither bytes nor pitch are stored.
TEST_F(ConfigTest, PitchOptions) {
  struct Case {
    const char* value;
    int errors;
    const char* message;
    // Sixteen bits wide, which is why 70000 is out of range.
    uint16_t h, v;
  };
  const Case cases[] = {
      {R"("\033E",H=60, V=2)", 0, "", 60, 2},
      {R"("\033E" , v = 3 , h = 12 ; comment)", 0, "", 12, 3},
      {R"("\033E",H=1,H=2)", 0, "", 2, 0},
      {R"("\033E",X=60)", 1, "Invalid char", 0, 0},
      {R"("\033E",H 60)", 1, "Invalid char", 0, 0},
      {R"("\033E",H=)", 1, "Invalid char", 0, 0},
      {R"("\033E",H=70000)", 1, "Value out of range", 0, 0},
      {R"("\033E",H=6 x)", 1, "Missing Quote", 0, 0},
  };
  for (const Case& c : cases) {
    settings_reset();
    EXPECT_EQ(parse_printer(std::string("[Printer]\nInit = ") + c.value), c.errors) << c.value;
    const PrinterCode& init = s.printer.init;
    if (c.errors == 0) {
      EXPECT_EQ(init.bytes, bytes_of({27, 69})) << c.value;
    } else {
      EXPECT_EQ(out, std::string("Error in LASER.PDF   Line 2: ") + c.message + "\n") << c.value;
      EXPECT_FALSE(init.has_bytes()) << c.value;
    }
    EXPECT_EQ(init.h, c.h) << c.value;
    EXPECT_EQ(init.v, c.v) << c.value;
  }
}

// The value has two parts, a character code and the text to print for it, with a second equals
// sign between them. Codes from 176 to 223 are accepted, and both end values are tried here.
TEST_F(ConfigTest, Linechar) {
  EXPECT_EQ(parse_printer("[Line-Drawing]\nLinechar = 196 = \"-\"\n"
                          "Linechar=176=\"\\333\"\nLinechar = 223=\"ab\" \"c\" ; end\n"),
            0)
      << out;
  EXPECT_EQ(*s.linechar.find(196), "-");
  // The escape is octal: 3 * 64 + 3 * 8 + 3 = 219.
  EXPECT_EQ(*s.linechar.find(176), bytes_of({219}));
  EXPECT_EQ(*s.linechar.find(223), "abc");
  // A code without a replacement gives a null pointer, and so does one below the range, so callers
  // must check before using the result.
  EXPECT_EQ(s.linechar.find(197), nullptr);
  EXPECT_EQ(s.linechar.find(175), nullptr);

  struct Case {
    const char* line;
    int errors;
    const char* report;
  };
  // A bad code or a missing second equals sign counts twice, for the message and for the echoed
  // line. A fault in the string itself counts once. An empty replacement is refused, with the same
  // text as one that is too long.
  const Case cases[] = {
      {"Linechar = 100 = \"-\"", 2,
       "Error in LASER.PDF   Line 2: Invalid char\n(  2) Linechar = 100 = \"-\"\n"},
      {"Linechar = 224 = \"-\"", 2,
       "Error in LASER.PDF   Line 2: Invalid char\n(  2) Linechar = 224 = \"-\"\n"},
      {"Linechar = 196 \"-\"", 2,
       "Error in LASER.PDF   Line 2: Invalid char\n(  2) Linechar = 196 \"-\"\n"},
      {"Linechar = 196 = \"\"", 1, "Error in LASER.PDF   Line 2: String too long\n"},
      {"Linechar = 196 = \"-", 1, "Error in LASER.PDF   Line 2: Missing Quote\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_printer(std::string("[Line-Drawing]\n") + c.line), c.errors) << c.line;
    EXPECT_EQ(out, c.report);
    // Code 196 was set by the first parse above. It must be gone, as each new read drops the old
    // strings, and the failed lines must not have put it back.
    EXPECT_EQ(s.linechar.find(196), nullptr) << c.line;
  }
}

// Strings belong to one read, numbers and pitch do not. After changing printers, a number the new
// text does not mention keeps its earlier value, not the default, unless the settings are reset.
TEST_F(ConfigTest, ANewReadDropsTheStringsButKeepsNumbersAndPitch) {
  EXPECT_EQ(parse_printer("[Printer]\nInit = \"a\",H=9,V=2\nBold_on=\"b\"\nH_pitch = 60\n"
                          "[Line-Drawing]\nLinechar = 200 = \"+\"\n"),
            0)
      << out;
  // A text with nothing but a comment is enough to drop the strings, so this happens on reading as
  // such and not when a key is met.
  EXPECT_EQ(parse_printer("; another printer\n"), 0);
  EXPECT_FALSE(s.printer.init.has_bytes());
  EXPECT_FALSE(s.printer.bold_on.has_bytes());
  EXPECT_EQ(s.linechar.find(200), nullptr);
  EXPECT_EQ(s.printer.init.h, 9);
  EXPECT_EQ(s.printer.init.v, 2);
  EXPECT_EQ(s.printer.h_pitch, 60u);

  EXPECT_EQ(parse_main("[Printer]\nPdf = \"A.PDF\"\n"), 0);
  EXPECT_EQ(parse_main("[Printer]\nPdf = \"B.PDF\"\n"), 0);
  // The second read starts again at slot 0; without that, B.PDF would have gone to slot 1 behind
  // the old name.
  EXPECT_EQ(s.pdf[0], "B.PDF");
  EXPECT_EQ(s.pdf[1], "");
}

TEST_F(ConfigTest, GoodLinesAreStoredBesideBadOnes) {
  EXPECT_EQ(parse_main("[System]\nSeed_mode = 9\nMsg_delay = 12\nbad\nSeed_mode = 2\n"), 2);
  EXPECT_EQ(out, "Error in KV.PRM   Line 2: Value out of range\n(  4) bad\n");
  EXPECT_EQ(s.msg_delay, 12u);
  EXPECT_EQ(s.seed_mode, 2u);
}

// ---- line ends and long lines ---------------------------------------------

TEST_F(ConfigTest, LineEnds) {
  // The last line needs no line end, and a carriage return must not become part of a value.
  EXPECT_EQ(parse_main("[System]\r\nMsg_delay = 20\r\nSeed_mode = 2"), 0) << out;
  EXPECT_EQ(s.msg_delay, 20u);
  EXPECT_EQ(s.seed_mode, 2u);
  EXPECT_EQ(parse_main("[Printer]\r\nPdf = \"A.PDF\"\r\nPdf = \"B.PDF\""), 0) << out;
  EXPECT_EQ(s.pdf[0], "A.PDF");
  EXPECT_EQ(s.pdf[1], "B.PDF");
  // Line numbers are the same with either line end.
  EXPECT_EQ(parse_main("\r\n\r\nbad\r\n"), 1);
  EXPECT_EQ(out, "(  3) bad\n");
}

TEST_F(ConfigTest, LongLinesAreReadInPiecesOf255) {
  // 255 characters and a line end: the line end alone is the second piece.
  const std::string comment = ";" + std::string(254, 'c');
  EXPECT_EQ(parse_main("[System]\n" + comment + "\nbad\n"), 1);
  EXPECT_EQ(out, "(  4) bad\n");
  EXPECT_EQ(parse_main("[System]\n" + comment + "\r\nbad\r\n"), 1);
  EXPECT_EQ(out, "(  4) bad\n");

  // A longer comment: the rest becomes a line of its own, rejected.
  EXPECT_EQ(parse_main("[System]\n" + comment + "rest\nSeed_mode = 3\n"), 1);
  EXPECT_EQ(out, "(  3) rest\n");
  EXPECT_EQ(s.seed_mode, 3u);

  // A code string cut by the piece boundary.
  const std::string value = "Bold_on = \"" + std::string(300, 'A') + "\"";
  // The key, equals sign and opening quote take 11 characters, which leaves room for 244 of the
  // 300 letters. The first piece therefore has no closing quote, and the other 56 letters with the
  // quote are rejected as a line of their own.
  EXPECT_EQ(parse_printer("[Printer]\n" + value + "\n"), 2);
  EXPECT_EQ(out,
            "Error in LASER.PDF   Line 2: Missing Quote\n(  3) " + std::string(56, 'A') + "\"\n");
  // A huge line of one character is many pieces and no crash.
  EXPECT_EQ(parse_main("[System]\n" + std::string(100000, 'x')), 393);
}

// ---- pop-up mode -----------------------------------------------------------

using ConfigPopupTest = test::HeadlessTest;

// In this mode each error waits for a key before parsing goes on. The keys and checks are queued
// before the parser is called, because the call does not return until both errors have been
// answered.
TEST_F(ConfigPopupTest, ErrorsWaitForAKeyEach) {
  term.then([] {
        EXPECT_TRUE(test::screen_contains("Error in LASER.PDF Line 2: Value out of range"));
      })
      .key('x')
      .then([] { EXPECT_TRUE(test::screen_contains("Error in LASER.PDF Line 3")); })
      .key('x');
  EXPECT_EQ(parse_config("LASER.PDF", "[Printer]\nH_pitch = 0\nnonsense\nV_pitch = 60\n",
                         printer_keywords(), kReportPopup),
            2);
  EXPECT_TRUE(term.script_done());
  // The message is taken off the screen again, and the good line after the errors is still stored.
  EXPECT_FALSE(test::screen_contains("Error in"));
  EXPECT_EQ(settings().printer.v_pitch, 60u);
}

// ---- files and start-up ----------------------------------------------------

using ConfigFileTest = test::SessionTest;

// Binary mode keeps the carriage returns as written. The stream closes on return, so the text is
// complete on disk before a test reads it.
void write_file(const std::string& name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
}

// Reads from the start whatever was written before. The rewind is also what C requires between
// writing to a stream and reading from it.
std::string read_stream(std::FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

// Returns -1, which callers can tell from 0 for a clean read and from an error count. Nothing is
// dropped in this case: the old Pdf name survives, although a successful read would have cleared
// it. A directory of that name is treated alike.
TEST_F(ConfigFileTest, MissingFileLeavesEverything) {
  settings().pdf[0] = "OLD.PDF";
  EXPECT_EQ(read_config("NONE.PDF", main_keywords(), kReportStream), -1);
  EXPECT_EQ(settings().pdf[0], "OLD.PDF");
  std::filesystem::create_directory("DIR.PDF");
  EXPECT_EQ(read_config("DIR.PDF", main_keywords(), kReportStream), -1);
}

// The file on disk is in lower case and the name asked for in upper case, so on a case-sensitive
// file system the lookup itself has to ignore case.
TEST_F(ConfigFileTest, ReadsAFileWhateverTheCaseOfItsName) {
  write_file("laser.pdf", "[Printer]\r\nH_pitch = 60\r\n");
  std::string out;
  EXPECT_EQ(read_config("LASER.PDF", printer_keywords(), kReportStream, &out), 0) << out;
  EXPECT_EQ(settings().printer.h_pitch, 60u);
}

// One byte over the limit is enough. The content is all semicolons, which would pass as comments,
// so the one error can come from the size alone. Its report has no line number.
TEST_F(ConfigFileTest, TooLargeFileIsOneError) {
  write_file("BIG.PDF", std::string(kConfigMaxBytes + 1, ';'));
  std::string out;
  EXPECT_EQ(read_config("BIG.PDF", printer_keywords(), kReportStream, &out), 1);
  EXPECT_EQ(out, "Error in BIG.PDF: file too large\n");
}

// Start-up differs from a plain read in that a missing file counts as 0 errors instead of -1.
TEST_F(ConfigFileTest, StartupConfig) {
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  // Missing: defaults, no output, start-up goes on.
  EXPECT_EQ(load_startup_config(err), 0);
  EXPECT_EQ(settings().msg_delay, 10u);

  write_file("KV.PRM", "[System]\nMsg_delay = 20\n[Display]\nShadow = 7\n");
  EXPECT_EQ(load_startup_config(err), 0);
  EXPECT_EQ(settings().msg_delay, 20u);
  EXPECT_EQ(settings().shadow, 7u);
  EXPECT_EQ(read_stream(err), "");

  write_file("KV.PRM", "[System]\nMsg_delay = 50\nwhat\n");
  EXPECT_EQ(load_startup_config(err), 2);
  // The stream was still empty at the previous check, so it now holds just the reports of this
  // last load: 50 is above the limit of 36, and "what" is not a setting.
  EXPECT_EQ(read_stream(err), "Error in KV.PRM   Line 2: Value out of range\n(  3) what\n");
  std::fclose(err);
}

// The call returns 1 and must leave no file behind. Both spellings are checked because they are
// two different files where case matters.
TEST_F(ConfigFileTest, WriterHookDoesNothing) {
  EXPECT_EQ(write_config("kv.prm", main_keywords()), 1);
  EXPECT_FALSE(std::filesystem::exists("kv.prm"));
  EXPECT_FALSE(std::filesystem::exists("KV.PRM"));
}

// Takes NO_COLOR out of the environment for the length of a test and puts it back afterwards. The
// variable belongs to the whole process, so a change left behind would reach later tests.
class DisplayModeTest : public ConfigTest {
 protected:
  DisplayModeTest() {
    // The value is copied before unsetenv(), as the pointer from getenv() may not outlive a change
    // to the environment.
    if (const char* v = std::getenv("NO_COLOR")) saved_ = v;
    unsetenv("NO_COLOR");
  }
  ~DisplayModeTest() override {
    if (saved_)
      setenv("NO_COLOR", saved_->c_str(), 1);
    else
      unsetenv("NO_COLOR");
  }
  // Empty if the variable was not set at all, which is different from set to an empty text; the
  // destructor restores either state.
  std::optional<std::string> saved_;
};

TEST_F(DisplayModeTest, MonochromeWithoutColourOrWithNoColor) {
  ASSERT_EQ(parse_main("[Display]\nShadow = 1\nCsrbar = 2\n"), 0);
  // True means the terminal has colour. The colours from the configuration then stay as they are.
  apply_display_mode(true);
  EXPECT_EQ(s.shadow, 1u);
  EXPECT_EQ(s.csrbar, 2u);

  apply_display_mode(false);
  // Without colour all seven are replaced, including the two just set by the file. The order must
  // match the list below.
  const uint32_t mono[] = {32, 2, 32, 32, 1, 42, 32};
  const uint32_t got[] = {s.shadow, s.backgnd, s.header, s.fields, s.csrbar, s.errmsg, s.browse};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], mono[i]) << i;

  // Needed because the monochrome values have overwritten the settings, and switching back to true
  // does not restore them.
  settings_reset();
  setenv("NO_COLOR", "", 1);  // set but empty does not count
  apply_display_mode(true);
  EXPECT_EQ(s.csrbar, 71u);
  setenv("NO_COLOR", "1", 1);
  apply_display_mode(true);
  EXPECT_EQ(s.csrbar, 1u);
  EXPECT_EQ(s.errmsg, 42u);
}

// ---- shipped examples ------------------------------------------------------

TEST_F(ConfigTest, ExampleFilesReadWithoutErrors) {
  // KV_SOURCE_DIR comes from the build, so the examples are found whatever the working directory
  // is.
  const std::string dir = std::string(KV_SOURCE_DIR) + "/examples/";
  EXPECT_EQ(read_config(dir + "KV.PRM", main_keywords(), kReportStream, &out), 0) << out;
  EXPECT_EQ(s.pdf[0], "GENERIC.PDF");
  EXPECT_EQ(read_config(dir + "GENERIC.PDF", printer_keywords(), kReportStream, &out), 0) << out;
  // A text-only printer: the line-drawing characters become plain text.
  for (int ch = kLineCharFirst; ch <= kLineCharLast; ++ch) {
    const std::string* t = s.linechar.find(ch);
    // An ASSERT, as the pointer is dereferenced next. Each code in the range needs a replacement
    // of its own.
    ASSERT_NE(t, nullptr) << ch;
    // Bytes above 127 fail whether char is signed or not: they are either negative or greater than
    // "~".
    for (char b : *t) EXPECT_TRUE(b >= ' ' && b <= '~') << ch;
  }
}

}  // namespace
}  // namespace kv
