// The "Schedule a Day" screen: the form of the day's choices, the proposal
// as an order of play, and its storing.

#include "match/day_schedule.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/change.h"
#include "data/describe.h"
#include "data/event_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "match/allocation.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/list.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

// Stores the proposal grouped by event: the map collects the items of each event, so a draw is
// loaded and written once however many of its matches are placed, in ascending order of event
// number. Each failure returns before the commit at the end, which is what keeps a half-stored day
// from counting as done.
bool store_day_plan(const DayPlan& plan, const ScheduleResult& s, const ScheduleDefaults& keep) {
  std::map<int, std::vector<Allocation>> by_event;
  const ScheduleRequest& r = plan.request;
  for (const Placement& p : s.placed) {
    const ScheduleMatch& m = r.matches[size_t(p.match)];
    const ScheduleCourt& c = r.courts[size_t(p.court)];
    // A placement holds indexes into the request's lists, not match or court numbers. The event,
    // the FIC flag and the numbers have to be read through r, so the plan must be the one the
    // result was made from.
    by_event[m.event].push_back({m.fic,
                                 m.number,
                                 {static_cast<int16_t>(c.venue), plan.date, minutes_time(p.start),
                                  static_cast<uint16_t>(c.court)}});
  }
  for (const Unplaced& u : s.unplaced) {
    // The freed flags go by match index, and a match beyond their end counts as not freed. An
    // unplaced match that gave up no time is skipped and keeps whatever it has in the draw; only a
    // freed one is given the blank schedule.
    if (size_t(u.match) >= plan.freed.size() || !plan.freed[size_t(u.match)]) continue;
    const ScheduleMatch& m = r.matches[size_t(u.match)];
    by_event[m.event].push_back({m.fic, m.number, MatchSchedule{}});
  }
  // Opened before the first event is stored, so that the draws of all the events and the
  // tournament's defaults share one commit.
  DataChange change;
  change.describe(std::string("Schedule: ") + day_name(plan.date) + " " + date_text(plan.date) +
                  ", " + std::to_string(s.placed.size()) +
                  (s.placed.size() == 1 ? " match placed" : " matches placed"));
  for (auto& [number, items] : by_event) {
    EventRecord e;
    e.number = static_cast<int16_t>(number);
    DrawData d;
    if (!event_get(e) || !event_load_draw(e, d)) return false;
    if (store_allocations(e, d, items) != AllocationAnswer::kStored) return false;
  }
  // The defaults are written inside the same change: if they fail, the events stored above are not
  // committed either.
  if (!tourn_store_schedule_defaults(keep)) return false;
  return change.commit();
}

namespace {

constexpr int kVenueRows = kDayVenueRows;
constexpr int kEventsWidth = kDayEventsWidth;
constexpr int kCourtsWidth = kDayCourtsWidth;
// The limit shared by the three minutes fields. Their width of 3 would let 999 be typed, so the
// width alone does not keep the value in range.
constexpr int kLargestMinutes = 600;

// The form's values.
using Form = DayScheduleChoices;

// Declared ahead because the field table inside DayScheduleScreen takes the handlers' addresses,
// while the handlers themselves need ds() and so the complete struct.
int day_handler(const FieldEntry& e, int key);
int time_field(const FieldEntry& e, int key);
int from_field(const FieldEntry& e, int key);
int minutes_field(const FieldEntry& e, int key);
int text_field(const FieldEntry& e, int key);
int venue_field(const FieldEntry& e, int key);

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Schedule a Day"},
    {4, 5, "Day"},
    {4, 6, "First start"},
    {32, 6, "Latest start"},
    {4, 7, "Singles"},
    {32, 7, "Doubles"},
    {54, 7, "Rest"},
    {64, 7, "minutes"},
    {4, 8, "Replan from"},
    {32, 8, "empty: the whole day"},
    {4, 9, "Events"},
    {4, 11, "Venue"},
    {20, 11, "Courts (1-6 or 1,2,5)"},
    {4, 17, "Esc: propose the order of play    F2 on a venue: the venues"},
    {0, 0, nullptr},
};

// Column, row, width and height. Each box repeats the place and width of an editable field in the
// screen's table, so moving or widening a field means changing both. The date and the venue names
// are shown without a box.
constexpr BoxEntry kBoxes[] = {
    {20, 5, 2, 1},
    {20, 6, 5, 1},
    {46, 6, 5, 1},
    {20, 7, 3, 1},
    {46, 7, 3, 1},
    {60, 7, 3, 1},
    {20, 8, 5, 1},
    {20, 9, kEventsWidth, 1},
    {4, 12, 2, 1}, {4, 13, 2, 1}, {4, 14, 2, 1}, {4, 15, 2, 1},
    {20, 12, kCourtsWidth, 1}, {20, 13, kCourtsWidth, 1},
    {20, 14, kCourtsWidth, 1}, {20, 15, kCourtsWidth, 1},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};
// clang-format on

// The open screen: the choices it edits (kept by Match Allocation from one
// opening to the next), the lines of the proposal shown, and the form.
struct DayScheduleScreen {
  explicit DayScheduleScreen(Form& choices) : form(choices) {}
  DayScheduleScreen(const DayScheduleScreen&) = delete;  // the table points into it
  DayScheduleScreen& operator=(const DayScheduleScreen&) = delete;

  // A reference to the caller's choices, not a copy: what the handlers store is still there after
  // the screen closes, and the caller's object must outlive this one.
  Form& form;
  // Filled by make_lines. The list's items are indexes into it, so it must not change while the
  // list runs.
  std::vector<std::string> lines;

  // clang-format off
  FieldEntry table[22] = {
      {day_handler,   &form.day,       20, 5,  2,            0x0404, "The day to plan, 1 for the tournament's first"},
      {time_field,    &form.first,     20, 6,  5,            0x0204, "The first start of the day, as 09:00"},
      {time_field,    &form.latest,    46, 6,  5,            0x0204, "The latest start of the day, as 18:00"},
      {minutes_field, &form.singles,   20, 7,  3,            0x0404, "The length of a singles match, in minutes"},
      {minutes_field, &form.doubles,   46, 7,  3,            0x0404, "The length of a doubles match, in minutes"},
      {minutes_field, &form.rest,      60, 7,  3,            0x0404, "The rest a player needs between two matches, in minutes"},
      {from_field,    &form.from,      20, 8,  5,            0x0204, "Replan from this time (after a delay); empty: the whole day"},
      {text_field,    form.events,     20, 9,  kEventsWidth, 0x0010, "The events to plan, as 1-6 or 1,2,5"},
      {venue_field,   &form.venue[0],  4,  12, 2,            0x0404, "A venue playing that day (F2 lists them)"},
      {text_field,    form.courts[0],  20, 12, kCourtsWidth, 0x0010, "The venue's courts free that day, as 1-6 or 1,2,5"},
      {venue_field,   &form.venue[1],  4,  13, 2,            0x0404, "A venue playing that day (F2 lists them)"},
      {text_field,    form.courts[1],  20, 13, kCourtsWidth, 0x0010, "The venue's courts free that day, as 1-6 or 1,2,5"},
      {venue_field,   &form.venue[2],  4,  14, 2,            0x0404, "A venue playing that day (F2 lists them)"},
      {text_field,    form.courts[2],  20, 14, kCourtsWidth, 0x0010, "The venue's courts free that day, as 1-6 or 1,2,5"},
      {venue_field,   &form.venue[3],  4,  15, 2,            0x0404, "A venue playing that day (F2 lists them)"},
      {text_field,    form.courts[3],  20, 15, kCourtsWidth, 0x0010, "The venue's courts free that day, as 1-6 or 1,2,5"},
      {nullptr,       form.date_text,  24, 5,  12,           0},
      {nullptr,       form.names[0],   8,  12, 10,           0},
      {nullptr,       form.names[1],   8,  13, 10,           0},
      {nullptr,       form.names[2],   8,  14, 10,           0},
      {nullptr,       form.names[3],   8,  15, 10,           0},
      {nullptr,       nullptr,           0,  0,  0,            0},
  };
  // clang-format on
};

// Reaches the screen that day_schedule_screen has opened. Handlers and list callbacks are plain
// functions that receive no screen, so they find the form and the lines through here; it is of use
// only while that screen is open.
DayScheduleScreen& ds() {
  return OpenScreen<DayScheduleScreen>::state();
}

// Runs during static initialisation, when no screen is open, so a temporary screen on blank
// choices supplies the table to copy.
const FormTableRegistration k_help_kForm("day_schedule kForm", [] {
  Form choices;
  return table_copy(DayScheduleScreen(choices).table);
}());

// Rebuilds the texts that follow from the numbers: the date beside the day and the name beside
// each venue. It must run after any change to a day or venue. Day 1 is the start date itself, so
// day 3 gives the start date plus 2. A day still at 0, or a tournament without a start date, shows
// an empty date.
void set_texts() {
  const PackedDate first = tourn_working().start_date;
  if (ds().form.day >= 1 && ds().form.day <= 99 && first != 0) {
    const PackedDate d = add_days(first, ds().form.day - 1);
    std::snprintf(ds().form.date_text, sizeof ds().form.date_text, "%s %s", day_name(d),
                  date_text(d));
  } else {
    ds().form.date_text[0] = '\0';
  }
  for (int k = 0; k < kVenueRows; ++k) {
    VenueRecord v;
    v.number = static_cast<int16_t>(ds().form.venue[k]);
    if (ds().form.venue[k] != 0 && venue_get(v) != 0) {
      // The stored name may fill its 10 bytes with no terminator, hence the bounded length; the
      // form's buffer has room for those 10 and the terminator.
      store_text(ds().form.names[k], std::string_view(v.name, strnlen(v.name, 10)));
    } else {
      ds().form.names[k][0] = '\0';
    }
  }
}

// Only for fields whose data is a 16-bit value: the day, the times, the minutes and the venues.
// The events and courts fields point at character arrays and go through store_field_text instead.
uint16_t& u16(const FieldEntry& e) {
  return *static_cast<uint16_t*>(e.data);
}

// Like the other handlers here, returns 1 when the value is stored and 0 when the field keeps its
// old one, because the edit gave no text or the number was refused.
int day_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  if (n < 1 || n > 99) {
    show_error(AppError::kFieldInvalid);
    return 0;
  }
  u16(e) = static_cast<uint16_t>(n);
  set_texts();
  return 1;
}

int time_field(const FieldEntry& e, int) {
  const PackedTime t = edit_time(e);
  // Both special results keep the time already there, so the first and latest start cannot be
  // emptied; from_field differs in taking kUnknownValue as a request to clear.
  if (t == 0 || t == kUnknownValue) return 0;
  u16(e) = t;
  return 1;
}

// The lone 0 clears the field: the whole day is planned.
int from_field(const FieldEntry& e, int) {
  const PackedTime t = edit_time(e);
  if (t == 0) return 0;
  // A stored 0 is what read_choice later takes as no replanning time.
  u16(e) = t == kUnknownValue ? PackedTime{0} : t;
  return 1;
}

int minutes_field(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  // Zero is accepted for the rest alone, recognised by the address of its data: 0 typed under Rest
  // is stored, 0 under Singles is refused, and 601 is refused in all three.
  if (n > kLargestMinutes || (n == 0 && e.data != &ds().form.rest)) {
    show_error(AppError::kFieldInvalid);
    return 0;
  }
  u16(e) = static_cast<uint16_t>(n);
  return 1;
}

int text_field(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  // The list is kept as typed. It is parsed only in read_choice, so a malformed one is reported
  // when the proposal is asked for, not here.
  store_field_text(e.data, e.width, text);
  return 1;
}

// Shared by typing and by the F2 list. Zero empties the row's venue; a number out of range or not
// stored leaves the row as it was. The names are redone after each change.
bool set_venue(const FieldEntry& e, long n) {
  if (n == 0) {
    u16(e) = 0;
    set_texts();
    return true;
  }
  VenueRecord v;
  v.number = static_cast<int16_t>(n);
  if (n > kVenueCount) {
    show_error(AppError::kBadVenueNumber);
    return false;
  }
  if (venue_get(v) == 0) {
    show_error(AppError::kNoSuchVenue);
    return false;
  }
  u16(e) = static_cast<uint16_t>(n);
  set_texts();
  return true;
}

int venue_lookup_in_edit(const FieldEntry& e, const char*) {
  const int n = pick_venue();
  // A pick of 0 means no venue was picked. It must not reach set_venue, which would take the 0 as
  // emptying the row.
  return n != 0 && set_venue(e, n) ? 1 : 0;
}

int venue_field(const FieldEntry& e, int) {
  const char* text = edit_text(e, venue_lookup_in_edit);
  if (text == nullptr) return 0;
  return set_venue(e, decimal_value(text)) ? 1 : 0;
}

// F2 on a venue field lists the venues.
int form_lookup(const FieldEntry& e, int key) {
  if (key == key::Enter) return 1;
  // The venue fields are told apart by the address of their data; any other field refuses the key
  // with an error.
  for (int k = 0; k < kVenueRows; ++k)
    if (e.data == &ds().form.venue[k]) return venue_lookup_in_edit(e, nullptr);
  show_error(AppError::kInvalidKey);
  return 0;
}

int minutes_of(PackedTime t) {
  return time_minutes(t);
}

// The form's defaults: the tournament's kept ones, else a day from 09:00
// to 20:00 of hour-long matches with half an hour's rest; the events with
// matches to schedule; the tournament's first venue.
void fill_defaults() {
  const ScheduleDefaults kept = schedule_defaults(tourn_working());
  // Blanks everything, the started flag included, so the caller has to set that flag after this
  // call.
  ds().form = Form{};
  ds().form.first = kept.first_start != 0 ? kept.first_start : make_time(9, 0);
  ds().form.latest = kept.latest_start != 0 ? kept.latest_start : make_time(20, 0);
  ds().form.singles = kept.singles_minutes != 0 ? kept.singles_minutes : 60;
  ds().form.doubles = kept.doubles_minutes != 0 ? kept.doubles_minutes : 60;
  // A rest of 0 is a valid choice, so a flag tells whether one was kept. For the times and lengths
  // above, 0 itself means nothing was kept.
  ds().form.rest = kept.rest_kept ? kept.rest_minutes : 30;
  std::vector<int> events;
  const NumberSet open = day_plan_events();
  for (int n = 1; n <= kEventCount; ++n)
    if (set_test(open, n)) events.push_back(n);
  store_field_text(ds().form.events, kEventsWidth, number_list_text(events));
  // The lowest-numbered stored venue takes the first row. Its courts are left empty for the
  // director to type.
  for (int n = 1; n <= kVenueCount; ++n) {
    VenueRecord v;
    v.number = static_cast<int16_t>(n);
    if (venue_get(v) != 0) {
      ds().form.venue[0] = static_cast<uint16_t>(n);
      break;
    }
  }
  set_texts();
}

// The day's choices from the form; false (with the reason shown) when
// they do not make a day.
bool read_choice(DayChoice& c) {
  // Starts from a blank choice because the events and courts below are added to it, not assigned.
  c = DayChoice{};
  // The day has no default, so it is still 0 if the director never typed one.
  if (ds().form.day < 1 || ds().form.day > 99) {
    message_printf("", "Type the day: 1 for the tournament's first");
    return false;
  }
  if (tourn_working().start_date == 0) {
    show_error(AppError::kInvalidDate);
    return false;
  }
  c.day = ds().form.day;
  c.first_start = minutes_of(ds().form.first);
  c.latest_start = minutes_of(ds().form.latest);
  // Equal times pass: 09:00 for both allows starts at 09:00 only, while a latest start of 08:59 is
  // refused.
  if (c.first_start < 0 || c.latest_start < c.first_start) {
    message_printf("", "The latest start is before the first");
    return false;
  }
  c.singles_length = ds().form.singles;
  c.doubles_length = ds().form.doubles;
  c.rest = ds().form.rest;
  if (c.singles_length < 1 || c.doubles_length < 1) {
    message_printf("", "A match needs a length");
    return false;
  }
  // Empty becomes -1, which keeps the whole day apart from a replanning time of 0 minutes.
  c.from_time = ds().form.from != 0 ? minutes_of(ds().form.from) : -1;
  std::vector<int> numbers;
  if (!parse_number_list(ds().form.events, 1, kEventCount, numbers)) {
    message_printf("", "Events: numbers as 1-6 or 1,2,5");
    return false;
  }
  for (int n : numbers) set_add(c.events, n);
  for (int k = 0; k < kVenueRows; ++k) {
    // A row with neither venue nor courts is unused and skipped; courts typed without a venue are
    // refused by the test below.
    if (ds().form.venue[k] == 0 && ds().form.courts[k][0] == '\0') continue;
    if (ds().form.venue[k] == 0 || !parse_number_list(ds().form.courts[k], 1, 99, numbers)) {
      message_printf("", "Courts of venue %u: numbers as 1-6 or 1,2,5",
                     static_cast<unsigned>(ds().form.venue[k]));
      return false;
    }
    // The same venue may stand on two rows, so a court already listed is left out. Venue 2 with
    // 1-4 and again with 3-6 gives courts 1 to 6 once each; a repeated entry would let one court
    // be planned as two.
    for (int court : numbers) {
      bool known = false;
      for (const ScheduleCourt& sc : c.courts)
        known = known || (sc.venue == ds().form.venue[k] && sc.court == court);
      if (!known) c.courts.push_back({ds().form.venue[k], court});
    }
  }
  if (c.courts.empty()) {
    message_printf("", "Give a venue and its courts");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the proposal

bool load_lines(ListDescriptor& d) {
  // The items are indexes into the lines, which format_line uses to find the text again.
  for (size_t i = 0; i < ds().lines.size(); ++i) d.add(static_cast<int32_t>(i));
  return d.count > 0;
}

const char* format_line(ListDescriptor&, char* line, const void* item) {
  // The list asks for its heading by passing no item.
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, "%s",
                  " Time   Venue       Court  Event  Match  Rnd  Enter accepts, Esc goes back");
    return line;
  }
  std::snprintf(line, kListLineSize, "%s", ds().lines[size_t(list_item<int32_t>(item))].c_str());
  return line;
}

const char* reason_text(UnplacedReason r) {
  switch (r) {
    case UnplacedReason::kNoCourt:
      return "no court free in time";
    case UnplacedReason::kPlayerRest:
      return "a player's rest";
    case UnplacedReason::kFeedNotPlaced:
      return "a feeding match not placed";
  }
  return "";
}

std::string venue_abbrev(int venue) {
  VenueRecord v;
  v.number = static_cast<int16_t>(venue);
  // A venue that cannot be read is shown by its number, so the line still says where the match is.
  if (venue_get(v) == 0) return std::to_string(venue);
  return std::string(v.name, strnlen(v.name, 10));
}

// Replaces the lines of any earlier proposal, then lists the placed matches in the scheduler's
// order and the others with their reasons. F marks the FIC: event 3 appears as "F 3" in the padded
// columns and as "F3" in the lines of matches not placed.
void make_lines(const DayPlan& plan, const ScheduleResult& s) {
  ds().lines.clear();
  const ScheduleRequest& r = plan.request;
  for (const Placement& p : s.placed) {
    const ScheduleMatch& m = r.matches[size_t(p.match)];
    const ScheduleCourt& c = r.courts[size_t(p.court)];
    ds().lines.push_back(text_printf(
        " %s  %-10.10s  %3d    %s%2d    %3d   %3d", time_text(minutes_time(p.start)),
        venue_abbrev(c.venue).c_str(), c.court, m.fic ? "F" : " ", m.event, m.number, m.round));
  }
  if (!s.unplaced.empty()) ds().lines.push_back(text_printf(" Not placed: %zu", s.unplaced.size()));
  for (const Unplaced& u : s.unplaced) {
    const ScheduleMatch& m = r.matches[size_t(u.match)];
    ds().lines.push_back(text_printf("   event %s%d match %d: %s", m.fic ? "F" : "", m.event,
                                     m.number, reason_text(u.reason)));
  }
}

// Shows the proposal; true when the director accepts it.
bool show_proposal(const DayPlan& plan, const ScheduleResult& s) {
  make_lines(plan, s);
  ListDescriptor d;
  d.colour = palette().browse;
  d.box = BoxEntry{1, 3, 78, 19 | kFrame};
  d.load = load_lines;
  d.format = format_line;
  if (run_list(d) != 1) return false;
  // The answer is the position of the key in the string, so 0 is Y; N and Esc both turn the
  // proposal down, and the form comes back.
  return ask(text_printf("Store the order of play of %zu matches (Y/N) ?", s.placed.size()),
             "YN\33") == 0;
}

// One round of the screen: the form, then the proposal. False when the
// user leaves.
bool run_once() {
  draw_screen(kLayout);
  // The choices may come from an earlier opening, so the date and names are worked out afresh
  // before the fields are shown.
  set_texts();
  show_fields(ds().table);
  (void)edit_form(ds().table, nullptr, form_lookup);
  const int answer = ask("Propose the order of play (Y/N) ?", "YN\33");
  if (answer != 0) return false;
  DayChoice c;
  // True here means another round: the form returns with everything typed still in it.
  if (!read_choice(c)) return true;
  DayPlan plan;
  // Taken before the build, so that the general error appears only if the build has not reported
  // one of its own.
  const ReportMark mark;
  if (!day_plan_build(c, plan)) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return true;
  }
  const ScheduleResult s = schedule_day(plan.request);
  // With matches left out but none placed the proposal is still shown, since its lines give the
  // reasons.
  if (s.placed.empty() && s.unplaced.empty()) {
    message_printf("", "No match to schedule on that day");
    return true;
  }
  if (!show_proposal(plan, s)) return true;
  ScheduleDefaults keep;
  keep.first_start = ds().form.first;
  keep.latest_start = ds().form.latest;
  keep.singles_minutes = ds().form.singles;
  keep.doubles_minutes = ds().form.doubles;
  keep.rest_minutes = ds().form.rest;
  // Marks the rest as chosen, so that a rest of 0 comes back as 0 next time and not as the usual
  // 30.
  keep.rest_kept = true;
  const ReportMark stored;
  if (!store_day_plan(plan, s, keep)) {
    show_unreported_error(AppError::kUndefinedError, stored);
    return true;
  }
  message_printf("", "%zu matches scheduled", s.placed.size());
  // Only a stored proposal ends the screen from here; a failed store returns true, so the director
  // can try again with the same choices.
  return false;
}

}  // namespace

int day_schedule_screen(DayScheduleChoices& choices) {
  DayScheduleScreen screen(choices);
  // Must come before fill_defaults, which reaches the form through ds().
  const OpenScreen<DayScheduleScreen> open(screen);
  if (!choices.started) {
    fill_defaults();
    choices.started = true;
  }
  while (run_once()) {
  }
  return 1;
}

}  // namespace kv
