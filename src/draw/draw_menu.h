// The "Draw Events" screen: the director chooses an event of the current
// tournament and draws it, adds or removes its feed-in consolation draw,
// undraws it or edits the draw by hand.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/match_counts.h"

namespace kv {

// The main menu's "Draw  Events" item. Refuses with "No Tournament selected"
// while none is current (answers 0); otherwise runs the screen until the
// user leaves it and answers 1, so the caller redraws its own screen.
int run_draw_menu();

// The entry list handed to the engines, rebuilt from an event's stored draw
// area: the entry records of an undrawn event, the group players of a round
// robin draw, the placed entries of a knockout-style draw. Room is made for
// one entry more than the event has; ok only when exactly its entries were
// found.
struct EntryListBuild {
  std::vector<EntryRecord> list;
  bool ok = false;
  int places_left = 0;  // places of the entries + 1 not filled
  int unexamined = 0;   // stored records not looked at
};
EntryListBuild build_entry_list(const EventRecord& event, const DrawData& draw);

// The filters of the screen's event list: events with at least 2 entries,
// and of those the ones not drawn yet. `which` is 0 for the event itself, 1
// for its consolation draw (never listed here).
int list_drawable_event(const EventRecord& event, int which);
int list_undrawn_event(const EventRecord& event, int which);

}  // namespace kv
