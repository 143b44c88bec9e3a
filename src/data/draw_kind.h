// Draw kinds: the value an event record keeps in draw_kind (and fic_kind),
// and one row of facts for each that every screen, file and check asks
// rather than switching on the value. The engines that build each kind are
// registered against the same enum in draw/draw_engines.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

enum class DrawKind : uint8_t {
  kNotDrawn = 0,
  kTa = 1,
  kFic = 2,  // only as the kind of an event's FIC part
  kMasters = 3,
  kCompass = 4,
  kRoundRobin = 5,
  kKel = 6,
};
constexpr int kDrawKindCount = 7;

// How the main block of a kind is laid out, for the checks that read it.
enum class DrawShape : uint8_t {
  kEntryList,    // EntryRecords in the order of entering
  kTree,         // one knockout tree of 2N - 1 DrawNodes
  kMastersTree,  // one tree of 32, 64 or 128 lines
  kSections,     // a main tree followed by further section trees
  kGroups,       // GroupRecords, one per group
  kFicTree,      // the FIC's own tree; never a main block
};

struct DrawKindFacts {
  DrawKind kind;
  const char* name;          // as the event lists name it
  const char* listing_name;  // as the printed event listing names it
  char letter;               // the event lists' one-letter column
  // Size of one main-block record; 0 for a kind that is never the main draw.
  int record_size;
  DrawShape shape;
  // Entries the draw needs and takes; 0 = no limit of its own.
  int min_entries;
  int max_entries;
  // A FIC can be built on this kind.
  bool takes_fic;
  // What the draw menu answers when a FIC is asked for on this kind; empty
  // when it goes on (a kind that takes none then builds nothing, silently).
  std::string_view fic_refusal;
};

// The row of a stored kind value, or null for a value that is no kind.
const DrawKindFacts* draw_kind_facts(int kind);
const DrawKindFacts& draw_kind_facts(DrawKind kind);
// Every row, in kind order.
std::span<const DrawKindFacts> draw_kinds();

// The size of one main-block record a stored kind value implies; 0 for a
// value that is no main draw kind.
int main_record_size(int draw_kind);

constexpr int to_int(DrawKind k) {
  return static_cast<int>(k);
}

}  // namespace kv
