#include "logic/draw_engines.h"

#include <array>

#include "logic/fic.h"
#include "logic/knockout.h"
#include "logic/masters.h"
#include "logic/round_robin.h"
#include "logic/sections.h"

namespace kv {

namespace {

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
  out.change.gone = event_match_counts(ev);
  return out;
}

DrawEngine draw_engine(DrawKind kind) {
  const size_t i = static_cast<size_t>(kind);
  return i < kEngines.size() ? kEngines[i].engine : nullptr;
}

int draw_engine_extra(DrawKind kind) {
  const size_t i = static_cast<size_t>(kind);
  return i < kEngines.size() ? kEngines[i].extra : 0;
}

}  // namespace kv
