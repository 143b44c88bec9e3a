/*
 * Lets the user choose a day of play and a venue, keeping the numbers, the field texts and the
 * texts beside them in step. The form's handlers are static and get only a field entry, so each
 * field's data points at a Text whose owner leads back to the object. take_day and take_venue
 * check a number before adopting it, whether it was typed or picked. select runs the form until
 * field_done sees the venue field accepted with a day already there. No day can be taken while the
 * tournament has no start date.
 */
#include "match/day_venue.h"

#include <string_view>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "print/list_page.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"

namespace kv {

namespace {

constexpr int kLargestDay = 99;
constexpr std::string_view kAllVenues = "** ALL VENUES **";

}  // namespace

// What the two fields take: every choice copies its fields from here and
// puts them where its screen has them.
// clang-format off
const FieldEntry DayVenueChoice::kFields[] = {
    {day_field,   nullptr, 0, 0, 2, ff::Digits, "The day, 1 to 99, counted from the tournament's first day"},
    {venue_field, nullptr, 0, 0, 2, ff::Digits, "The venue's number; empty or 0 for every venue; F2 lists them"},
    {nullptr,     nullptr, 0, 0, 0, 0},
};
// clang-format on
const FormTableRegistration k_help_kFields("day and venue fields", DayVenueChoice::kFields);

DayVenueChoice::DayVenueChoice(const DayVenueSpots& at) {
  // The handlers follow this pointer from the entry they are given, so it must be set before the
  // form runs.
  day_text_.owner = venue_text_.owner = this;
  fields_[0] = kFields[0];
  fields_[0].data = &day_text_;
  fields_[0].column = at.day_column;
  fields_[0].row = at.day_row;
  fields_[1] = kFields[1];
  fields_[1].data = &venue_text_;
  fields_[1].column = at.venue_column;
  fields_[1].row = at.venue_row;
  fields_[2] = FieldEntry{};
  // These entries have no handler: they only display the weekday, the date and the venue's name. A
  // blank entry ends each table.
  shown_[0] = FieldEntry{nullptr, weekday_, at.weekday_column, at.day_row, 3, 0};
  shown_[1] = FieldEntry{nullptr, date_, at.date_column, at.day_row, 8, 0};
  shown_[2] = FieldEntry{nullptr, venue_name_, at.name_column, at.venue_row, 25, 0};
  shown_[3] = FieldEntry{};
  clear();
}

PackedDate DayVenueChoice::date() const {
  const PackedDate first = tourn_working().start_date;
  // Day 1 is the start date itself, hence the day less one. A date of 0 means no day is chosen or
  // the start date is missing.
  return day_ == 0 || first == 0 ? PackedDate{0} : add_days(first, day_ - 1);
}

void DayVenueChoice::clear() {
  day_ = 0;
  day_text_.text[0] = 0;
  weekday_[0] = 0;
  date_[0] = 0;
  show_venue(0);
  chosen_ = 0;
}

void DayVenueChoice::show_venue(int v) {
  venue_ = v;
  if (v == 0) {
    venue_text_.text[0] = 0;
    store_text(venue_name_, kAllVenues);
    return;
  }
  VenueRecord r;
  r.number = static_cast<int16_t>(v);
  // The number is padded to the field's two places, so venue 7 reads " 7". A venue that cannot be
  // read keeps its number and shows an empty name.
  store_text(venue_text_.text, text_printf("%2d", v));
  store_text(venue_name_, venue_get(r) != 0 ? stored_text(r.name, sizeof r.name) : "");
}

void DayVenueChoice::show_shown() const {
  show_fields(shown_);
}

void DayVenueChoice::show() const {
  show_fields(fields_);
  show_shown();
}

// Both refusals come before the first assignment, so a refused day leaves the earlier day and its
// texts intact. Nothing is drawn here; day_field redraws the texts after a success.
bool DayVenueChoice::take_day(long n) {
  if (n < 1 || n > kLargestDay) {
    show_error(AppError::kFieldInvalid);
    return false;
  }
  const PackedDate first = tourn_working().start_date;
  if (first == 0) {
    // Days count from the tournament's first day; without one there is none.
    show_error(AppError::kInvalidDate);
    return false;
  }
  day_ = static_cast<int>(n);
  const PackedDate d = add_days(first, day_ - 1);
  store_text(day_text_.text, text_printf("%2d", day_));
  store_text(weekday_, day_name(d));
  store_text(date_, date_text(d));
  return true;
}

int DayVenueChoice::day_field(const FieldEntry& e, int) {
  DayVenueChoice& c = owner(e);
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  if (!c.take_day(decimal_value(text))) return 0;
  c.show_shown();
  return 1;
}

// Takes venue n: 1, or 0 when it is refused (a number not stored keeps the
// venue chosen before).
int DayVenueChoice::take_venue(long n) {
  if (n > kVenueCount) {
    show_error(AppError::kBadVenueNumber);
    return 0;
  }
  VenueRecord r;
  r.number = static_cast<int16_t>(n);
  // Zero skips the lookup because it stands for every venue. On a refusal the texts are rebuilt
  // from the venue still held.
  if (n != 0 && venue_get(r) == 0) {
    show_venue(venue_);
    show_shown();
    return 0;
  }
  show_venue(static_cast<int>(n));
  show_shown();
  return 1;
}

int DayVenueChoice::venue_picked() {
  const int n = pick_venue();
  // A pick of 0 means nothing was picked; passed on, it would be taken as every venue and drop the
  // current choice.
  return n != 0 ? take_venue(n) : 0;
}

int DayVenueChoice::venue_text_lookup(const FieldEntry& e, const char*) {
  return owner(e).venue_picked();
}

int DayVenueChoice::venue_field(const FieldEntry& e, int) {
  DayVenueChoice& c = owner(e);
  const char* text = edit_text(e, venue_text_lookup);
  if (text == nullptr) return 0;
  return c.take_venue(decimal_value(text));
}

int DayVenueChoice::form_lookup(const FieldEntry& e, int) {
  DayVenueChoice& c = owner(e);
  if (e.data != &c.venue_text_) {
    show_error(AppError::kInvalidKey);
    return 0;
  }
  return c.venue_picked();
}

// The form ends once a day is there and the venue field accepted.
int DayVenueChoice::field_done(const FieldEntry& e) {
  DayVenueChoice& c = owner(e);
  // Accepting the venue before any day is given does not end the form, and neither does accepting
  // the day alone.
  if (e.data == &c.venue_text_ && c.day_ != 0) c.chosen_ = 1;
  return 1;
}

bool DayVenueChoice::select() {
  // select_form watches this flag through its address, so a 1 left from an earlier run must be
  // cleared before the form starts.
  chosen_ = 0;
  const bool chosen = select_form(fields_, &chosen_, nullptr, form_lookup, field_done) == 1;
  chosen_ = 0;
  return chosen;
}

}  // namespace kv
