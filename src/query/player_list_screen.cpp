/*
 * Runs a form on which up to four query lines are typed, turned into a selection of players, and
 * then printed or exported. The lines are kept in g_lines; building joins the filled ones into a
 * query, and the resulting player list is read back through selected_players(). The three outputs
 * do nothing while g_count is 0, so a successful build has to come first. Leaving the form drops
 * the selection but keeps the lines. Export builds the whole text in memory before a file is
 * created.
 */
#include "query/player_list_screen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/file_error.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "query/select_players.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

// The column and first row of the query lines in kForm; build_data_set places the error mark from
// them, so they must change together with the form.
constexpr int kLineColumn = 8;
constexpr int kFirstLineRow = 6;
constexpr uint8_t kErrorCellAttr = 0xAA;
// Any printable character, letters kept as typed.
constexpr FieldFlags kLineFlags = ff::Upper | ff::Lower | ff::Digits | ff::Space | ff::AnyChar;
constexpr const char* kExportPassingName = "export.tmp";
constexpr const char* kExportHeading =
    "Sname,Gname,Sex,Born,Addr1,Addr2,Addr3,State,Pcode,PlayerID\r\n";

// The screen's state: the lines live as long as the program.
char g_lines[kQueryLines][kQueryLineWidth + 1] = {};
// kForm shows this variable through a pointer as an ff::U16 field, so its width must agree with
// that flag.
uint16_t g_count = 0;
int g_filter = 0;  // the tournament of a default query, else 0
PlayerListingPrinter g_listing = nullptr;
MailingLabelsPrinter g_labels = nullptr;

// Finds the line by comparing addresses, not text, so equal lines are still told apart; -1 for the
// action and count fields.
int line_of(const FieldEntry& e) {
  for (int i = 0; i < kQueryLines; ++i) {
    if (e.data == g_lines[i]) return i;
  }
  return -1;
}

// Clearing the whole row and copying at most 60 of its 61 bytes keeps the text terminated; longer
// text is cut.
void store_line(int line, const char* text) {
  std::memset(g_lines[line], 0, sizeof g_lines[line]);
  std::strncpy(g_lines[line], text, kQueryLineWidth);
}

// Stores nothing when edit_text gives null. The index needs no check, since only the four entries
// that point into g_lines use this handler.
int query_line_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  store_line(line_of(e), text);
  return 1;
}

// Declared ahead because kForm names these handlers while build_data_set itself redraws kForm.
int build_data_set(const FieldEntry&, int);
int player_listing(const FieldEntry&, int);
int mailing_labels(const FieldEntry&, int);
int export_data(const FieldEntry&, int);

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Player Listing"},
    {6, 1, "Player List"},
    {4, 6, "SQL"},
    {41, 12, "Records selected"},
    {0, 0, nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {8, 6, 60, 4},
    {8, 12, 20, 6 | kFrame},
    {32, 12, 7, 1},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

const FieldEntry kForm[] = {
    {query_line_handler, g_lines[0], 8, 6, 60, kLineFlags, "A query line: SELECT, EXCLUDE or SORT, e.g. SELECT SEX = F & T = 3, SORT PCODE DESC SURNAME"},
    {query_line_handler, g_lines[1], 8, 7, 60, kLineFlags, "A query line: SELECT, EXCLUDE or SORT, e.g. SELECT SEX = F & T = 3, SORT PCODE DESC SURNAME"},
    {query_line_handler, g_lines[2], 8, 8, 60, kLineFlags, "A query line: SELECT, EXCLUDE or SORT, e.g. SELECT SEX = F & T = 3, SORT PCODE DESC SURNAME"},
    {query_line_handler, g_lines[3], 8, 9, 60, kLineFlags, "A query line: SELECT, EXCLUDE or SORT, e.g. SELECT SEX = F & T = 3, SORT PCODE DESC SURNAME"},
    {build_data_set, const_cast<char*>("Build data set"), 10, 13, 16, ff::Action, "Run the query lines and count the players selected"},
    {player_listing, const_cast<char*>("Player Listing"), 10, 14, 16, ff::Action, "Print one line per player selected"},
    {mailing_labels, const_cast<char*>("Mailing Labels"), 10, 15, 16, ff::Action, "Print name and address labels"},
    {export_data,    const_cast<char*>("Export Data"),    10, 16, 16, ff::Action, "Write export.txt for other programs"},
    {nullptr,        &g_count,                            33, 12, 5,  ff::U16},
    {nullptr,        nullptr,                             0,  0,  0,  0},
};

const FormTableRegistration k_help_kForm("player_list_screen kForm", kForm);  // clang-format on

void drop_data_set() {
  drop_selection();
  g_count = 0;
  g_filter = 0;
}

int build_data_set(const FieldEntry&, int) {
  // The lines that are not empty, in order, and where each stands.
  std::vector<std::string> lines;
  std::vector<int> rows;
  for (int i = 0; i < kQueryLines; ++i) {
    if (g_lines[i][0] != '\0') {
      lines.emplace_back(g_lines[i]);
      rows.push_back(i);
    }
  }
  int filter = 0;
  // With every line empty, the current tournament becomes the query: tournament 3 gives "SEL T=3"
  // and a filter of 3, which is later handed to the listing printer.
  if (lines.empty() && tourn_current() != 0) {
    char text[16];
    std::snprintf(text, sizeof text, "SEL T=%u", static_cast<unsigned>(tourn_current()));
    lines.emplace_back(text);
    filter = tourn_current();
  }
  // The old selection goes before the new query runs, so after a failed query the count is 0 and
  // the outputs stay inactive.
  drop_data_set();
  const SelectResult r = select_players(lines);
  if (r.status == 0) {
    g_count = static_cast<uint16_t>(selected_players().size());
    g_filter = filter;
    show_fields(kForm);
    return 0;
  }
  // The fields are redrawn, now with a count of 0, before the error cell is coloured on top of
  // them.
  show_fields(kForm);
  // A generated default query has no line on the form to mark. An offset equal to the line's
  // length is accepted, because an error may lie just after the last token.
  const bool on_a_line =
      r.position.known() && filter == 0 && r.position.line < static_cast<int>(rows.size()) &&
      r.position.offset <= static_cast<int>(lines[static_cast<size_t>(r.position.line)].size());
  if (on_a_line) {
    const int offset = r.position.offset;
    // An error just after a full line has offset 60 and is held on the last cell, column 8 + 59 =
    // 67.
    const int col = kLineColumn + (offset >= kQueryLineWidth ? kQueryLineWidth - 1 : offset);
    put_attr(col, kFirstLineRow + rows[static_cast<size_t>(r.position.line)], kErrorCellAttr);
  } else if (!r.position.known()) {
    message_printf("", "erp zero");
  }
  show_error(r.error);
  return 0;
}

int player_listing(const FieldEntry&, int) {
  if (g_count == 0 || g_listing == nullptr) return 0;
  (void)g_listing(selected_players(), g_filter);
  return 0;
}

int mailing_labels(const FieldEntry&, int) {
  if (g_count == 0 || g_labels == nullptr) return 0;
  (void)g_labels(selected_players());
  return 0;
}

int export_data(const FieldEntry&, int) {
  if (g_count == 0) return 0;
  (void)export_players(selected_players());
  return 0;
}

// Handles the keys this screen adds to the form: 0 when the key was used, -1 when it was not.
// Ctrl+Enter on a query line is pushed back before the line is edited and stored.
int other_key(const FieldEntry& e, int key) {
  if (key == key::CtrlEnter && line_of(e) >= 0) {
    push_key(key);
    if (const char* text = edit_text(e)) store_line(line_of(e), text);
    return 0;
  }
  if (key == key::Enter && (e.flags & ff::Action) != 0) {
    // Called without a null check, so each ff::Action entry in kForm must have a handler.
    e.handler(e, key);
    return 0;
  }
  return -1;
}

// A text field between double quotes, a quote inside it written twice.
void put_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Writes the whole text under the passing name, flushes it and gives it
// the real name; a failure is reported and the passing file removed.
bool write_export(const std::string& text) {
  FileSystem& fs = files();
  const FileHandle h = fs.create(kExportPassingName);
  if (h == kNoFile) {
    report_file_error(kExportName);
    return false;
  }
  // A short write counts as a failure, just as an error does.
  const bool written = fs.write(h, text.data(), text.size()) == static_cast<int64_t>(text.size());
  const bool flushed = written && fs.commit(h);
  if (!written || !flushed) report_file_error(kExportName);
  // The file is closed on the failure paths too, before the rename or removal; a close error is
  // reported only if no earlier one was, so one failure gives one message.
  const bool closed = fs.close(h);
  if (written && flushed && !closed) report_file_error(kExportName);
  if (written && flushed && closed) {
    if (fs.rename(kExportPassingName, kExportName)) return true;
    report_file_error(kExportName);
  }
  // The half-written file is only untidy when it cannot go; the error is shown.
  static_cast<void>(fs.remove(kExportPassingName));
  return false;
}

}  // namespace

// Until this is called with printers, the listing and label actions return without doing anything.
void set_player_list_printers(PlayerListingPrinter listing, MailingLabelsPrinter labels) {
  g_listing = listing;
  g_labels = labels;
}

std::array<std::string, kQueryLines> query_lines() {
  std::array<std::string, kQueryLines> out;
  for (int i = 0; i < kQueryLines; ++i) out[static_cast<size_t>(i)] = g_lines[i];
  return out;
}

// Goes through store_line, so longer lines are cut to 60 characters; a data set already built is
// not touched.
void set_query_lines(const std::array<std::string, kQueryLines>& lines) {
  for (int i = 0; i < kQueryLines; ++i) store_line(i, lines[static_cast<size_t>(i)].c_str());
}

// Gives an empty string for a player that cannot be read; export_players tests for that first, so
// no blank line enters the file.
std::string export_line(int player) {
  const PlayerRecord* p = player_get(player);
  if (p == nullptr) return {};
  std::string out;
  auto field = [&out](std::string_view text, bool last = false) {
    put_quoted(out, text);
    if (!last) out += ',';
  };
  char pcode[8] = "";
  char id[12] = "";
  // Zero means an empty field; other values are padded, so postcode 800 becomes "0800" and player
  // id 1234 becomes "0001234".
  if (p->pcode != 0) std::snprintf(pcode, sizeof pcode, "%04u", static_cast<uint16_t>(p->pcode));
  if (p->player_id != 0) {
    std::snprintf(id, sizeof id, "%07lu", static_cast<unsigned long>(p->player_id));
  }
  field(text_of(p->sname));
  field(text_of(p->gname));
  field(text_of(p->sex));
  field(p->born != 0 ? std::string_view(date_text(p->born)) : std::string_view());
  field(text_of(p->addr1));
  field(text_of(p->addr2));
  field(text_of(p->addr3));
  field(text_of(p->state));
  field(pcode);
  field(id, true);
  return out;
}

int export_players(std::span<const int> players) {
  if (status_box("", 1) == key::Esc) {
    status_box(nullptr, -1);
    return 0;
  }
  std::string text = kExportHeading;
  for (size_t i = 0; i < players.size(); ++i) {
    if (player_get(players[i]) != nullptr) text += export_line(players[i]) + "\r\n";
    // The box is polled at players 0, 11, 22 and so on, after the player's line is added. Esc at
    // index 11 therefore leaves the first 12 players to be written, not an abandoned export.
    if (i % 11 == 0 && status_box("Writing EXPORT.TXT....", 0) == key::Esc) break;
  }
  status_box(nullptr, -1);
  return write_export(text) ? 0 : -1;
}

int player_list_screen() {
  draw_screen(kLayout);
  edit_form(kForm, other_key);
  drop_data_set();
  return 1;
}

}  // namespace kv
