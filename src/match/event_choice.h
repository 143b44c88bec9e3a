// The event field of the match screens (allocation and results): an event
// chosen by its number, or its FIC by "F" and the number, with its draw
// loaded, and the event list that offers the drawn events and the FICs.
#pragma once

#include "data/event_file.h"
#include "ui/form.h"

namespace kv {

constexpr int kEventNameWidth = 25;

struct EventChoice {
  EventRecord event;
  DrawData draw;
  bool fic = false;
  char text[4] = {};                     // as the field shows it: "%3u", or "F%2u" for the FIC
  char name1[kEventNameWidth + 1] = {};  // the main draw's or the FIC's name lines
  char name2[kEventNameWidth + 1] = {};
};

// Loads event n (its FIC when fic) into out: kOk, or the AppError the
// user is shown (a bad number, no such event, not drawn, no FIC, or
// kUndefinedError when the draw cannot be read).
[[nodiscard]] AppError choose_match_event(int n, bool fic, EventChoice& out);

// The number typed into the event field; fic is set by a leading "F".
int event_field_number(const char* text, bool& fic);

// The event list for the event field: 0 when nothing was chosen, else the
// event number, plus kFicItem for a FIC line.
int pick_match_event(const char* typed);

// How a screen makes event n (its FIC when fic) its current one: kOk or
// the AppError to show.
using ChooseEvent = AppError (*)(int n, bool fic);
// The event list offered with `typed`; a chosen line is made current by
// choose, an error shown. 1 when an event was chosen.
int pick_event_for(ChooseEvent choose, const char* typed);
// The event field's edit (F2 through lookup): the typed number made current
// by choose, an error shown. 1 when an event was chosen.
int edit_event_for(ChooseEvent choose, const FieldEntry& e, TextLookup lookup);

}  // namespace kv
