/*
 * Checks the byte layout of match and group records and the limits on a group's counts. A sample
 * match with known bytes is encoded alone and then inside a group, at the first and last match
 * positions, and both records are decoded again and compared whole. The offsets are written out as
 * numbers, so a change to the stored format shows up here.
 */
#include "data/group_record.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kv {
namespace {

// Neighbouring bytes differ, so a swapped or shifted field changes the encoding. The negative
// venue checks that the sign survives: -2 is stored as FE FF and must decode to -2.
MatchRecord sample_match() {
  MatchRecord m;
  m.slot_a = 0x01;
  m.slot_b = 0x02;
  m.number = 0x03;
  m.winner = 0x04;
  m.event_match = 0x0506;
  m.venue = -2;  // 0xFFFE
  m.day = 0x0708;
  m.time = 0x090A;
  m.court = 0x0B0C;
  for (int i = 0; i < kMatchResultSize; ++i) m.result[size_t(i)] = static_cast<uint8_t>(0xA0 + i);
  m.flags = kMatchPlayed;
  m.reserved = 0x5A;
  return m;
}

TEST(MatchRecord, FieldsLieAtTheirOffsetsLittleEndian) {
  std::array<uint8_t, kMatchRecordSize> b{};
  match_record_encode(sample_match(), b);
  const std::array<uint8_t, kMatchRecordSize> expected = {
      0x01, 0x02, 0x03, 0x04, 0x06, 0x05, 0xFE, 0xFF, 0x08, 0x07, 0x0A, 0x09,
      0x0C, 0x0B, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,  // result at 14..23
      0x10, 0x5A};
  EXPECT_EQ(b, expected);
  EXPECT_EQ(match_record_decode(b), sample_match());
}

TEST(GroupRecord, FieldsSlotsAndMatchesLieAtTheirOffsets) {
  GroupRecord g;
  g.number = 0x0102;
  g.reserved1 = 0x0304;
  g.players = 0x0506;
  g.matches = 0x0708;
  g.reserved2 = 0x090A;
  g.slots[0] = {0x1112, 0x1314, 0x1516};
  g.slots[7] = {-1, 0x2122, 0x0010};
  g.match[0] = sample_match();
  g.match[27] = sample_match();
  g.match[27].event_match = 0x3132;

  // Filled with 0xEE so that a byte the encoder leaves out shows up as neither zero nor a field
  // value.
  std::vector<uint8_t> b(kGroupRecordSize, 0xEE);
  group_record_encode(g, std::span<uint8_t, kGroupRecordSize>(b.data(), kGroupRecordSize));
  struct Field {
    size_t at;
    uint8_t lo;
    uint8_t hi;
  };
  // Slots take 6 bytes from offset 10, so slot 7 lies at 10 + 7 * 6 = 52. Matches take 26 bytes
  // from offset 58, so match 27 lies at 58 + 27 * 26 = 760, its event_match at 764 and its flags
  // at 784, which ends the record at 786.
  const Field fields[] = {
      {0, 0x02, 0x01},   {2, 0x04, 0x03},   {4, 0x06, 0x05},  {6, 0x08, 0x07},  {8, 0x0A, 0x09},
      {10, 0x12, 0x11},  {12, 0x14, 0x13},  {14, 0x16, 0x15}, {52, 0xFF, 0xFF}, {54, 0x22, 0x21},
      {56, 0x10, 0x00},  {58, 0x01, 0x02},  {62, 0x06, 0x05}, {82, 0x10, 0x5A}, {760, 0x01, 0x02},
      {764, 0x32, 0x31}, {784, 0x10, 0x5A},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(b[f.at], f.lo) << f.at;
    EXPECT_EQ(b[f.at + 1], f.hi) << f.at;
  }
  // Slots and matches not set are encoded as zero: nothing of the old bytes
  // survives.
  EXPECT_EQ(b[16], 0);
  EXPECT_EQ(b[84], 0);
  EXPECT_EQ(b[759], 0);

  const GroupRecord back =
      group_record_decode(std::span<const uint8_t, kGroupRecordSize>(b.data(), kGroupRecordSize));
  EXPECT_EQ(back, g);
}

TEST(GroupRecord, CountsAreClampedToTheRoomThereIs) {
  struct Case {
    int16_t players;
    int16_t matches;
    int want_players;
    int want_matches;
  };
  // A group has room for 8 players and 28 matches, one for each pair: 8 * 7 / 2. Counts beyond
  // that give the limit and negative ones give 0, so a loop over them stays inside the arrays.
  const Case cases[] = {{3, 3, 3, 3}, {8, 28, 8, 28}, {9, 29, 8, 28}, {-1, -5, 0, 0}};
  for (const Case& c : cases) {
    GroupRecord g;
    g.players = c.players;
    g.matches = c.matches;
    EXPECT_EQ(group_player_count(g), c.want_players) << c.players;
    EXPECT_EQ(group_match_count(g), c.want_matches) << c.matches;
  }
}

}  // namespace
}  // namespace kv
