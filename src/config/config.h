// The reader of the option files: KV.PRM (system options, display colours,
// printer definition file names) and the printer definition files (control
// codes, line-drawing translation, page geometry). Each file is described by
// a keyword table; the reader fills Settings from it.
//
// File format, line by line (blanks are spaces and tabs):
//   ; comment                 ignored, as are empty lines
//   [Section]                 starts a section (name matched without case)
//   Key = value               a key of the current section; the first key
//                             whose name is a prefix of the text before "="
//                             (without case) is taken
// Values are decimal numbers or code strings: double-quoted segments joined
// together, with \ooo (octal), \a \b \e \f \n \r \t and \<char> escapes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/settings.h"

namespace kv {

enum class KeyType : uint8_t {
  Section = 0,
  Number = 1,     // decimal, range checked
  Long = 2,       // decimal, 32 bits, not range checked
  LineChar = 4,   // character number = code string, into a LineCharMap
  Code = 5,       // code string, length checked
  PitchCode = 6,  // code string with ,H=n and ,V=n options
  FileList = 7,   // code string as a file name, into the next free PdfList entry
};

using ConfigTarget = std::variant<std::monostate, uint32_t*, PrinterCode*, LineCharMap*, PdfList*>;

// One entry of a keyword table. A section entry is followed by its keys up to
// the next section entry; the table ends at an entry without a name.
struct KeywordEntry {
  const char* name = nullptr;
  ConfigTarget target;
  int16_t min = 0;  // numbers: the value range; strings: the length range
  int16_t max = 0;
  KeyType type = KeyType::Section;
};

// The tables of KV.PRM and of a printer definition file, aimed at settings().
std::span<const KeywordEntry> main_keywords();
std::span<const KeywordEntry> printer_keywords();

// Reporting modes.
constexpr int kReportStream = 0;  // lines to the standard error stream
constexpr int kReportPopup = 1;   // pop-ups that wait for a key

// The pop-up mode hands each message to this function, which shows it and
// waits for a key (the shell puts the message pop-up here). Without one the
// messages go to the stream.
using ConfigPopup = void (*)(std::string_view text);
void set_config_popup(ConfigPopup popup);

// Where the stream mode writes: a FILE, or a string that collects the text.
struct ErrorStream {
  ErrorStream(std::FILE* f = stderr) : file(f) {}
  ErrorStream(std::string* t) : text(t) {}
  std::FILE* file = nullptr;
  std::string* text = nullptr;
  void write(std::string_view s) const;
};

// Error messages by number (0..4; anything else is "Undefined Error").
const char* config_error_text(int code);

// Files larger than this are refused with an error.
constexpr size_t kConfigMaxBytes = size_t{4} << 20;

// Reads a file with the table. Returns -1 when the file cannot be opened
// (with open_error, when given, set to the DOS extended error code of why:
// 2 file not found, 5 access denied, ...), else the number of errors (0 =
// all good). Values of good lines are stored even when other lines are in
// error.
int read_config(std::string_view file_name, std::span<const KeywordEntry> table, int mode,
                ErrorStream out = {}, int* open_error = nullptr);
// As read_config on text already in memory; file_name is used in messages.
int parse_config(std::string_view file_name, std::string_view text,
                 std::span<const KeywordEntry> table, int mode, ErrorStream out = {});

// The configuration writer: kv keeps no generated configuration file, so it
// writes nothing and reports success (1).
int write_config(std::string_view file_name, std::span<const KeywordEntry> table);

// Start-up: reads KV.PRM from the current directory with the main table,
// reporting on err. A missing file calls write_config and leaves the
// defaults (result 0). Otherwise returns the number of errors; more than 0
// means the program must not start (exit status 2).
int load_startup_config(std::FILE* err = stderr);

// After the screen is started: replaces the display colours by the
// monochrome set when the terminal has no colours or NO_COLOR is set.
void apply_display_mode(bool terminal_has_colour);

}  // namespace kv
