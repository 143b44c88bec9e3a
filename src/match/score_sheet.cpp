/*
 * Picks the unplayed matches of one tournament day venue by venue and prints them as rows with
 * both sides, a court and space for the result. print_score_sheets loads each drawn event once
 * into a map, collect turns its matches into SheetItems, and these are sorted and given to a
 * ScoreSheets object for each venue. That object finds the event again by the number in the item
 * and works out who stands on either side. Its line count and page flag decide where pages break,
 * so everything that feeds lines must go through its text method. The screen at the end only
 * chooses day and venue and calls the same printing function.
 */
#include "match/score_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/app_error.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "logic/draw_matches.h"
#include "logic/entrants.h"
#include "logic/progression.h"
#include "match/day_venue.h"
#include "print/printer.h"
#include "ui/field.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr int kLargestDay = 99;
// One more than kNameRoom: surname and padded given name share 32 columns, and the blank between
// them makes 33.
constexpr int kSideWidth = 33;
constexpr int kNameRoom = 32;
constexpr int kMatchIndent = 26;
constexpr int kContinuationIndent = 92;
constexpr size_t kMostCandidates = 256;
// The numeric order matters, since sheet_item_before sorts an event's matches by kind. An event
// gives either main or group items, never both, and may add FIC items.
constexpr uint8_t kKindMain = 0, kKindFic = 1, kKindGroups = 2;

constexpr std::string_view kHeading =
    "Time    Event     Match   *************  P L E A S E   C I R C L E   W I N N E R  "
    "*************  Court   Results";
constexpr std::string_view kCourtAndResult = "  .....   .................";

// The court and result spaces; an allocated court stands in its space.
std::string court_and_result(uint16_t court) {
  if (court == 0) return std::string(kCourtAndResult);
  // The number is padded to the five columns the dots would take, so the result space keeps its
  // column for courts of up to five digits.
  return text_printf("  %-5u   .................", unsigned(court));
}

// ---------------------------------------------------------------- the draws

// An event read for its sheets.
struct LoadedEvent {
  EventRecord event;
  DrawData draw;
  Draw m;
  bool fic = false;  // the event has a FIC
};

// Gives false for an event that cannot be read, is not drawn or does not decode, and the caller
// then leaves it out. The FIC counts only when the status bit is set and the decoded draw has FIC
// nodes.
bool load_event(int n, LoadedEvent& out) {
  out.event = EventRecord{};
  out.event.number = static_cast<int16_t>(n);
  if (!event_get(out.event) || !event_is_drawn(out.event)) return false;
  if (!event_load_draw(out.event, out.draw)) return false;
  if (!draw_decode(out.event, out.draw, out.m)) return false;
  out.fic = (out.event.status & kStatusFic) != 0 && !out.m.fic.empty();
  return true;
}

// The unplayed matches of one event at venue v on date d.
void collect(LoadedEvent& le, int v, PackedDate d, std::vector<SheetItem>& items) {
  auto take = [&](bool fic, uint8_t kind) {
    // Each pass decodes a draw of its own, so le.m, from which the knockout sides are read later,
    // is never handed to DrawMatches.
    Draw draw;
    if (!draw_decode(le.event, le.draw, draw)) return;
    DrawMatches m(le.event, draw, fic);
    if (!m.ok()) return;
    for (const MatchPlace& p : m.matches()) {
      const MatchSchedule s = m.schedule(p);
      if (m.played(p) || s.venue != v || s.date != d) continue;
      SheetItem it;
      it.event = static_cast<uint8_t>(le.event.number);
      it.kind = kind;
      // A negative slot means a knockout match, found by its node alone. A group match packs two
      // indexes: group 2, match 5 gives 517, which ScoreSheets::match splits again with 517 / 256
      // = 2 and 517 % 256 = 5. The slot must therefore stay below 256.
      it.where = static_cast<uint16_t>(p.slot < 0 ? p.record : p.record * 256 + p.slot);
      it.match = static_cast<uint16_t>(p.number);
      it.time = s.time;
      it.court = s.court;
      items.push_back(it);
    }
  };
  take(false, le.m.groups ? kKindGroups : kKindMain);
  if (le.fic) take(true, kKindFic);
}

// ---------------------------------------------------------------- sides

struct Entry {
  int player = 0;
  int partner = 0;
};

// The entries that can still arrive at node i of the main draw or the FIC.
std::vector<Entry> side_candidates(const LoadedEvent& le, bool fic, int i) {
  std::vector<Entry> out;
  for (const EntryRecord& e : place_entrants(le.m, fic, i, kMostCandidates))
    out.push_back({e.player, e.partner});
  return out;
}

// "surname given" in 33 columns; 33 blanks for no one.
std::string side_text(int player) {
  if (player <= 0) return std::string(kSideWidth, ' ');
  std::string surname, given;
  if (const PlayerRecord* p = player_get(player)) {
    surname = stored_text(p->sname, sizeof p->sname);
    given = stored_text(p->gname, sizeof p->gname);
  }
  // With a surname of 5 letters the given name is padded to 27, and 5 + 1 + 27 = 33. A player
  // number without a record leaves both names empty and still fills 33 blanks. The width only
  // pads; it does not cut.
  return text_printf("%s %-*s", surname.c_str(),
                     std::max(kNameRoom - static_cast<int>(surname.size()), 0), given.c_str());
}

// "%2u:%02u" on the 12-hour clock; blanks for no time.
std::string time_column(PackedTime t) {
  if (t == 0 || time_hour(t) > 23 || time_minute(t) > 59) return std::string(5, ' ');
  return std::string(time_text_12(t), 5);
}

int minutes_of(PackedTime t) {
  return time_hour(t) * 60 + time_minute(t);
}

// ---------------------------------------------------------------- pages

class ScoreSheets {
 public:
  ScoreSheets(int day, PackedDate date, const VenueRecord& venue)
      : group_(settings().score_sheets), day_(day), date_(date), venue_(venue) {}

  // Prints the matches of one venue, the events they belong to given.
  void print(const std::vector<SheetItem>& items, std::map<int, LoadedEvent>& events);

 private:
  // Counts the line feeds sent, which is what the page breaks rest on. Codes sent through
  // printer_code are not counted.
  void text(std::string_view t) {
    printer_text(t);
    lines_ += static_cast<int>(std::count(t.begin(), t.end(), '\n'));
  }
  void begin_page(bool first);
  void fill_page();
  // Lines that may be printed before a break, over all joined pages: 66 lines with a join of 2
  // give 132. A result of 0 turns page breaks off, and the upper bound keeps the value within an
  // int.
  int capacity() const {
    return static_cast<int>(std::min<uint32_t>(group_.papl * group_.join, 1u << 20));
  }
  void match(const SheetItem& it, const LoadedEvent& le);
  void rows(const std::string& prefix, const std::vector<Entry>& a, const std::vector<Entry>& b,
            bool doubles, uint16_t court);

  // A reference, so the settings must outlive the sheets; the venue record below is a copy.
  const ListSection& group_;
  int day_;
  PackedDate date_;
  VenueRecord venue_;
  int lines_ = 0;
  bool page_has_matches_ = false;
};

// The count restarts before the margin is fed, so the top margin is part of lines_. Each printed
// line begins with its line feed rather than ending with one: after the margin the first page's
// heading takes 5 lines, a continuation heading 1.
void ScoreSheets::begin_page(bool first) {
  printer_code(group_.init);
  lines_ = 0;
  page_has_matches_ = false;
  for (uint32_t i = 0; i < group_.marg; ++i) text("\n");
  const std::string venue = stored_text(venue_.name, sizeof venue_.name);
  if (!first) {
    text("\n" + std::string(kContinuationIndent, ' ') +
         text_printf("%s  %s", day_name(date_), venue.c_str()));
    return;
  }
  const TournamentRecord& t = tourn_working();
  text(text_printf("\n%s  Matches scheduled for day %u  %s  %s.  Venue:  %s",
                   stored_text(t.title, sizeof t.title).c_str(), unsigned(day_), day_name(date_),
                   date_text(date_), venue.c_str()));
  text("\n\n");
  text("\n" + std::string(kHeading));
  // A double rule under each column: the words of the heading, and the
  // two sides' columns under the request to circle the winner.
  std::string rule(kHeading.size(), ' ');
  // Positions are looked up in kHeading, so the rule follows when the heading is respaced. Each
  // word must occur there, or replace throws on the position not found.
  for (std::string_view word : {"Time", "Event", "Match", "Court", "Results"})
    rule.replace(kHeading.find(word), word.size(), word.size(), '\xCD');
  rule.replace(kMatchIndent, 2 * kSideWidth + 3, 2 * kSideWidth + 3, '\xCD');
  text("\n" + rule);
}

// Line feeds up to the next whole page.
void ScoreSheets::fill_page() {
  const int papl = static_cast<int>(group_.papl);
  if (papl <= 0) return;
  // At 70 lines on pages of 66 the remainder is 4 and 62 feeds follow. An exactly full page gets
  // none, so no blank page comes out.
  int r = lines_ % papl;
  if (r != 0)
    for (r = papl - r; r > 0; --r) text("\n");
}

void ScoreSheets::rows(const std::string& prefix, const std::vector<Entry>& a,
                       const std::vector<Entry>& b, bool doubles, uint16_t court) {
  // At least one row, so a match with no known entry on either side still prints its number and
  // writing space.
  const size_t count = std::max({a.size(), b.size(), size_t{1}});
  // The shorter list stands on the last rows.
  auto at = [&](const std::vector<Entry>& v, size_t row) -> Entry {
    // With four entries against one, skip is 3 for the single entry: rows 0 to 2 are blank on its
    // side and it stands on row 3, beside the "v" and the court.
    const size_t skip = count - v.size();
    return row >= skip ? v[row - skip] : Entry{};
  };
  const std::string indent(kMatchIndent, ' ');
  for (size_t r = 0; r < count; ++r) {
    const bool last = r + 1 == count;
    const Entry ea = at(a, r), eb = at(b, r);
    const std::string& head = r == 0 ? prefix : indent;
    if (doubles) {
      text("\n" + head + side_text(ea.player) + "   " + side_text(eb.player));
      text("\n" + indent + side_text(ea.partner) + (last ? " v " : "   ") + side_text(eb.partner) +
           (last ? court_and_result(court) : ""));
      // A blank line between pairs but not after the last, which makes 3 * count - 1 lines in
      // doubles. The space check in match relies on this figure.
      if (!last) text("\n");
    } else {
      text("\n" + head + side_text(ea.player) + (last ? " v " : "   ") + side_text(eb.player) +
           (last ? court_and_result(court) : ""));
    }
  }
}

void ScoreSheets::match(const SheetItem& it, const LoadedEvent& le) {
  const EventRecord& e = le.event;
  const bool doubles = e.type[0] == 'D';
  const bool fic = it.kind == kKindFic;
  // Both forms fill the 26 columns of kMatchIndent, 5 for the time and 21 for the rest, so later
  // rows line up under the first. The F of a FIC match takes the place of one blank.
  const std::string prefix =
      time_column(it.time) +
      (fic ? text_printf("  %-6s   F%2u/%3u   ",
                         stored_text(e.fic_abbrev, sizeof e.fic_abbrev).c_str(), unsigned(e.number),
                         unsigned(it.match))
           : text_printf("  %-6s    %2u/%3u   ", stored_text(e.abbrev, sizeof e.abbrev).c_str(),
                         unsigned(e.number), unsigned(it.match)));
  std::vector<Entry> a, b;
  if (it.kind == kKindGroups) {
    Draw copy;
    (void)draw_decode(e, le.draw, copy);
    DrawMatches m(e, copy, false);
    const MatchPlace p{it.match, 0, it.where / 256, it.where % 256};
    const MatchSide sa = m.side(p, 0), sb = m.side(p, 1);
    a.push_back({sa.player, sa.partner});
    b.push_back({sb.player, sb.partner});
  } else {
    const size_t count = fic ? le.m.fic.size() : le.m.main.size();
    // A node index outside the draw leaves both lists empty, and the match prints with blank
    // sides.
    if (it.where < count) {
      a = side_candidates(le, fic, match_child(le.m, fic, it.where, 0));
      b = side_candidates(le, fic, match_child(le.m, fic, it.where, 1));
    }
  }
  const size_t count = std::max({a.size(), b.size(), size_t{1}});
  const int needed = doubles ? static_cast<int>(3 * count - 1) : static_cast<int>(count);
  const int cap = capacity();
  if (cap != 0 && page_has_matches_ && cap < static_cast<int>(group_.marg) + lines_ + needed) {
    fill_page();
    begin_page(false);
  }
  rows(prefix, a, b, doubles, it.court);
  page_has_matches_ = true;
}

void ScoreSheets::print(const std::vector<SheetItem>& items, std::map<int, LoadedEvent>& events) {
  begin_page(true);
  for (const SheetItem& it : items) {
    const auto e = events.find(it.event);
    if (e == events.end()) continue;
    match(it, e->second);
    if (printer_stopped()) return;
  }
  // When the feed code answers 0 or less, line feeds finish the page instead. A stopped job
  // returns above and feeds nothing.
  if (printer_code(group_.feed) <= 0) fill_page();
}

// ---------------------------------------------------------------- screen

// The screen: the day and the venue, then Print. Its menu's items carry
// the screen in their data.
class ScoreSheetScreen {
 public:
  ScoreSheetScreen();
  int run();

  // The menu as every screen copies it (the help check reads it).
  static const FieldEntry kMenu[];

 private:
  static int print_item(const FieldEntry& e, int) {
    const ScoreSheetScreen& s = *static_cast<const ScoreSheetScreen*>(e.data);
    return print_score_sheets(s.choice_.day(), s.choice_.venue());
  }

  DayVenueChoice choice_{{13, 8, 20, 25, 13, 10, 20}};
  FieldEntry menu_[2];
};

// clang-format off
const LabelEntry kLabels[] = {
    {6,  1,  "Score Sheets"},
    {6,  8,  "Day"},
    {6,  10, "Venue"},
    {15, 14, "Print"},
    {0,  0,  nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {13, 8,  2, 1},
    {13, 10, 2, 1},
    {0,  0,  0, 0},
};

const ScreenLayout kScreen{kLabels, kBoxes};

const FieldEntry ScoreSheetScreen::kMenu[] = {
    {print_item, nullptr, 15, 14, 5, 0, "Print the score sheets"},
    {nullptr,    nullptr, 0,  0,  0, 0},
};
// clang-format on
const FormTableRegistration k_help_kMenu("score_sheet kMenu", ScoreSheetScreen::kMenu);

ScoreSheetScreen::ScoreSheetScreen() {
  menu_[0] = kMenu[0];
  // print_item reads the screen through this pointer, so the object must not be copied or moved
  // once built.
  menu_[0].data = this;
  menu_[1] = kMenu[1];
}

int ScoreSheetScreen::run() {
  draw_screen(kScreen);
  choice_.show();
  while (choice_.select()) {
    choice_.show();
    // A negative answer means nothing was chosen. Either way the choice is cleared and the loop
    // asks for a day and venue again, until select answers false.
    const int chosen = run_menu(menu_, 0, true);
    if (chosen >= 0) menu_[chosen].handler(menu_[chosen], 0);
    choice_.clear();
    choice_.show();
  }
  return 1;
}

}  // namespace

bool sheet_item_before(const SheetItem& a, const SheetItem& b) {
  if (minutes_of(a.time) != minutes_of(b.time)) return minutes_of(a.time) < minutes_of(b.time);
  if (a.event != b.event) return a.event < b.event;
  if (a.kind != b.kind) return a.kind < b.kind;
  // The kinds are equal here, so testing one is enough. At the same time and in the same event,
  // group matches 3 and 7 print as 3, 7, knockout ones as 7, 3.
  return a.kind == kKindGroups ? a.match < b.match : a.match > b.match;
}

int print_score_sheets(int day, int venue, PrintJobStart start) {
  if (start == nullptr) start = printer_start;
  const PackedDate first = tourn_working().start_date;
  if (day < 1 || day > kLargestDay || first == 0) return 0;
  // Day 1 is the start date itself, so day 3 adds 2.
  const PackedDate date = add_days(first, day - 1);
  if (start() != 0) return 0;
  std::vector<int> venues;
  if (venue != 0) {
    VenueRecord r;
    r.number = static_cast<int16_t>(venue);
    // The job is already running at this point, so a bad venue must stop it before the message,
    // and the answer is still 1.
    if (venue < 1 || venue > kVenueCount || venue_get(r) == 0) {
      printer_stop(-1);
      show_message("Invalid Venue number");
      return 1;
    }
    venues.push_back(venue);
  } else {
    for (int v = 1; v <= kVenueCount; ++v) {
      VenueRecord r;
      r.number = static_cast<int16_t>(v);
      if (venue_get(r) != 0) venues.push_back(v);
    }
  }
  std::map<int, LoadedEvent> events;
  for (int n = 1; n <= kEventCount; ++n) {
    LoadedEvent le;
    if (load_event(n, le)) events.emplace(n, std::move(le));
  }
  for (int v : venues) {
    if (printer_stopped()) break;
    std::vector<SheetItem> items;
    for (auto& [n, le] : events) collect(le, v, date, items);
    // A venue without matches that day gets no page, not even a heading.
    if (items.empty()) continue;
    std::stable_sort(items.begin(), items.end(), sheet_item_before);
    VenueRecord r;
    r.number = static_cast<int16_t>(v);
    if (venue_get(r) == 0) continue;
    ScoreSheets sheets(day, date, r);
    sheets.print(items, events);
  }
  printer_stop(printer_stopped() ? -1 : 0);
  return 1;
}

int score_sheet_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  ScoreSheetScreen screen;
  return screen.run();
}

}  // namespace kv
