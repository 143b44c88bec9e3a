// The one decoded form of an event's draw area. Every reader and writer of
// a draw (the engines, progression, allocation, the checker, the repair,
// the sheets, the grid, the pick lists, the views, the web pages and the
// exchange) works on a Draw; the bytes of the area are read and written
// only by the decoders and encoders here.
//
// By the event's draw kind the main block is one of three shapes (see
// data/draw_kind.h): an entry list while undrawn, draw nodes (TA, Masters,
// Compass, KEL; Compass and KEL hold their sections one after another in
// the one array), or round robin groups. A FIC, when the event has one, is
// a second node array.
#pragma once

#include <climits>
#include <vector>

#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/entry_record.h"
#include "data/event_file.h"
#include "data/group_record.h"

namespace kv {

struct Draw {
  int draw_kind = 0;                 // the event's draw_kind as stored
  bool groups = false;               // round robin
  bool sections = false;             // Compass or KEL: losers go to sections of the main array
  std::vector<EntryRecord> entries;  // an undrawn event's entry list
  std::vector<DrawNode> main;        // the nodes of a knockout-style draw
  std::vector<GroupRecord> group;    // the groups of a round robin draw
  std::vector<DrawNode> fic;         // the FIC's nodes; empty without one
  // For each main node: the first node and the size of its tree (the
  // whole array, or its section).
  std::vector<int> tree_first;
  std::vector<int> tree_size;
  // Each block's bytes held exactly its count of whole records.
  bool fits = true;

  bool drawn() const { return !groups ? !main.empty() : !group.empty(); }
  // The main block's records, whatever their shape.
  int records() const {
    return static_cast<int>(groups ? group.size() : !main.empty() ? main.size() : entries.size());
  }
};

// Decodes the loaded draw area of a drawn event. False when the stored
// sizes do not fit the event's kind, or the event is not drawn.
[[nodiscard]] bool draw_decode(const EventRecord& e, const DrawData& d, Draw& out);
// Decodes an undrawn event's entry list (entries only; at most the event's
// entries and 256). False when the area holds no entry list.
[[nodiscard]] bool draw_decode_entries(const EventRecord& e, const DrawData& d, Draw& out);
// The bytes of a decoded drawn event's main block and FIC block into d
// (its counts and kinds are the event record's, left as they are).
void draw_encode(const Draw& m, DrawData& d);

// The draw area event record e describes holding m: m's blocks encoded,
// the counts and kinds e's.
DrawData draw_area(const EventRecord& e, const Draw& m);

// Decodes what a loaded area holds as it stands, by the area's own kind
// (d.draw_kind, never a record held elsewhere): of each block as many whole
// records as both its count and its bytes allow, so a damaged area decodes
// as far as it goes (out.fits says whether it was whole). For the readers
// that must cope with damage: the checker, the repair, the sheets. False
// only when the kind has no main-block layout (the FIC is decoded even so).
[[nodiscard]] bool draw_decode_stored(const DrawData& d, Draw& out);
// The same, reading the blocks as records of the kind `kind` (the kind an
// event record names, for an area that may not carry it).
[[nodiscard]] bool draw_decode_stored(const DrawData& d, int kind, Draw& out);
// Writes the records of m back over the first records of d's blocks, the
// bytes past them as they were: the pair of draw_decode_stored.
void draw_encode_stored(const Draw& m, DrawData& d);

// The entries a decoded main block holds, in stored order: an undrawn
// event's entry records, the players of each round robin group, group by
// group, and the placed entries of a knockout-style draw, in node order; at
// most `capacity` of them. `examined` receives the number of records looked
// at.
std::vector<EntryRecord> draw_entries(const Draw& m, int capacity = INT_MAX,
                                      int* examined = nullptr);

// Loads and decodes event e's draw area: false when it cannot be read or
// does not fit the event's kind.
[[nodiscard]] bool event_read_draw(const EventRecord& e, Draw& out);

}  // namespace kv
