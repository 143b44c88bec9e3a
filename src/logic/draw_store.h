// A draw made so that anyone can make it again, and the changes of the draw
// menu stored under their names in the history.
//
// A draw takes its randomness from one seed alone (SeedRandom), drawn fresh
// from the system's random source for each draw. Its history entry keeps,
// beside the line ("Draw: Men's Singles (TA, 32 lines)"), a note with the
// seed, the kind's argument, the seed mode, the answers given to the
// engine's questions and a digest of everything the engine read (the event
// record, its entries in order, the stored draw a FIC is built on):
//
//   draw T01/E03.DTA kind=1 extra=1 mode=0 answers= seed=123456789 digest=0123456789abcdef
//
// With the same inputs and seed the engine gives the same draw on every
// machine; kvcheck --verify-draws draws it again (logic/draw_verify.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logic/draw_engines.h"

namespace kv {

// How a draw was made: with the inputs, all it takes to make it again.
struct DrawRecipe {
  DrawKind kind = DrawKind::kNotDrawn;  // kFic for a FIC
  int extra = 0;                        // the engine's argument
  int seed_mode = 0;
  uint32_t seed = 0;
  std::string answers;  // "Y"/"N" per question the engine asked, in order
};

// The digest of a draw's inputs (FNV-1a, 64 bits, over their stored bytes).
uint64_t draw_inputs_digest(const EventRecord& ev, std::span<const EntryRecord> list,
                            const DrawData* stored, const DrawRecipe& r);

// Runs r.kind's engine on the inputs with randomness from r.seed alone.
// confirm answers the engine's questions and their answers are added to
// r.answers; without it the answers kept in r.answers are given again (a
// question past them is answered no).
DrawOutcome draw_from_seed(const EventRecord& ev, std::span<EntryRecord> list,
                           const DrawData* stored, DrawRecipe& r, const DrawQuestion& confirm = {});

// The history note of a draw and its reading back.
struct DrawNote {
  std::string file;  // the event file, "T01/E03.DTA"
  DrawRecipe recipe;
  uint64_t digest = 0;
};
std::string draw_note_text(const DrawNote& n);
std::optional<DrawNote> parse_draw_note(std::string_view text);

// Stores a made draw (event_save_draw_counted) as one change named "Draw:
// Men's Singles (TA, 32 lines)" ("FIC: ..." for a FIC) with its note.
// False when it was not written; ev then is as it was.
[[nodiscard]] bool store_made_draw(EventRecord& ev, const DrawOutcome& out, const DrawNote& note);
// Stores an undraw ("Undraw: Men's Singles").
[[nodiscard]] bool store_undraw(EventRecord& ev, const DrawData& d, const MatchCountChange& c);

}  // namespace kv
