/*
 * Turns text made of [section] headings and name = value lines into the program's settings. Two
 * tables tie the names to fields of settings(), with a type and limits; a Reader goes through the
 * text line by line, picks values apart with a Cursor and stores them through the table's
 * pointers. read_config() loads a file and then takes the same path as parse_config(). Strings
 * left by an earlier read are cleared before parsing, while numbers keep their value until a good
 * line replaces them. A bad line is reported and counted, and reading goes on.
 */
#include "config/config.h"

#include <algorithm>
#include <climits>
#include <cstdarg>

#include "platform/sysinfo.h"
#include "platform/text_file.h"

namespace kv {

namespace {

constexpr KeywordEntry section(const char* name) {
  return {name, {}, 0, 0, KeyType::Section};
}
// The limits are inclusive and apply to the value itself. They are int16_t, so an upper limit
// cannot exceed 32767.
constexpr KeywordEntry number(const char* name, uint32_t* t, int16_t lo, int16_t hi) {
  return {name, t, lo, hi, KeyType::Number};
}
// For code strings the limits are the least and greatest number of bytes after the escapes are
// resolved, not the length as typed.
constexpr KeywordEntry code(const char* name, PrinterCode* t, int16_t lo, int16_t hi) {
  return {name, t, lo, hi, KeyType::Code};
}
// Same as code(), but the string may be followed by H and V options.
constexpr KeywordEntry pitch(const char* name, PrinterCode* t, int16_t lo, int16_t hi) {
  return {name, t, lo, hi, KeyType::PitchCode};
}
constexpr KeywordEntry table_end() {
  return {};
}

}  // namespace

// The table is static: it is built on the first call and keeps pointers into the Settings object
// of that call. A keyword belongs to the nearest section entry above it, so the order of rows
// matters.
std::span<const KeywordEntry> main_keywords() {
  Settings& s = settings();
  // clang-format off
  static const KeywordEntry table[] = {
    section("System"),
      number("Seed_mode", &s.seed_mode, 0, 5),
      {"Score_method", &s.score_method, 0, 0, KeyType::Long},
      number("Msg_delay", &s.msg_delay, 5, 36),
    section("Printer"),
      {"Pdf", &s.pdf, 3, 12, KeyType::FileList},
    section("Display"),
      number("Shadow", &s.shadow, 0, 255),
      number("Backgnd", &s.backgnd, 0, 255),
      number("Header", &s.header, 0, 255),
      number("Fields", &s.fields, 0, 255),
      number("Csrbar", &s.csrbar, 0, 255),
      number("Errmsg", &s.errmsg, 0, 255),
      number("Browse", &s.browse, 0, 255),
    section("Web"),
      number("Refresh", &s.web_refresh, 5, 3600),
    table_end(),
  };
  // clang-format on
  return table;
}

// The same names, such as Init and Marg, recur in many sections with different targets and limits;
// the section heading in force decides which one a line sets.
std::span<const KeywordEntry> printer_keywords() {
  Settings& s = settings();
  PrinterSection& p = s.printer;
  DrawSheetsSection& ds = s.draw_sheets;
  KoDrawSection& ko = s.ko_draw;
  RrDrawSection& rr = s.rr_draw;
  ListSection& ev = s.event_list;
  ListSection& en = s.entry_list;
  ListSection& pl = s.player_list;
  ListSection& rs = s.result_list;
  PointSheetsSection& ps = s.point_sheets;
  ListSection& sc = s.score_sheets;
  AdviceLabelsSection& al = s.advice_labels;
  MailingLabelsSection& ml = s.mailing_labels;
  // clang-format off
  static const KeywordEntry table[] = {
    section("Printer"),
      pitch("Init", &p.init, 0, 50),
      number("H_pitch", &p.h_pitch, 1, 144),
      number("V_pitch", &p.v_pitch, 1, 240),
      code("Uline_on", &p.uline_on, 0, 20),
      code("Uline_off", &p.uline_off, 0, 20),
      code("Bold_on", &p.bold_on, 0, 20),
      code("Bold_off", &p.bold_off, 0, 20),
    section("Line-Drawing"),
      {"Linechar", &s.linechar, 1, 40, KeyType::LineChar},
    section("Draw Sheets"),
      pitch("Init", &ds.init, 0, 40),
      pitch("Hdr", &ds.hdr, 0, 20),
      pitch("Ctl", &ds.ctl, 0, 20),
      number("Off", &ds.off, 0, 20000),
      number("Marg", &ds.marg, 0, 1000),
      number("Pagw", &ds.pagw, 80, 30000),
      number("Papl", &ds.papl, 40, 30000),
      pitch("Feed", &ds.feed, 0, 20),
    section("KO Draw"),
      pitch("Init", &ko.init, 0, 40),
      pitch("Hdr", &ko.hdr, 0, 20),
      pitch("Ctl", &ko.ctl, 0, 20),
      number("Marg", &ko.marg, 0, 1000),
      number("Pagw", &ko.pagw, 80, 30000),
      number("Papl", &ko.papl, 40, 30000),
      number("Join", &ko.join, 1, 40),
      number("Matw", &ko.matw, 8, 40),
      number("Venw", &ko.venw, 17, 40),
      number("Resw", &ko.resw, 8, 40),
      number("Namw", &ko.namw, 8, 40),
    section("RR Draw"),
      pitch("Init", &rr.init, 0, 40),
      pitch("Hdr", &rr.hdr, 0, 20),
      pitch("Ctl", &rr.ctl, 0, 20),
      number("Pagw", &rr.pagw, 80, 30000),
      number("Papl", &rr.papl, 20, 1000),
      number("Namw", &rr.namw, 10, 37),
      number("Resw", &rr.resw, 5, 17),
    section("Event List"),
      pitch("Init", &ev.init, 0, 40),
      pitch("Feed", &ev.feed, 0, 20),
      number("Marg", &ev.marg, 0, 200),
      number("Papl", &ev.papl, 0, 200),
      number("Join", &ev.join, 0, 2000),
    section("Entry List"),
      pitch("Init", &en.init, 0, 40),
      pitch("Feed", &en.feed, 0, 20),
      number("Marg", &en.marg, 0, 200),
      number("Papl", &en.papl, 0, 200),
      number("Join", &en.join, 0, 2000),
    section("Player List"),
      pitch("Init", &pl.init, 0, 40),
      pitch("Feed", &pl.feed, 0, 20),
      number("Marg", &pl.marg, 0, 200),
      number("Papl", &pl.papl, 0, 200),
      number("Join", &pl.join, 0, 2000),
    section("Result List"),
      pitch("Init", &rs.init, 0, 40),
      pitch("Feed", &rs.feed, 0, 20),
      number("Marg", &rs.marg, 0, 200),
      number("Papl", &rs.papl, 0, 200),
      number("Join", &rs.join, 0, 2000),
    section("Point Sheets"),
      pitch("Init", &ps.init, 0, 40),
      pitch("Feed", &ps.feed, 0, 20),
      number("Papl", &ps.papl, 0, 200),
      number("Marg", &ps.marg, 0, 2000),
    section("Score Sheets"),
      pitch("Init", &sc.init, 0, 40),
      pitch("Feed", &sc.feed, 0, 20),
      number("Marg", &sc.marg, 0, 200),
      number("Papl", &sc.papl, 0, 200),
      number("Join", &sc.join, 0, 2000),
    section("Advice Labels"),
      pitch("Init", &al.init, 0, 40),
      pitch("Feed", &al.feed, 0, 20),
      number("Off", &al.off, 0, 1000),
      number("Height", &al.height, 7, 1000),
      number("Width", &al.width, 10, 30000),
      number("Join", &al.join, 0, 100),
    section("Mailing Labels"),
      pitch("Init", &ml.init, 0, 40),
      pitch("Feed", &ml.feed, 0, 20),
      number("Marg", &ml.marg, 0, 1000),
      number("Off", &ml.off, 0, 10000),
      number("Height", &ml.height, 4, 1000),
      number("Width", &ml.width, 40, 20000),
      number("Cols", &ml.cols, 1, 4),
      number("Join", &ml.join, 0, 50),
    table_end(),
  };
  // clang-format on
  return table;
}

// Text takes precedence over file when both are set, and with neither the message is dropped. The
// flush makes a message visible at once, even if the program stops soon after.
void ErrorStream::write(std::string_view s) const {
  if (text) {
    text->append(s);
  } else if (file) {
    std::fwrite(s.data(), 1, s.size(), file);
    std::fflush(file);
  }
}

// The cases follow the values of ConfigError; kUndefined, 5, has no case of its own and takes the
// default text.
const char* config_error_text(int code) {
  switch (code) {
    case 0:
      return "No error";
    case 1:
      return "Value out of range";
    case 2:
      return "String too long";
    case 3:
      return "Invalid char";
    case 4:
      return "Missing Quote";
    default:
      return "Undefined Error";
  }
}

namespace {

enum ConfigError {
  kNoError = 0,
  kOutOfRange = 1,
  kTooLong = 2,
  kInvalidChar = 3,
  kMissingQuote = 4,
  kUndefined = 5,
};

// Longest piece of a line handled at a time; longer lines are read as
// several lines.
constexpr size_t kPieceMax = 255;

// These tests take an int from 0 to 255. A plain char must be cast to unsigned char first, or a
// byte above 127 may turn negative and count as a control character.
bool is_blank(int c) {
  return c == ' ' || c == '\t';
}
bool is_control(int c) {
  return c < 32 || c == 127;
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
// Changes ASCII letters only and does not depend on the locale.
int upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// True when name, without regard to case, is a prefix of text.
bool name_prefix_of(const char* name, std::string_view text) {
  // The text may run on behind the name: "Marg" matches "MARG  " and "Margin", but not "Mar". When
  // two names in a section begin alike, the longer one must therefore stand first in the table.
  size_t i = 0;
  for (; name[i]; ++i) {
    if (i >= text.size()) return false;
    if (upper(static_cast<unsigned char>(name[i])) != upper(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

// Shared by all readers; null sends pop-up messages to the error stream instead.
ConfigPopup g_popup = nullptr;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  if (n < 0) return {};
  // vsnprintf returns the length the full text would have had, so a cut text is limited to the 511
  // characters that are in the buffer.
  return std::string(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

// One line as a sequence of characters; reading past its end gives 0, which
// the parser treats as the end of the line like any control character.
class Cursor {
 public:
  // Holds a view and no copy, so the line must outlive the cursor.
  explicit Cursor(std::string_view s) : s_(s) {}
  // The cast keeps bytes above 127 positive, so they are not mistaken for control characters.
  int peek(size_t ahead = 0) const {
    return pos_ + ahead < s_.size() ? static_cast<unsigned char>(s_[pos_ + ahead]) : 0;
  }
  void next(size_t n = 1) { pos_ = std::min(pos_ + n, s_.size()); }
  void skip_blanks() {
    while (is_blank(peek())) next();
  }
  size_t pos() const { return pos_; }
  void seek(size_t p) { pos_ = std::min(p, s_.size()); }
  std::string_view rest() const { return s_.substr(pos_); }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

// Optional sign, then the leading digits; no digits gives 0. Saturates
// instead of overflowing.
int64_t read_decimal(Cursor& c, int64_t lo, int64_t hi) {
  bool negative = false;
  if (c.peek() == '+' || c.peek() == '-') {
    negative = c.peek() == '-';
    c.next();
  }
  int64_t v = 0;
  while (is_digit(c.peek())) {
    // Below 2^40 a further digit cannot overflow 64 bits. Beyond it digits are consumed but no
    // longer added; the value is by then far outside the 32-bit and 16-bit ranges the callers
    // accept, so it still ends up clamped or rejected.
    if (v < (int64_t{1} << 40)) v = v * 10 + (c.peek() - '0');
    c.next();
  }
  if (negative) v = -v;
  return std::clamp(v, lo, hi);
}

// A code string: one or more double-quoted segments, separated by blanks,
// joined. Stops after the last segment (and the blanks behind it).
int read_code_string(Cursor& c, std::string& out) {
  out.clear();
  if (c.peek() != '"') return kMissingQuote;
  // Each round takes one quoted segment, so "ab" "cd" gives abcd.
  while (c.peek() == '"') {
    c.next();
    for (;;) {
      const int ch = c.peek();
      if (ch == '"') {
        c.next();
        break;
      }
      if (ch == '\\') {
        const int e = c.peek(1);
        if (e >= '0' && e <= '7') {
          c.next();
          int v = 0;
          // At most three octal digits are taken: \33E gives byte 3 * 8 + 3 = 27 and then the
          // letter E, and \1234 gives byte 83 and then the digit 4.
          for (int n = 0; n < 3 && c.peek() >= '0' && c.peek() <= '7'; ++n) {
            v = v * 8 + (c.peek() - '0');
            c.next();
          }
          // Three digits can reach 511, so only the low eight bits are kept: \777 becomes 255.
          out += static_cast<char>(v & 0xFF);
          continue;
        }
        int byte;
        switch (e) {
          case 'a':
            byte = 7;
            break;
          case 'b':
            byte = 8;
            break;
          case 'e':
            byte = 27;
            break;
          case 'f':
            byte = 12;
            break;
          case 'n':
            byte = 10;
            break;
          case 'r':
            byte = 13;
            break;
          case 't':
            byte = 9;
            break;
          default:
            // A printable character that is no known escape stands for itself, which is how a
            // quote, a backslash or "~" gets into a string. A backslash at the end of the line
            // reads 0 here and is refused.
            if (e < ' ' || e > '~') return kInvalidChar;
            byte = e;
        }
        out += static_cast<char>(byte);
        c.next(2);
        continue;
      }
      // Controls (the end of the line too), "~", DEL and codes above 127
      // cannot stand inside quotes.
      if (ch < ' ' || ch > '}') return kMissingQuote;
      out += static_cast<char>(ch);
      c.next();
    }
    c.skip_blanks();
  }
  return kNoError;
}

// After a value only blanks, the end of the line or a comment may follow.
bool at_value_end(Cursor& c) {
  // A tab is both a blank and a control character, so blanks must be skipped before the test or
  // text behind a tab would go unnoticed.
  c.skip_blanks();
  const int ch = c.peek();
  return ch == ';' || is_control(ch);
}

// With the limits 3 and 12, strings of 2 and of 13 characters both fail, and the callers report
// either one as kTooLong.
bool length_ok(const KeywordEntry& e, size_t n) {
  const int64_t hi = std::min<int64_t>(e.max, 255);  // one length byte
  return static_cast<int64_t>(n) >= e.min && static_cast<int64_t>(n) <= hi;
}

// Pitch options behind a code string: any number of ", H = n" or ", V = n".
int read_pitch_options(Cursor& c, PrinterCode& staged) {
  // For , H = 12, V = 6 the loop runs twice and sets staged.h to 12 and staged.v to 6. A letter
  // given twice keeps the last value.
  while (c.peek() == ',') {
    c.next();
    c.skip_blanks();
    const int letter = upper(c.peek());
    if (letter != 'H' && letter != 'V') return kInvalidChar;
    c.next();
    c.skip_blanks();
    if (c.peek() != '=') return kInvalidChar;
    c.next();
    c.skip_blanks();
    // Tested first because read_decimal() would also accept a sign, or give 0 for no digits at
    // all.
    if (!is_digit(c.peek())) return kInvalidChar;
    const int64_t v = read_decimal(c, 0, INT64_MAX);
    if (v > UINT16_MAX) return kOutOfRange;
    (letter == 'H' ? staged.h : staged.v) = static_cast<uint16_t>(v);
    c.skip_blanks();
  }
  return kNoError;
}

// Does one pass over one text. The line number, the error count and the current section run on
// through the pass, so each read makes a new Reader. It keeps views of the file name and the
// table, which must outlive it.
class Reader {
 public:
  Reader(std::string_view file_name, std::span<const KeywordEntry> table, int mode, ErrorStream out)
      : file_name_(file_name), table_(table), mode_(mode), out_(out) {
    // Only entries before the end marker belong to the table.
    size_t n = 0;
    while (n < table_.size() && table_[n].name) ++n;
    // With the marker cut off, the loops below need only the size as their limit; a table without
    // a marker works as well.
    table_ = table_.first(n);
  }

  // Must run before read(): a string missing from the new text then ends up unset, and the file
  // list fills from its first slot. Number targets and the h and v of a printer code are not
  // touched.
  void reset_strings() {
    for (const KeywordEntry& e : table_) {
      switch (e.type) {
        case KeyType::LineChar:
          if (auto* m = std::get_if<LineCharMap*>(&e.target); m && *m)
            for (auto& entry : (*m)->entries) entry.reset();
          break;
        case KeyType::Code:
        case KeyType::PitchCode:
          if (auto* p = std::get_if<PrinterCode*>(&e.target); p && *p) (*p)->bytes.reset();
          break;
        case KeyType::FileList:
          if (auto* l = std::get_if<PdfList*>(&e.target); l && *l)
            for (auto& name : **l) name.clear();
          break;
        default:
          break;
      }
    }
  }

  void read(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
      ++line_;
      std::string_view line = next_piece(text, pos);
      // The line ends at a NUL, as a C string would.
      if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
      // A false result means that the line as a whole was not understood; value errors were
      // already counted inside parse_line().
      if (!parse_line(line)) report_rejected(line);
    }
  }

  // The next piece of text from pos, without its line end: a whole line
  // when it fits in kPieceMax characters with its line end (CR LF counting
  // as one), else the first kPieceMax characters.
  static std::string_view next_piece(std::string_view text, size_t& pos) {
    // A line of 600 characters comes out as pieces of 255, 255 and 90, and each counts as a line
    // in the messages.
    const std::string_view window = text.substr(pos, kPieceMax + 1);
    const size_t lf = window.find('\n');
    if (lf != std::string_view::npos) {
      const size_t len = lf > 0 && window[lf - 1] == '\r' ? lf - 1 : lf;
      // 254 characters and a line end are taken whole. With 255 the text is cut at 255, and the
      // line end left over is read next as an empty line.
      if (len < kPieceMax) {
        pos += lf + 1;
        return window.substr(0, len);
      }
    }
    const std::string_view piece = window.substr(0, kPieceMax);
    // The piece is never empty here, since read() calls only with text left, so the loop always
    // moves on.
    pos += piece.size();
    return piece;
  }

  void report_too_large() {
    ++errors_;
    if (mode_ == kReportPopup) {
      popup(format("Error in %.*s: file too large", name_len(), file_name_.data()));
    } else {
      out_.write(format("Error in %.*s: file too large\n", name_len(), file_name_.data()));
    }
  }

  int errors() const { return errors_; }

 private:
  // A pop-up message; without a pop-up in place it goes to the stream, so
  // that no error is lost.
  void popup(const std::string& text) const {
    if (g_popup != nullptr) {
      g_popup(text);
    } else {
      out_.write(text + "\n");
    }
  }

  // The file name is a view that need not end in a NUL, so it is printed with an explicit length.
  // The limit of 200 leaves room in the buffer of format() for the rest of the message.
  int name_len() const { return static_cast<int>(std::min<size_t>(file_name_.size(), 200)); }

  void report_rejected(std::string_view line) {
    ++errors_;
    if (mode_ == kReportPopup) {
      popup(format("Error in %.*s Line %u", name_len(), file_name_.data(), line_));
      return;
    }
    // The line is echoed with control characters and bytes above 127 made
    // visible, so that a damaged file cannot send terminal commands (C1
    // controls included, raw or UTF-8 encoded).
    std::string shown(line);
    for (char& ch : shown) {
      const auto c = static_cast<unsigned char>(ch);
      if ((is_control(c) && ch != '\t') || c >= 0x80) ch = '?';
    }
    out_.write(format("(%3u) %s\n", line_, shown.c_str()));
  }

  void report_error(int code) {
    ++errors_;
    if (mode_ == kReportPopup) {
      popup(format("Error in %.*s Line %u: %s", name_len(), file_name_.data(), line_,
                   config_error_text(code)));
    } else {
      out_.write(format("Error in %.*s   Line %u: %s\n", name_len(), file_name_.data(), line_,
                        config_error_text(code)));
    }
  }

  // Returns false when the line is rejected. Errors about a value are
  // reported here; a line with such an error is not rejected as well unless
  // said so.
  bool parse_line(std::string_view line) {
    Cursor c(line);
    c.skip_blanks();
    const int first = c.peek();
    // Empty lines, comments and lines that begin with a control character or a byte above 127 are
    // passed over without an error.
    if (first == 0 || first == ';' || is_control(first) || first > 127) return true;
    if (first == '[') return parse_section(c);
    // A value needs a known section above it; before the first one, or after an unknown one, the
    // line is rejected.
    if (section_ < 0) return false;
    const size_t eq = line.find('=', c.pos());
    if (eq == std::string_view::npos) return false;
    // The key keeps the blanks in front of the equals sign; name_prefix_of() ignores what follows
    // the name.
    const std::string_view key = line.substr(c.pos(), eq - c.pos());
    c.seek(eq + 1);
    c.skip_blanks();
    // Nothing but blanks after the equals sign rejects the line, so an empty value cannot set a
    // number to 0.
    if (is_control(c.peek())) return false;
    // The search starts behind the section's own entry and stops at the next section, so a name is
    // found only within its section. The first match wins.
    for (size_t i = static_cast<size_t>(section_) + 1;
         i < table_.size() && table_[i].type != KeyType::Section; ++i) {
      if (name_prefix_of(table_[i].name, key)) return parse_value(table_[i], c);
    }
    return false;
  }

  bool parse_section(Cursor& c) {
    c.next();
    c.skip_blanks();
    const std::string_view name = c.rest();
    // Without a closing bracket the line is rejected and the section in force stays.
    if (name.find(']') == std::string_view::npos) return false;
    // Cleared before the search, so the lines under an unknown heading are rejected rather than
    // stored in the section before it.
    section_ = -1;
    for (size_t i = 0; i < table_.size(); ++i) {
      if (table_[i].type == KeyType::Section && name_prefix_of(table_[i].name, name)) {
        section_ = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

  // A target that is null or of another kind than the entry's type leaves the switch and is
  // reported as kUndefined, without anything being stored.
  bool parse_value(const KeywordEntry& e, Cursor& c) {
    switch (e.type) {
      case KeyType::Number: {
        auto* t = std::get_if<uint32_t*>(&e.target);
        if (!t || !*t) break;
        const int64_t v = read_decimal(c, INT32_MIN, INT32_MAX);
        // A value out of range is reported and the old one stays. With limits 5 and 36, for
        // example, 4 and 37 are refused.
        if (v < e.min || v > e.max) {
          report_error(kOutOfRange);
        } else {
          **t = static_cast<uint32_t>(v);
        }
        return true;
      }
      // This type ignores the limits of its table entry. Values clamp to the signed 32-bit range
      // and negative ones are stored as their bit pattern: -1 becomes 4294967295.
      case KeyType::Long: {
        auto* t = std::get_if<uint32_t*>(&e.target);
        if (!t || !*t) break;
        **t = static_cast<uint32_t>(static_cast<int32_t>(read_decimal(c, INT32_MIN, INT32_MAX)));
        return true;
      }
      case KeyType::Code:
      case KeyType::PitchCode: {
        auto* t = std::get_if<PrinterCode*>(&e.target);
        if (!t || !*t) break;
        store_code(e, c, **t);
        return true;
      }
      case KeyType::LineChar: {
        auto* t = std::get_if<LineCharMap*>(&e.target);
        if (!t || !*t) break;
        return store_linechar(e, c, **t);
      }
      case KeyType::FileList: {
        auto* t = std::get_if<PdfList*>(&e.target);
        if (!t || !*t) break;
        return store_file_name(e, c, **t);
      }
      case KeyType::Section:
        break;
    }
    report_error(kUndefined);
    return true;
  }

  // The H and V options take effect only with a line that is good in full.
  void store_code(const KeywordEntry& e, Cursor& c, PrinterCode& target) {
    std::string bytes;
    // Starts from the present h and v, so an option the line does not give keeps its value.
    PrinterCode staged{target.h, target.v, {}};
    int err = read_code_string(c, bytes);
    if (err == kNoError && e.type == KeyType::PitchCode) err = read_pitch_options(c, staged);
    // The checks run in order and stop at the first failure, so a line gives at most one error.
    // Text left behind a good string counts as kMissingQuote, and so do options on a plain Code
    // entry.
    if (err == kNoError && !at_value_end(c)) err = kMissingQuote;
    if (err == kNoError && !length_ok(e, bytes.size())) err = kTooLong;
    if (err != kNoError) {
      report_error(err);
      return;
    }
    target.h = staged.h;
    target.v = staged.v;
    target.bytes = std::move(bytes);
  }

  // The value has two parts, as in Linechar = 200 = "x": a character number, then the string for
  // it.
  bool store_linechar(const KeywordEntry& e, Cursor& c, LineCharMap& map) {
    const int64_t n = read_decimal(c, INT32_MIN, INT32_MAX);
    c.skip_blanks();
    if (n < kLineCharFirst || n > kLineCharLast || c.peek() != '=') {
      report_error(kInvalidChar);
      // Returning false after the report makes read() report the line once more, so it adds two to
      // the error count.
      return false;
    }
    c.next();
    c.skip_blanks();
    std::string bytes;
    int err = read_code_string(c, bytes);
    if (err == kNoError && !at_value_end(c)) err = kMissingQuote;
    if (err == kNoError && !length_ok(e, bytes.size())) err = kTooLong;
    if (err != kNoError) {
      report_error(err);
      return true;
    }
    // The entries start at kLineCharFirst, so that number goes to index 0. A later line for the
    // same number replaces the earlier string.
    map.entries[static_cast<size_t>(n - kLineCharFirst)] = std::move(bytes);
    return true;
  }

  bool store_file_name(const KeywordEntry& e, Cursor& c, PdfList& list) {
    std::string name;
    int err = read_code_string(c, name);
    if (err == kNoError && !at_value_end(c)) err = kMissingQuote;
    if (err == kNoError && !length_ok(e, name.size())) err = kTooLong;
    // A file name holds no control characters (a NUL would cut it short).
    if (err == kNoError)
      for (const char ch : name)
        if (is_control(static_cast<unsigned char>(ch))) err = kInvalidChar;
    if (err != kNoError) {
      report_error(err);
      return true;
    }
    // An empty string marks a free slot. Names go in file order into the first free one, and the
    // order of the lines is the order of the list.
    for (std::string& slot : list) {
      if (slot.empty()) {
        slot = std::move(name);
        return true;
      }
    }
    // Reached when no slot is free. As the line is also rejected, it counts as two errors.
    report_error(kTooLong);
    return false;
  }

  std::string_view file_name_;
  std::span<const KeywordEntry> table_;
  int mode_;
  ErrorStream out_;
  unsigned line_ = 0;
  int errors_ = 0;
  int section_ = -1;
};

}  // namespace

// Returns the number of errors, 0 for none. Values from good lines stay stored even when other
// lines fail.
int parse_config(std::string_view file_name, std::string_view text,
                 std::span<const KeywordEntry> table, int mode, ErrorStream out) {
  Reader reader(file_name, table, mode, out);
  reader.reset_strings();
  reader.read(text);
  return reader.errors();
}

// Returns -1 when the file cannot be opened, and then no setting is changed, not even the strings;
// otherwise the error count.
int read_config(std::string_view file_name, std::span<const KeywordEntry> table, int mode,
                ErrorStream out, int* open_error) {
  std::string text;
  int error = 0;
  const TextFileResult read = read_text_file(std::string(file_name), text, kConfigMaxBytes, &error);
  // Handed over before the result is looked at, so the caller gets it in each case.
  if (open_error != nullptr) *open_error = error;
  switch (read) {
    case TextFileResult::CannotOpen:
      return -1;
    case TextFileResult::TooLarge: {
      // Nothing of the file is parsed, but the strings are cleared as for a normal read and the
      // single error is counted.
      Reader reader(file_name, table, mode, out);
      reader.reset_strings();
      reader.report_too_large();
      return reader.errors();
    }
    case TextFileResult::Ok:
      break;
  }
  return parse_config(file_name, text, table, mode, out);
}

int write_config(std::string_view, std::span<const KeywordEntry>) {
  return 1;
}

int load_startup_config(std::FILE* err) {
  // Startup errors go to the stream given, not to a pop-up.
  const int result = read_config("KV.PRM", main_keywords(), kReportStream, ErrorStream(err));
  if (result < 0) {
    write_config("KV.PRM", main_keywords());
    return 0;
  }
  return result;
}

// One reason is enough for monochrome: a terminal without colour, or NO_COLOR set to any text. An
// empty NO_COLOR counts as not set.
void apply_display_mode(bool terminal_has_colour) {
  if (!terminal_has_colour || !platform_getenv("NO_COLOR").empty()) settings_use_monochrome();
}

// Passing null takes the pop-up away again, and later messages go to the error stream.
void set_config_popup(ConfigPopup popup) {
  g_popup = popup;
}

}  // namespace kv
