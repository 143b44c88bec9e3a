/*
 * Keeps one constant row of facts per draw kind and finds a row by using the kind's value as its
 * index. Plain integers are range-checked and may find no row, while a DrawKind is taken as valid.
 * A check during compilation keeps row order and enum values in step.
 */
#include "data/draw_kind.h"

#include <array>

#include "data/draw_node.h"
#include "data/entry_record.h"
#include "data/group_record.h"

namespace kv {

namespace {

constexpr int kFicEntries = 17;  // a FIC is fed only from events larger than 16
constexpr int kKelLargest = 64;

// clang-format off
constexpr std::array<DrawKindFacts, kDrawKindCount> kKinds = {{
    // kind                  name           listing      letter record size       shape                  min  max          FIC    refusal
    {DrawKind::kNotDrawn,    "Not Drawn",   "Not Drawn", ' ',   kEntryRecordSize, DrawShape::kEntryList,   0, 0,           false, ""},
    {DrawKind::kTa,          "TA",          "TA",        'A',   kDrawNodeSize,    DrawShape::kTree,        2, 0,           true,  ""},
    {DrawKind::kFic,         "FEED IN",     "FEED IN",   'F',   0,                DrawShape::kFicTree,     kFicEntries, 0, false, ""},
    {DrawKind::kMasters,     "MASTERS",     "MASTERS",   'M',   kDrawNodeSize,    DrawShape::kMastersTree, 2, 0,           true,  ""},
    {DrawKind::kCompass,     "COMPASS",     "COMPASS",   'C',   kDrawNodeSize,    DrawShape::kSections,    2, 0,           false, "Can't add FIC to Compass Draw"},
    {DrawKind::kRoundRobin,  "ROUND ROBIN", "RR",        'R',   kGroupRecordSize, DrawShape::kGroups,      2, 0,           false, "Can't add FIC to RR Draw"},
    {DrawKind::kKel,         "KELVARIN",    "KEL",       'K',   kDrawNodeSize,    DrawShape::kSections,    4, kKelLargest, false, ""},
}};
// clang-format on

constexpr bool rows_in_kind_order() {
  for (int i = 0; i < kDrawKindCount; ++i)
    if (to_int(kKinds[static_cast<size_t>(i)].kind) != i) return false;
  return true;
}
// Swapping the COMPASS and ROUND ROBIN rows would put kind 5 at index 4 and stop the build here;
// without this, lookups would hand back another kind's facts.
static_assert(rows_in_kind_order(), "draw kind rows must stand in kind order");

}  // namespace

const DrawKindFacts* draw_kind_facts(int kind) {
  if (kind < 0 || kind >= kDrawKindCount) return nullptr;
  return &kKinds[static_cast<size_t>(kind)];
}

const DrawKindFacts& draw_kind_facts(DrawKind kind) {
  // The index is not checked, so the value must be one of the enumerators; a number read from a
  // record belongs in the int overload, which answers null for 7.
  return kKinds[static_cast<size_t>(kind)];
}

std::span<const DrawKindFacts> draw_kinds() {
  return kKinds;
}

int main_record_size(int draw_kind) {
  const DrawKindFacts* f = draw_kind_facts(draw_kind);
  // Zero arises in two ways: no row, as for 7, or the FIC row, whose size is 0. Test for it before
  // dividing a block length by the answer.
  return f != nullptr ? f->record_size : 0;
}

}  // namespace kv
