// Draw kinds: the value an event record keeps in draw_kind (and fic_kind),
// and one row of facts for each that every screen, file and check asks
// rather than switching on the value.
//
// Adding a kind takes one row in each of these tables; each holds a row per
// kind in kind order and says so in a static_assert, so a kind left out of
// one does not build:
//   1. its value in DrawKind and kDrawKindCount, and its row of facts in
//      kDrawKinds below (names, letter, record size, shape, entry limits,
//      FIC); a new shape also needs its decode and encode in data/draw.cpp
//      and its checks in data/check.cpp;
//   2. its engine in a file of logic/ and its row in kEngines
//      (logic/draw_engines.cpp), with the argument it always gets;
//   3. its sheet printer in print/ and its row in kSheetKinds
//      (print/print_screen.cpp);
//   4. its Draw Menu handler, which asks the argument the user gives, and
//      its row in kKindItems (draw/draw_menu.cpp), with the menu line;
//   5. when it takes a FIC (takes_fic), its rows in kFeedRows (logic/fic.cpp),
//      which the compiler holds to takes_fic both ways.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/draw_node.h"
#include "data/entry_record.h"
#include "data/group_record.h"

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

inline constexpr int kFicEntries = 17;  // a FIC is fed only from events larger than 16
inline constexpr int kKelLargest = 64;

// clang-format off
inline constexpr std::array<DrawKindFacts, kDrawKindCount> kDrawKinds = {{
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

// True when table's rows name the kinds 0, 1, 2 ... in order: every table
// kept per kind checks itself with this.
template <class Row, size_t N>
constexpr bool draw_kind_rows_in_order(const std::array<Row, N>& table) {
  if (N != kDrawKindCount) return false;
  for (size_t i = 0; i < N; ++i)
    if (static_cast<size_t>(table[i].kind) != i) return false;
  return true;
}
template <class Row, size_t N>
constexpr bool draw_kind_rows_in_order(const Row (&table)[N]) {
  if (N != kDrawKindCount) return false;
  for (size_t i = 0; i < N; ++i)
    if (static_cast<size_t>(table[i].kind) != i) return false;
  return true;
}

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
