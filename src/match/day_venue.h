// The day of play and the venue a screen works on (the Order of Play, the
// Score Sheets): two fields, the day counted from the tournament's first
// (1 to 99, shown with its weekday and date) and the venue's number (empty
// or 0 for every venue, F2 lists them, shown with its name). Each screen
// says where they stand; what they take, refuse and show is this one piece.
#pragma once

#include "data/values.h"
#include "ui/field.h"

namespace kv {

// Where a screen shows the fields and the texts beside them.
struct DayVenueSpots {
  uint8_t day_column = 0, day_row = 0;
  uint8_t weekday_column = 0, date_column = 0;  // on the day's row
  uint8_t venue_column = 0, venue_row = 0;
  uint8_t name_column = 0;  // the venue's name, on the venue's row
};

class DayVenueChoice {
 public:
  explicit DayVenueChoice(const DayVenueSpots& spots);
  // The fields point into the object.
  DayVenueChoice(const DayVenueChoice&) = delete;
  DayVenueChoice& operator=(const DayVenueChoice&) = delete;

  // Runs the fields until a day is there and the venue field is taken
  // (true) or the user leaves with Esc (false).
  bool select();
  // Shows both fields and the texts beside them.
  void show() const;
  // Forgets the day and the venue (every venue).
  void clear();
  // Takes day n as if typed: false, with the message, when it is refused
  // (out of 1..99, or the tournament has no first day).
  bool take_day(long n);

  int day() const { return day_; }      // 0 while none is chosen
  int venue() const { return venue_; }  // 0: every venue
  PackedDate date() const;

  // The two fields as every choice copies them (the help check reads them).
  static const FieldEntry kFields[];

 private:
  // A field's text with the choice it belongs to: the field's data points
  // here, so the text is what the form shows and the handlers find the
  // choice from the entry they are given.
  struct Text {
    char text[3] = {};
    DayVenueChoice* owner = nullptr;
  };
  static DayVenueChoice& owner(const FieldEntry& e) { return *static_cast<Text*>(e.data)->owner; }
  static int day_field(const FieldEntry& e, int key);
  static int venue_field(const FieldEntry& e, int key);
  static int venue_text_lookup(const FieldEntry& e, const char* typed);
  static int form_lookup(const FieldEntry& e, int key);
  static int field_done(const FieldEntry& e);
  int take_venue(long n);
  int venue_picked();
  void show_venue(int v);
  void show_shown() const;

  Text day_text_, venue_text_;
  char weekday_[4] = {};
  char date_[9] = {};
  char venue_name_[27] = {};
  int day_ = 0;
  int venue_ = 0;
  int chosen_ = 0;
  FieldEntry fields_[3];
  FieldEntry shown_[4];
};

}  // namespace kv
