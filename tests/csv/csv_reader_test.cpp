// The CSV reader against the cases of RFC 4180 and the files spreadsheets
// write, the encodings found from the bytes, and the separator found from
// the first line.
//
// The table is what a reader must meet; the project's own small reader
// meets it, with the two choices spreadsheets ask for on quoting that
// breaks the rules: a quote inside an unquoted field (5'10") is text, and
// text after a closing quote is an error that names its line.
#include "csv/csv_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace kv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct ReaderCase {
  const char* name;
  std::string text;
  char separator;  // 0: found
  Rows rows;
  std::vector<int> lines;  // the line each row starts on
  int error_line = 0;      // 0: no error
};

// clang-format off
const ReaderCase kReaderCases[] = {
    {"records end with CR LF", "aaa,bbb,ccc\r\nzzz,yyy,xxx\r\n", 0,
     {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}, {1, 2}},
    {"the last record may lack its line end", "aaa,bbb,ccc\r\nzzz,yyy,xxx", 0,
     {{"aaa", "bbb", "ccc"}, {"zzz", "yyy", "xxx"}}, {1, 2}},
    {"fields may be quoted", "\"aaa\",\"bbb\",\"ccc\"\r\n", 0, {{"aaa", "bbb", "ccc"}}, {1}},
    {"a quoted field holds line breaks, separators and quotes",
     "\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,\"y,y\",\"x\"\"x\"\r\n", 0,
     {{"aaa", "b\r\nbb", "ccc"}, {"zzz", "y,y", "x\"x"}}, {1, 3}},
    {"empty fields, quoted or not", "a,,\"\",d\n", 0, {{"a", "", "", "d"}}, {1}},
    {"a line ends with LF or CR alone", "a,b\nc,d\re,f\n", 0, {{"a", "b"}, {"c", "d"}, {"e", "f"}},
     {1, 2, 3}},
    {"blanks belong to the field", " a , b \n", 0, {{" a ", " b "}}, {1}},
    {"a quote inside an unquoted field is a character", "5'10\",x\n", 0, {{"5'10\"", "x"}}, {1}},
    {"empty lines and lines of separators are no rows", "a;b\n\n;\nc;d\n", 0,
     {{"a", "b"}, {"c", "d"}}, {1, 4}},
    {"semicolons found from the first line", "Name;Town, State\nx;y, z\n", 0,
     {{"Name", "Town, State"}, {"x", "y, z"}}, {1, 2}},
    {"tabs found from the first line", "a\tb\tc\n1\t2\t3\n", 0, {{"a", "b", "c"}, {"1", "2", "3"}},
     {1, 2}},
    {"a separator inside quotes of the first line does not count", "\"a;b;c\",d\n", 0,
     {{"a;b;c", "d"}}, {1}},
    {"Excel's sep= line names the separator", "sep=,\r\na;b,c\r\n", 0, {{"a;b", "c"}}, {2}},
    {"a separator given makes sep= an ordinary line", "sep=;\na;b\n", ';', {{"sep=", ""}, {"a", "b"}},
     {1, 2}},
    {"a trailing separator makes an empty last field", "a,b,\n", 0, {{"a", "b", ""}}, {1}},
    {"rows after a multi-line field keep their line numbers", "\"a\nb\nc\",d\ne,f\n", 0,
     {{"a\nb\nc", "d"}, {"e", "f"}}, {1, 4}},
    {"a quoted field never closed", "a,b\n\"c,d\n", 0, {{"a", "b"}}, {1}, 2},
    {"text after a closing quote", "a,b\n\"c\"x,d\n", 0, {{"a", "b"}}, {1}, 2},
};
// clang-format on

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, ReadsTheRowsAsTheStandardQuotesThem) {
  const ReaderCase& c = GetParam();
  std::vector<CsvRow> rows;
  CsvError error;
  const bool ok = csv_read_all(c.text, c.separator, rows, error);
  EXPECT_EQ(ok, c.error_line == 0);
  if (!ok) {
    EXPECT_EQ(error.line, c.error_line) << error.text;
  }
  Rows got;
  std::vector<int> lines;
  for (const CsvRow& r : rows) {
    got.push_back(r.fields);
    lines.push_back(r.line);
  }
  EXPECT_EQ(got, c.rows);
  EXPECT_EQ(lines, c.lines);
}

// gtest takes only letters, digits and underscores in the name of a parameterised case, so any
// other character becomes "_": "fields may be quoted" runs as fields_may_be_quoted. Two case names
// must therefore still differ after the change, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Rfc4180, ReaderTable, ::testing::ValuesIn(kReaderCases),
                         [](const auto& param_info) {
                           std::string n;
                           for (const char ch : std::string(param_info.param.name))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

// Round trip through csv_quote and the reader. The fields cover what could be lost between the
// two: a separator, quotes, a CR LF, blanks at either end and an empty field.
TEST(CsvQuote, WhatTheWriterQuotesTheReaderGivesBack) {
  const std::vector<std::string> fields = {"plain", "a,b", "say \"hi\"", "two\r\nlines",
                                           " lead", "",    "trail "};
  std::string line;
  // The comma goes before each field but the first, so seven fields give six separators and no
  // empty eighth field.
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + csv_quote(fields[i]);
  EXPECT_EQ(csv_quote("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_quote("plain"), "plain");
  std::vector<CsvRow> rows;
  CsvError error;
  // Passing ',' keeps the search for a separator out of this test. The size is asserted next
  // because rows[0] must exist before it is read.
  ASSERT_TRUE(csv_read_all(line + "\r\n", ',', rows, error));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields, fields);
}

struct EncodingCase {
  const char* name;
  std::string bytes;
  CsvEncoding encoding;
  // An expected success cannot have empty text, as the test takes an empty value for a refusal.
  // For refused cases the encoding is not compared.
  std::string utf8;  // empty: refused
};

// Writes each UTF-16 unit low byte first: U+00E9 becomes E9 00. The bytes are added one at a time
// because a zero byte in a plain C string literal would end the std::string built from it.
std::string utf16le(const std::u16string& s, bool bom = true) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (const char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}
// The same units high byte first, so U+00E9 becomes 00 E9, behind the mark FE FF.
std::string utf16be(const std::u16string& s) {
  std::string out = "\xFE\xFF";
  for (const char16_t c : s) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

// clang-format off
const EncodingCase kEncodingCases[] = {
    {"plain ASCII is UTF-8", "a,b\n", CsvEncoding::kUtf8, "a,b\n"},
    {"UTF-8 without a mark", "Jos\xC3\xA9\n", CsvEncoding::kUtf8, "Jos\xC3\xA9\n"},
    {"UTF-8 with its byte order mark", "\xEF\xBB\xBFJos\xC3\xA9\n", CsvEncoding::kUtf8Bom,
     "Jos\xC3\xA9\n"},
    {"Windows-1252 accents", "Jos\xE9;M\xFCller\n", CsvEncoding::kWindows1252,
     "Jos\xC3\xA9;M\xC3\xBCller\n"},
    {"Windows-1252 quotes and euro", "\x93x\x94 \x80\n", CsvEncoding::kWindows1252,
     "\xE2\x80\x9Cx\xE2\x80\x9D \xE2\x82\xAC\n"},
    {"UTF-16 little-endian with its mark", utf16le(u"Jos\u00E9\r\n"), CsvEncoding::kUtf16Le,
     "Jos\xC3\xA9\r\n"},
    {"UTF-16 big-endian with its mark", utf16be(u"Jos\u00E9\n"), CsvEncoding::kUtf16Be,
     "Jos\xC3\xA9\n"},
    {"UTF-16 without a mark is refused", utf16le(u"ab\n", false), CsvEncoding::kUtf8, ""},
    {"a byte Windows-1252 lacks", "a\nb\x81\n", CsvEncoding::kWindows1252, ""},
    {"a mark that lies", "\xEF\xBB\xBFJos\xE9\n", CsvEncoding::kUtf8Bom, ""},
    {"UTF-16 cut in half", std::string("\xFF\xFE" "a\0b", 5), CsvEncoding::kUtf16Le, ""},
};
// clang-format on

class EncodingTable : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTable, FindsTheEncodingAndConverts) {
  const EncodingCase& c = GetParam();
  CsvText text;
  std::string error;
  const bool ok = csv_decode(c.bytes, text, error);
  EXPECT_EQ(ok, !c.utf8.empty()) << error;
  // A refusal must come with a reason; the test then stops, and text is not looked at.
  if (!ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(text.encoding, c.encoding);
  EXPECT_EQ(text.utf8, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Files, EncodingTable, ::testing::ValuesIn(kEncodingCases));

TEST(CsvDecode, ABadByteIsNamedWithItsLine) {
  CsvText text;
  std::string error;
  ASSERT_FALSE(csv_decode("a\nb\nc\x81\n", text, error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("0x81"), std::string::npos) << error;
}

// Worked values: F0 9F 8E BE is U+1F3BE, a valid four-byte form. C0 AF would give 0x2F in two
// bytes where one is enough, ED A0 80 gives U+D800, E2 announces three bytes but two are there,
// and F4 90 80 80 gives U+110000.
TEST(IsUtf8, RefusesOverlongFormsSurrogatesAndCutSequences) {
  EXPECT_TRUE(is_utf8("\xF0\x9F\x8E\xBE"));
  EXPECT_FALSE(is_utf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(is_utf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(is_utf8("\xE2\x82"));          // cut short
  EXPECT_FALSE(is_utf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

}  // namespace
}  // namespace kv
