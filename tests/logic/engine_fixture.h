// What the tests of the main draw engines (knockout, sections, round robin)
// build their draws from: a coin that answers from a script and an entry
// list with given seeds; and the figures a made draw gives its event, to
// compare whole.
#pragma once

#include <deque>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "data/entry_record.h"
#include "logic/draw_engines.h"

namespace kv::test {

// A coin that answers from a script (tails once it runs out).
struct ScriptedCoin {
  std::deque<int> script;
  int tosses = 0;
  int operator()() {
    ++tosses;
    if (script.empty()) return 0;
    const int c = script.front();
    script.pop_front();
    return c;
  }
};

// Entries of players 100, 101, ... with the seeds given (0: unseeded).
inline std::vector<EntryRecord> entries(std::initializer_list<int> seeds) {
  std::vector<EntryRecord> list;
  int16_t player = 100;
  for (int s : seeds) list.push_back({player++, 0, static_cast<int16_t>(s)});
  return list;
}

// A drawn event as stored, with a FIC and match counts of its own, for an
// engine to draw again: what its outcome keeps, clears and moves shows.
inline EventRecord stored_event() {
  EventRecord e;
  e.status = 0x12;
  e.group_size = 4;
  e.fic_count = 9;
  e.fic_size = 32;
  e.fic_entries = 8;
  e.fic_draw_size = 16;
  e.fic_matches = 7;
  e.fic_unplayed = 5;
  e.fic_kind = 2;
  e.main_matches = 3;
  e.main_unplayed = 2;
  e.main_size = 6;
  e.main_count = 12;
  return e;
}

// The tournament's match totals (matches, unplayed) after the outcome moves
// them from the given ones.
inline std::pair<int, int> totals_after(const DrawOutcome& out, uint16_t matches,
                                        uint16_t unplayed) {
  move_tourn_totals(out.change, matches, unplayed);
  return {matches, unplayed};
}

// The figures of a made main draw, as its event record takes them.
struct DrawFigures {
  int draw_kind = 0;
  int draw_size = 0;
  int group_size = 0;
  int seeds = 0;
  int entries = 0;
  int matches = 0;
  int unplayed = 0;
  int main_count = 0;
  int main_size = 0;
  bool operator==(const DrawFigures&) const = default;
};

inline DrawFigures figures_of(const MainDraw& d) {
  return {d.draw_kind,    d.draw_size,     d.group_size, d.seeds,    d.entries,
          d.main_matches, d.main_unplayed, d.main_count, d.main_size};
}

inline std::ostream& operator<<(std::ostream& os, const DrawFigures& f) {
  return os << "kind " << f.draw_kind << ", size " << f.draw_size << ", groups of " << f.group_size
            << ", seeds " << f.seeds << ", entries " << f.entries << ", matches " << f.matches
            << " (" << f.unplayed << " unplayed), " << f.main_count << " records of "
            << f.main_size;
}

}  // namespace kv::test
