// The tournament details screen: its layout, its two forms and their
// handlers.

#include "admin/tourn_screen.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "admin/field_values.h"
#include "data/app_error.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_judge.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "platform/host.h"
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

// Declared ahead because the form tables inside TournScreen name these handlers before their
// bodies appear.
int number_handler(const FieldEntry&, int);
int title_handler(const FieldEntry&, int);
int date_handler(const FieldEntry&, int);
int max_age_handler(const FieldEntry&, int);
int min_age_handler(const FieldEntry&, int);
int group_handler(const FieldEntry&, int);
int state_handler(const FieldEntry&, int);

// The edit copy, apart from the current tournament's working copy, and the
// found flag (the result word of the key form): 1 an existing tournament
// was chosen, 2 a new one was added.
struct TournScreen {
  TournScreen() = default;
  TournScreen(const TournScreen&) = delete;  // the tables point into it
  TournScreen& operator=(const TournScreen&) = delete;

  TournamentRecord edit;
  int found = 0;

  // clang-format off
  FieldEntry key_form[2] = {
      {number_handler, &edit.number, 13, 7, 2, 0x4404, "The tournament's number, 1 to 16; a new number asks to add it. F2 lists them"},
      {nullptr, nullptr, 0, 0, 0, 0},
  };
  // Each row's data pointer leads into this object's own edit copy, so refilling edit changes what
  // the rows show without touching the table. The five count rows have no handler, so typing never
  // sets them.
  FieldEntry detail_form[14] = {
      {title_handler,   edit.title,       17, 7,  40, 0x401F, "The tournament's title (required)"},
      {date_handler,    &edit.start_date, 18, 10, 8,  0x4104, "The first day, DD-MM-YY (required); the days of the matches count from it"},
      {date_handler,    &edit.end_date,   18, 11, 8,  0x0104, "The last day, DD-MM-YY"},
      {max_age_handler, &edit.max_age,    23, 12, 2,  0x0404, "The oldest age allowed, 0 to 99 (0: none)"},
      {min_age_handler, &edit.min_age,    23, 13, 2,  0x0404, "The youngest age allowed, 0 to 99 (0: none)"},
      {date_handler,    &edit.age_date,   18, 14, 8,  0x0104, "The day ages are reckoned at, DD-MM-YY; empty: 31 December of the first day's year"},
      {group_handler,   &edit.group,      23, 15, 2,  0x0404, "The points category (group), 0 to 9"},
      {state_handler,   edit.state,       22, 16, 3,  0x0005, "The tournament's state (ACT, NSW, NT, QLD, SA, TAS, VIC, WA); 0 clears it. Its players show no state on the sheets"},
      {nullptr,         &edit.players,    57, 10, 5,  0x0404},
      {nullptr,         &edit.entries,    57, 11, 5,  0x0404},
      {nullptr,         &edit.events,     57, 12, 5,  0x0404},
      {nullptr,         &edit.matches,    57, 13, 5,  0x0404},
      {nullptr,         &edit.unplayed,   57, 14, 5,  0x0404},
      {nullptr,         nullptr,            0,  0,  0,  0},
  };
  // clang-format on
};

// Handlers receive only a FieldEntry, so they reach the edit copy through here. It may be called
// only while tournament_screen holds its OpenScreen object.
TournScreen& s() {
  return OpenScreen<TournScreen>::state();
}

constexpr const char* kTitle = "Tournament Details";

// The title comes from the working copy, not the edit copy, so an edited title shows only after it
// has been copied there. With no current tournament the header title is blank.
void update_header() {
  const bool current = tourn_current() != 0;
  set_header_title(current ? tourn_working().title : "", current);
  draw_header();
  put_text(6, 1, kTitle);
}

// 31 December of the current year.
PackedDate end_of_this_year() {
  int year = 99;
  if (Clock* clock = host().clock) {
    const int64_t wall = clock->wall_seconds();
    // Adding the offset before gmtime_r gives the local calendar year. With an offset of 10 hours,
    // 20:00 UTC on 31 December is already 06:00 on 1 January, so the new year counts.
    const std::time_t t = static_cast<std::time_t>(wall + clock->utc_offset(wall));
    std::tm tm{};
    gmtime_r(&t, &tm);
    year = tm.tm_year + 1900;
  }
  return make_date(year, 12, 31);
}

// ---------------------------------------------------------------- tournament list

bool load_tournaments(ListDescriptor& d) {
  // Items are stored as int32_t numbers; format_tournament and choose_tournament must read them
  // back with that same type. Numbers without a record are left out, and an empty list answers
  // false.
  for (int32_t n = 1; n <= kTournamentCount; ++n)
    if (tourn_get(n)) d.add(n);
  return d.count > 0;
}

// A null item asks for the heading line. The record is read again for each row, so one that can no
// longer be read gets an error text in place of its title.
const char* format_tournament(ListDescriptor&, char* line, const void* item) {
  if (item == nullptr) {
    std::snprintf(line, kListLineSize, " #     Tournament Name ");
    return line;
  }
  const auto n = list_item<int32_t>(item);
  if (const auto r = tourn_get(n)) {
    std::snprintf(line, kListLineSize, "%2u  %.42s", static_cast<unsigned>(n), r->title);
  } else {
    std::snprintf(line, kListLineSize, "%2u  ** File Error **", static_cast<unsigned>(n));
  }
  return line;
}

// The tournament list; a choice fills the edit copy (found flag 1).
int choose_tournament() {
  ListDescriptor d;
  d.colour = palette().fields;
  d.box = BoxEntry{12, 9, 48, 12 | kFrame};
  d.load = load_tournaments;
  d.format = format_tournament;
  if (run_list(d) != 1) return 0;
  // The number is set first because it is the key for reading the record. If that read fails it
  // goes back to 0, which key_done refuses, so a half-filled choice cannot be added.
  s().edit.number = static_cast<int16_t>(list_item<int32_t>(d.chosen));
  if (const auto r = tourn_get(s().edit.number)) {
    s().edit = *r;
    s().found = 1;
    return 1;
  }
  s().edit.number = 0;
  return 0;
}

// ---------------------------------------------------------------- key form

int number_lookup_in_edit(const FieldEntry&, const char*) {
  // The typed text is ignored: the list shows all existing tournaments, whatever has been entered
  // so far.
  return choose_tournament();
}

// An existing number loads its record and sets found to 1. A free number within range leaves a
// blank record holding just that number, which key_done later offers to add.
int number_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, number_lookup_in_edit);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  if (n < 1 || n > kTournamentCount) {
    show_error(AppError::kBadTournamentNumber);
    return 0;
  }
  if (const auto r = tourn_get(static_cast<int>(n))) {
    s().edit = *r;
    s().found = 1;
  } else {
    s().edit = TournamentRecord{};
    s().edit.number = static_cast<int16_t>(n);
  }
  return 1;
}

// Empties the edit copy but answers the number it held before, so 0 tells the caller that there
// was nothing to clear.
int key_reset() {
  const int held = s().edit.number;
  s().edit = TournamentRecord{};
  return held;
}

int key_lookup(const FieldEntry&, int) {
  return choose_tournament();
}

// Only a number that was not found gets as far as the question. Answer 2 is Y, counting the keys
// Esc, N, Y from 0; any other answer adds nothing.
int key_done(const FieldEntry&) {
  if (s().edit.number == 0 || s().found != 0) return 0;
  if (ask("Add NEW Tournament (Y/N) ?", "\33NY") != 2) return 0;
  // The mark has to be taken before the add, so that the general error is weighed against reports
  // made during the add itself.
  const ReportMark mark;
  if (tourn_add(s().edit) == 0) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return 0;
  }
  s().found = 2;
  return 2;
}

// ---------------------------------------------------------------- detail form

int title_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  store_text(s().edit.title, std::string_view(text).substr(0, 40));
  return 1;
}

// Serves all three date rows: e.data decides which date is written. The copy is sizeof(PackedDate)
// bytes long, so a row using this handler must point at a PackedDate. A zero or unknown date
// leaves the field as it was.
int date_handler(const FieldEntry& e, int) {
  const PackedDate d = edit_date(e);
  if (d == 0 || d == kUnknownValue) return 0;
  std::memcpy(e.data, &d, sizeof d);
  return 1;
}

// A number typed into a field, or -1 when nothing was typed.
long typed_number(const FieldEntry& e) {
  // The -1 falls below every caller's lower limit, so an abandoned entry is turned away by the
  // same range check as a bad number.
  const char* text = edit_text(e);
  return text == nullptr ? -1 : decimal_value(text);
}

int max_age_handler(const FieldEntry& e, int) {
  const long v = typed_number(e);
  if (v < 0 || v > 99) return 0;
  s().edit.max_age = static_cast<int16_t>(v);
  // The age typed last wins and a conflicting limit is dropped. With a minimum of 18, typing a
  // maximum of 16 sets the minimum to 0, which means none.
  if (s().edit.min_age != 0 && s().edit.min_age > s().edit.max_age) s().edit.min_age = 0;
  return 1;
}

int min_age_handler(const FieldEntry& e, int) {
  const long v = typed_number(e);
  if (v < 0 || v > 99) return 0;
  s().edit.min_age = static_cast<int16_t>(v);
  // The mirror case: with a maximum of 16, typing a minimum of 18 clears the maximum. A maximum of
  // 0 is no limit, so it never conflicts.
  if (s().edit.max_age != 0 && s().edit.max_age < s().edit.min_age) s().edit.max_age = 0;
  return 1;
}

// A value outside 0 to 9, or no entry, keeps the old group yet still answers 1, unlike the age
// handlers, which answer 0.
int group_handler(const FieldEntry& e, int) {
  const long v = typed_number(e);
  if (v >= 0 && v <= 9) s().edit.group = static_cast<int16_t>(v);
  return 1;
}

int state_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  // Tested before is_state_code, since a leading 0 is the request to clear the state and not a
  // code to be checked.
  if (text[0] == '0') {
    std::memset(s().edit.state, 0, sizeof s().edit.state);
    return 1;
  }
  if (!is_state_code(text)) return 0;
  store_text(s().edit.state, text);
  return 1;
}

// Answers 1 only after a completed deletion; a declined question or a failed delete answers 0 and
// keeps the edit copy.
int delete_tournament(const FieldEntry&, int) {
  if (ask("Delete Tournament (Y/N) ?", "\33NY") != 2) return 0;
  const bool shown = open_popup(BoxEntry{14, 12, 47, 3 | kFrame}) != 0;
  if (shown) {
    put_text(16, 13, "Please wait, Deleting Tournament...");
    // Puts the notice on the display now, because the deletion runs before control returns to the
    // form.
    screen_present();
  }
  const ReportMark mark;
  const bool deleted = tourn_delete(s().edit);
  // Closed before any error is shown, and only if it was opened, so that no other pop-up is closed
  // by mistake.
  if (shown) close_popup();
  if (!deleted) {
    show_unreported_error(AppError::kUndefinedError, mark);
    return 0;
  }
  s().edit = TournamentRecord{};
  return 1;
}

constexpr ScreenKey kDetailKeys[] = {
    {key::CtrlF10, delete_tournament, "delete the tournament, its events and venues"},
    {},
};

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, kTitle},
    {13, 6, "No       Title"},
    {4, 7, "Tourn."},
    {4, 10, "Start Date"},
    {4, 11, "End Date"},
    {4, 12, "Max Age"},
    {4, 13, "Min Age"},
    {4, 14, "Age by Date"},
    {4, 15, "Group"},
    {4, 16, "State"},
    {44, 10, "Players"},
    {44, 11, "Entries"},
    {44, 12, "Events"},
    {44, 13, "Matches"},
    {44, 14, "Remaining"},
    {0, 0, nullptr},
};

// One box can span several fields: the one at 18,10 is seven rows high and covers rows 10 to 16,
// from the start date to the state, and the one at 57,10 covers the five counts in rows 10 to 14.
constexpr BoxEntry kBoxes[] = {
    {13, 7, 2, 1},
    {17, 7, 40, 1},
    {18, 10, 8, 7},
    {57, 10, 5, 5},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

// Built from a temporary screen that is gone once the statement ends, so the data pointers in this
// copy must not be followed.
const FormTableRegistration k_help_kKeyForm("tourn_screen kKeyForm", table_copy(TournScreen{}.key_form));
const FormTableRegistration k_help_kDetailForm("tourn_screen kDetailForm", table_copy(TournScreen{}.detail_form));
// clang-format on

// Opens the current tournament's venue file and loads its event headers;
// when either fails, says so and leaves no tournament current.
bool open_current_files() {
  const int n = tourn_current();
  // Damage is refused before the files are taken in.
  if (judge_tournament_files(data_dir(), n) && venue_open(n) && event_load_all()) return true;
  venue_close();
  event_forget_all();
  ask("ERROR: Missing data files !");
  tourn_clear_current();
  set_header_title("", false);
  return false;
}

// The chosen tournament (the edit copy) becomes current.
bool make_chosen_current() {
  // With tournament 3 current and 5 chosen, 3 is saved with its elapsed time first, because the
  // working seconds are overwritten further down. A failed save is reported but does not stop the
  // change.
  if (tourn_current() != 0 && tourn_current() != s().edit.number) {
    tourn_working().work_seconds = working_seconds();
    const ReportMark mark;
    if (!tourn_save(-1, 0, &tourn_working()))
      show_unreported_error(AppError::kUndefinedError, mark);
  } else if (tourn_current() == s().edit.number) {
    // Choosing the current tournament again keeps the time run up since it
    // was last saved.
    s().edit.work_seconds = working_seconds();
  }
  if (!tourn_make_current(s().edit)) {
    set_header_title("", false);
    return false;
  }
  // The time count carries on from the chosen tournament's stored value, so this must come after
  // the old count has been read.
  set_working_seconds(s().edit.work_seconds);
  return open_current_files();
}

}  // namespace

int tournament_screen() {
  TournScreen screen;
  // Declared after screen, so it is destroyed first and the registered state never outlives the
  // object it refers to.
  const OpenScreen<TournScreen> open(screen);
  draw_screen(kLayout);
  while (select_form(s().key_form, &s().found, key_reset, key_lookup, key_done) == 1) {
    // Filled in before the tournament becomes current, so that the record made current already has
    // it. A start date of 5 March 2024 gives 31 December 2024; without a start date the current
    // year is used.
    if (s().edit.age_date == 0) {
      s().edit.age_date = s().edit.start_date != 0
                              ? make_date(date_year(s().edit.start_date), 12, 31)
                              : end_of_this_year();
    }
    if (make_chosen_current()) {
      update_header();
      show_fields(s().key_form);
      const ScreenKeysInHelp keys(kDetailKeys);
      if (edit_form(s().detail_form, screen_keys<kDetailKeys>) == 1) {
        s().edit.work_seconds = working_seconds();
        const ReportMark mark;
        if (!tourn_save(-1, 0, &s().edit)) show_unreported_error(AppError::kUndefinedError, mark);
        // The working copy takes the edits even when the save failed, and the header update below
        // then shows the new title.
        tourn_working() = s().edit;
      }
    }
    update_header();
    s().edit = TournamentRecord{};
    show_fields(s().detail_form);
  }
  // A failure here leaves no tournament current, so the header is updated only afterwards.
  if (tourn_current() != 0) open_current_files();
  update_header();
  s().edit = TournamentRecord{};
  return 1;
}

}  // namespace kv
