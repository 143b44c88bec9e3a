/*
 * Converts round robin groups and their matches between structs and fixed-size little-endian
 * records. A group is its leading counts, then an array of entry slots, then an array of match
 * records, each element coded by its own codec at a computed offset. The codecs copy fields
 * without judging them; the two count functions give limits that are safe for indexing the arrays.
 */
#include "data/group_record.h"

#include <algorithm>

#include "data/bytes.h"

namespace kv {

void match_record_encode(const MatchRecord& m, std::span<uint8_t, kMatchRecordSize> out) {
  const Bytes b(out);
  b[0] = m.slot_a;
  b[1] = m.slot_b;
  b[2] = m.number;
  b[3] = m.winner;
  put_i16le(b, 4, m.event_match);
  put_i16le(b, 6, m.venue);
  put_u16le(b, 8, m.day);
  put_u16le(b, 10, m.time);
  put_u16le(b, 12, m.court);
  // The result fills bytes 14 to 23 as raw bytes with no terminator added, just ahead of the flags
  // at 24.
  std::copy(m.result.begin(), m.result.end(), b.begin() + 14);
  b[24] = m.flags;
  b[25] = m.reserved;
}

MatchRecord match_record_decode(std::span<const uint8_t, kMatchRecordSize> in) {
  const ConstBytes b(in);
  MatchRecord m;
  m.slot_a = b[0];
  m.slot_b = b[1];
  m.number = b[2];
  m.winner = b[3];
  m.event_match = get_i16le(b, 4);
  m.venue = get_i16le(b, 6);
  m.day = get_u16le(b, 8);
  m.time = get_u16le(b, 10);
  m.court = get_u16le(b, 12);
  std::copy(b.begin() + 14, b.begin() + 14 + kMatchResultSize, m.result.begin());
  m.flags = b[24];
  m.reserved = b[25];
  return m;
}

void group_record_encode(const GroupRecord& g, std::span<uint8_t, kGroupRecordSize> out) {
  const Bytes b(out);
  put_u16le(b, 0, g.number);
  put_u16le(b, 2, g.reserved1);
  put_i16le(b, 4, g.players);
  put_i16le(b, 6, g.matches);
  put_u16le(b, 8, g.reserved2);
  // Every slot is written, used or not, so the record keeps its size and the matches their offset
  // whatever players says. Slot 2 starts 2 * 6 = 12 bytes after the first.
  for (size_t k = 0; k < kGroupSlots; ++k)
    encode_entry(g.slots[k],
                 b.subspan(kGroupSlotsOffset + k * kEntryRecordSize).first<kEntryRecordSize>());
  for (size_t m = 0; m < kGroupMatchSlots; ++m)
    match_record_encode(
        g.match[m],
        b.subspan(kGroupMatchesOffset + m * kMatchRecordSize).first<kMatchRecordSize>());
}

// The stored counts and reserved fields are kept as read, even out of range, so encoding the group
// again gives them back unchanged.
GroupRecord group_record_decode(std::span<const uint8_t, kGroupRecordSize> in) {
  const ConstBytes b(in);
  GroupRecord g;
  g.number = get_u16le(b, 0);
  g.reserved1 = get_u16le(b, 2);
  g.players = get_i16le(b, 4);
  g.matches = get_i16le(b, 6);
  g.reserved2 = get_u16le(b, 8);
  for (size_t k = 0; k < kGroupSlots; ++k)
    g.slots[k] =
        decode_entry(b.subspan(kGroupSlotsOffset + k * kEntryRecordSize).first<kEntryRecordSize>());
  for (size_t m = 0; m < kGroupMatchSlots; ++m)
    g.match[m] = match_record_decode(
        b.subspan(kGroupMatchesOffset + m * kMatchRecordSize).first<kMatchRecordSize>());
  return g;
}

// Use this rather than the raw field as a loop bound over slots: a stored -1 gives 0, and a count
// above kGroupSlots gives kGroupSlots.
int group_player_count(const GroupRecord& g) {
  return std::clamp<int>(g.players, 0, kGroupSlots);
}

int group_match_count(const GroupRecord& g) {
  return std::clamp<int>(g.matches, 0, kGroupMatchSlots);
}

}  // namespace kv
