/*
 * Answers questions about a draw kind by using its value as the index into kDrawKinds.
 */
#include "data/draw_kind.h"

namespace kv {

static_assert(draw_kind_rows_in_order(kDrawKinds), "draw kind rows must stand in kind order");

const DrawKindFacts* draw_kind_facts(int kind) {
  if (kind < 0 || kind >= kDrawKindCount) return nullptr;
  return &kDrawKinds[static_cast<size_t>(kind)];
}

// Indexes without a range check, so raw stored values belong in the int overload.
const DrawKindFacts& draw_kind_facts(DrawKind kind) {
  return kDrawKinds[static_cast<size_t>(kind)];
}

std::span<const DrawKindFacts> draw_kinds() {
  return kDrawKinds;
}

// Kind 2 gives 0 from its row, 7 from the null.
int main_record_size(int draw_kind) {
  const DrawKindFacts* f = draw_kind_facts(draw_kind);
  return f != nullptr ? f->record_size : 0;
}

}  // namespace kv
