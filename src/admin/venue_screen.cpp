// The venue details screen: its layout, the key form and the detail form
// with their handlers and callbacks.

#include "admin/venue_screen.h"

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/open_screen.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Declared ahead of VenueScreen because its form tables name these handlers, while their bodies
// need the complete type through s().
int number_handler(const FieldEntry&, int);
int text_handler(const FieldEntry&, int);

// The edit copy and the found flag (the result word of select_form): 1 an
// existing venue was chosen, 2 a new one was created.
struct VenueScreen {
  VenueScreen() = default;
  VenueScreen(const VenueScreen&) = delete;  // the tables point into it
  VenueScreen& operator=(const VenueScreen&) = delete;

  // Both forms edit this one record. A number of 0 means no venue is held, which venue_done()
  // relies on.
  VenueRecord edit;
  int found = 0;

  // clang-format off
  FieldEntry key_form[2] = {
      {number_handler, &edit.number, 13, 7, 2, 0x4404, "The venue's number, 1 to 40; a new number adds it. F2 lists them"},
      {nullptr,        nullptr,        0,  0, 0, 0},
  };
  // The two counter rows have no handler, so typing cannot store into them. The all-null row ends
  // the table.
  FieldEntry detail_form[10] = {
      {text_handler, edit.name,      13, 9,  25, 0x401F, "The venue's name (required)"},
      {text_handler, edit.abbrev,    40, 9,  6,  0x401F, "The venue's abbreviation, up to 6 characters (required), on the sheets"},
      {text_handler, edit.location,  13, 11, 40, 0x001F, "Where the venue is"},
      {text_handler, edit.address1,  13, 14, 25, 0x001F, "Address, first line"},
      {text_handler, edit.contact1,  40, 14, 16, 0x001F, "The first contact's phone"},
      {text_handler, edit.address2,  13, 15, 25, 0x001F, "Address, second line"},
      {text_handler, edit.contact2,  40, 15, 16, 0x001F, "The second contact's phone"},
      {nullptr,      &edit.matches,   13, 17, 5,  0x0404},
      {nullptr,      &edit.remaining, 13, 18, 5,  0x0404},
      {nullptr,      nullptr,           0,  0,  0,  0},
  };
  // clang-format on
};

// The handlers get no screen argument and reach the open VenueScreen through here, so they may run
// only after venue_screen() has made its OpenScreen object.
VenueScreen& s() {
  return OpenScreen<VenueScreen>::state();
}

// Reads into a local record first, so a failed venue_get() leaves both the edit copy and the found
// flag as they were.
bool choose_venue(int n) {
  VenueRecord v;
  v.number = static_cast<int16_t>(n);
  if (venue_get(v) == 0) return false;
  s().edit = v;
  s().found = 1;
  return true;
}

// ---------------------------------------------------------------- handlers

int number_lookup_in_edit(const FieldEntry&, const char*) {
  const int n = pick_venue();
  return n != 0 && choose_venue(n) ? 1 : 0;
}

int number_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e, number_lookup_in_edit);
  if (text == nullptr) return 0;
  // The range is checked on the long value, before the casts to int and int16_t could change it.
  const long n = decimal_value(text);
  if (n < 1 || n > kVenueCount) {
    show_error(AppError::kBadVenueNumber);
    return 0;
  }
  // A number without a venue is no error here: only the number goes into the edit copy, and
  // venue_done() creates the venue later.
  if (!choose_venue(static_cast<int>(n))) s().edit.number = static_cast<int16_t>(n);
  return 1;
}

int text_handler(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  store_field_text(e.data, e.width, text);
  return 1;
}

// ---------------------------------------------------------------- key form callbacks

int venue_reset_edit() {
  // The number is saved before the record is cleared, since it is the return value.
  const int held = s().edit.number;
  s().edit = VenueRecord{};
  return held;
}

int venue_lookup(const FieldEntry&, int) {
  const int n = pick_venue();
  return n != 0 && choose_venue(n) ? 1 : 0;
}

// A number of an unused slot creates the venue at once, with empty names.
int venue_done(const FieldEntry&) {
  // Nothing is to be created when no number is held or when choose_venue() already loaded an
  // existing venue.
  if (s().edit.number == 0 || s().found == 1) return 0;
  if (venue_add(s().edit) == 0) return 0;
  s().found = 2;
  return 2;
}

// ---------------------------------------------------------------- detail form keys

int delete_venue(const FieldEntry&, int) {
  if (s().edit.matches != 0) {
    show_message("Matches are Scheduled");
    return 0;
  }
  // Only the answer 2 goes on to delete; Y stands at index 2 of the key string, counting from 0.
  if (ask("Delete Venue (Y/N) ?", "\33NY") != 2) return 0;
  if (venue_delete(s().edit) == 0) return 0;
  s().edit = VenueRecord{};
  return 1;
}

// One table serves both the key handling and the help, so the two agree. The empty entry ends it.
constexpr ScreenKey kDetailKeys[] = {
    {key::CtrlF10, delete_venue, "delete the venue (not while it holds matches)"},
    {},
};

// Stores the names typed. The match counters are kept by allocation and
// results alone, so the stored ones are kept rather than the edit copy's.
void store_edit() {
  // Example: if the edit copy was loaded with 5 matches and the file now says 6, the 6 is written
  // back. A venue that can no longer be read is not written at all.
  VenueRecord stored;
  stored.number = s().edit.number;
  if (venue_get(stored) == 0) return;
  s().edit.matches = stored.matches;
  s().edit.remaining = stored.remaining;
  // The mark has to be taken before venue_update(), as the fallback message is given the state
  // from before the call.
  const ReportMark mark;
  if (venue_update(s().edit) == 0) show_unreported_error(AppError::kUndefinedError, mark);
}

// ---------------------------------------------------------------- tables

// clang-format off
const LabelEntry kLabels[] = {
    {6, 1, "Venue Details"},
    {4, 7, "Venue"},
    {4, 9, "Name"},
    {40, 8, "Abbrev."},
    {4, 11, "Location"},
    {4, 14, "Address"},
    {41, 13, "Phone Contact"},
    {4, 17, "Matches"},
    {4, 18, "Remain."},
    {0, 0, nullptr},
};

// Positions and widths repeat those of the form tables, so moving a field means changing both. The
// last number is the height: the box at 13, 14 is two rows high and covers address1 on row 14 and
// address2 on row 15.
constexpr BoxEntry kBoxes[] = {
    {13, 7, 2, 1},
    {13, 9, 25, 1},
    {40, 9, 6, 1},
    {13, 11, 40, 1},
    {13, 14, 25, 2},
    {40, 14, 16, 2},
    {13, 17, 5, 2},
    {0, 0, 0, 0},
};

const ScreenLayout kLayout{kLabels, kBoxes};

// The temporary VenueScreen is gone after this statement, so a pointer into its edit record must
// not be followed from a registered row.
const FormTableRegistration k_help_kKeyForm("venue_screen kKeyForm", table_copy(VenueScreen{}.key_form));
const FormTableRegistration k_help_kDetailForm("venue_screen kDetailForm", table_copy(VenueScreen{}.detail_form));
// clang-format on

}  // namespace

int venue_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  // Declared before the OpenScreen object and therefore destroyed after it, so the state outlives
  // its registration.
  VenueScreen screen;
  const OpenScreen<VenueScreen> open(screen);
  draw_screen(kLayout);
  while (select_form(s().key_form, &s().found, venue_reset_edit, venue_lookup, venue_done,
                     event_list_help) == 1) {
    const ScreenKeysInHelp keys(kDetailKeys);
    // Changes reach the file only when the form returns 1; with another result the edit copy is
    // dropped below.
    if (edit_form(s().detail_form, screen_keys<kDetailKeys>) == 1) store_edit();
    // Cleared before the fields are drawn again, so the detail form stands empty while the next
    // number is chosen.
    s().edit = VenueRecord{};
    show_fields(s().detail_form);
  }
  return 1;
}

}  // namespace kv
