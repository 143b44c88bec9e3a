// The draw engines, one for each draw kind, under one contract.
//
// An engine is a pure function: from the event as stored, its entry list
// (or, for the FIC, the stored draw), the kind's argument, the configured
// seed mode and a random source it builds the new draw in memory and says
// how the event record and the match counters change. It never writes:
// the draw menu stores the outcome with event_save_draw_counted(), which
// moves the counters only once the event is written.
//
// A main draw's engine starts its outcome with new_main_draw() and says the
// matches that come; the FIC engine starts from the stored record and draw,
// keeps the main block, adds its nodes and FIC fields and says the FIC
// matches that come.
//
// Adding a kind: see the recipe in data/draw_kind.h.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "data/draw.h"
#include "data/draw_kind.h"
#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/match_counts.h"
#include "logic/draw_random.h"

namespace kv {

// Results as the draw menu expects them: 1 drawn, 0 out of memory, -1 refused.
enum class DrawStatus : int { kDrawn = 1, kNoMemory = 0, kRefused = -1 };

// A yes/no question an engine puts to the user before it builds (the
// Masters draw's seed count); true for yes.
using DrawQuestion = std::function<bool(std::string_view question)>;

struct DrawInput {
  const EventRecord& event;     // the event as stored
  std::span<EntryRecord> list;  // its entries; the engine may reorder them and rewrite seeds
  const DrawData* stored;       // the stored draw the FIC is built on; null for a main draw
  int extra;                    // sections for KEL (0 = no limit), group size for round robin
  int seed_mode;                // the configured seed mode
  DrawRandom& rng;
  DrawQuestion confirm;  // empty: every question is answered no
};

struct DrawOutcome {
  DrawStatus status = DrawStatus::kRefused;
  // Messages for the user, in order: warnings of a made draw, or the reason
  // it was not made.
  std::vector<std::string_view> messages;
  // The record and draw to store (its blocks, without the tree map). The
  // record's match counts are the stored ones; change says how they, the
  // tournament's and the venues' move.
  EventRecord event;
  Draw draw;
  MatchCountChange change;

  // The draw area to store: the draw's blocks with the record's counts.
  DrawData data() const { return draw_area(event, draw); }
};

using DrawEngine = DrawOutcome (*)(const DrawInput& in);

// The messages of the entry checks every main draw makes first.
inline constexpr std::string_view kTooManySeedsMessage =
    "WARNING: Event has too many seeds, adjusting";
inline constexpr std::string_view kTooFewEntriesMessage = "Too few entries";
inline constexpr std::string_view kTooManyEntriesMessage = "Too may entries in event";

// What a main draw's engine made, before it is an outcome: the status, the
// messages (warnings of a made draw, or the reason it was not made) and the
// figures the event record takes from it. The knockout draws add their
// nodes, the round robin its groups.
struct MainDraw {
  DrawStatus status = DrawStatus::kRefused;
  std::vector<std::string_view> messages;
  uint8_t draw_kind = 0;
  int16_t draw_size = 0;   // lines of a tree, groups of a round robin
  uint8_t group_size = 0;  // round robin only
  int16_t seeds = 0;
  uint16_t entries = 0;
  uint16_t main_matches = 0;
  uint16_t main_unplayed = 0;
  uint16_t main_count = 0;
  uint16_t main_size = 0;
};
// Marks d as made: its kind, size, seeds and entries, its matches (all
// still to play) and its block of `records` records of `record_size` bytes.
void finish_main_draw(MainDraw& d, DrawKind kind, int draw_size, int seeds, int entries,
                      int matches, int records, int record_size);

// The common start of a made main draw's outcome for the event ev: status
// drawn and nothing else, no FIC, no group size, and the event's old main
// and FIC counts going. The engine then sets its kind, sizes, block and the
// counts that come.
DrawOutcome new_main_draw(const EventRecord& ev);
// The outcome of d for the event ev: when d was not made its status and
// messages alone; else new_main_draw(ev) with d's messages, the record
// taking d's kind, sizes, seeds and block, and d's matches coming. The
// caller puts d's block into the outcome's draw.
DrawOutcome main_draw_outcome(const MainDraw& d, const EventRecord& ev);

// The engine of a kind; null while that kind is not part of the program.
DrawEngine draw_engine(DrawKind kind);
// The argument a kind's engine always gets (8 sections for Compass, 1 for
// the single trees); 0 for a kind whose argument the user gives.
int draw_engine_extra(DrawKind kind);

}  // namespace kv
