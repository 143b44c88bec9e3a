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

constexpr bool engines_in_kind_order() {
  for (int i = 0; i < kDrawKindCount; ++i)
    if (to_int(kEngines[static_cast<size_t>(i)].kind) != i) return false;
  return true;
}
static_assert(engines_in_kind_order(), "engine entries must stand in kind order");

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
