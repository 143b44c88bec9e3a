/*
 * Prints a knockout draw as bracket sheets on the printer. The draw is a heap in an array: node 0
 * is the final, and node i is fed by nodes 2i+1 and 2i+2. cut_tree picks the subtrees that fit a
 * sheet, measuring with layout_tree; print_knockout_draw then lays each one out again and prints
 * it through visit, which walks the nodes from top to bottom. The line being built waits in buf_,
 * w_ holds the column widths from the left, and bit c of bars_ says that a vertical line is open
 * at the right edge of column c.
 */
#include "print/draw_sheet.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/home_state.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "print/printer.h"

namespace kv {

namespace {

// Code page 437 line-drawing characters of the bracket.
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kDownLeft = '\xBF';  // first child's corner
constexpr char kUpLeft = '\xD9';    // second child's corner
constexpr char kLeftTee = '\xB4';   // doubles: between the lines of a pair
constexpr char kRightTee = '\xC3';  // a match line's start
constexpr char kDoubleRule = '\xCD';
constexpr char kFinalCorner = '*';

constexpr int kMaxSheets = 101;
constexpr int kLeastNameColumn = 5;
constexpr int kSeedRule = 40;

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool read_player(int number, SheetPlayer& out) {
  const PlayerRecord* p = player_get(number);
  if (p == nullptr) return false;
  out.surname = p->sname;
  out.given = p->gname;
  out.state = p->state;
  return true;
}

bool read_venue(int number, std::string& abbrev) {
  VenueRecord r;
  r.number = static_cast<int16_t>(number);
  if (number <= 0 || venue_get(r) != number) return false;
  abbrev.assign(r.abbrev, strnlen(r.abbrev, sizeof r.abbrev));
  return true;
}

int name_order(int a, int b) {
  return player_order(a, b);
}

// The level of a heap index: 1 for the root, 2 for its halves, ...
int level_of(int i) {
  int m = 1;
  while ((1 << m) - 1 <= i) ++m;
  return m;
}

// Sheets in bracket order: a sheet after every sheet of an earlier part of
// the draw at its level; the final's sheet first.
bool sheet_before(int a, int b) {
  if (a == 0 || b == 0) return a < b;
  int la = level_of(a), lb = level_of(b);
  // The deeper sheet climbs to its ancestor at the other's level before the two are compared. For
  // sheets 3 and 2, 3 climbs to 1, and 1 < 2, so 3 comes before 2.
  for (; la > lb; --la) a = (a - 1) / 2;
  for (; lb > la; --lb) b = (b - 1) / 2;
  return a < b;
}

}  // namespace

// A height of 0 counts as 1, as the result serves as a divisor when the lines of a sheet are
// worked out.
int code_height(const PrinterCode& c) {
  return c.v == 0 ? 1 : c.v;
}

int code_width(const PrinterCode& c) {
  const uint32_t w = c.h != 0 ? c.h : settings().char_width;
  return w == 0 ? 1 : static_cast<int>(w);
}

void newline_of(uint32_t feeds) {
  Settings& s = settings();
  const uint32_t saved = s.line_height;
  s.line_height = feeds;
  printer_text("\n");
  s.line_height = saved;
}

SheetLookup data_sheet_lookup() {
  return SheetLookup{read_player, read_venue, name_order};
}

// One tree being printed, with the collapsed marks of its layout.
struct DrawSheets::Tree {
  std::span<const DrawNode> nodes;
  std::vector<char> collapsed;
  explicit Tree(std::span<const DrawNode> n) : nodes(n), collapsed(n.size(), 0) {}
  int count() const { return static_cast<int>(nodes.size()); }
  const DrawNode& at(int i) const { return nodes[static_cast<size_t>(i)]; }
  bool is_collapsed(int i) const { return collapsed[static_cast<size_t>(i)] != 0; }
  void set(int i, bool c) { collapsed[static_cast<size_t>(i)] = c ? 1 : 0; }
  void clear() { std::fill(collapsed.begin(), collapsed.end(), 0); }
  // Marks the whole subtree, so the sweep in cut_tree skips its nodes; the recursion is about as
  // deep as the draw has rounds.
  void collapse_all_under(int i) {
    if (i >= count()) return;
    set(i, true);
    collapse_all_under(2 * i + 1);
    collapse_all_under(2 * i + 2);
  }
};

DrawSheets::DrawSheets(const SheetEvent& event, SheetLookup lookup)
    : event_(event), lookup_(lookup) {}

const SheetPlayer* DrawSheets::player(int number) const {
  if (number <= 0 || lookup_.player == nullptr) return nullptr;
  // The entry is made before the lookup and stays empty when that fails, so a missing player is
  // asked for once and not again.
  auto [it, added] = players_.try_emplace(number);
  if (added) {
    SheetPlayer p;
    if (lookup_.player(number, p)) {
      p.surname = data_text(p.surname);
      p.given = data_text(p.given);
      p.state = data_text(p.state);
      it->second = std::move(p);
    }
  }
  return it->second ? &*it->second : nullptr;
}

// ------------------------------------------------------------ expansion and layout

// A doubles pair takes a second line for the partner. Counted and printed
// by this one rule, so a damaged node (a partner in singles, a pair with
// no first player) cannot make a sheet longer than its layout.
int DrawSheets::slot_lines(const Tree& t, int i) const {
  const DrawNode& n = t.at(i);
  if (t.is_collapsed(i) && n.player == 0) return 1;  // "Winner match"
  return event_.doubles && n.partner > 0 ? 2 : 1;
}

// Tells whether a node prints as a match with its two feeders or as a slot. With prune, a node
// that already has a player ends the bracket there and its earlier rounds are left out; without
// it, the node needs a match number.
bool DrawSheets::expanded(const Tree& t, int i) const {
  if (2 * i + 2 >= t.count()) return false;  // a leaf is always a slot
  const DrawNode& n = t.at(i);
  if ((n.state & kNodeHeld) || t.is_collapsed(i)) return false;
  return event_.prune ? n.player == 0 : n.match != 0;
}

int DrawSheets::slot_text_length(int p) const {
  if (p < 0)
    return static_cast<int>(text_printf("Loser Match %u ", placeholder_match(int16_t(p))).size());
  const SheetPlayer* pl = player(p);
  if (pl == nullptr) return 0;
  int n = static_cast<int>(pl->surname.size());
  if (event_.indicate_state) n += 4;
  return n + 1 + static_cast<int>(pl->given.size());
}

// A text already recorded is dropped, since layout_tree can raise the same one many times during a
// cut.
void DrawSheets::notice(std::string text, bool asks) {
  for (const SheetNotice& n : notices_)
    if (n.text == text) return;
  notices_.push_back({std::move(text), asks});
}

// Measures the sheet under root: one line for a match, one or two for a slot, and a column for
// each depth. Depth 1 is the root and is printed rightmost; the deepest column, on the left, holds
// the names. Four singles players give 4 slots and 3 matches, so 7 lines in 3 columns.
DrawSheets::Layout DrawSheets::layout_tree(const Tree& t, int root) {
  struct Place {
    int node, depth;
  };
  std::vector<Place> slots, matches;
  int n_depth = 0;
  Layout out;
  // Depth-first through the expanded nodes.
  std::vector<Place> stack{{root, 1}};
  while (!stack.empty()) {
    const Place p = stack.back();
    stack.pop_back();
    n_depth = std::max(n_depth, p.depth);
    if (expanded(t, p.node)) {
      matches.push_back(p);
      out.lines += 1;
      stack.push_back({2 * p.node + 2, p.depth + 1});
      stack.push_back({2 * p.node + 1, p.depth + 1});
    } else {
      slots.push_back(p);
      out.lines += slot_lines(t, p.node);
    }
  }
  const KoDrawSection& ko = settings().ko_draw;
  // by_depth[k] is the width of the column of depth k (1-based).
  std::vector<int> by_depth(static_cast<size_t>(n_depth) + 1, 0);
  for (const Place& p : matches) {
    const DrawNode& m = t.at(p.node);
    int w = 0;
    if (m.state & kNodePlayed) {
      const SheetPlayer* a = player(m.player);
      w = a ? static_cast<int>(a->surname.size()) : 0;
      if (event_.doubles && m.partner > 0)
        if (const SheetPlayer* b = player(m.partner))
          w = std::max(w, static_cast<int>(b->surname.size()));
      w = std::max(w, static_cast<int>(score_text(m.result).size()));
      // The extra one keeps the column's last position for the vertical line or corner.
      w = std::max(w + 1, static_cast<int>(ko.resw));
    } else if (m.venue != 0 || m.date != 0 || m.time != 0) {
      w = static_cast<int>(ko.venw);
    } else {
      w = static_cast<int>(ko.matw);
    }
    int& col = by_depth[static_cast<size_t>(p.depth)];
    col = std::max(col, w);
  }
  int name_width = 0;
  for (const Place& p : slots) {
    const DrawNode& x = t.at(p.node);
    int len = 0;
    if (t.is_collapsed(p.node) && x.player == 0) {
      len = static_cast<int>(text_printf("Winner match %u ", unsigned(x.match)).size());
    } else {
      len = slot_text_length(x.player);
      if (event_.doubles && x.partner > 0) len = std::max(len, slot_text_length(x.partner));
    }
    // A slot above the deepest level runs across the name column and the match columns up to its
    // own, so their widths are taken off what it needs. With 4 depths, a 20-character text at
    // depth 3 and a depth-3 column of 10, the need is 21 - 10 = 11.
    int need = len + 1;
    for (int k = p.depth; k < n_depth; ++k) need -= by_depth[static_cast<size_t>(k)];
    name_width = std::max(name_width, need);
  }
  if (name_width < kLeastNameColumn) {
    notice(text_printf("*** Lc = %u", static_cast<unsigned>(std::max(name_width, 0))), false);
    name_width = static_cast<int>(ko.namw);
  }
  // No match lies at the deepest level, so its entry is free for the name column.
  by_depth[static_cast<size_t>(n_depth)] = name_width;
  for (int c = 0; c < n_depth; ++c)
    out.widths.push_back(by_depth[static_cast<size_t>(n_depth - c)]);
  for (const int w : out.widths) out.width += w;
  return out;
}

DrawSheets::Layout DrawSheets::layout(std::span<const DrawNode> nodes, int root) {
  Tree t(nodes);
  return layout_tree(t, root);
}

// ------------------------------------------------------------ cutting

int DrawSheets::cut_tree(Tree& t, int line_limit, int char_limit, std::vector<int>& roots) {
  roots.clear();
  if (char_limit < 40 || line_limit <= 0 || t.count() == 0) return -1;
  t.clear();
  const int last = std::max(t.count() / 2 - 1, 0);
  // Each sweep goes from the final down and takes the open matches whose sheets fit; a match taken
  // counts as a slot for those above it. With 8 singles players, a limit of 7 lines and enough
  // width, node 0 needs 15 lines and is passed over, while nodes 1 and 2 need 7 each and are
  // taken. The second sweep finds node 0 with two slots, 3 lines in all, so the roots are 1, 2, 0.
  while (!t.is_collapsed(0)) {
    bool chose = false;
    for (int i = 0; i <= last; ++i) {
      if (t.is_collapsed(i)) continue;
      // The final always qualifies, so a draw pruned down to its champion
      // still makes its one sheet.
      if (i != 0 && !expanded(t, i)) continue;
      const Layout l = layout_tree(t, i);
      if (l.width > char_limit || l.lines > line_limit) continue;
      if (static_cast<int>(roots.size()) >= kMaxSheets) {
        notice(std::string(kTooManySheets));
        t.clear();
        return -1;
      }
      roots.push_back(i);
      t.collapse_all_under(i);
      chose = true;
    }
    // A sweep that takes nothing changes no mark, so another would end the same way and the loop
    // would never finish.
    if (!chose) {
      notice(std::string(kWontFit));
      t.clear();
      return -1;
    }
  }
  t.clear();
  return static_cast<int>(roots.size());
}

std::vector<int> DrawSheets::cut(std::span<const DrawNode> nodes, int line_limit, int char_limit) {
  Tree t(nodes);
  std::vector<int> roots;
  if (cut_tree(t, line_limit, char_limit, roots) < 0) {
    notice(std::string(kImpossibleSheetSize));
    return {};
  }
  std::stable_sort(roots.begin(), roots.end(), sheet_before);
  return roots;
}

// ------------------------------------------------------------ line buffer

void DrawSheets::emit_line() {
  std::string out(1, '\n');
  out += rtrim(buf_);
  printer_text(out);
  buf_.clear();
}

void DrawSheets::emit_indented_line(int blanks) {
  std::string out = "\n";
  if (!buf_.empty()) out += std::string(static_cast<size_t>(std::max(blanks, 0)), ' ') + buf_;
  printer_text(rtrim(out));
  buf_.clear();
}

// Prints the held line with a feed of 1, then fills the rest of the line height with lines that
// carry just the open verticals, so the bracket has no gaps. At a height of 3 that makes one text
// line and two of bars. bars_ must already stand as it does below the held line.
void DrawSheets::emit_bracket_line() {
  Settings& s = settings();
  const uint32_t h = s.line_height;
  s.line_height = 1;
  emit_line();
  for (uint32_t k = 1; k < h; ++k) {
    std::string bars = "\n";
    for (int c = 0; c < static_cast<int>(w_.size()) && (bars_ >> c) != 0; ++c) {
      bars.append(static_cast<size_t>(w_[static_cast<size_t>(c)] - 1), ' ');
      bars += (bars_ & (1 << c)) ? kVertical : ' ';
    }
    printer_text(rtrim(bars));
  }
  s.line_height = h;
}

void DrawSheets::put_column_text(int c, std::string_view text) {
  const size_t room = static_cast<size_t>(std::max(w_[static_cast<size_t>(c)] - 1, 0));
  std::string t(text.substr(0, room));
  t.resize(room, ' ');
  buf_ += t;
}

// ------------------------------------------------------------ texts

std::string DrawSheets::slot_text(int p, int room) const {
  if (p < 0) return text_printf("Loser Match %u ", placeholder_match(int16_t(p)));
  if (p == 0) return {};
  const SheetPlayer* pl = player(p);
  if (pl == nullptr) return {};
  std::string t =
      event_.indicate_state
          ? text_printf("%-3.3s ", visitor_state(pl->state, text_of(tourn_working().state)).c_str())
          : std::string();
  t += pl->surname;
  // The given name when the whole text fits before the corner (the name
  // column is as wide as the longest such text).
  const std::string with_given = t + " " + pl->given;
  if (static_cast<int>(with_given.size()) <= room) t = with_given;
  return t;
}

std::string DrawSheets::upper_text(const Tree& t, int m, bool partner_line, bool as_singles,
                                   int room) const {
  // Gives the text above match m's line: the winner's name once there is one, else the day and
  // date. The date goes on the first line in singles and beside a "Winner match" slot, which has a
  // single line even in doubles; beside other doubles slots it goes on the partner's line.
  const DrawNode& n = t.at(m);
  if (n.player > 0) {
    const SheetPlayer* p = player(partner_line ? n.partner : n.player);
    if (p == nullptr) return {};
    std::string s = p->surname;
    if (static_cast<int>(s.size() + 1 + p->given.size()) <= room) s += " " + p->given;
    return s;
  }
  const bool date_line = (as_singles || !event_.doubles) ? !partner_line : partner_line;
  if (!date_line) return {};
  return text_printf(" %.3s %s", day_name(n.date), date_text(n.date));
}

std::string DrawSheets::lower_text(const DrawNode& m) const {
  if (m.state & kNodePlayed) return score_text(m.result);
  std::string abbrev;
  if (m.venue > 0 && lookup_.venue != nullptr && lookup_.venue(m.venue, abbrev))
    return text_printf(" %-6.6s %s", data_text(abbrev).c_str(), time_text_12(m.time));
  return {};
}

// ------------------------------------------------------------ the bracket

void DrawSheets::continue_right(const Tree& t, int x, int j, int feeder, int f, bool partner_line,
                                bool as_singles) {
  // Completes a line whose corner in column j is already in buf_: the columns to the right get the
  // waiting texts and the verticals still open.
  const int n = static_cast<int>(w_.size());
  auto text_for = [&](int c) -> bool {
    if (pending_match_ >= 0 && pending_col_ == c) {
      put_column_text(c, lower_text(t.at(pending_match_)));
      pending_match_ = pending_col_ = -1;
      return true;
    }
    if (c == f && feeder >= 0) {
      put_column_text(
          c, upper_text(t, feeder, partner_line, as_singles, w_[static_cast<size_t>(c)] - 1));
      return true;
    }
    return false;
  };
  int c = j + 1;
  for (; c < n && (bars_ >> c) != 0; ++c) {
    if (!text_for(c)) put_column_text(c, {});
    buf_ += (bars_ & (1 << c)) ? kVertical : ' ';
  }
  // Past the last open bar one more column can hold text, such as the score of a match whose line
  // was just printed.
  if (c < n) text_for(c);
  // Odd nodes are first children: their corner turns down, so the vertical opens for the lines
  // below. An even node's corner closes it.
  if (x % 2 == 1)
    bars_ |= 1 << j;
  else
    bars_ &= ~(1 << j);
}

void DrawSheets::slot_line(const Tree& t, int x, int j, int feeder, int f) {
  // The line before is held until now, when bars_ holds the verticals for the gap between the two.
  if (!buf_.empty()) emit_bracket_line();
  // e is the right edge of column j. With widths 20 and 10 and j = 1 it is 30: 29 characters of
  // text and rule, then the corner.
  int e = 0;
  for (int c = 0; c <= j; ++c) e += w_[static_cast<size_t>(c)];
  const DrawNode& node = t.at(x);
  const bool first_child = x % 2 == 1;

  // Text from the left margin, '─' up to the corner at e - 1.
  auto put_slot = [&](std::string text, bool underline, char corner) {
    text = text.substr(0, static_cast<size_t>(std::max(e - 1, 0)));
    const int len = static_cast<int>(text.size());
    if (underline && !text.empty()) buf_ += kUnderlineOn;
    buf_ += text;
    if (underline && !text.empty()) buf_ += kUnderlineOff;
    buf_.append(static_cast<size_t>(std::max(e - 1 - len, 0)), kHorizontal);
    buf_ += corner;
  };

  if (t.is_collapsed(x) && node.player == 0) {
    put_slot(text_printf("Winner match %u ", unsigned(node.match)), false,
             x == 0        ? kFinalCorner
             : first_child ? kDownLeft
                           : kUpLeft);
    if (x != 0) continue_right(t, x, j, feeder, f, false, true);
    return;
  }
  const bool pair = event_.doubles && node.partner > 0;
  const char first_corner = x == 0        ? kFinalCorner
                            : !pair       ? (first_child ? kDownLeft : kUpLeft)
                            : first_child ? kDownLeft
                                          : kLeftTee;
  // A seeded pair is underlined once, on the partner's line; a seeded player without a partner is
  // underlined here.
  const bool underline_first = node.partner == 0 && node.seed != 0 && node.player > 0;
  put_slot(slot_text(node.player, e - 1), underline_first, first_corner);
  if (x != 0) continue_right(t, x, j, feeder, f, false, false);
  if (slot_lines(t, x) == 1) return;

  // A bar in column j joins the two lines of a pair across this one gap, even where the first line
  // has just closed that column; then the real state comes back.
  const int saved = bars_;
  bars_ |= 1 << j;
  emit_bracket_line();
  bars_ = saved;
  const bool underline_partner = node.seed != 0;
  put_slot(slot_text(node.partner, e - 1), underline_partner,
           x == 0        ? kFinalCorner
           : first_child ? kLeftTee
                         : kUpLeft);
  if (x != 0) continue_right(t, x, j, feeder, f, true, false);
}

// Starts with the tee at the last position of the column before, where the feeders' vertical runs,
// and ends at the right edge of its own. With widths 20 and 12 and col = 1 there are 19 blanks, 12
// characters from the tee on, and the corner is the 32nd.
void DrawSheets::match_line(const Tree& t, int m, int col) {
  if (!buf_.empty()) emit_bracket_line();
  int start = 0;
  for (int c = 0; c < col; ++c) start += w_[static_cast<size_t>(c)];
  buf_.assign(static_cast<size_t>(std::max(start - 1, 0)), ' ');
  std::string text = std::string(1, kRightTee) + kHorizontal + kHorizontal +
                     text_printf("<%3d>", int(t.at(m).match));
  const size_t span = static_cast<size_t>(w_[static_cast<size_t>(col)]);
  if (text.size() < span) text.append(span - text.size(), kHorizontal);
  buf_ += text;
  buf_ += m == 0 ? kFinalCorner : m % 2 == 1 ? kDownLeft : kUpLeft;
  if (m != 0) continue_right(t, m, col, -1, -1, false, false);
  // The score or venue belongs under this line, so it waits for the continue_right call of the
  // next slot line.
  pending_match_ = m;
  pending_col_ = col;
}

// Goes through first child, match and second child, so the lines come out from top to bottom. The
// upper text of x must stand just above its match line, so x is passed as feeder to its first
// child; handing the feeder on to each second child brings it to the last slot of that part.
void DrawSheets::visit(const Tree& t, int x, int j, int feeder, int f) {
  if (printer_stopped()) return;
  if (j > 0 && expanded(t, x)) {
    visit(t, 2 * x + 1, j - 1, x, j);
    match_line(t, x, j);
    visit(t, 2 * x + 2, j - 1, feeder, f);
  } else {
    slot_line(t, x, j, feeder, f);
  }
}

void DrawSheets::print_bracket(const Tree& t, int root) {
  const int n = static_cast<int>(w_.size());
  // A sheet whose root is a second child is joined from above, so its last column has an open bar
  // from the first line until the root's corner closes it.
  bars_ = (root % 2 == 0 && root != 0) ? 1 << (n - 1) : 0;
  pending_match_ = pending_col_ = -1;
  buf_.clear();
  visit(t, root, n - 1, -1, -1);
  if (!buf_.empty()) emit_bracket_line();
}

void DrawSheets::print_tree_bracket(std::span<const DrawNode> nodes) {
  if (nodes.empty()) return;
  const Tree t(nodes);
  w_ = layout_tree(t, 0).widths;
  print_bracket(t, 0);
}

// ------------------------------------------------------------ sheet frame

void DrawSheets::send_blank_lines(int count) {
  for (int i = 0; i < count && !printer_stopped(); ++i) newline_of(1);
}

void DrawSheets::print_sheet_header(int upper_fill, int sheet, int total, int joins) {
  const KoDrawSection& ko = settings().ko_draw;
  buf_.clear();
  printer_code(ko.init);
  send_blank_lines(upper_fill);
  printer_code(ko.ctl);
  buf_ = text_printf("%-45.40s%-25.25s   ", data_text(event_.tournament).c_str(),
                     data_text(event_.name1).c_str());
  emit_line();
  buf_ = text_printf("Event %c%-2u", event_.fic ? 'F' : ' ', unsigned(event_.number)) +
         text_printf("   Sheet %u of %u", unsigned(sheet), unsigned(total));
  if (joins != 0) buf_ += text_printf("   Joins Sheet %u", unsigned(joins));
  emit_line();
  emit_line();
}

// Prints three lines at the height of hdr, which print_knockout_draw counts in its frame; ctl is
// sent again for the bracket that follows.
void DrawSheets::print_section_title(std::string_view title) {
  const KoDrawSection& ko = settings().ko_draw;
  printer_code(ko.hdr);
  emit_line();
  buf_ = data_text(title);
  emit_line();
  emit_line();
  printer_code(ko.ctl);
}

// The fill is fed when printer_code answers 0 or less for the feed code, as one newline of that
// many feeds.
void DrawSheets::finish_sheet(int lower_fill) {
  if (printer_code(settings().draw_sheets.feed) > 0) return;
  printer_code(settings().ko_draw.ctl);
  if (lower_fill > 0) newline_of(static_cast<uint32_t>(lower_fill));
}

// ------------------------------------------------------------ title page

int DrawSheets::seed_list_lines(std::span<const SeedEntry> list) const {
  if (event_.fic || event_.seeds == 0) return 0;
  // Must agree with the lines print_seed_list prints, since the title page's fill rests on it:
  // three for the heading, then one per entry or two for a pair.
  int n = 3;
  for (const SeedEntry& d : list) n += d.partner > 0 ? 2 : 1;
  return n;
}

void DrawSheets::print_seed_list(std::vector<SeedEntry> list, int indent) {
  if (event_.fic || event_.seeds == 0) return;
  std::stable_sort(list.begin(), list.end(),
                   [](const SeedEntry& a, const SeedEntry& b) { return a.seed < b.seed; });
  auto by_name = [this](const SeedEntry& a, const SeedEntry& b) {
    return lookup_.name_order != nullptr && a.player > 0 && b.player > 0 &&
           lookup_.name_order(a.player, b.player) < 0;
  };
  // Places 1 to 4 stay in seed order, while places 5 to 8 and those from 9 on are each ordered by
  // name. A band of one entry needs no sorting, hence the tests against 5 and 9; with 7 entries,
  // places 5 to 7 are sorted.
  const size_t n = list.size();
  if (n > 5) std::stable_sort(list.begin() + 4, list.begin() + std::min<size_t>(8, n), by_name);
  if (n > 9) std::stable_sort(list.begin() + 8, list.end(), by_name);

  emit_indented_line(indent);
  buf_ = "Seed   Name";
  emit_indented_line(indent);
  buf_.assign(kSeedRule, kDoubleRule);
  emit_indented_line(indent);
  auto name = [this](int number) {
    const SheetPlayer* p = player(number);
    return p ? p->surname + " " + p->given : std::string(" ");
  };
  for (size_t i = 0; i < n; ++i) {
    buf_ = std::string(seed_band_text(static_cast<int>(i) + 1)) + "  " + name(list[i].player);
    emit_indented_line(indent);
    if (list[i].partner > 0) {
      buf_ = "       " + name(list[i].partner);
      emit_indented_line(indent);
    }
  }
}

void DrawSheets::print_title_page(int count, std::span<const DrawNode> nodes) {
  std::vector<SeedEntry> list;
  for (const DrawNode& d : nodes)
    if ((d.state & kNodePlaced) && d.seed != 0 && static_cast<int>(list.size()) < kMostSeedEntries)
      list.push_back({d.player, d.partner, d.seed});
  print_title_page(count, list, false);
}

void DrawSheets::print_title_page(int count, std::span<const SeedEntry> seeds, bool groups) {
  Settings& s = settings();
  const DrawSheetsSection& ds = s.draw_sheets;
  const std::vector<SeedEntry> list(
      seeds.begin(), seeds.begin() + std::min<ptrdiff_t>(std::ssize(seeds), kMostSeedEntries));
  buf_.clear();
  printer_code(ds.init);
  send_blank_lines(static_cast<int>(ds.marg));
  printer_code(ds.hdr);
  const int b = static_cast<int>(ds.off) / static_cast<int>(s.char_width ? s.char_width : 1);
  buf_ = "KELVARIN  Tournament Management";
  emit_line();
  buf_ = data_text(event_.tournament);
  emit_indented_line(b);
  buf_ = text_printf("Event %c%-2u   ", event_.fic ? 'F' : ' ', unsigned(event_.number)) +
         text_printf(groups ? "%u Group%c" : "%u Sheet%c", unsigned(count), count >= 2 ? 's' : ' ');
  emit_indented_line(b);
  buf_ = data_text(event_.name1);
  emit_indented_line(b);
  buf_ = data_text(event_.name2);
  emit_indented_line(b);
  // For a fic event the line stays empty but is still printed, so the heading keeps the seven
  // lines counted below.
  if (!event_.fic) buf_ = text_printf("%3d Entries, %3d Seeds", event_.entries, event_.seeds);
  emit_indented_line(b);
  buf_ = data_text(event_.recorded);
  emit_indented_line(b);
  printer_code(ds.ctl);
  print_seed_list(list,
                  static_cast<int>(ds.off) / static_cast<int>(s.char_width ? s.char_width : 1));
  // The feeds used so far. With marg 5, hdr height 2, ctl height 1 and a seed list of 7 lines that
  // is 5 + 14 + 7 = 26, and on a page of 66 the last newline feeds 40.
  const int used = static_cast<int>(ds.marg) + 7 * code_height(ds.hdr) +
                   seed_list_lines(list) * code_height(ds.ctl);
  if (printer_code(ds.feed) > 0) return;
  const int papl = static_cast<int>(ds.papl);
  if (papl > 0 && used % papl != 0) newline_of(static_cast<uint32_t>(papl - used % papl));
}

// ------------------------------------------------------------ one tree

int DrawSheets::print_knockout_draw(std::span<const DrawNode> nodes,
                                    std::string_view section_title) {
  const KoDrawSection& ko = settings().ko_draw;
  const int h = code_height(ko.ctl);
  const int c = code_width(ko.ctl);
  const bool titled = !section_title.empty();
  const int frame = 3 * h + (titled ? 3 * code_height(ko.hdr) : 0);
  const int papl = static_cast<int>(ko.papl);
  // The lines left for the bracket over join pages, without the frame and both margins. With papl
  // 66, join 1, marg 3, h 1 and no title that is 66 - 3 - 6 = 57. A papl of 0 makes the limit
  // negative and cut_tree fails, so the remainder by papl further down is not reached.
  const int line_limit =
      (static_cast<int>(ko.papl * ko.join) - frame - 2 * static_cast<int>(ko.marg)) / h;
  const int char_limit = static_cast<int>(ko.pagw) / c;

  Tree t(nodes);
  std::vector<int> roots;
  if (cut_tree(t, line_limit, char_limit, roots) < 0) {
    notice(std::string(kImpossibleSheetSize));
    return -1;
  }
  int joins_offset = 0;
  // A tree without a title starts the numbering and prints the title page; a titled one goes on
  // from printed_, leaves total_ as it is, and shifts its join numbers by the sheets already
  // printed.
  if (!titled) {
    printed_ = 0;
    total_ = static_cast<int>(roots.size());
    print_title_page(total_, nodes);
  } else {
    joins_offset = printed_;
  }
  std::stable_sort(roots.begin(), roots.end(), sheet_before);
  // With the other roots closed, the open one shows them as slots, just as cut_tree measured it,
  // so the sheet still fits.
  for (const int r : roots) t.set(r, true);
  for (size_t k = 0; k < roots.size() && !printer_stopped(); ++k) {
    const int r = roots[k];
    t.set(r, false);
    int joins = 0;
    // Climbs to the nearest ancestor that is a root, the sheet this one's winner goes to. With
    // roots 0, 1, 2, sheet 2 climbs to 0, found at place 0, so it joins sheet 1; the final joins
    // none.
    for (int a = r; a > 0 && joins == 0;) {
      a = (a - 1) / 2;
      const auto it = std::find(roots.begin(), roots.end(), a);
      if (it != roots.end()) joins = static_cast<int>(it - roots.begin()) + 1;
    }
    const Layout l = layout_tree(t, r);
    w_ = l.widths;
    // What is left of the last page is split above and below the sheet. With papl 66, frame 3, h 1
    // and 30 lines, 33 are used and 33 left: 16 feeds above and 17 below.
    int fill = (frame + l.lines * h) % papl;
    if (fill != 0) fill = papl - fill;
    ++printed_;
    print_sheet_header(fill / 2, printed_, total_, joins == 0 ? 0 : joins + joins_offset);
    if (titled) print_section_title(section_title);
    print_bracket(t, r);
    finish_sheet(fill - fill / 2);
    t.set(r, true);
  }
  return printer_stopped() ? -1 : 0;
}

}  // namespace kv
