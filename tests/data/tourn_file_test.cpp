#include "data/tourn_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace kv {
namespace {

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return le16(p) | (uint32_t{le16(p + 2)} << 16);
}

TEST(TournamentRecordCodec, FieldsLandAtTheirOffsets) {
  TournamentRecord r;
  r.number = 0x0A0B;
  std::strcpy(r.title, "Spring Open");
  r.entries = 0x1112;
  r.players = 0x1314;
  r.events = 0x1516;
  r.event_set.bits[0] = 0x21;
  r.event_set.bits[7] = 0x28;
  r.doubles_set.bits[0] = 0x31;
  r.doubles_set.bits[7] = 0x38;
  r.singles_set.bits[0] = 0x41;
  r.singles_set.bits[7] = 0x48;
  r.start_date = 0x5152;
  r.end_date = 0x5354;
  r.matches = 0x5556;
  r.unplayed = 0x5758;
  r.max_age = 0x595A;
  r.work_seconds = 0x61626364;
  r.age_date = 0x6566;
  r.min_age = 0x6768;
  r.print_flags = 0x696A;
  std::memcpy(r.state, "NSW", 4);
  r.group = 0x7172;
  r.reserved[0] = 0x81;
  r.reserved[23] = 0x82;

  std::array<uint8_t, kTournamentRecordSize> b{};
  encode_tournament(r, b);
  EXPECT_EQ(le16(&b[0]), 0x0A0B);
  EXPECT_EQ(std::memcmp(&b[2], "Spring Open", 12), 0);
  EXPECT_EQ(le16(&b[44]), 0x1112);
  EXPECT_EQ(le16(&b[46]), 0x1314);
  EXPECT_EQ(le16(&b[48]), 0x1516);
  EXPECT_EQ(b[50], 0x21);
  EXPECT_EQ(b[57], 0x28);
  EXPECT_EQ(b[58], 0x31);
  EXPECT_EQ(b[65], 0x38);
  EXPECT_EQ(b[66], 0x41);
  EXPECT_EQ(b[73], 0x48);
  EXPECT_EQ(le16(&b[74]), 0x5152);
  EXPECT_EQ(le16(&b[76]), 0x5354);
  EXPECT_EQ(le16(&b[78]), 0x5556);
  EXPECT_EQ(le16(&b[80]), 0x5758);
  EXPECT_EQ(le16(&b[82]), 0x595A);
  EXPECT_EQ(le32(&b[84]), 0x61626364u);
  EXPECT_EQ(le16(&b[88]), 0x6566);
  EXPECT_EQ(le16(&b[90]), 0x6768);
  EXPECT_EQ(le16(&b[92]), 0x696A);
  EXPECT_EQ(std::memcmp(&b[94], "NSW", 4), 0);
  EXPECT_EQ(le16(&b[98]), 0x7172);
  EXPECT_EQ(b[100], 0x81);
  EXPECT_EQ(b[123], 0x82);

  EXPECT_EQ(decode_tournament(b), r);
}

TEST(TournamentRecordCodec, EveryByteSurvivesARoundTrip) {
  std::array<uint8_t, kTournamentRecordSize> b{};
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  // Text fields always end in NUL in memory, so their last bytes are zero here.
  for (size_t end : {43, 97}) b[end] = 0;
  std::array<uint8_t, kTournamentRecordSize> again{};
  encode_tournament(decode_tournament(b), again);
  EXPECT_EQ(again, b);
}

TEST(TournamentRecordCodec, AnUnterminatedTitleIsCutAtItsLastByte) {
  std::array<uint8_t, kTournamentRecordSize> b{};
  std::memset(&b[2], 'A', 42);
  const TournamentRecord r = decode_tournament(b);
  EXPECT_EQ(std::strlen(r.title), 41u);
}

}  // namespace
}  // namespace kv
