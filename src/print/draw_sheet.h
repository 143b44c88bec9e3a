// Draw sheets of knockout trees: the title page with the seed list, and
// the bracket cut into as many sheets as the sheet size needs, each sheet
// naming the sheet it joins. Everything goes out through the print job of
// print/printer.h, which must be started.
//
// A bracket is laid out in columns, the first-round slots in column 0 on
// the left and the final in the rightmost column; a match line "├──<  n>"
// stands between its two halves, the winner (or the day and date of the
// match) on the line above it and the score (or venue and time) on the
// line below it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/settings.h"
#include "data/draw_node.h"
#include "logic/draw_texts.h"

namespace kv {

// A player as the sheets name one.
struct SheetPlayer {
  std::string surname;
  std::string given;
  std::string state;
};

// Where a sheet reads what the draw only refers to. The defaults read the
// player and venue files.
struct SheetLookup {
  // False when the player cannot be read.
  bool (*player)(int number, SheetPlayer& out) = nullptr;
  // The venue's abbreviation; false when it cannot be read.
  bool (*venue)(int number, std::string& abbrev) = nullptr;
  // Negative when player a comes before b in name order.
  int (*name_order)(int a, int b) = nullptr;
};
SheetLookup data_sheet_lookup();

// What the sheets print about the event and the tournament.
struct SheetEvent {
  std::string tournament;
  int number = 0;
  bool fic = false;  // the FIC draw of the event
  bool doubles = false;
  std::string name1, name2;  // the FIC's name lines for a FIC
  int entries = 0;
  int seeds = 0;
  bool indicate_state = false;
  bool indicate_seeds = false;  // round robin standings only
  bool prune = false;
  // "Seed 123456789, drawn 2027-01-03 13:05" of a draw the history keeps the
  // seed of (logic/draw_verify.h); empty for others, whose title page keeps
  // its blank line.
  std::string recorded;
};

// The line height and character width a printer code makes current (a
// zero height is one line feed; a zero width keeps the current one).
int code_height(const PrinterCode& c);
int code_width(const PrinterCode& c);
// Sends one new line that advances the paper by `feeds` line feeds.
void newline_of(uint32_t feeds);

// An entry of the title page's seed list.
struct SeedEntry {
  int player = 0;
  int partner = 0;
  int seed = 0;
};
// The seed list holds at most this many entries.
constexpr int kMostSeedEntries = 32;

// Messages of a draw that does not fit its sheets.
inline constexpr std::string_view kImpossibleSheetSize = "Impossible sheet size specified";
inline constexpr std::string_view kTooManySheets = "sc > 100";
inline constexpr std::string_view kWontFit = "Won't ever fit";

// What a layout could not do as the definition asks. The sheets lay out
// without a screen and ask nothing: they collect these, and the print
// screen tells the user once the job has ended.
struct SheetNotice {
  std::string text;
  bool asks = true;  // waits for a key (else shown for the message time)
  bool operator==(const SheetNotice&) const = default;
};

// Prints knockout trees of one event through the print job in progress.
class DrawSheets {
 public:
  DrawSheets(const SheetEvent& event, SheetLookup lookup = data_sheet_lookup());

  // Prints one tree. Without a section title: the title page first, and
  // the sheets numbered from 1. With one: no title page, the numbering
  // goes on from the sheets printed so far, and every sheet repeats the
  // title. 0, or -1 when the sheets cannot hold the draw (with its notices)
  // or the job was stopped.
  int print_knockout_draw(std::span<const DrawNode> nodes, std::string_view section_title = {});
  // The title page for a draw of `count` sheets, listing the seeds the
  // draw placed among the nodes.
  void print_title_page(int count, std::span<const DrawNode> nodes);
  // The title page for `count` sheets (groups, for round robin) with the
  // seeds given, at most kMostSeedEntries of them.
  void print_title_page(int count, std::span<const SeedEntry> seeds, bool groups);

  // Layout figures of the last sub-draw laid out, for tests.
  struct Layout {
    std::vector<int> widths;  // column 0 first
    int lines = 0;
    int width = 0;
  };
  // The sheet roots chosen for a tree under the line and character limits,
  // in sorted order; empty when it cannot be cut (with its notices).
  std::vector<int> cut(std::span<const DrawNode> nodes, int line_limit, int char_limit);
  Layout layout(std::span<const DrawNode> nodes, int root);

  // The notices of everything laid out so far, in the order found, each
  // text once.
  const std::vector<SheetNotice>& notices() const { return notices_; }

  int sheets_printed() const { return printed_; }
  void set_sheets(int printed, int total) {
    printed_ = printed;
    total_ = total;
  }

  // The frame of a sheet, and the bracket of a whole tree laid out on the
  // sheet in progress: what a sheet holding several sections is made of.
  void print_sheet_header(int upper_fill, int sheet, int total, int joins);
  void print_section_title(std::string_view title);
  void print_tree_bracket(std::span<const DrawNode> nodes);
  void finish_sheet(int lower_fill);

  // Line-buffer operations, shared with the other sheets.
  std::string& line() { return buf_; }
  void emit_line();
  void emit_indented_line(int blanks);
  void emit_bracket_line();

 private:
  struct Tree;
  bool expanded(const Tree& t, int i) const;
  int slot_lines(const Tree& t, int i) const;
  int cut_tree(Tree& t, int line_limit, int char_limit, std::vector<int>& roots);
  Layout layout_tree(const Tree& t, int root);
  void notice(std::string text, bool asks = true);
  void print_bracket(const Tree& t, int root);
  void visit(const Tree& t, int x, int j, int feeder, int f);
  void slot_line(const Tree& t, int x, int j, int feeder, int f);
  void match_line(const Tree& t, int m, int col);
  void continue_right(const Tree& t, int x, int j, int feeder, int f, bool partner_line,
                      bool as_singles);
  void put_column_text(int c, std::string_view text);
  std::string slot_text(int player, int room) const;
  int slot_text_length(int player) const;
  std::string upper_text(const Tree& t, int m, bool partner_line, bool as_singles, int room) const;
  std::string lower_text(const DrawNode& m) const;
  void send_blank_lines(int count);
  void print_seed_list(std::vector<SeedEntry> list, int indent);
  int seed_list_lines(std::span<const SeedEntry> list) const;

 public:
  // The player as the lookup reads it, its texts made printable; null when
  // it cannot be read.
  const SheetPlayer* player(int number) const;
  const SheetEvent& event() const { return event_; }
  const SheetLookup& lookup() const { return lookup_; }

 private:
  SheetEvent event_;
  SheetLookup lookup_;
  std::string buf_;
  // Layout of the sheet being printed.
  std::vector<int> w_;
  int bars_ = 0;
  int pending_match_ = -1;
  int pending_col_ = -1;
  int printed_ = 0;
  int total_ = 0;
  std::vector<SheetNotice> notices_;
  // Players read so far (nullopt: cannot be read).
  mutable std::unordered_map<int, std::optional<SheetPlayer>> players_;
};

}  // namespace kv
