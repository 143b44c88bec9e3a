// The match allocation screen: the event field, the match field with its
// lists, and the scheduling fields with the carried venue, day and time.
//
// Each match is written to its event file when the user leaves its
// scheduling fields, with the venue counters it moves, as one change.

#include "match/allocation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/change.h"
#include "data/describe.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "draw/view_draw.h"
#include "logic/clashes.h"
#include "logic/draw_matches.h"
#include "match/day_schedule.h"
#include "match/event_choice.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/list.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Lets the user give the matches of a chosen event a venue, date, time and court, and writes them
// into the event's stored draw. The event field loads and decodes a draw through choose_event, the
// match field opens one match into a working copy, and the scheduling form edits that copy until
// run_schedule has its clashes settled and hands it to store_match. Handlers, lists and forms
// share one AllocationScreen, reached through s(), so an OpenScreen for it must be alive while
// they run. The two store functions at the end take all they need as arguments and save the draw
// and the venue counters in one DataChange.
constexpr int kNameWidth = 25;
constexpr int kSideWidth = 33;
constexpr int kLargestDay = 99;
constexpr int kLargestCourt = 99;
// Wide enough for a round robin line (49 characters).
constexpr BoxEntry kMatchListBox{13, 9, 54, 12 | kFrame};

// The event being worked on and its loaded draw.
struct Current {
  EventRecord event;
  DrawData draw;
  Draw decoded;
  // Built over event and decoded above, so it is dropped before they are replaced and built again
  // afterwards. Empty while no event is open; the match lists and open_match dereference it
  // without a test and so need an event loaded first.
  std::optional<DrawMatches> matches;
  bool fic = false;
};
// The last venue, date and time entered, offered to the next match that has
// none; 0 when none is carried.
struct Carried {
  int16_t venue = 0;
  uint16_t date = 0;
  uint16_t time = 0;
};

// Declared ahead because the tables inside AllocationScreen name these handlers, while the handler
// bodies need the complete screen type.
int event_handler(const FieldEntry&, int);
int match_handler(const FieldEntry&, int);
int venue_handler(const FieldEntry&, int);
int time_handler(const FieldEntry&, int);
int day_handler(const FieldEntry&, int);
int court_handler(const FieldEntry&, int);

// The open screen.
struct AllocationScreen {
  AllocationScreen() = default;
  AllocationScreen(const AllocationScreen&) = delete;  // the tables point into it
  AllocationScreen& operator=(const AllocationScreen&) = delete;

  Current cur;
  ViewDrawPlace view;  // where View Draw stood on the event

  // The values the fields show and edit.
  char event_text[4] = {};
  char name1[kNameWidth + 1] = {};
  char name2[kNameWidth + 1] = {};
  uint16_t match = 0;
  uint16_t round = 0;
  // Set to 1 by choose_match, and event_chosen by choose_event; their addresses go to select_form,
  // so a choice made in a list sets the same flag as a typed number.
  int match_chosen = 0;
  int event_chosen = 0;
  char side[4][kSideWidth + 1] = {};
  char venue_name[kNameWidth + 1] = {};
  char day_text[4] = {};

  // The working copy of the current match's scheduling fields, and the match.
  MatchSchedule work;
  // Set from open_match until run_schedule has stored the match. While it is empty, store_match
  // and clashes_kept return at once, so the blank working copy is not taken for a change.
  std::optional<MatchPlace> place;
  int last_match = 0;             // the match the lists open on
  bool only_unscheduled = false;  // what the match list offers
  Carried carry;
  DayScheduleChoices day;  // Schedule a Day's, kept while the screen is open

  // clang-format off
  FieldEntry event_form[2] = {
      {event_handler, event_text, 13, 6, 3, 0x4005, "The event's number, or F and the number for its feed-in consolation; F2 lists them"},
      {nullptr,       nullptr,      0,  0, 0, 0},
  };
  FieldEntry match_form[2] = {
      {match_handler, &match, 13, 7, 3, 0x4404, "The match number; F2 lists every match, Enter on the empty field those still to schedule"},
      {nullptr,       nullptr,  0,  0, 0, 0},
  };
  // The addresses in this table also identify the fields: venue_lookup and clear_schedule compare
  // e.data with work.venue, work.time and day_text. Binding a field to another variable means
  // changing those comparisons too. The day field edits text and not work.date, since the user
  // types a day number and then sees a weekday.
  FieldEntry schedule_form[5] = {
      {venue_handler, &work.venue, 13, 9,  2, 0x0404, "The venue's number; F2 lists the venues; Delete clears it"},
      {time_handler,  &work.time,  13, 11, 5, 0x0204, "The time, HH:MM (9:30 or 0930); Delete clears it"},
      {day_handler,   day_text,    24, 11, 3, 0x0004, "The day, 1 to 99 from the tournament's first day; 0 or Delete clears it"},
      {court_handler, &work.court, 45, 11, 2, 0x0404, "The court, 1 to 99; 0 for none"},
      {nullptr,       nullptr,       0,  0,  0, 0},
  };
  // Display only: no entry has a handler. The four side lines are two pairs, rows 13 and 14 for
  // the first side and 16 and 17 for the second, with the empty entry ending the table.
  FieldEntry shown[10] = {
      {nullptr, name1,        21, 6,  kNameWidth, 0},
      {nullptr, name2,        21, 7,  kNameWidth, 0},
      {nullptr, &round,       50, 7,  3,          0x0404},
      {nullptr, venue_name,   21, 9,  kNameWidth, 0},
      {nullptr, &work.date,   29, 11, 8,          0x0100},
      {nullptr, side[0],      14, 13, kSideWidth, 0},
      {nullptr, side[1],      14, 14, kSideWidth, 0},
      {nullptr, side[2],      14, 16, kSideWidth, 0},
      {nullptr, side[3],      14, 17, kSideWidth, 0},
      {nullptr, nullptr,        0,  0,  0,          0},
  };
  // clang-format on
};

AllocationScreen& s() {
  // Valid only between the construction and the destruction of the OpenScreen object in the two
  // screen functions below.
  return OpenScreen<AllocationScreen>::state();
}

void copy_name(char (&dst)[kNameWidth + 1], const char* src) {
  // Takes at most 25 characters and stops at an earlier terminator, so a source that fills its
  // whole width without one is still read within bounds. The target has one place more for its own
  // terminator.
  store_text(dst, std::string_view(src, strnlen(src, kNameWidth)));
}

// ---------------------------------------------------------------- texts

void set_venue_name() {
  VenueRecord v;
  v.number = s().work.venue;
  // Venue 0 means none and is not looked up. A number without a record shows an empty name too,
  // while work.venue keeps the number. Call this after each change of work.venue, or the old name
  // stays beside the new number.
  if (s().work.venue != 0 && venue_get(v) != 0) {
    copy_name(s().venue_name, v.name);
  } else {
    s().venue_name[0] = '\0';
  }
}

// The day field shows the weekday of the working date.
void set_day_text() {
  store_text(s().day_text, s().work.date != 0 ? std::string_view(day_name(s().work.date)) : "");
}

void show_shown();

std::string person_text(int number) {
  // Zero, negative and unknown numbers all give an empty text, so a missing partner leaves its
  // line blank.
  const PlayerRecord* p = number > 0 ? player_get(number) : nullptr;
  if (p == nullptr) return {};
  return std::string(p->sname) + " " + p->gname;
}

void fill_side(int which, const MatchSide& side) {
  std::string first;
  std::string second;
  // The player number of a side can stand for the loser of another match. It must be tested before
  // the player lookup, as it names no person; the second line then stays empty.
  if (is_loser_placeholder(side.player)) {
    char text[32];
    std::snprintf(text, sizeof text, "Loser Match %u",
                  static_cast<unsigned>(placeholder_match(side.player)));
    first = text;
  } else {
    first = person_text(side.player);
    second = person_text(side.partner);
  }
  store_text(s().side[2 * which], first);
  store_text(s().side[2 * which + 1], second);
}

void clear_match_texts() {
  std::memset(s().side, 0, sizeof s().side);
  s().venue_name[0] = '\0';
  s().day_text[0] = '\0';
  s().round = 0;
}

// ---------------------------------------------------------------- field tables

int event_handler(const FieldEntry& e, int key);
int match_handler(const FieldEntry& e, int key);
int venue_handler(const FieldEntry& e, int key);
int time_handler(const FieldEntry& e, int key);
int day_handler(const FieldEntry& e, int key);
int court_handler(const FieldEntry& e, int key);

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Match Allocation"},
    {4, 6, "Event"},
    {4, 7, "Match"},
    {4, 9, "Venue"},
    {4, 11, "Time"},
    {20, 11, "Day"},
    {39, 11, "Court"},
    {4, 13, "Name"},
    {4, 16, "Versus"},
    {4, 21, "F3 View Draw (on the match), Schedule a day (on the event)"},
    {0, 0, nullptr},
};

// Each box has the column, row and width of a field in the three forms, for example 13, 6, 3 for
// the event. Moving a field means moving its box and its label as well.
constexpr BoxEntry kBoxes[] = {
    {13, 6, 3, 1},
    {13, 7, 3, 1},
    {13, 9, 2, 1},
    {13, 11, 5, 1},
    {24, 11, 3, 1},
    {45, 11, 2, 1},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

// The forms are members of the screen, so a temporary screen supplies them here. It is gone at the
// end of the statement, which is why a copy is registered; field addresses taken from that
// temporary must not be followed.
const FormTableRegistration k_help_kEventForm("allocation kEventForm", table_copy(AllocationScreen{}.event_form));
const FormTableRegistration k_help_kMatchForm("allocation kMatchForm", table_copy(AllocationScreen{}.match_form));
const FormTableRegistration k_help_kScheduleForm("allocation kScheduleForm", table_copy(AllocationScreen{}.schedule_form));







// What the screen shows beside the fields.
// clang-format on

void show_shown() {
  show_fields(s().shown);
}

void show_all() {
  show_fields(s().event_form);
  show_fields(s().match_form);
  show_fields(s().schedule_form);
  show_fields(s().shown);
}

// ---------------------------------------------------------------- storing a match

// Stores the current match when it changed.
void store_match() {
  if (!s().place || !s().cur.matches) return;
  // An unchanged schedule causes no write. Values that open_match carried in do count as a change,
  // so a match opened with a carried venue is stored even if the user types nothing.
  if (s().cur.matches->schedule(*s().place) == s().work) return;
  // Taken before the store, so that the general error below can be held back when the failure has
  // already been reported.
  const ReportMark mark;
  if (!store_allocation(s().cur.event, s().cur.draw, *s().cur.matches, *s().place, s().work))
    show_unreported_error(AppError::kUndefinedError, mark);
}

// ---------------------------------------------------------------- scheduling fields

int venue_lookup_in_edit(const FieldEntry&, const char*) {
  // A result of 0 means no venue was picked; the working copy and the carried venue then keep
  // their values.
  const int n = pick_venue();
  if (n == 0) return 0;
  s().work.venue = static_cast<int16_t>(n);
  s().carry.venue = s().work.venue;
  set_venue_name();
  show_shown();
  return 1;
}

// F2 lists the venues in the venue field; Enter on an empty field moves on.
int venue_lookup(const FieldEntry& e, int key) {
  if (key == key::Enter) return 1;
  // The form passes its lookup key here for whichever field the cursor is in, and only the venue
  // has a list.
  if (e.data != &s().work.venue) {
    show_error(AppError::kInvalidKey);
    return 0;
  }
  return venue_lookup_in_edit(e, nullptr);
}

int venue_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, venue_lookup_in_edit);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  if (n == 0) {
    // Entering 0 also drops the carried venue; otherwise the next match without a venue would be
    // offered the one just refused.
    s().work.venue = 0;
    s().carry.venue = 0;
    set_venue_name();
    show_shown();
    return 1;
  }
  if (n > kVenueCount) {
    show_error(AppError::kBadVenueNumber);
    return 0;
  }
  VenueRecord v;
  v.number = static_cast<int16_t>(n);
  // A number within the range may still have no record. The working copy changes only after this
  // test, so a refused number leaves the earlier venue in place.
  if (venue_get(v) == 0) {
    show_error(AppError::kNoSuchVenue);
    return 0;
  }
  s().work.venue = v.number;
  s().carry.venue = v.number;
  set_venue_name();
  show_shown();
  return 1;
}

int time_handler(const FieldEntry& e, int) {
  const PackedTime t = edit_time(e);
  // Neither an empty nor an unknown time is accepted here, and the working time stays as it was.
  // Removing a time goes through clear_schedule.
  if (t == 0 || t == kUnknownValue) return 0;
  s().work.time = t;
  s().carry.time = t;
  return 1;
}

int day_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  // A typed 0 clears the date. The first character is tested as well, so that a zero value alone
  // does not count as a request to clear; other text with the value 0 fails the range test below.
  if (text[0] == '0' && n == 0) {
    s().work.date = 0;
    s().carry.date = 0;
    set_day_text();
    show_shown();
    return 1;
  }
  const PackedDate first = tourn_working().start_date;
  if (n < 1 || n > kLargestDay) {
    show_error(AppError::kFieldInvalid);
    return 0;
  }
  if (first == 0) {
    // Days count from the tournament's first day; without one there is none.
    show_error(AppError::kInvalidDate);
    return 0;
  }
  // Day 1 is the first day itself, hence the minus one: with a start on a Monday, typing 3 adds
  // two days and gives Wednesday. set_day_text then replaces the typed 3 with the weekday.
  s().work.date = add_days(first, static_cast<int>(n) - 1);
  s().carry.date = s().work.date;
  set_day_text();
  show_shown();
  return 1;
}

int court_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  // A number outside 1 to 99 is stored as 0, no court. Unlike venue, date and time, the court is
  // not carried to the next match.
  s().work.court = static_cast<uint16_t>(n >= 1 && n <= kLargestCourt ? n : 0);
  return 1;
}

int clear_schedule(const FieldEntry& e, int key) {
  if (key == key::Del) {
    if (e.data == &s().work.venue) {
      s().work.venue = 0;
      s().carry.venue = 0;
    } else if (e.data == &s().work.time) {
      s().work.time = 0;
      s().carry.time = 0;
    } else if (e.data == s().day_text) {
      s().work.date = 0;
      s().carry.date = 0;
    } else {
      // -1 leaves the key unhandled here, as for Del on the court field; 0 at the end reports it
      // as dealt with.
      return -1;
    }
  } else if (key == key::CtrlF10) {
    // The court keeps its value. Emptying the carried values too stops the next match from being
    // offered what was just cleared.
    s().work.venue = 0;
    s().work.time = 0;
    s().work.date = 0;
    s().carry = Carried{};
  } else {
    return -1;
  }
  // Venue name and weekday are derived texts and have to follow the cleared numbers before the
  // fields are shown.
  set_venue_name();
  set_day_text();
  show_fields(s().shown);
  return 0;
}

constexpr ScreenKey kScheduleKeys[] = {
    {key::Del, clear_schedule, "clear the venue, day or time under the cursor"},
    {key::CtrlF10, clear_schedule, "clear venue, day and time together"},
    {},
};

// Opens the match: shows its round or group and sides, and offers the
// carried values for what it does not have yet.
void open_match(const MatchPlace& p) {
  const DrawMatches& m = *s().cur.matches;
  s().place = p;
  s().last_match = p.number;
  s().round = static_cast<uint16_t>(p.round);
  fill_side(0, m.side(p, 0));
  fill_side(1, m.side(p, 1));
  // A copy: edits stay in work, and the loaded draw keeps the old schedule for the comparisons in
  // clashes_kept and store_match.
  s().work = m.schedule(p);
  // A value the match already has wins and ends the carrying of that one field. With venue 4 and a
  // time carried, a match that has only venue 2 keeps 2, sets the carried venue to 0 and takes the
  // time.
  auto prefill = [](auto& value, auto& carried) {
    if (value != 0) {
      carried = 0;
    } else {
      value = carried;
    }
  };
  prefill(s().work.venue, s().carry.venue);
  prefill(s().work.date, s().carry.date);
  prefill(s().work.time, s().carry.time);
  set_venue_name();
  set_day_text();
}

// A changed schedule that clashes with another match (the court taken at
// that day and time, a player due elsewhere at once) is named first; the
// user keeps it (K) or goes back to change it. True when it is to be stored.
bool clashes_kept() {
  if (!s().place || !s().cur.matches || s().cur.matches->schedule(*s().place) == s().work)
    return true;
  // The bookings cover the tournament, so the event, the FIC flag and the place are passed along
  // to tell which match is being scheduled.
  const std::vector<ScheduleClash> clashes =
      schedule_clashes(tournament_bookings(), s().cur.event.number, *s().cur.matches, s().cur.fic,
                       *s().place, s().work);
  for (const ScheduleClash& c : clashes) {
    // A clash without a player, such as a taken court, has no name to look up and passes an empty
    // one.
    const PlayerRecord* p = c.player > 0 ? player_get(c.player) : nullptr;
    const std::string text = clash_text(c, p != nullptr ? std::string(p->sname) : "");
    // Each clash is asked about in turn. Answer 2 keeps it and goes on to the next; any other
    // answer returns to the form at once, without asking about the rest.
    if (ask(text + "; Keep or Change (K/C) ?", "\33CK") != 2) return false;
  }
  return true;
}

void run_schedule() {
  show_all();
  do {
    // The form's result is not used: however the user leaves, the clash check and the store
    // follow. A shutdown ends the loop even with a clash refused, and the working copy is then
    // still stored.
    const ScreenKeysInHelp keys(kScheduleKeys);
    (void)edit_form(s().schedule_form, screen_keys<kScheduleKeys>, venue_lookup);
  } while (!clashes_kept() && !shutdown_requested());
  store_match();
  // Reset only after store_match, which needs both place and work. The carried values are kept
  // apart from work and so survive for the next match.
  s().place.reset();
  s().work = MatchSchedule{};
  s().match = 0;
  clear_match_texts();
  show_all();
}

// ---------------------------------------------------------------- match lists

struct ListItem {
  int16_t index = 0;  // into the draw's matches
};

bool load_matches(ListDescriptor& d) {
  const DrawMatches& m = *s().cur.matches;
  const auto& all = m.matches();
  std::vector<int> order;
  for (size_t i = 0; i < all.size(); ++i) {
    if (s().only_unscheduled) {
      // The short list holds matches whose schedule is still incomplete. Played knockout matches
      // are left out, but played group matches stay in it.
      if (!m.schedule(all[i]).incomplete()) continue;
      if (!m.groups() && m.played(all[i])) continue;
    }
    order.push_back(static_cast<int>(i));
  }
  // Knockout matches from the highest number down, so first rounds come
  // first; groups in group order as stored.
  if (!m.groups())
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return all[size_t(a)].number > all[size_t(b)].number; });
  for (int i : order) d.add(ListItem{static_cast<int16_t>(i)});
  return d.count > 0;
}

const char* format_match(ListDescriptor&, char* line, const void* item) {
  const DrawMatches& m = *s().cur.matches;
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, "%s",
                  m.groups() ? " #  Grp        Venue                 Date    Time "
                             : " # Rnd        Venue                 Date    Time ");
    return line;
  }
  const MatchPlace& p = m.matches()[size_t(list_item<ListItem>(item).index)];
  // This local hides the function s() for the rest of the body, so anything needed from the screen
  // has to be fetched above it.
  const MatchSchedule s = m.schedule(p);
  char venue[kNameWidth + 1] = {};
  VenueRecord v;
  v.number = s.venue;
  if (s.venue != 0 && venue_get(v) != 0) copy_name(venue, v.name);
  const char* date = date_text(s.date);
  const char* time = time_text(s.time);
  std::snprintf(line, kListLineSize,
                m.groups() ? "%3u %3u  %-25.25s %s %s" : "%3u %u  %-25.25s %s %s",
                static_cast<unsigned>(p.number), static_cast<unsigned>(p.round), venue, date, time);
  return line;
}

int initial_match(ListDescriptor& d) {
  const DrawMatches& m = *s().cur.matches;
  for (int i = 0; i < d.count; ++i) {
    // Compares match numbers and not list positions, as the list may be filtered and sorted. When
    // the last match is not in the list, -1 says there is no position to open on.
    if (m.matches()[size_t(list_item<ListItem>(d.item(i)).index)].number == s().last_match)
      return i;
  }
  return -1;
}

// The chosen match, or none.
std::optional<MatchPlace> pick_match(bool only_unscheduled) {
  // load_matches reads this flag from the screen, so it must be set before run_list.
  s().only_unscheduled = only_unscheduled;
  ListDescriptor d;
  d.colour = palette().fields;
  d.box = kMatchListBox;
  d.load = load_matches;
  d.format = format_match;
  d.initial = initial_match;
  if (run_list(d) != 1) return std::nullopt;
  // The item holds an index into the draw's matches, which stays right whatever the order of the
  // list.
  return s().cur.matches->matches()[size_t(list_item<ListItem>(d.chosen).index)];
}

bool choose_match(const std::optional<MatchPlace>& p) {
  if (!p) return false;
  // The number, the opened match and the chosen flag are set together here, so typed numbers,
  // lists and View Draw all open a match in the same way.
  s().match = static_cast<uint16_t>(p->number);
  open_match(*p);
  s().match_chosen = 1;
  return true;
}

int match_lookup_in_edit(const FieldEntry&, const char*) {
  return choose_match(pick_match(false)) ? 1 : 0;
}

int match_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, match_lookup_in_edit);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  if (n < 1 || n > s().cur.matches->match_count()) {
    show_error(AppError::kBadMatch);
    return 0;
  }
  // A number no match carries leaves the field to be edited again.
  return choose_match(s().cur.matches->find(static_cast<int>(n))) ? 1 : 0;
}

int match_lookup(const FieldEntry&, int key) {
  // Enter on the empty field lists the matches still to schedule, and another lookup key lists
  // them all.
  return choose_match(pick_match(key == key::Enter)) ? 1 : 0;
}

int match_reset() {
  const int held = s().match;
  s().match = 0;
  return held;
}

// ---------------------------------------------------------------- event field

// Loads event n (its FIC when fic is set) as the current event; an AppError
// code, kOk when the event is current.
AppError choose_event(int n, bool fic) {
  EventChoice c;
  // On failure nothing of the current event has been touched yet, so it stays usable.
  if (const AppError r = choose_match_event(n, fic, c); r != AppError::kOk) return r;
  // Dropped before the event and the draw it was built over are overwritten.
  s().cur.matches.reset();
  s().cur.draw = std::move(c.draw);
  s().cur.event = c.event;
  // A draw that does not decode becomes an empty one, and the ok() test below decides whether it
  // can be worked on.
  if (!draw_decode(s().cur.event, s().cur.draw, s().cur.decoded)) s().cur.decoded = Draw{};
  s().cur.fic = fic;
  s().cur.matches.emplace(s().cur.event, s().cur.decoded, fic);
  if (!s().cur.matches->ok()) {
    s().cur.matches.reset();
    s().cur.draw = DrawData{};
    return AppError::kUndefinedError;
  }
  std::memcpy(s().event_text, c.text, sizeof s().event_text);
  copy_name(s().name1, c.name1);
  copy_name(s().name2, c.name2);
  s().event_chosen = 1;
  return AppError::kOk;
}

int event_lookup_in_edit(const FieldEntry&, const char* typed) {
  return pick_event_for(choose_event, typed);
}

int event_handler(const FieldEntry& e, int) {
  return edit_event_for(choose_event, e, event_lookup_in_edit);
}

int event_lookup(const FieldEntry&, int) {
  return pick_event_for(choose_event, "");
}

int event_reset_field() {
  const int held = s().event_text[0];
  std::memset(s().event_text, 0, sizeof s().event_text);
  return held;
}

void leave_event() {
  // Clears what belongs to the event. The carried values and the Schedule a Day choices are left
  // alone, so they can serve the next event.
  s().view = ViewDrawPlace{};
  // Goes before the assignment below, which replaces the event and draw it was built over.
  s().cur.matches.reset();
  s().cur = Current{};
  s().match = 0;
  std::memset(s().event_text, 0, sizeof s().event_text);
  s().name1[0] = '\0';
  s().name2[0] = '\0';
  clear_match_texts();
  // Blanks the five cells in which show_event writes "Group" or "Round".
  fill_chars(49, 6, 5, ' ');
}

void show_event() {
  put_text(49, 6, s().cur.matches->groups() ? "Group" : "Round");
  show_all();
}

// F3 on the match field: the event's draw; a match chosen there is the one
// to schedule (the FIC's makes the FIC the part worked on).
int match_other_key(const FieldEntry&, int key) {
  if (key != key::F3 || !s().cur.matches) return -1;
  const int event = s().cur.event.number;
  const bool fic = s().cur.fic;
  const ViewDrawChoice c = view_draw(event, fic, &s().view);
  // View Draw has used the screen, so the layout is drawn again before any field is shown.
  draw_screen(kLayout);
  // The main draw and its FIC are loaded as separate parts, so a match chosen in the other part
  // needs that part loaded before find can look for its number.
  if (c.chosen && c.key.fic != fic) {
    const ViewDrawPlace view = s().view;
    if (choose_event(event, c.key.fic) != AppError::kOk) {
      leave_event();
      show_all();
      return 1;
    }
    s().view = view;
  }
  show_event();
  if (c.chosen) (void)choose_match(s().cur.matches->find(c.key.number));
  return 1;
}

void run_event() {
  show_event();
  // One pass per match: a chosen match is scheduled and stored, then the match field is offered
  // again. Any result but 1 leaves the event.
  while (select_form(s().match_form, &s().match_chosen, match_reset, match_lookup, nullptr,
                     event_list_help, match_other_key) == 1) {
    run_schedule();
  }
  leave_event();
  show_all();
}

}  // namespace

namespace {

// The venue counters that move when the match at p of m takes schedule s.
void count_allocation(const DrawMatches& m, const MatchPlace& p, const MatchSchedule& s,
                      MatchCountChange& change) {
  // Reads the venue the match has now, so it must run before set_schedule. Moving an unplayed
  // match from venue 3 to 5 adds 1 to matches and unplayed of 3 in venues_gone and of 5 in
  // venues_come. A played match moves only the matches counts, and an unchanged venue moves none.
  const MatchSchedule stored = m.schedule(p);
  if (stored.venue == s.venue) return;
  const int unplayed = m.played(p) ? 0 : 1;
  auto add = [](uint16_t& count, int by) { count = static_cast<uint16_t>(count + by); };
  // Venue 0, or a number beyond the table, has no counter. A first allocation therefore only adds
  // to venues_come, and a cleared venue only to venues_gone.
  if (stored.venue >= 1 && stored.venue <= kVenueCount) {
    add(change.venues_gone.matches[static_cast<size_t>(stored.venue)], 1);
    add(change.venues_gone.unplayed[static_cast<size_t>(stored.venue)], unplayed);
  }
  if (s.venue >= 1 && s.venue <= kVenueCount) {
    add(change.venues_come.matches[static_cast<size_t>(s.venue)], 1);
    add(change.venues_come.unplayed[static_cast<size_t>(s.venue)], unplayed);
  }
}

}  // namespace

bool store_allocation(EventRecord& event, DrawData& d, DrawMatches& m, const MatchPlace& p,
                      const MatchSchedule& s) {
  // Kept so that a failed write can be undone in memory.
  const MatchSchedule stored = m.schedule(p);
  MatchCountChange change;
  count_allocation(m, p, s, change);
  m.set_schedule(p, s);
  // The save takes the encoded draw, so d must be brought up to date with the new schedule first.
  draw_encode_stored(m.draw(), d);
  DataChange tx;
  tx.describe("Allocation: " + event_label(event, m.fic()) + " match " + std::to_string(p.number) +
              " to " + schedule_words(s.venue, s.date, s.time, s.court));
  if (event_save_draw_counted(event, d, change) && tx.commit()) return true;
  // The file layer has reported the failure.
  m.set_schedule(p, stored);
  draw_encode_stored(m.draw(), d);
  return false;
}

AllocationAnswer store_allocations(EventRecord& event, DrawData& d,
                                   const std::vector<Allocation>& items) {
  // All work is done on a copy. The caller's draw is replaced only after the commit, so any other
  // answer leaves it as it was.
  DrawData next = d;
  Draw draw;
  if (!draw_decode(event, next, draw)) return AllocationAnswer::kNoSuchMatch;
  DrawMatches main(event, draw, false);
  std::optional<DrawMatches> fic;
  if ((event.status & kStatusFic) != 0 && next.fic_count > 0) fic.emplace(event, draw, true);
  MatchCountChange change;
  for (const Allocation& a : items) {
    // Both parts are built over the one decoded draw, so changes to either end up in the single
    // encoding below. An item for a FIC that the event does not have ends the whole list before
    // anything is written.
    DrawMatches* m = a.fic ? (fic ? &*fic : nullptr) : &main;
    if (m == nullptr || !m->ok()) return AllocationAnswer::kNoSuchMatch;
    const std::optional<MatchPlace> p = m->find(a.number);
    if (!p) return AllocationAnswer::kNoSuchMatch;
    // Counted item by item, before each change. If a match appears twice, going from venue 3 to 5
    // and then to 7, venue 5 is counted once as come and once as gone, which leaves the net move
    // from 3 to 7.
    count_allocation(*m, *p, a.schedule, change);
    m->set_schedule(*p, a.schedule);
  }
  draw_encode_stored(draw, next);
  DataChange tx;
  tx.describe("Allocation: " + event_label(event) + ", " + std::to_string(items.size()) +
              (items.size() == 1 ? " match" : " matches"));
  if (!event_save_draw_counted(event, next, change) || !tx.commit())
    return AllocationAnswer::kNotWritten;
  d = std::move(next);
  return AllocationAnswer::kStored;
}

namespace {

// F3 in the event field opens "Schedule a Day".
int event_other_key(const FieldEntry&, int key) {
  // -1 passes other keys on; 0 after the day screen stays in the event field, with no event
  // chosen.
  if (key != key::F3) return -1;
  (void)day_schedule_screen(s().day);
  draw_screen(kLayout);
  show_all();
  return 0;
}

}  // namespace

int allocation_screen_at(int event, const MatchKey& k) {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  // Declared before the OpenScreen object, so it is destroyed after it and s() does not outlive
  // its target.
  AllocationScreen screen;
  const OpenScreen<AllocationScreen> open(screen);
  draw_screen(kLayout);
  // If the event cannot be loaded, the user starts at the event field. If only the match number is
  // not found, the event stays open at its match field.
  if (choose_event(event, k.fic) == AppError::kOk) {
    show_event();
    if (choose_match(s().cur.matches->find(k.number))) run_schedule();
    run_event();
  }
  while (select_form(s().event_form, &s().event_chosen, event_reset_field, event_lookup, nullptr,
                     event_list_help) == 1) {
    run_event();
  }
  leave_event();
  return 1;
}

int allocation_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  AllocationScreen screen;
  const OpenScreen<AllocationScreen> open(screen);
  draw_screen(kLayout);
  while (select_form(s().event_form, &s().event_chosen, event_reset_field, event_lookup, nullptr,
                     event_list_help, event_other_key) == 1) {
    run_event();
  }
  // Clears the event while the screen is still open, as leave_event works through s().
  leave_event();
  return 1;
}

}  // namespace kv
