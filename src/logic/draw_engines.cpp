/*
 * Looks up the engine of a draw kind and turns a made draw's figures into the record and counter
 * changes to store. finish_main_draw fills the figures of a MainDraw; main_draw_outcome then lays
 * them over the fresh record that new_main_draw prepares. Nothing here writes a file: all results
 * go back to the caller in the DrawOutcome.
 */
#include "logic/draw_engines.h"

#include <array>

#include "logic/fic.h"
#include "logic/knockout.h"
#include "logic/masters.h"
#include "logic/round_robin.h"
#include "logic/sections.h"

namespace kv {

namespace {

// The kind's value is used directly as the row index, so the rows must stand in enum order; the
// static_assert below stops the build when they do not.
struct EngineEntry {
  DrawKind kind;
  DrawEngine engine;
  int extra;
};

// clang-format off
constexpr std::array<EngineEntry, kDrawKindCount> kEngines = {{
    {DrawKind::kNotDrawn,   nullptr,   0},
    {DrawKind::kTa,         ta_engine, 1},
    {DrawKind::kFic,        fic_engine,     0},
    {DrawKind::kMasters,    masters_engine, 1},
    {DrawKind::kCompass,    compass_engine, 8},
    {DrawKind::kRoundRobin, round_robin_engine, 0},
    {DrawKind::kKel,        kel_engine,     0},
}};
// clang-format on

static_assert(draw_kind_rows_in_order(kEngines), "an engine row for each kind, in kind order");

}  // namespace

DrawOutcome new_main_draw(const EventRecord& ev) {
  DrawOutcome out;
  out.status = DrawStatus::kDrawn;
  EventRecord& e = out.event;
  e = ev;
  e.status = kStatusDrawn;
  e.reserved1 = 0;  // the status is stored as a 16-bit 1
  e.group_size = 0;
  event_clear_fic(e);
  // Counted from ev, not e, whose FIC has just been cleared.
  out.change.gone = event_match_counts(ev);
  return out;
}

void finish_main_draw(MainDraw& d, DrawKind kind, int draw_size, int seeds, int entries,
                      int matches, int records, int record_size) {
  d.status = DrawStatus::kDrawn;
  d.draw_kind = static_cast<uint8_t>(kind);
  d.draw_size = static_cast<int16_t>(draw_size);
  d.seeds = static_cast<int16_t>(seeds);
  d.entries = static_cast<uint16_t>(entries);
  d.main_matches = static_cast<uint16_t>(matches);
  d.main_unplayed = static_cast<uint16_t>(matches);
  d.main_count = static_cast<uint16_t>(records);
  d.main_size = static_cast<uint16_t>(record_size);
}

DrawOutcome main_draw_outcome(const MainDraw& d, const EventRecord& ev) {
  // A refused draw leaves before new_main_draw, so none of the event's old counts are marked as
  // going.
  if (d.status != DrawStatus::kDrawn) {
    DrawOutcome refused;
    refused.status = d.status;
    refused.messages = d.messages;
    return refused;
  }
  DrawOutcome out = new_main_draw(ev);
  out.messages = d.messages;
  EventRecord& e = out.event;
  e.draw_kind = d.draw_kind;
  e.draw_size = d.draw_size;
  e.group_size = d.group_size;
  e.seeds = d.seeds;
  e.main_size = d.main_size;
  e.main_count = d.main_count;
  out.draw.draw_kind = d.draw_kind;
  out.change.come.main_matches = d.main_matches;
  out.change.come.main_unplayed = d.main_unplayed;
  return out;
}

DrawEngine draw_engine(DrawKind kind) {
  const size_t i = static_cast<size_t>(kind);
  // A value beyond the table gives null, like a row without an engine, so the caller needs only
  // one test.
  return i < kEngines.size() ? kEngines[i].engine : nullptr;
}

int draw_engine_extra(DrawKind kind) {
  const size_t i = static_cast<size_t>(kind);
  return i < kEngines.size() ? kEngines[i].extra : 0;
}

}  // namespace kv
