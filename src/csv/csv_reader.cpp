/*
 * Turns the bytes of a spreadsheet file into UTF-8 text and that text into rows of fields, and
 * quotes a single field for the way back. csv_decode settles the encoding by the first test that
 * fits, so the order of its tests matters. CsvReader works on the decoded text through a view, so
 * the text must outlive the reader. Its position and line number move forward together, which lets
 * rows and errors name their line. A quoting error is final: it sends the reader to the end of the
 * text.
 */
#include "csv/csv_reader.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

int line_at(std::string_view text, size_t offset) {
  int line = 1;
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    // A CR counts only when no LF follows, so CR LF is one line end, counted at its LF.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      ++line;
  }
  return line;
}

// The lines of UTF-16 text counted up to a byte offset.
int utf16_line_at(std::string_view bytes, size_t offset, bool little) {
  int line = 1;
  for (size_t i = 0; i + 1 < bytes.size() && i < offset; i += 2) {
    const unsigned lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    const unsigned hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    // Both bytes of the unit are compared: U+010A also has a 0x0A byte but is no line end.
    if (hi == 0 && lo == '\n') ++line;
  }
  return line;
}

// Converts through iconv; false with the offset of the first byte that is
// no character of the encoding.
bool convert(const char* from, std::string_view in, std::string& out, size_t& bad) {
  iconv_t cd = iconv_open("UTF-8", from);
  // iconv_open reports failure as -1 cast to its handle type, not as null.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    bad = 0;
    return false;
  }
  out.clear();
  // A Windows-1252 byte or a two-byte UTF-16 unit becomes at most three bytes of UTF-8 (the euro
  // sign, byte 0x80, becomes E2 82 AC), so this room normally suffices at once.
  out.resize(in.size() * 3 + 16);
  // iconv's parameter is not const, but it only moves the pointer and does not write to the input.
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  bool ok = true;
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        // Out of room is no error in the text. The bytes written so far are counted first, because
        // resize may move the buffer and dst has to be set anew inside it; iconv then goes on
        // where it stopped.
        const size_t used = out.size() - dst_left;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dst_left = out.size() - used;
        continue;
      }
      ok = false;
      // iconv leaves src_left at the start of the sequence it could not convert, so this is the
      // offset of the bad character. A sequence cut short at the end of the input stops here too.
      bad = in.size() - src_left;
      break;
    }
  }
  // Cuts off the unused room, also after a failure, when out holds the text before the bad
  // character.
  out.resize(out.size() - dst_left);
  iconv_close(cd);
  return ok;
}

}  // namespace

const char* csv_encoding_name(CsvEncoding e) {
  switch (e) {
    case CsvEncoding::kUtf8:
      return "UTF-8";
    case CsvEncoding::kUtf8Bom:
      return "UTF-8 with byte order mark";
    case CsvEncoding::kUtf16Le:
      return "UTF-16 (little-endian)";
    case CsvEncoding::kUtf16Be:
      return "UTF-16 (big-endian)";
    case CsvEncoding::kWindows1252:
      return "Windows-1252";
  }
  return "?";
}

bool is_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    unsigned cp = 0;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Checked before the loop below, which would otherwise read past the end when the text stops
    // in the middle of a character.
    if (i + static_cast<size_t>(len) > n) return false;
    for (int k = 1; k < len; ++k) {
      const unsigned t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (t & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 has the right shape but spells code
    // point 0, which has a one-byte form.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

bool csv_decode(std::string_view bytes, CsvText& out, std::string& error) {
  out = CsvText{};
  const auto starts = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
  if (starts("\xEF\xBB\xBF")) {
    out.encoding = CsvEncoding::kUtf8Bom;
    bytes.remove_prefix(3);
    if (!is_utf8(bytes)) {
      // The mark says UTF-8: a byte that is not is an error, not a guess.
      size_t ok = 0;
      while (ok < bytes.size() && is_utf8(bytes.substr(0, ok + 1))) ++ok;
      error = "line " + std::to_string(line_at(bytes, ok)) +
              ": the file starts with the UTF-8 byte order mark, but its bytes are not UTF-8";
      return false;
    }
    out.utf8.assign(bytes);
    return true;
  }
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    out.encoding = little ? CsvEncoding::kUtf16Le : CsvEncoding::kUtf16Be;
    bytes.remove_prefix(2);
    size_t bad = 0;
    // An odd count cannot be whole two-byte units, so it is told apart here, before iconv would
    // report it as a broken character.
    if (bytes.size() % 2 != 0) {
      error = "the file is UTF-16 by its byte order mark, but ends in the middle of a character";
      return false;
    }
    if (!convert(little ? "UTF-16LE" : "UTF-16BE", bytes, out.utf8, bad)) {
      error = "line " + std::to_string(utf16_line_at(bytes, bad, little)) +
              ": a broken UTF-16 character";
      return false;
    }
    return true;
  }
  // Has to come before the UTF-8 test, because a NUL byte is valid UTF-8. Plain Latin text in
  // UTF-16 has a NUL in every character and would otherwise pass as UTF-8.
  if (bytes.find('\0') != std::string_view::npos) {
    error = "line " + std::to_string(line_at(bytes, bytes.find('\0'))) +
            ": the file holds NUL bytes (UTF-16 without a byte order mark?)";
    return false;
  }
  if (is_utf8(bytes)) {
    out.encoding = CsvEncoding::kUtf8;
    out.utf8.assign(bytes);
    return true;
  }
  // Comes last because almost any bytes are Windows-1252; tried earlier, it would turn the two
  // bytes of a UTF-8 letter into two wrong letters.
  out.encoding = CsvEncoding::kWindows1252;
  size_t bad = 0;
  if (!convert("WINDOWS-1252", bytes, out.utf8, bad)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X",
                  bad < bytes.size() ? static_cast<unsigned char>(bytes[bad]) : 0u);
    error = "line " + std::to_string(line_at(bytes, bad)) + ": byte " + hex +
            " is neither UTF-8 nor a character of Windows-1252";
    return false;
  }
  return true;
}

char csv_find_separator(std::string_view text, size_t* skip) {
  if (skip != nullptr) *skip = 0;
  // Excel's "sep=;" line.
  if (text.size() >= 5 && (text.substr(0, 4) == "sep=" || text.substr(0, 4) == "SEP=")) {
    const char c = text[4];
    const size_t end = 5;
    // Only a line that holds exactly one character after "sep=" is a hint; "sep=;x" is counted as
    // an ordinary first line.
    if (end == text.size() || text[end] == '\r' || text[end] == '\n') {
      if (c == ',' || c == ';' || c == '\t' || c == '|') {
        size_t len = end;
        if (len < text.size() && text[len] == '\r') ++len;
        if (len < text.size() && text[len] == '\n') ++len;
        if (skip != nullptr) *skip = len;
        return c;
      }
    }
  }
  int commas = 0;
  int semicolons = 0;
  int tabs = 0;
  bool quoted = false;
  for (const char c : text) {
    // A doubled quote flips the state twice and so changes nothing. A line break inside quotes is
    // passed over, so the count can run beyond the first physical line.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // Ties go to the one less likely inside a column's name.
  if (tabs > 0 && tabs >= commas && tabs >= semicolons) return '\t';
  // For "name;born;town, state" there are 2 semicolons against 1 comma, so the semicolon is
  // chosen.
  if (semicolons > 0 && semicolons >= commas) return ';';
  return ',';
}

CsvReader::CsvReader(std::string_view text, char separator) : text_(text) {
  size_t skip = 0;
  const char found = csv_find_separator(text, &skip);
  separator_ = separator != 0 ? separator : found;
  // A "sep=" line names the separator only to a reader that looks for it.
  if (skip != 0 && separator == 0) {
    pos_ = skip;
    line_ = 2;
  }
}

bool CsvReader::fail(int line, int column, std::string text) {
  failed_ = true;
  error_ = CsvError{line, column, std::move(text)};
  // Moving to the end makes later calls of next() return false as well; the failing line and
  // column stay in error_.
  pos_ = text_.size();
  return false;
}

bool CsvReader::next(CsvRow& row) {
  while (!failed_ && pos_ < text_.size()) {
    if (!read_row(row)) return false;
    // Skipped rows still advance line_, so the rows after a blank line keep their true line
    // numbers.
    const bool empty = std::all_of(row.fields.begin(), row.fields.end(),
                                   [](const std::string& f) { return f.empty(); });
    if (!empty) return true;
  }
  return false;
}

// One row from pos_: fields up to a line end outside quotes.
bool CsvReader::read_row(CsvRow& row) {
  // Stored before any field is read, since a quoted line break moves line_ on within the row.
  row.line = line_;
  row.fields.clear();
  row.fields.emplace_back();
  const size_t n = text_.size();
  // Ends a line at pos_ (CR LF, LF or CR) and says whether there was one.
  const auto line_end = [&]() {
    if (text_[pos_] == '\r') {
      ++pos_;
      if (pos_ < n && text_[pos_] == '\n') ++pos_;
      ++line_;
      return true;
    }
    if (text_[pos_] == '\n') {
      ++pos_;
      ++line_;
      return true;
    }
    return false;
  };
  while (pos_ < n) {
    // Fetched anew on every pass: emplace_back may move the strings, and an older reference would
    // then dangle.
    std::string& field = row.fields.back();
    const int column = static_cast<int>(row.fields.size());
    if (text_[pos_] == '"' && field.empty()) {
      // A quoted field: up to the quote that is not doubled.
      const int start_line = line_;
      ++pos_;
      for (;;) {
        // Names the line where the quote opened, which may be far above the end of the text where
        // the fault shows.
        if (pos_ >= n) return fail(start_line, column, "a quoted field is never closed");
        const char c = text_[pos_];
        if (c == '"') {
          if (pos_ + 1 < n && text_[pos_ + 1] == '"') {
            field += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        if (c == '\r' || c == '\n') {
          const size_t from = pos_;
          // Advances pos_ and line_ over the break; the characters are then copied as they stood,
          // so a CR LF stays CR LF in the field.
          line_end();
          field.append(text_.substr(from, pos_ - from));
          continue;
        }
        // The run of ordinary characters up to the next quote or line end.
        size_t stop = text_.find_first_of("\"\r\n", pos_);
        if (stop == std::string_view::npos) stop = n;
        field.append(text_.substr(pos_, stop - pos_));
        pos_ = stop;
      }
      if (pos_ < n && text_[pos_] != separator_ && text_[pos_] != '\r' && text_[pos_] != '\n')
        return fail(line_, column, "text after the closing quote of a quoted field");
      if (pos_ < n && text_[pos_] == separator_) {
        ++pos_;
        // A separator always opens another field, so "a," at the end of the text still gives two,
        // the second empty.
        row.fields.emplace_back();
        if (pos_ >= n) break;
        continue;
      }
      if (pos_ < n) line_end();
      return true;
    }
    // An unquoted field: up to the separator or the line end; a quote
    // inside it is an ordinary character.
    const size_t from = pos_;
    const char stops[] = {separator_, '\r', '\n', '\0'};
    // Only the first three characters of stops are searched, not the closing NUL. When none is
    // found, npos is the largest size_t, so min gives the end of the text.
    pos_ = std::min(n, text_.find_first_of(std::string_view(stops, 3), pos_));
    field.append(text_.substr(from, pos_ - from));
    if (pos_ < n && text_[pos_] == separator_) {
      ++pos_;
      row.fields.emplace_back();
      continue;
    }
    if (pos_ < n) line_end();
    return true;
  }
  return true;
}

bool csv_read_all(std::string_view text, char separator, std::vector<CsvRow>& rows,
                  CsvError& error) {
  CsvReader reader(text, separator);
  CsvRow row;
  while (reader.next(row)) rows.push_back(row);
  if (reader.failed()) {
    error = reader.error();
    return false;
  }
  return true;
}

std::string csv_quote(std::string_view field, char separator) {
  // An empty field is left unquoted, and the test for emptiness must precede front() and back(). A
  // field that holds 5" becomes "5""" with its quote doubled.
  const bool quote =
      field.find_first_of(std::string{'"', '\r', '\n', separator}) != std::string_view::npos ||
      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quote) return std::string(field);
  std::string out = "\"";
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace kv
