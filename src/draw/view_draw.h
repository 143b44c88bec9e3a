// View Draw: an event's draw on the screen, laid out by logic/bracket_layout
// part by part (the main draw, each Compass or KEL section, the FIC, each
// round robin group). A knockout part is a bracket in line-drawing
// characters, three rounds across (more on a wider terminal: the view
// takes the terminal's size and follows a resize), each match with its number, the
// winner, the score from the winner's side and, while unplayed, its day,
// time, venue and court; a group is its cross table, its standings and its
// matches. Cursor keys, Page Up and Down, Home and End move through the
// draw, Left and Right by a round, Tab to the next part; F finds a player
// by name, P lists a player's matches, and Enter on a match hands it to the
// caller.
#pragma once

#include "data/event_file.h"
#include "logic/bracket_layout.h"
#include "logic/progression.h"

namespace kv {

struct ViewDrawChoice {
  bool chosen = false;  // Enter on a match; false after Esc
  MatchKey key;
  bool ready = false;  // both sides are known: a result can be entered
};

// Where the view stands, kept between two showings of one event.
struct ViewDrawPlace {
  int part = 0;
  int top = 0;     // first row shown
  int cursor = 0;  // the cursor's row
  int first_column = 0;
  int column = 1;      // the round whose match the cursor is on
  int player = 0;      // the player found last
  bool shown = false;  // the view has been shown
};

// Shows event `event` of the current tournament (from the FIC when fic)
// until Esc or Enter on a match. Draws over the whole screen; the caller
// redraws its own. Nothing is chosen when the event is not drawn.
ViewDrawChoice view_draw(int event, bool fic = false, ViewDrawPlace* place = nullptr);

// The same over a draw already laid out (event e's): what view_draw runs.
ViewDrawChoice view_layout(const EventRecord& e, BracketLayout layout, ViewDrawPlace* place);

// What Enter on a match in the draw menu's View Draw opens: the shell puts
// in the match screens (Match Results for a match ready to play, else
// Match Allocation). Without one Enter does nothing there.
using ViewDrawOpener = void (*)(int event, const MatchKey& k, bool ready);
void set_view_draw_opener(ViewDrawOpener opener);

// The draw menu's "View Draw" on event `event`: the view, and after a match
// opened from it the view again where it was, until Esc.
void view_draw_screen(int event);

}  // namespace kv
