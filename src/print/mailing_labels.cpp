#include "print/mailing_labels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/player_file.h"
#include "print/printer.h"

namespace kv {

namespace {

constexpr int kLabelLines = 4;
constexpr uint32_t kMaxCols = 4;

struct Label {
  std::array<std::string, kLabelLines> lines;
  int count = 0;
};

// Letters a to z as capitals; the code page's own letters stay as they are.
std::string capitals(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

Label label_of(const PlayerRecord& p) {
  Label l;
  l.lines[0] = data_text(text_of(p.gname)) + " " + data_text(text_of(p.sname));
  l.lines[1] = capitals(data_text(text_of(p.addr1)));
  l.lines[2] = capitals(data_text(text_of(p.addr2)));
  l.count = 3;
  if (p.addr3[0] != 0) l.lines[l.count++] = capitals(data_text(text_of(p.addr3)));
  if (p.pcode != 0) {
    char code[8];
    std::snprintf(code, sizeof code, "%04u", static_cast<unsigned>(static_cast<uint16_t>(p.pcode)));
    l.lines[static_cast<size_t>(l.count - 1)] += "  " + data_text(text_of(p.state)) + " " + code;
  }
  return l;
}

// The line height and character width the last code made current, never 0.
uint32_t line_height() {
  return std::max<uint32_t>(settings().line_height, 1);
}
uint32_t char_width() {
  return std::max<uint32_t>(settings().char_width, 1);
}

// Labels gathered into rows and printed a row at a time.
class LabelSheets {
 public:
  // Built once the job has started, when the printer definition is read.
  LabelSheets() : group_(settings().mailing_labels) {}

  // A player's label joins the row; the row is printed once full, and a
  // sheet ends after Join rows.
  void add(const PlayerRecord& p) {
    row_.push_back(label_of(p));
    if (rows_ == 0) {
      // The first row of a sheet: the sheet's codes, and its top margin
      // once for the sheet however many labels join the row.
      printer_code(group_.init);
      if (group_.join != 0)
        for (; top_ < group_.marg && !printer_stopped(); top_ += line_height()) printer_text("\n");
    }
    if (row_.size() >= std::clamp<uint32_t>(group_.cols, 1, kMaxCols)) print_row();
    if (group_.join != 0 && rows_ >= group_.join) end_sheet();
  }

  // Prints what is left and ends the last sheet.
  void finish() {
    if (!row_.empty()) print_row();
    end_sheet();
  }

 private:
  void end_sheet() {
    printer_code(group_.feed);
    rows_ = 0;
    top_ = 0;
  }

  void print_row() {
    const uint32_t cw = char_width();
    const size_t wl = group_.width / cw;
    uint32_t sent = 0;
    for (int j = 0; j < kLabelLines && sent < group_.height && !printer_stopped(); ++j) {
      std::string line = "\n";
      for (uint32_t w = 0; w < group_.off; w += cw) line += ' ';
      for (const Label& l : row_) {
        std::string text = j < l.count ? l.lines[static_cast<size_t>(j)] : std::string();
        text.resize(wl, ' ');
        line += text;
      }
      line.erase(line.find_last_not_of(' ') + 1);
      printer_text(line);
      sent += line_height();
    }
    ++rows_;
    if (group_.join == 0 || rows_ < group_.join)
      for (; sent < group_.height && !printer_stopped(); sent += line_height()) printer_text("\n");
    row_.clear();
  }

  const MailingLabelsSection& group_;
  std::vector<Label> row_;
  uint32_t rows_ = 0;  // rows printed on the sheet in progress
  uint32_t top_ = 0;   // line feeds of the top margin sent on this sheet
};

}  // namespace

int print_mailing_labels(std::span<const int> players) {
  std::optional<LabelSheets> sheets;
  for (const int number : players) {
    if (number < 0 || printer_stopped()) break;
    const PlayerRecord* read = player_get(number);
    if (read == nullptr) continue;
    const PlayerRecord p = *read;
    if (!sheets) {
      if (printer_start() != 0) return 0;
      sheets.emplace();
    }
    sheets->add(p);
  }
  if (!sheets) return 0;
  if (!printer_stopped()) sheets->finish();
  if (printer_stopped()) {
    printer_stop(-1);
    return 0;
  }
  return printer_stop(0) ? 1 : 0;
}

}  // namespace kv
