/*
 * Prints a round robin draw: a title page with the seeds, then for each group a cross table, the
 * standings and the matches without a winner. GroupSheet holds one group's column widths and name
 * lengths; measure() must run before cross_table() and standings(), which read them. The parts
 * send their text through the line buffer of DrawSheets and answer the number of lines they
 * printed. print_round_robin_draw multiplies these by the line height to track the page and to
 * break it before a part that would not fit.
 */
#include "print/group_sheet.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/home_state.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "logic/scoring.h"
#include "print/printer.h"

namespace kv {

namespace {

// Code page 437 box characters of the cross table.
constexpr char kTopLeft = '\xDA', kTopTee = '\xC2', kTopRight = '\xBF';
constexpr char kHorizontal = '\xC4', kVertical = '\xB3';
constexpr char kHeadLeft = '\xC6', kHeadFill = '\xCD', kHeadCross = '\xD8', kHeadRight = '\xB5';
constexpr char kRowLeft = '\xC3', kRowCross = '\xC5', kRowRight = '\xB4';
constexpr char kBottomLeft = '\xC0', kBottomTee = '\xC1', kBottomRight = '\xD9';
constexpr char kShade = '\xB2';
constexpr char kDoubleRule = '\xCD';

// Least and narrowest widths of the columns.
constexpr int kLeastResultColumn = 7;
constexpr int kNarrowedResultColumn = 10;
constexpr int kLeastPlayerName = 4;   // "Name"
constexpr int kLeastPartnerName = 7;  // "Partner"
// One match text and the gap after it: 9 characters for number and slots, 28 for venue, time and
// date, 9 blanks.
constexpr int kMatchListColumn = 46;

std::string padded(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.resize(static_cast<size_t>(width), ' ');
  return s;
}

// One group's sheet: its column widths and the parts printed from them.
class GroupSheet {
 public:
  // Keeps references to both arguments, so the sheets and the group must outlive this object.
  GroupSheet(DrawSheets& sheets, const GroupRecord& g)
      : sheets_(sheets), g_(g), n_(group_player_count(g)) {}

  void measure();
  int cross_table();  // lines printed
  int standings();    // lines printed
  int unplayed() const;
  int match_list();  // lines printed
  void header();

 private:
  // Slots count from 1, as in the cross table, but are stored from 0.
  const EntryRecord& slot(int i) const { return g_.slots[static_cast<size_t>(i - 1)]; }
  std::string name_text(int player, int limit) const;
  std::string rule(char left, char fill, char cross, char right) const;
  std::string match_text(const MatchRecord& m) const;
  void emit(std::string text) {
    sheets_.line() = std::move(text);
    sheets_.emit_line();
  }

  DrawSheets& sheets_;
  const GroupRecord& g_;
  int n_;
  // Set by measure(): element 0 is the name column, element j the results against slot j. The
  // vertical bars are not included.
  std::vector<int> w_;
  int longest_player_ = 0;
  int longest_partner_ = 0;
  int longest_surname_ = 0;
};

// Surname and given name; the surname alone when both are longer than a
// limit (-1: none).
std::string GroupSheet::name_text(int player, int limit) const {
  const SheetPlayer* p = sheets_.player(player);
  if (p == nullptr) return {};
  std::string t = p->surname + " " + p->given;
  if (limit >= 0 && static_cast<int>(t.size()) > limit) t = p->surname;
  return t;
}

// Sizes each column to its content first, then widens or narrows the columns to suit the page
// width.
void GroupSheet::measure() {
  w_.assign(static_cast<size_t>(n_) + 1, 0);
  longest_player_ = longest_partner_ = longest_surname_ = 0;
  for (int i = 1; i <= n_; ++i) {
    const int len = static_cast<int>(name_text(slot(i).player, -1).size());
    longest_player_ = std::max(longest_player_, len);
    if (const SheetPlayer* p = sheets_.player(slot(i).player))
      longest_surname_ = std::max(longest_surname_, static_cast<int>(p->surname.size()));
    // The 5 are the blank before the name and the two blanks, digit and blank after it, so a name
    // of 20 characters needs 25.
    w_[0] = std::max(w_[0], len + 5);
    if (slot(i).partner > 0) {
      const int plen = static_cast<int>(name_text(slot(i).partner, -1).size());
      longest_partner_ = std::max(longest_partner_, plen);
      w_[0] = std::max(w_[0], plen + 5);
    }
    // Column j holds the scores the other rows have against j, so the longest of them sets its
    // width, plus a blank on each side.
    for (int j = 1; j <= n_; ++j)
      if (j != i)
        w_[size_t(j)] = std::max(w_[size_t(j)], int(group_score_text(g_, i, j).size()) + 2);
  }
  for (int j = 1; j <= n_; ++j) w_[size_t(j)] = std::max(w_[size_t(j)], kLeastResultColumn);

  const RrDrawSection& rr = settings().rr_draw;
  int sum = 0;
  for (const int w : w_) sum += w;
  // n_ + 1 columns have n_ + 2 bars. With four players, a name column of 25 and results of 7, the
  // table takes 53 + 6 = 59 characters, which leaves 21 of a page 80 wide.
  int room = static_cast<int>(rr.pagw) / code_width(rr.ctl) - sum - n_ - 2;
  const auto results = [this] { return std::span<int>(w_).subspan(1); };
  if (room > 0) {
    const int namw = static_cast<int>(rr.namw);
    // The name column is served first, up to its configured width; the results share what is left.
    if (namw > w_[0]) {
      const int add = std::min(namw - w_[0], room);
      w_[0] += add;
      room -= add;
    }
    // Each pass widens the narrowest columns by one until they reach resw or the room is gone.
    // Widths 7, 7, 9 with resw 9 and room 3 become 8, 8, 9 and then 9, 8, 9.
    while (room > 0 && n_ > 0) {
      const int narrowest = *std::min_element(results().begin(), results().end());
      if (narrowest >= static_cast<int>(rr.resw)) break;
      for (int& w : results())
        if (w == narrowest && room > 0) {
          ++w;
          --room;
        }
    }
  } else if (room < 0) {
    // Each pass takes one from every column that is widest, so equal columns stay equal and the
    // room may end above 0: 14, 14, 12 with room -3 becomes 13, 13, 12 and then 12, 12, 12.
    // Columns are not narrowed below 10.
    while (room < 0 && n_ > 0) {
      const int widest = *std::max_element(results().begin(), results().end());
      if (widest <= kNarrowedResultColumn) break;
      for (int& w : results())
        if (w == widest) {
          --w;
          ++room;
        }
    }
    // Last resort once the results can give no more: the name column shrinks to the longest player
    // surname, and cross_table prints the surname alone where the full name no longer fits.
    if (room < 0 && longest_surname_ + 5 < w_[0]) w_[0] = longest_surname_ + 5;
  }
}

// Draws a horizontal line as wide as the table rows: widths 4 and 3 give left, 4 fills, cross, 3
// fills, right.
std::string GroupSheet::rule(char left, char fill, char cross, char right) const {
  std::string s(1, left);
  for (size_t k = 0; k < w_.size(); ++k) {
    s.append(static_cast<size_t>(w_[k]), fill);
    s += k + 1 == w_.size() ? right : cross;
  }
  return s;
}

int GroupSheet::cross_table() {
  int lines = 0;
  const auto out = [&](std::string s) {
    emit(std::move(s));
    ++lines;
  };
  out(rule(kTopLeft, kHorizontal, kTopTee, kTopRight));
  // The head text is cut to a narrow name column, so the table stays
  // aligned.
  const int head = std::max(w_[0] - 3, 0);
  std::string s = kVertical + text_printf("%-*.*s # ", head, head, "     Name") + kVertical;
  // A one-digit number with its blanks fills the column exactly: width 7 gives 2 blanks, the digit
  // and 4 blanks.
  for (int j = 1; j <= n_; ++j)
    s += text_printf("%-*s%u%-*s", w_[size_t(j)] / 2 - 1, "", unsigned(j),
                     w_[size_t(j)] - w_[size_t(j)] / 2, "") +
         kVertical;
  out(s);
  out(rule(kHeadLeft, kHeadFill, kHeadCross, kHeadRight));
  const int name_room = std::max(w_[0] - 5, 0);
  for (int i = 1; i <= n_; ++i) {
    if (i > 1) out(rule(kRowLeft, kHorizontal, kRowCross, kRowRight));
    std::string line1(1, kVertical), line2(1, kVertical);
    line1 += ' ';
    line1 += padded(name_text(slot(i).player, name_room), name_room);
    line1 += text_printf("  %u ", unsigned(i));
    line1 += kVertical;
    line2 += ' ';
    line2 += padded(name_text(slot(i).partner, name_room), name_room);
    line2 += "    ";
    line2 += kVertical;
    // The second line is printed when the slot has a partner or when a score in this row had to be
    // split.
    bool second = slot(i).partner > 0;
    for (int j = 1; j <= n_; ++j) {
      const int r = w_[size_t(j)] - 2;
      std::string c1, c2;
      if (j == i) {
        c1 = c2 = std::string(static_cast<size_t>(std::max(r, 0)), kShade);
      } else {
        c1 = group_score_text(g_, i, j);
        if (static_cast<int>(c1.size()) > r) {
          // Splits at the last slash at or before position r, so the first part fits and the slash
          // is dropped. With r 8, "6-4/3-6/7-5" becomes "6-4/3-6" above "7-5".
          const size_t cut = c1.rfind('/', static_cast<size_t>(std::max(r, 0)));
          if (cut != std::string::npos) {
            c2 = c1.substr(cut + 1);
            c1.resize(cut);
            second = true;
          }
        }
      }
      // The precision cuts what is still longer than r, which keeps the bars aligned.
      line1 += text_printf(" %-*.*s ", r, r, c1.c_str()) + kVertical;
      line2 += text_printf(" %-*.*s ", r, r, c2.c_str()) + kVertical;
    }
    out(line1);
    if (second) out(line2);
  }
  out(rule(kBottomLeft, kHorizontal, kBottomTee, kBottomRight));
  return lines;
}

int GroupSheet::standings() {
  std::vector<StandingRow> rows;
  const auto name_order = sheets_.lookup().name_order;
  // The kv:: is needed because this member function hides the free function of the same name.
  // Without a name order the comparison answers false, so names count as equal.
  const int played = kv::standings(rows, g_, settings().score_method, [name_order](int a, int b) {
    return name_order != nullptr && name_order(a, b) < 0;
  });
  const SheetEvent& e = sheets_.event();
  const int pw = std::max(longest_player_, kLeastPlayerName);
  const int qw = std::max(longest_partner_, kLeastPartnerName);
  // Three letters and two blanks; the heading, the underline and person() must all allow for the
  // same five columns.
  const int state = e.indicate_state ? 5 : 0;
  const std::string state_head(static_cast<size_t>(state), ' ');

  std::string head = e.indicate_seeds ? "Seed  " : "";
  head += state_head + text_printf("%-*s", pw + 2, "Name");
  if (e.doubles) head += state_head + text_printf("%-*s", qw + 2, "Partner");
  if (played > 0) head += "Matches  Sets     Games";
  emit(head);
  std::string under = e.indicate_seeds ? std::string(4, kDoubleRule) + "  " : "";
  under += std::string(static_cast<size_t>(state + pw), kDoubleRule) + "  ";
  if (e.doubles) under += std::string(static_cast<size_t>(state + qw), kDoubleRule) + "  ";
  if (played > 0)
    under += std::string(7, kDoubleRule) + "  " + std::string(5, kDoubleRule) + "  " +
             std::string(9, kDoubleRule);
  emit(under);

  const auto person = [&](int number, int width) {
    std::string s;
    if (e.indicate_state) {
      const SheetPlayer* p = sheets_.player(number);
      s = text_printf("%-3.3s  ",
                      p ? visitor_state(p->state, text_of(tourn_working().state)).c_str() : "");
    }
    return s + padded(name_text(number, -1), width + 2);
  };
  for (const StandingRow& r : rows) {
    std::string s;
    if (e.indicate_seeds) {
      // A row whose slot lies outside the group gets no seed instead of reading past the slots.
      const int seed = r.slot >= 1 && r.slot <= n_ ? slot(r.slot).seed : 0;
      s = seed != 0 ? text_printf(" %2u   ", unsigned(seed)) : std::string(6, ' ');
    }
    s += person(r.player, pw);
    if (e.doubles) s += person(r.partner, qw);
    // The second figure of each pair is played minus won: 3 matches played and 2 won print as 2/1.
    // A player without a match gets the name only.
    if (r.matches_played > 0) {
      s += text_printf("%3u/%-3u  %2u/%-2u  %4u/%-4u", unsigned(r.matches_won),
                       unsigned(r.matches_played - r.matches_won), unsigned(r.sets_won),
                       unsigned(r.sets_played - r.sets_won), unsigned(r.games_won),
                       unsigned(r.games_played - r.games_won));
      if (r.tie_mark != 0) s += text_printf("  %c", r.tie_mark);
    }
    emit(s);
  }
  return 2 + static_cast<int>(rows.size());
}

// Must use the same test as match_list(), because the page break before that list is decided from
// this count.
int GroupSheet::unplayed() const {
  int u = 0;
  for (int k = 0; k < group_match_count(g_); ++k)
    if (g_.match[static_cast<size_t>(k)].winner == 0) ++u;
  return u;
}

std::string GroupSheet::match_text(const MatchRecord& m) const {
  std::string s =
      text_printf("%2d  %uv%u  ", int(m.event_match), unsigned(m.slot_a), unsigned(m.slot_b));
  // The 28 dots are as wide as the underline of the venue, time and date heading.
  if (m.venue == 0 && m.time == 0 && m.day == 0) return s + std::string(28, '.');
  std::string abbrev;
  const SheetLookup& look = sheets_.lookup();
  // A venue that cannot be read leaves its field blank; time and date are still printed.
  if (m.venue > 0 && look.venue != nullptr && !look.venue(m.venue, abbrev)) abbrev.clear();
  return s + text_printf("%-6.6s %s %.3s %s", data_text(abbrev).c_str(), time_text_12(m.time),
                         day_name(m.day), date_text(m.day));
}

int GroupSheet::match_list() {
  std::vector<const MatchRecord*> list;
  for (int k = 0; k < group_match_count(g_); ++k)
    if (g_.match[static_cast<size_t>(k)].winner == 0) list.push_back(&g_.match[size_t(k)]);
  if (list.empty()) return 0;
  // The left column takes the odd match: of five, rows pair 1 with 4 and 2 with 5, and 3 stands
  // alone. With a blank line before each row that makes 2 + 2 * 3 = 8 lines.
  const size_t left = (list.size() + 1) / 2;
  const bool right = list.size() > left;
  const std::string head = text_printf("%-*s", kMatchListColumn, " Match   Venue    Time     Date");
  const std::string under =
      text_printf("%-*s", kMatchListColumn,
                  (std::string(7, kDoubleRule) + "  " + std::string(28, kDoubleRule)).c_str());
  emit(right ? head + head : head);
  emit(right ? under + under : under);
  for (size_t r = 0; r < left; ++r) {
    emit({});
    std::string s = match_text(*list[r]);
    if (left + r < list.size()) s += std::string(9, ' ') + match_text(*list[left + r]);
    emit(s);
  }
  return 2 + 2 * static_cast<int>(left);
}

// Prints exactly four lines, which print_round_robin_draw counts as 4 * v; the last is blank and
// separates whatever follows.
void GroupSheet::header() {
  const RrDrawSection& rr = settings().rr_draw;
  const SheetEvent& e = sheets_.event();
  printer_code(rr.init);
  printer_code(rr.ctl);
  // The tournament name is cut at 40 characters and padded to 45, so the event number stays in
  // place.
  emit(text_printf("%-45.40s", data_text(e.tournament).c_str()) +
       text_printf("Event %-2u", unsigned(e.number)));
  emit({});
  emit(text_printf("Group: %-3u  %s  %s", unsigned(g_.number), data_text(e.name1).c_str(),
                   data_text(e.name2).c_str()));
  emit({});
}

// Ends the page: the form feed, or a new line as high as the rest of it.
void end_page(int rest) {
  if (printer_code(settings().draw_sheets.feed) > 0) return;
  if (rest > 0) newline_of(static_cast<uint32_t>(rest));
}

}  // namespace

int print_round_robin_draw(DrawSheets& sheets, std::span<const GroupRecord> groups) {
  std::vector<SeedEntry> seeds;
  for (const GroupRecord& g : groups)
    for (int i = 0; i < group_player_count(g); ++i) {
      const EntryRecord& s = g.slots[static_cast<size_t>(i)];
      // Seeds past the title page's limit are dropped in group order; they still show in their
      // group's standings when seeds are indicated.
      if (s.seed != 0 && std::ssize(seeds) < kMostSeedEntries)
        seeds.push_back({s.player, s.partner, s.seed});
    }
  sheets.print_title_page(static_cast<int>(groups.size()), seeds, true);

  const RrDrawSection& rr = settings().rr_draw;
  const int v = code_height(rr.ctl);
  // At least 1, because left() divides by it.
  const int page = std::max(static_cast<int>(rr.papl), 1);
  for (const GroupRecord& g : groups) {
    if (printer_stopped()) break;
    int used = 0;
    // The height left on the page, in the units of papl: with a page of 66, 70 used leaves 62, and
    // exactly 66 used leaves 0.
    const auto left = [&] { return used % page == 0 ? 0 : page - used % page; };
    GroupSheet sheet(sheets, g);
    const auto new_page = [&] {
      end_page(left());
      sheet.header();
      used = 4 * v;
    };
    sheets.line().clear();
    sheet.header();
    used = 4 * v;
    sheet.measure();
    used += sheet.cross_table() * v;
    // The standings need a blank line, two heading lines and a line per player, so four players
    // need 7 lines; they move to a new page as a whole.
    if (left() < (group_player_count(g) + 3) * v) new_page();
    sheets.emit_line();
    used += v;
    used += sheet.standings() * v;
    const int u = sheet.unplayed();
    if (u > 0) {
      // The same count match_list() answers; the test below adds one for the blank line before the
      // list. On a new page the blank line that ends the header takes its place.
      const int list_lines = 2 + 2 * ((u + 1) / 2);
      if ((list_lines + 1) * v > left()) {
        new_page();
      } else {
        sheets.emit_line();
        used += v;
      }
      used += sheet.match_list() * v;
    }
    end_page(left());
  }
  return printer_stopped() ? -1 : 0;
}

}  // namespace kv
