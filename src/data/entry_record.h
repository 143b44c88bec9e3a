// EntryRecord: one entry of an event, 6 bytes on disk.
//
//   offset  size  field
//        0     2  player    int16, record number of the first player
//        2     2  partner   int16, second player; 0 in singles
//        4     2  seed      int16, 0 unseeded, else 1..16
//
// The same six bytes are an undrawn event's entry list records and the
// player slots of a round robin group. In doubles the two players are kept
// in a fixed order (sex letter, then name order), so a pair has one form.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

struct EntryRecord {
  int16_t player = 0;
  int16_t partner = 0;
  int16_t seed = 0;
  bool operator==(const EntryRecord&) const = default;
};
constexpr int kEntryRecordSize = 6;
static_assert(kEntryRecordSize == 2 + 2 + 2, "EntryRecord fields must add up to the record size");

void encode_entry(const EntryRecord& e, std::span<uint8_t, kEntryRecordSize> out);
EntryRecord decode_entry(std::span<const uint8_t, kEntryRecordSize> in);

}  // namespace kv
