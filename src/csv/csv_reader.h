// Reading spreadsheet files: the encoding found from the bytes, the
// separator found from the first line, and the rows as RFC 4180 quotes them.
//
// Encodings: UTF-8 with a byte order mark, UTF-16 (little or big end) with
// one, UTF-8 without one when every byte sequence is UTF-8, else
// Windows-1252 (what a spreadsheet on Windows writes in "CSV"). Everything
// is turned into UTF-8 through iconv.
//
// Rows: fields separated by a comma, a semicolon or a tab; a field may be
// quoted with ", holding separators, line breaks and "" for a quote. A
// first line "sep=;" (Excel's hint) names the separator and is no row.
// Lines end with CR LF, LF or CR alone. Lines that hold nothing, or only
// separators, are no rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class CsvEncoding { kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be, kWindows1252 };
// "UTF-8", "UTF-8 with byte order mark", ...
const char* csv_encoding_name(CsvEncoding e);

struct CsvText {
  CsvEncoding encoding = CsvEncoding::kUtf8;
  std::string utf8;  // the whole text, byte order mark removed
};
// Finds the encoding and converts; false with `error` (naming the line)
// when the bytes are not text of the encoding found.
[[nodiscard]] bool csv_decode(std::string_view bytes, CsvText& out, std::string& error);

// True when the bytes are UTF-8 throughout (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool is_utf8(std::string_view bytes);

struct CsvRow {
  int line = 0;  // the line the row starts on, from 1
  std::vector<std::string> fields;
};

struct CsvError {
  int line = 0;
  int column = 0;  // the field, from 1
  std::string text;
};

class CsvReader {
 public:
  // separator 0: found from the first line (see csv_find_separator), a
  // "sep=" line then being no row.
  explicit CsvReader(std::string_view text, char separator = 0);

  char separator() const { return separator_; }
  // The next row: false at the end of the text, or at a quoting error
  // (failed() then, with error()).
  [[nodiscard]] bool next(CsvRow& row);
  bool failed() const { return failed_; }
  const CsvError& error() const { return error_; }
  // How far the reader got, in bytes of the text (for a progress bar).
  size_t position() const { return pos_; }
  size_t size() const { return text_.size(); }

 private:
  bool read_row(CsvRow& row);
  bool fail(int line, int column, std::string text);

  std::string_view text_;
  char separator_ = ',';
  size_t pos_ = 0;
  int line_ = 1;
  bool failed_ = false;
  CsvError error_;
};

// The separator of a text: the one named by a first line "sep=X", else the
// one of comma, semicolon and tab that the first line holds most often
// outside quotes (a tie goes to tab, then semicolon; comma when it holds
// none). skip receives the length of a
// "sep=" line, 0 without one.
char csv_find_separator(std::string_view text, size_t* skip = nullptr);

// Every row of a text; false at a quoting error (rows then holds those
// before it).
[[nodiscard]] bool csv_read_all(std::string_view text, char separator, std::vector<CsvRow>& rows,
                                CsvError& error);

// One field as the writer puts it: quoted when it holds the separator, a
// quote, a line break or a blank at either end; quotes doubled.
std::string csv_quote(std::string_view field, char separator = ',');

}  // namespace kv
