/*
 * Turns what the user types or picks in the event field into an event number and a FIC flag. Both
 * go to the screen's own choose callback, which can use choose_match_event to check and load the
 * event. The pick and edit paths show the callback's error themselves and return 0, so a caller
 * only has to test for 1.
 */
#include "match/event_choice.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "ui/message.h"

namespace kv {

namespace {

// The length is bounded because a record's name may fill its whole width without a terminator.
void copy_name(char (&dst)[kEventNameWidth + 1], const char* src) {
  store_text(dst, std::string_view(src, strnlen(src, kEventNameWidth)));
}

int event_filter(const EventRecord& e, int fic) {
  if (fic != 0) return (e.status & kStatusFic) != 0;
  return event_is_drawn(e) ? 1 : 0;
}

}  // namespace

AppError choose_match_event(int n, bool fic, EventChoice& out) {
  if (n < 1 || n > kEventCount) return AppError::kBadEventNumber;
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (!event_get(e)) return AppError::kNoSuchEvent;
  if (!event_is_drawn(e)) return AppError::kNotDrawn;
  if (fic && (e.status & kStatusFic) == 0) return AppError::kNoFic;
  // The checks above leave out as it was; from here on a failed draw load leaves it reset.
  out = EventChoice{};
  if (!event_load_draw(e, out.draw)) return AppError::kUndefinedError;
  out.event = e;
  out.fic = fic;
  std::snprintf(out.text, sizeof out.text, fic ? "F%2u" : "%3u", static_cast<unsigned>(n));
  copy_name(out.name1, fic ? e.fic_name1 : e.name1);
  copy_name(out.name2, fic ? e.fic_name2 : e.name2);
  return AppError::kOk;
}

int event_field_number(const char* text, bool& fic) {
  fic = text[0] == 'F' || text[0] == 'f';
  return static_cast<int>(decimal_value(fic ? text + 1 : text));
}

int pick_match_event(const char* typed) {
  return pick_event(typed, event_filter, 4);
}

int pick_event_for(ChooseEvent choose, const char* typed) {
  const int item = pick_match_event(typed);
  if (item == 0) return 0;
  const ReportMark mark;
  // Undoes the list's coding: kFicItem + 7 becomes event 7 with fic true, plain 7 the main draw.
  const AppError r = choose(item % kFicItem, item >= kFicItem);
  if (r != AppError::kOk) show_unreported_error(r, mark);
  return r == AppError::kOk ? 1 : 0;
}

int edit_event_for(ChooseEvent choose, const FieldEntry& e, TextLookup lookup) {
  const char* text = edit_text(e, lookup);
  if (text == nullptr) return 0;
  bool fic = false;
  const int n = event_field_number(text, fic);  // sets fic
  const ReportMark mark;
  const AppError r = choose(n, fic);
  if (r != AppError::kOk) {
    show_unreported_error(r, mark);
    return 0;
  }
  return 1;
}

}  // namespace kv
