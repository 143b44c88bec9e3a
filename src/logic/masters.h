// The Masters draw: the best entries are placed straight into a later round
// of the knockout tree (8 of a doubles event, 16 of a singles event) and
// everybody else plays one or two qualifying rounds to reach them.
#pragma once

#include <span>
#include <string_view>

#include "data/entry_record.h"
#include "logic/draw_random.h"
#include "logic/knockout.h"

namespace kv {

inline constexpr std::string_view kMastersDoublesSizeMessage =
    "Masters Must have 17 to 40 entries for Doubles";
inline constexpr std::string_view kMastersSinglesSizeMessage =
    "Masters Must have 33 to 80 entries for Singles";
inline constexpr std::string_view kMastersTypeMessage =
    "Must be Singles or Doubles for Masters draw";
inline constexpr std::string_view kMastersSeedsQuestion =
    "Incorrect Number of Seeds! Continue (Y/N)";

// The shape of a Masters draw for an event type ('S' or 'D') and entry
// count: tree lines, the qualifying places the tree holds (entries plus
// byes), the SeedTable whose places name the seed level, and the number of
// seed places. lines is 0 when the event cannot be drawn as Masters.
struct MastersShape {
  int lines = 0;
  int capacity = 0;
  int table_size = 0;
  int seed_places = 0;
};
MastersShape masters_shape(char event_type, int entries);

// The Masters draw of an event of the given type. The list is sorted by
// seed, its seeds renumbered and its unseeded part shuffled; the seed
// places are filled with the seeds first and then with unseeded entries.
KnockoutDraw draw_masters(std::span<EntryRecord> list, char event_type, int seed_mode,
                          DrawRandom& rng, const DrawQuestion& confirm);

// The Masters engine: draw_masters under the common engine contract.
DrawOutcome masters_engine(const DrawInput& in);

}  // namespace kv
