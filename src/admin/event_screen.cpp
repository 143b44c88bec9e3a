// The event details screen: its layout, the event form and the limit form
// with their handlers and callbacks.

#include "admin/event_screen.h"

#include <cstring>
#include <string_view>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/event_file.h"
#include "data/tourn_file.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Runs a two-stage dialogue over one shared edit record. event_screen opens an EventScreen, which
// s() then hands to the handlers and callbacks, and loops: select_form picks an event or creates
// one, then edit_form takes the names and the entry limit. Field handlers check typed text and
// store it in the edit copy, so what the user types there reaches the disk only through event_add
// or event_save_header. The limit form works on the same copy, from a key pressed during the
// second stage.
int sex_handler(const FieldEntry&, int);
int age_handler(const FieldEntry&, int);
int number_handler(const FieldEntry&, int);
int type_handler(const FieldEntry&, int);
int text_handler(const FieldEntry&, int);
int max_entries_handler(const FieldEntry&, int);

// The edit copy and the found flag (the result word of select_form): 1 an
// existing event was chosen or the limits were confirmed, 2 a new event
// was created.
struct EventScreen {
  // Needed because declaring the deleted copy constructor stops the compiler from supplying a
  // default one.
  EventScreen() = default;
  EventScreen(const EventScreen&) = delete;  // the tables point into it
  EventScreen& operator=(const EventScreen&) = delete;

  // Both tables below hold addresses inside this record. Assigning a whole record to it keeps
  // those addresses valid, so choosing or clearing an event needs no change to the tables.
  EventRecord edit;
  int found = 0;

  // clang-format off
  FieldEntry limit_form[4] = {
      {sex_handler, edit.sex,      23, 7, 1, 0x4001, "The sex: F, M or X (mixed); H (any) for doubles"},
      {age_handler, &edit.max_age, 28, 7, 2, 0x0804, "The oldest age allowed, 0 to 99 (0: none)"},
      {age_handler, &edit.min_age, 32, 7, 2, 0x0804, "The youngest age allowed, 0 to 99 (0: none)"},
      {nullptr,     nullptr,         0,  0, 0, 0},
  };
  // The order matters: kDetailStart is an index into this table and must keep pointing at name1,
  // after the number, type, sex and two age entries.
  FieldEntry form[20] = {
      {number_handler,      &edit.number,        13, 7,  2,  0x4404, "The event's number, 1 to 64; a new number adds it. F2 lists them"},
      {type_handler,        edit.type,           18, 7,  1,  0x4001, "S for singles or D for doubles"},
      {sex_handler,         edit.sex,            23, 7,  1,  0x4001, "The sex: F, M or X (mixed); H (any) for doubles"},
      {age_handler,         &edit.max_age,       28, 7,  2,  0x0804, "The oldest age allowed, 0 to 99 (0: none)"},
      {age_handler,         &edit.min_age,       32, 7,  2,  0x0804, "The youngest age allowed, 0 to 99 (0: none)"},
      {text_handler,        edit.name1,          13, 10, 25, 0x001F, "The event's name, first line"},
      {text_handler,        edit.abbrev,         40, 10, 6,  0x001F, "The event's abbreviation, up to 6 characters, on the sheets"},
      {max_entries_handler, &edit.max_entries,   52, 10, 4,  0x0404, "The most entries taken, 0 for no limit"},
      {text_handler,        edit.name2,          13, 11, 25, 0x001F, "The event's name, second line"},
      {text_handler,        edit.fic_name1,      13, 13, 25, 0x001F, "The feed-in consolation's name, first line"},
      {text_handler,        edit.fic_abbrev,     40, 13, 6,  0x001D, "The feed-in consolation's abbreviation, up to 6 characters"},
      {text_handler,        edit.fic_name2,      13, 14, 25, 0x001F, "The feed-in consolation's name, second line"},
      {nullptr,             &edit.draw_size,     13, 17, 4,  0x0404},
      {nullptr,             &edit.seeds,         19, 17, 3,  0x0404},
      {nullptr,             &edit.main_matches,  25, 17, 5,  0x0404},
      {nullptr,             &edit.main_unplayed, 34, 17, 5,  0x0404},
      {nullptr,             &edit.fic_draw_size, 13, 18, 4,  0x0404},
      {nullptr,             &edit.fic_matches,   25, 18, 5,  0x0404},
      {nullptr,             &edit.fic_unplayed,  34, 18, 5,  0x0404},
      {nullptr,             nullptr,               0,  0,  0,  0},
  };
  // clang-format on
};

EventScreen& s() {
  return OpenScreen<EventScreen>::state();
}

// The list kind of the event screen's lists.
constexpr int kEventListKind = 5;

// A type that is still blank counts as not doubles, so sex H is refused until D has been stored.
bool is_doubles() {
  return s().edit.type[0] == 'D';
}

// Fills the edit copy from event n; true when the event exists.
bool choose_event(int n) {
  // Reads into a separate record, so a number that is not on file leaves the edit copy as it was.
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) return false;
  s().edit = e;
  s().found = 1;
  return true;
}

// A number typed into a field, or -1 when nothing was typed.
long typed_number(const FieldEntry& e) {
  // decimal_value never gives a negative number, so -1 cannot be mistaken for an entry. Text
  // without leading digits gives 0.
  const char* text = edit_text(e);
  return text == nullptr ? -1 : decimal_value(text);
}

// ---------------------------------------------------------------- handlers

int number_lookup_in_edit(const FieldEntry&, const char* typed) {
  const int item = pick_event(typed, nullptr, kEventListKind);
  // The remainder leaves event numbers 1 to 64 unchanged. The item for a consolation has kFicItem
  // added to the event number.
  return item != 0 && choose_event(item % 128) ? 1 : 0;
}

int number_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, number_lookup_in_edit);
  if (text == nullptr) return 0;
  const long n = decimal_value(text);
  // Text without leading digits arrives here as 0 and is refused like 65.
  if (n < 1 || n > kEventCount) {
    show_error(AppError::kBadEventNumber);
    return 0;
  }
  // For a number not on file only the number is set; event_done adds the event later, from the
  // youngest age field.
  if (!choose_event(static_cast<int>(n))) s().edit.number = static_cast<int16_t>(n);
  return 1;
}

int type_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  if (std::strcmp(text, "D") != 0 && std::strcmp(text, "S") != 0) {
    show_message("Valid entry is D or S");
    return 0;
  }
  // Must come before the sex check below, because is_doubles reads the type just stored. Changing
  // D to S while the sex is H blanks the sex, and event_done then refuses to add the event until a
  // new one is entered.
  store_field_text(e.data, e.width, text);
  // "Any" sex belongs to doubles only.
  if (!is_doubles() && s().edit.sex[0] == 'H') std::memset(s().edit.sex, 0, sizeof s().edit.sex);
  return 1;
}

int sex_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  // This local s hides the function s() for the rest of the body; is_doubles still reaches the
  // shared state.
  const std::string_view s(text);
  if (s == "F" || s == "M" || s == "X" || (s == "H" && is_doubles())) {
    store_field_text(e.data, e.width, s);
    return 1;
  }
  show_message(is_doubles() ? "Valid entry is F, M, H or X" : "Valid entry is F, M or X");
  return 0;
}

int age_handler(const FieldEntry& e, int) {
  const long v = typed_number(e);
  // Refuses the -1 for no text too. The upper limit keeps the value within the uint8_t it is
  // stored in.
  if (v < 0 || v > 99) return 0;
  *static_cast<uint8_t*>(e.data) = static_cast<uint8_t>(v);
  return 1;
}

int text_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  // Writes width + 1 bytes, so an array tied to this handler needs that room: 26 for a name 25
  // wide.
  store_field_text(e.data, e.width, text);
  return 1;
}

int max_entries_handler(const FieldEntry& e, int) {
  const long v = typed_number(e);
  // 0 means no limit and is accepted, while a limit of 1 is refused.
  if (v < 0 || v == 1 || v > kMaxEntries) return 0;
  s().edit.max_entries = static_cast<uint16_t>(v);
  return 1;
}

bool ages_disagree() {
  // An age of 0 is no limit and never conflicts. Oldest 18 with youngest 21 disagrees; oldest 0
  // with youngest 21, or two equal ages, does not.
  return s().edit.max_age != 0 && s().edit.min_age != 0 && s().edit.max_age < s().edit.min_age;
}

bool is_min_age(const FieldEntry& e) {
  // Compares addresses, which works for both forms because their entries point at the same member.
  return e.data == &s().edit.min_age;
}

// ---------------------------------------------------------------- event form callbacks

int event_reset() {
  // Read first, since the next line overwrites the number that has to be returned.
  const int held = s().edit.number;
  s().edit = EventRecord{};
  return held;
}

int event_lookup(const FieldEntry& e, int) {
  if (e.data != &s().edit.number) return 0;
  // An empty text, unlike null, lets the user choose, and starts the list at event 1.
  const int item = pick_event("", nullptr, kEventListKind);
  return item != 0 && choose_event(item % 128) ? item : 0;
}

int event_done(const FieldEntry& e) {
  if (s().edit.number == 0) return 0;
  if (!is_min_age(e)) return 1;
  // These checks stand before event_add, so an event with a blank type or sex or conflicting ages
  // is never added from here.
  if (ages_disagree() || s().edit.type[0] == 0 || s().edit.sex[0] == 0) return 0;
  if (!event_add(s().edit)) return 0;
  s().found = 2;
  return 2;
}

void event_help() {
  // A null text makes the list one for looking only: it returns 0 and the edit copy stays
  // unchanged.
  pick_event(nullptr, nullptr, kEventListKind);
}

// ---------------------------------------------------------------- limit form

int limit_done(const FieldEntry& e) {
  // Confirming here writes nothing to disk; the new limits are saved with the names when edit_form
  // ends with 1.
  if (s().edit.number == 0) return 0;
  if (!is_min_age(e)) return 1;
  show_fields(s().limit_form);
  if (ages_disagree()) return 0;
  s().found = 1;
  return 1;
}

// ---------------------------------------------------------------- edit_form keys

int change_limits() {
  // The handlers write straight into the edit copy, so leaving the limit form with 0 has to put
  // the whole record back.
  const EventRecord kept = s().edit;
  if (select_form(s().limit_form, &s().found, nullptr, nullptr, limit_done, event_help) == 0) {
    s().edit = kept;
    show_fields(s().limit_form);
  }
  return 0;
}

int delete_event() {
  if (event_is_drawn(s().edit)) {
    show_error(AppError::kEventDrawn);
    return 0;
  }
  // Esc stands at position 0 in the string, N at 1 and Y at 2, so only 2 goes on to the delete.
  if (ask("Delete Event (Y/N) ? ", "\33NY") != 2) return 0;
  const ReportMark mark;
  const AppError r = event_delete(s().edit);
  if (r != AppError::kOk) {
    show_unreported_error(r, mark);
    return 0;
  }
  s().edit = EventRecord{};
  return 1;
}

int delete_fic() {
  if ((s().edit.status & kStatusFic) == 0) {
    show_error(AppError::kNoFic);
    return 0;
  }
  if (ask("Delete FIC (Y/N) ?", "\33NY") != 2) return 0;
  // event_delete_fic gets its own copy, so nothing it does to the record can disturb text typed
  // but not yet saved.
  EventRecord stored = s().edit;
  const ReportMark mark;
  const AppError r = event_delete_fic(stored);
  if (r != AppError::kOk) {
    show_unreported_error(r, mark);
    return 0;
  }
  // Only the FIC changed on disk: clear it here too and keep everything
  // else the user has typed so far.
  event_clear_fic(s().edit);
  std::memset(s().edit.fic_name1, 0, sizeof s().edit.fic_name1);
  std::memset(s().edit.fic_name2, 0, sizeof s().edit.fic_name2);
  std::memset(s().edit.fic_abbrev, 0, sizeof s().edit.fic_abbrev);
  return 0;
}

constexpr ScreenKey kDetailKeys[] = {
    {key::CtrlHome, [](const FieldEntry&, int) { return change_limits(); },
     "change the sex and the ages"},
    {key::CtrlF10,
     [](const FieldEntry& e, int) {
       // The field under the cursor, known by its address, decides which delete runs. Other fields
       // give -1, which differs from the 0 of a refused delete.
       if (e.data == s().edit.name1) return delete_event();
       if (e.data == s().edit.fic_name1) return delete_fic();
       return -1;
     },
     "on the first name line: delete the event; on the FIC's: delete the FIC"},
    {},
};

// ---------------------------------------------------------------- tables

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Event Details"},
    {13, 6, "No  Type  Sex  Max Min age"},
    {4, 7, "Event"},
    {15, 9, "Name"},
    {40, 9, "Abbrev."},
    {51, 9, "Max Ent."},
    {4, 10, "Main"},
    {4, 13, "FIC"},
    {13, 16, "Draw  Seeds  Matches Unplayed"},
    {4, 17, "Main"},
    {4, 18, "FIC"},
    {0, 0, nullptr},
};

// These positions repeat those in the form tables and must move with them. The 25 by 2 box at row
// 10, for example, covers name1 on row 10 and name2 on row 11.
constexpr BoxEntry kBoxes[] = {
    {13, 7, 2, 1},
    {18, 7, 2, 1},
    {23, 7, 2, 1},
    {28, 7, 2, 1},
    {32, 7, 2, 1},
    {13, 10, 25, 2},
    {40, 10, 6, 1},
    {52, 10, 4, 1},
    {13, 13, 25, 2},
    {40, 13, 6, 1},
    {13, 17, 30, 2},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

const FormTableRegistration k_help_kLimitForm("event_screen kLimitForm", table_copy(EventScreen{}.limit_form));
const FormTableRegistration k_help_kEventForm("event_screen kEventForm", table_copy(EventScreen{}.form));

// select_form runs from the first entry, edit_form from the main name.

constexpr int kDetailStart = 5;
// clang-format on

}  // namespace

int event_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  EventScreen screen;
  // Declared after screen, so it is destroyed first and never outlives the state it refers to.
  const OpenScreen<EventScreen> open(screen);
  draw_screen(kLayout);
  while (select_form(s().form, &s().found, event_reset, event_lookup, event_done, event_help) ==
         1) {
    const ScreenKeysInHelp keys(kDetailKeys);
    const ReportMark mark;
    // Starting at the main name leaves the number out of this stage; sex and ages are changed
    // through the limit form instead.
    if (edit_form(&s().form[kDetailStart], screen_keys<kDetailKeys>) == 1 &&
        !event_save_header(s().edit))
      show_unreported_error(AppError::kUndefinedError, mark);
    // Saved or not, the record is emptied so that the next pass starts without the last event's
    // values.
    s().edit = EventRecord{};
  }
  return 1;
}

}  // namespace kv
