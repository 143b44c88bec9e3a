// EntryRecord: one entry of an undrawn event's entry list (6 bytes on disk).
#pragma once

#include <cstdint>

namespace kv {

struct EntryRecord {
  int16_t player = 0;   // record number of the first player
  int16_t partner = 0;  // second player; 0 in singles
  int16_t seed = 0;     // 0 unseeded, else 1..16
  bool operator==(const EntryRecord&) const = default;
};
constexpr int kEntryRecordSize = 6;

}  // namespace kv
