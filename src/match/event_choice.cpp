#include "match/event_choice.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"

namespace kv {

namespace {

void copy_name(char (&dst)[kEventNameWidth + 1], const char* src) {
  store_text(dst, std::string_view(src, strnlen(src, kEventNameWidth)));
}

int event_filter(const EventRecord& e, int fic) {
  if (fic != 0) return (e.status & kStatusFic) != 0;
  return event_is_drawn(e) ? 1 : 0;
}

}  // namespace

int choose_match_event(int n, bool fic, EventChoice& out) {
  if (n < 1 || n > kEventCount) return kBadEventNumber;
  EventRecord e;
  e.number = static_cast<int16_t>(n);
  if (event_get(e) == 0) return kNoSuchEvent;
  if (!event_is_drawn(e)) return kNotDrawn;
  if (fic && (e.status & kStatusFic) == 0) return kNoFic;
  out = EventChoice{};
  if (event_load_draw(e, out.draw) == 0) return kUndefinedError;
  out.event = e;
  out.fic = fic;
  std::snprintf(out.text, sizeof out.text, fic ? "F%2u" : "%3u", static_cast<unsigned>(n));
  copy_name(out.name1, fic ? e.fic_name1 : e.name1);
  copy_name(out.name2, fic ? e.fic_name2 : e.name2);
  return kOk;
}

int event_field_number(const char* text, bool& fic) {
  fic = text[0] == 'F' || text[0] == 'f';
  return static_cast<int>(decimal_value(fic ? text + 1 : text));
}

int pick_match_event(const char* typed) {
  return pick_event(typed, event_filter, 4);
}

}  // namespace kv
