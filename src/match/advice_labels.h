// Advice labels: for every player of the current tournament in a range of
// names, the player's earliest scheduled, unplayed match over all events,
// printed as a pair of labels side by side (the match advice and a mailing
// label). A check run counts the labels without printing and warns of
// matches that still lack a date or a time.
#pragma once

#include <string>
#include <vector>

#include "print/list_page.h"

namespace kv {

// The main-menu entry "Print Advice Labels": 0 at once (with "No
// Tournament selected") when none is current, else 1 when the user leaves
// with Esc.
int advice_label_screen();

// The two labels of one player: the match advice (or the notice that the
// player is not required) on the left, the mailing label on the right.
struct LabelPair {
  std::vector<std::string> left, right;
};

// The label pair of a player; false when the player gets none (no
// further match in any event). In a check run a next match without a date
// or a time is warned of; *ended is set when the user ends the run there.
bool advice_label(int player, bool check, LabelPair& out, bool* ended = nullptr);

// Prints (or, with check, counts) the labels of the players whose last
// names lie from start to end (end empty: start's range); the number of
// label pairs, -1 when the run was ended, the job could not start or the
// user stopped it.
int advice_labels(const std::string& start, const std::string& end, bool check,
                  PrintJobStart job = nullptr);

}  // namespace kv
