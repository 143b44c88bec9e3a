// GroupRecord: one round robin group, 786 bytes on disk, with its
// MatchRecords of 26 bytes each.
//
// GroupRecord (little-endian, no gaps):
//
//   offset  size     field
//        0     2     number    uint16, group number, 1 upwards
//        2     2     reserved  uint16, 0
//        4     2     players   int16, players in the group, 1..8
//        6     2     matches   int16, matches of the group
//        8     2     reserved  uint16, 0
//       10     8 x 6 slots     EntryRecords (player, partner, seed) in schedule
//                              order: slot k (1..8) is the player called k
//       58    28 x 26 match    MatchRecords in schedule order
//
// MatchRecord:
//
//   offset  size  field
//        0     1  slot_a       uint8, first player's slot (1..8)
//        1     1  slot_b       uint8, second player's slot
//        2     1  number       uint8, match number within the group, 1 upwards
//        3     1  winner       uint8, slot of the winner, 0 while unplayed
//        4     2  event_match  int16, match number within the event
//        6     2  venue        int16, 1-40, 0 = not allocated
//        8     2  day          uint16, scheduled day
//       10     2  time         uint16, scheduled time
//       12     2  court        uint16
//       14    10  result       the match result as entered
//       24     1  flags        uint8, kMatchPlayed
//       25     1  reserved     uint8, 0
//
// Every group has room for the largest group (8 players, 28 matches) so the
// records are of one size; players and matches say how much of the room is
// in use. The slots are in schedule order rather than entering order so a
// match names its players by slot alone. A match has two match numbers: the
// one within the group places it in the schedule, the event-wide one is how
// allocation, results and score sheets name it, continuing from group to
// group.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "data/draw_node.h"
#include "data/entry_record.h"

namespace kv {

constexpr int kGroupSlots = 8;
constexpr int kGroupMatchSlots = kGroupSlots * (kGroupSlots - 1) / 2;  // 28
constexpr int kMatchResultSize = kDrawResultSize;

// MatchRecord flags.
constexpr uint8_t kMatchPlayed = 0x10;  // a result is recorded

struct MatchRecord {
  uint8_t slot_a = 0;
  uint8_t slot_b = 0;
  uint8_t number = 0;
  uint8_t winner = 0;
  int16_t event_match = 0;
  int16_t venue = 0;
  uint16_t day = 0;
  uint16_t time = 0;
  uint16_t court = 0;
  std::array<uint8_t, kMatchResultSize> result{};
  uint8_t flags = 0;
  uint8_t reserved = 0;
  bool operator==(const MatchRecord&) const = default;
};

constexpr int kMatchRecordSize = 26;
static_assert(kMatchRecordSize == 1 + 1 + 1 + 1 + 2 + 2 + 2 + 2 + 2 + kMatchResultSize + 1 + 1,
              "MatchRecord fields must add up to the record size");

struct GroupRecord {
  uint16_t number = 0;
  uint16_t reserved1 = 0;
  int16_t players = 0;
  int16_t matches = 0;
  uint16_t reserved2 = 0;
  std::array<EntryRecord, kGroupSlots> slots{};
  std::array<MatchRecord, kGroupMatchSlots> match{};
  bool operator==(const GroupRecord&) const = default;
};

constexpr int kGroupRecordSize = 786;
constexpr int kGroupSlotsOffset = 10;
constexpr int kGroupMatchesOffset = kGroupSlotsOffset + kGroupSlots * kEntryRecordSize;
static_assert(kGroupMatchesOffset == 58);
static_assert(kGroupRecordSize == 2 + 2 + 2 + 2 + 2 + kGroupSlots * kEntryRecordSize +
                                      kGroupMatchSlots * kMatchRecordSize,
              "GroupRecord fields must add up to the record size");

void match_record_encode(const MatchRecord& m, std::span<uint8_t, kMatchRecordSize> out);
MatchRecord match_record_decode(std::span<const uint8_t, kMatchRecordSize> in);
void group_record_encode(const GroupRecord& g, std::span<uint8_t, kGroupRecordSize> out);
GroupRecord group_record_decode(std::span<const uint8_t, kGroupRecordSize> in);

// The players of a group as stored, clamped to the slots there are: a
// damaged count never reads past the record.
int group_player_count(const GroupRecord& g);
// The matches of a group as stored, clamped to the match slots there are.
int group_match_count(const GroupRecord& g);

}  // namespace kv
