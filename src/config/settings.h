// Settings: the in-memory image of KV.PRM and of the chosen printer
// definition file, with the built-in defaults.
//
// Numbers hold 16-bit values in 32-bit slots (Score_method uses all 32 bits).
// Byte strings are "none" (no value) or a string of 0..255 bytes of any value;
// an empty string is a value, distinct from none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kv {

// A printer control code. h and v are the character width and line height
// (in line feeds) that sending the code makes current; 0 keeps the current
// width, and a v of 0 means one line feed.
struct PrinterCode {
  uint16_t h = 0;
  uint16_t v = 0;
  std::optional<std::string> bytes;
  bool has_bytes() const { return bytes.has_value(); }
};

// The first and last screen characters that have a printer translation.
constexpr int kLineCharFirst = 176;
constexpr int kLineCharLast = 223;
constexpr int kLineCharCount = kLineCharLast - kLineCharFirst + 1;

// Printer strings for the line-drawing and block characters 176..223.
struct LineCharMap {
  std::array<std::optional<std::string>, kLineCharCount> entries;
  // The string for screen character ch, or null when ch has none.
  const std::string* find(int ch) const {
    if (ch < kLineCharFirst || ch > kLineCharLast) return nullptr;
    const auto& e = entries[static_cast<size_t>(ch - kLineCharFirst)];
    return e ? &*e : nullptr;
  }
};

// Up to ten printer definition file names, in the order given; an empty
// name is a free entry.
constexpr int kPdfCount = 10;
using PdfList = std::array<std::string, kPdfCount>;

// [Printer] of a printer definition file.
struct PrinterSection {
  PrinterCode init;
  uint32_t h_pitch = 72;
  uint32_t v_pitch = 120;
  PrinterCode uline_on;
  PrinterCode uline_off;
  PrinterCode bold_on;
  PrinterCode bold_off;
};

struct DrawSheetsSection {
  PrinterCode init, hdr, ctl;
  uint32_t off = 0;
  uint32_t marg = 0;
  uint32_t pagw = 10080;
  uint32_t papl = 51;
  PrinterCode feed;
};

struct KoDrawSection {
  PrinterCode init, hdr, ctl;
  uint32_t marg = 10;
  uint32_t pagw = 10080;
  uint32_t papl = 51;
  uint32_t join = 1;
  uint32_t matw = 8;
  uint32_t venw = 17;
  uint32_t resw = 8;
  uint32_t namw = 8;
};

struct RrDrawSection {
  PrinterCode init, hdr, ctl;
  uint32_t pagw = 10080;
  uint32_t papl = 51;
  uint32_t namw = 15;
  uint32_t resw = 10;
};

// Event, entry, player and result lists and score sheets share one shape.
struct ListSection {
  PrinterCode init, feed;
  uint32_t marg = 4;
  uint32_t papl = 68;
  uint32_t join = 1;
};

struct PointSheetsSection {
  PrinterCode init, feed;
  uint32_t papl = 70;
  uint32_t marg = 4;
};

struct AdviceLabelsSection {
  PrinterCode init, feed;
  uint32_t off = 0;
  uint32_t height = 9;
  uint32_t width = 3360;
  uint32_t join = 0;
};

struct MailingLabelsSection {
  PrinterCode init, feed;
  uint32_t marg = 0;
  uint32_t off = 0;
  uint32_t height = 9;
  uint32_t width = 2880;
  uint32_t cols = 2;
  uint32_t join = 0;
};

struct Settings {
  // KV.PRM [System]
  uint32_t seed_mode = 0;
  uint32_t score_method = 1234;
  uint32_t msg_delay = 10;  // 50 ms units
  // KV.PRM [Web]: seconds between reloads of the published venue board.
  uint32_t web_refresh = 30;
  // KV.PRM [Printer]
  PdfList pdf;
  // KV.PRM [Display]
  uint32_t shadow = 112;
  uint32_t backgnd = 23;
  uint32_t header = 96;
  uint32_t fields = 112;
  uint32_t csrbar = 71;
  uint32_t errmsg = 78;
  uint32_t browse = 48;

  // The printer definition file.
  PrinterSection printer;
  LineCharMap linechar;
  DrawSheetsSection draw_sheets;
  KoDrawSection ko_draw;
  RrDrawSection rr_draw;
  ListSection event_list;
  ListSection entry_list{.marg = 4, .papl = 68, .join = 1};
  ListSection player_list{.marg = 4, .papl = 70, .join = 1};
  ListSection result_list{.marg = 4, .papl = 66, .join = 1};
  PointSheetsSection point_sheets;
  ListSection score_sheets{.marg = 4, .papl = 70, .join = 1};
  AdviceLabelsSection advice_labels;
  MailingLabelsSection mailing_labels;

  // Position counters of the print job in progress; the printer layer sets
  // them at the start of each job.
  uint32_t char_width = 0;   // width of the next character
  uint32_t line_height = 0;  // line feeds per new line
  uint32_t column = 0;       // sum of the widths printed on this line
  uint32_t line = 0;         // line feeds sent in this job
};

Settings& settings();
// Puts the built-in defaults back (start-up, tests).
void settings_reset();
// Copies the monochrome set over the seven display colours.
void settings_use_monochrome();

}  // namespace kv
