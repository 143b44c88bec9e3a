// Results of matches and what follows from them: the result stored in its
// knockout node or round robin match, the winner moved into the next round,
// the loser into the place that waits for "the loser of match m" (a FIC
// place, or a Compass or KEL section slot), the won, lost and played flags,
// and the unplayed counters of the event, the tournament and the match's
// venue.
//
// The result itself and its rules are in data/match_result.h.
//
// The work is done on the decoded draw (data/draw.h), so a
// refused change leaves nothing half done; store_result() writes the
// image and the counters as one change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/draw.h"
#include "data/draw_node.h"
#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/group_record.h"
#include "data/match_counts.h"
#include "data/match_result.h"

namespace kv {

// A match of the main draw (fic false) or of the FIC, by its number.
struct MatchKey {
  bool fic = false;
  int number = 0;
  bool operator==(const MatchKey&) const = default;
};

// Whether a result can be entered: kOk, kBadMatch (no such match),
// kNoMainResult (a side waits for a loser) or kNoPreviousResult (a
// side is empty). Round robin matches are always ready.
AppError match_ready(const Draw& m, const MatchKey& k);

struct MatchView {
  EntryRecord side[2];   // the first and the second position (or slot)
  int slot[2] = {0, 0};  // round robin: the slots; knockout 0
  int round = 0;         // knockout: the round; round robin: the group number
  bool played = false;
  int winner = -1;  // 0 or 1 when played
  MatchResult result{};
  int16_t venue = 0;
  uint16_t date = 0;
  uint16_t time = 0;
};
// What the results screen shows of a match; false when there is none.
bool match_view(const Draw& m, const MatchKey& k, MatchView& out);

enum class ResultAnswer {
  kStored,     // a new or changed result
  kUnchanged,  // the same result and winner as stored
  kErased,     // an empty result took a stored one away
  kNoResult,   // an empty result where none was stored
  kCantErase,  // erasing, or moving a loser whose place has played on
  kNotReady,   // a side is not there yet (or no such match)
};

struct ResultStep {
  ResultAnswer answer = ResultAnswer::kNoResult;
  MatchCountChange change;  // counters that move with it
};

// Enters result r with side `winner` (0 first, 1 second) as the winner
// into match k; an empty r erases. The image changes only for kStored and
// kErased.
ResultStep apply_result(Draw& m, const MatchKey& k, int winner, const MatchResult& r);

// The played matches other than k whose sides the result r with `winner`
// as the winner of k would change: a changed winner is carried into the
// later matches it had reached, the changed loser into the place that waits
// for him. Highest number first, the main draw before the FIC; empty when
// no played match changes (or the result would be refused).
std::vector<MatchKey> played_matches_changed_by(const Draw& m, const MatchKey& k, int winner,
                                                const MatchResult& r);

struct ResultWrite {
  ResultAnswer answer = ResultAnswer::kNoResult;
  bool written = true;  // false: the event could not be written; nothing changed
};
// apply_result on the event's loaded draw d, then, for a stored or erased
// result, the results flag of the part, and the event file, the
// tournament's totals and the venue's counters written as one change.
// After a failed write ev and d are as they were.
[[nodiscard]] ResultWrite store_result(EventRecord& ev, DrawData& d, const MatchKey& k, int winner,
                                       const MatchResult& r);

// The matches of the part that are ready to play (knockout) or every group
// match (round robin), highest number first for knockout, in group order
// for groups; only those without a result when `unplayed_only`.
std::vector<int> ready_matches(const Draw& m, bool fic, bool unplayed_only);

}  // namespace kv
