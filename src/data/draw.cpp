/*
 * Converts an event's draw between its stored byte blocks and the Draw model. The draw kind
 * selects the record shape: entry list, groups, or nodes with or without sections. Decoding takes
 * the whole records the blocks really hold and notes in fits whether the lengths agree with the
 * counts; the stored variants tolerate a mismatch, draw_decode refuses it. Encoding goes the other
 * way, choosing the shape from what the model contains.
 */
#include "data/draw.h"

#include <algorithm>

#include "data/bytes.h"
#include "data/section_list.h"

namespace kv {

namespace {

// The whole records of `size` bytes a block of `count` records holds.
size_t held(const std::vector<uint8_t>& bytes, int count, size_t size) {
  // Rounds down to whole records and never exceeds the count: 45 bytes of 6-byte records with a
  // count of 10 give 7. A negative count gives 0.
  return count <= 0 ? 0 : std::min(size_t(count), bytes.size() / size);
}

bool whole(const std::vector<uint8_t>& bytes, int count, size_t size) {
  return count >= 0 && bytes.size() == size_t(count) * size;
}

void decode_nodes(ConstBytes in, size_t count, std::vector<DrawNode>& out) {
  // Needs count * kDrawNodeSize bytes in the block; callers get count from held(), which ensures
  // that.
  out.resize(count);
  (void)draw_nodes_decode(in.first(count * kDrawNodeSize), out);
}

// Each node's tree: the whole array, or its section of a Compass or KEL draw.
void map_trees(Draw& m) {
  const int n = static_cast<int>(m.main.size());
  m.tree_first.assign(size_t(n), 0);
  m.tree_size.assign(size_t(n), n);
  if (!m.sections) return;
  for (const SectionInfo& s : section_list(m.main)) {
    // A section running past the array is clipped: first 8 with 8 nodes in an array of 12 ends at
    // 12, so its tree size is 4.
    const int end = std::min<int>(s.first + s.nodes, n);
    for (int i = s.first; i < end; ++i) {
      m.tree_first[size_t(i)] = s.first;
      m.tree_size[size_t(i)] = end - s.first;
    }
  }
}

// Decodes d's blocks as records of the kind `kind`.
bool decode_as(int kind, const DrawData& d, Draw& out) {
  out = Draw{};
  out.draw_kind = kind;
  if (d.fic_count > 0) {
    decode_nodes(d.fic, held(d.fic, d.fic_count, kDrawNodeSize), out.fic);
    out.fits = whole(d.fic, d.fic_count, kDrawNodeSize);
  }
  const DrawKindFacts* facts = draw_kind_facts(kind);
  // The FIC is decoded before this point, so out keeps its nodes even when the main kind is
  // unknown.
  if (facts == nullptr || facts->record_size == 0) return false;
  const size_t size = size_t(facts->record_size);
  const size_t count = held(d.main, d.main_count, size);
  // A length mismatch is not a failure here: the answer is still true, and only fits tells of it.
  out.fits = out.fits && whole(d.main, d.main_count, size);
  const ConstBytes bytes(d.main);
  if (facts->shape == DrawShape::kEntryList) {
    out.entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
      out.entries.push_back(
          decode_entry(bytes.subspan(i * kEntryRecordSize).first<kEntryRecordSize>()));
  } else if (facts->shape == DrawShape::kGroups) {
    out.groups = true;
    out.group.reserve(count);
    for (size_t i = 0; i < count; ++i)
      out.group.push_back(
          group_record_decode(bytes.subspan(i * kGroupRecordSize).first<kGroupRecordSize>()));
  } else {
    out.sections = facts->shape == DrawShape::kSections;
    decode_nodes(bytes, count, out.main);
    map_trees(out);
  }
  return true;
}

}  // namespace

bool draw_decode_stored(const DrawData& d, Draw& out) {
  return decode_as(d.draw_kind, d, out);
}

bool draw_decode_stored(const DrawData& d, int kind, Draw& out) {
  return decode_as(kind, d, out);
}

// Writes over the blocks at their present size, without growing them. Records that do not fit are
// left out, and bytes beyond the last record written stay as they were.
void draw_encode_stored(const Draw& m, DrawData& d) {
  const Bytes bytes(d.main);
  if (m.groups) {
    const size_t n = std::min(m.group.size(), bytes.size() / kGroupRecordSize);
    for (size_t i = 0; i < n; ++i)
      group_record_encode(m.group[i],
                          bytes.subspan(i * kGroupRecordSize).first<kGroupRecordSize>());
  } else if (!m.main.empty()) {
    const size_t n = std::min(m.main.size(), bytes.size() / kDrawNodeSize);
    (void)draw_nodes_encode(std::span(m.main).first(n), bytes.first(n * kDrawNodeSize));
  } else {
    const size_t n = std::min(m.entries.size(), bytes.size() / kEntryRecordSize);
    for (size_t i = 0; i < n; ++i)
      encode_entry(m.entries[i], bytes.subspan(i * kEntryRecordSize).first<kEntryRecordSize>());
  }
  const size_t f = std::min(m.fic.size(), d.fic.size() / kDrawNodeSize);
  (void)draw_nodes_encode(std::span(m.fic).first(f), Bytes(d.fic).first(f * kDrawNodeSize));
}

// Capacity is tested before every entry, so a group can be cut midway and still counts as
// examined: with capacity 5 and two groups of 4, the second gives one entry and examined is 2.
std::vector<EntryRecord> draw_entries(const Draw& m, int capacity, int* examined) {
  std::vector<EntryRecord> out;
  auto room = [&] { return static_cast<int>(out.size()) < capacity; };
  const int records = m.records();
  int i = 0;
  for (; i < records && room(); ++i) {
    if (m.groups) {
      const GroupRecord& g = m.group[size_t(i)];
      const int players = group_player_count(g);
      for (int k = 0; k < players && room(); ++k) out.push_back(g.slots[static_cast<size_t>(k)]);
    } else if (!m.main.empty()) {
      // Places waiting for a loser (0x8000 + m) are never entries.
      const DrawNode& n = m.main[size_t(i)];
      if ((n.state & kNodePlaced) && n.player > 0) out.push_back({n.player, n.partner, n.seed});
    } else {
      out.push_back(m.entries[size_t(i)]);
    }
  }
  if (examined != nullptr) *examined = i;
  return out;
}

bool draw_decode(const EventRecord& e, const DrawData& d, Draw& out) {
  const DrawKindFacts* facts = draw_kind_facts(e.draw_kind);
  if (facts == nullptr || facts->shape == DrawShape::kEntryList) {
    out = Draw{};
    out.draw_kind = e.draw_kind;
    return false;
  }
  // When only the lengths disagree the answer is false, yet out holds the records that could be
  // decoded.
  return decode_as(e.draw_kind, d, out) && out.fits;
}

bool draw_decode_entries(const EventRecord& e, const DrawData& d, Draw& out) {
  out = Draw{};
  out.draw_kind = e.draw_kind;
  if (event_is_drawn(e)) return false;
  Draw stored;
  // Decodes by the kind stored with the blocks, not the event's, so entries are also gathered from
  // blocks laid out as groups or nodes. If that kind cannot be decoded, the list stays empty and
  // the answer is still true.
  if (draw_decode_stored(d, stored))
    out.entries = draw_entries(stored, std::min<int>(e.entries, kMaxEntries));
  return true;
}

void draw_encode(const Draw& m, DrawData& d) {
  const size_t size = m.groups          ? kGroupRecordSize
                      : !m.main.empty() ? kDrawNodeSize
                                        : kEntryRecordSize;
  // The main block must be sized before draw_encode_stored, which writes only into existing room.
  // An empty FIC leaves d.fic untouched.
  d.main.assign(size_t(m.records()) * size, 0);
  if (!m.fic.empty()) d.fic.assign(m.fic.size() * kDrawNodeSize, 0);
  draw_encode_stored(m, d);
}

DrawData draw_area(const EventRecord& e, const Draw& m) {
  DrawData d;
  draw_encode(m, d);
  // Counts and kinds come from the event, not the model, so e must already describe m for them to
  // match the blocks.
  d.main_count = e.main_count;
  d.draw_kind = e.draw_kind;
  d.fic_count = e.fic_count;
  d.fic_kind = e.fic_kind;
  return d;
}

bool event_read_draw(const EventRecord& e, Draw& out) {
  DrawData d;
  if (!event_load_draw(e, d)) return false;
  return event_is_drawn(e) ? draw_decode(e, d, out) : draw_decode_entries(e, d, out);
}

}  // namespace kv
