#include "data/event_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace kv {
namespace {

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

TEST(EventRecordCodec, FieldsLandAtTheirOffsets) {
  EventRecord r;
  r.number = 0x0102;
  r.max_age = 0x03;
  r.min_age = 0x04;
  r.status = 0x05;
  r.reserved1 = 0x06;
  std::memcpy(r.type, "D", 2);
  std::memcpy(r.sex, "X", 2);
  r.seeds = 0x0B0C;
  std::strcpy(r.name1, "Mixed Doubles");
  std::strcpy(r.name2, "Open");
  std::strcpy(r.abbrev, "XD");
  r.reserved2 = 0x47;
  r.main_count = 0x4849;
  r.main_size = 0x4A4B;
  r.entries = 0x4C4D;
  r.draw_size = 0x4E4F;
  r.main_matches = 0x5051;
  r.main_unplayed = 0x5253;
  r.group_size = 0x54;
  r.draw_kind = 0x55;
  std::strcpy(r.fic_name1, "Consolation");
  std::strcpy(r.fic_name2, "Plate");
  std::strcpy(r.fic_abbrev, "XDC");
  r.reserved3 = 0x91;
  r.fic_count = 0x9293;
  r.fic_size = 0x9495;
  r.fic_entries = 0x9697;
  r.fic_draw_size = 0x1899;
  r.fic_matches = 0x9A9B;
  r.fic_unplayed = 0x9C9D;
  r.fic_reserved = 0x9E;
  r.fic_kind = 0x9F;
  r.reserved4[0] = 0xA0;
  r.reserved4[73] = 0xA1;
  r.max_entries = 0xEAEB;
  r.reserved5[0] = 0xEC;
  r.reserved5[3] = 0xEF;

  std::array<uint8_t, kEventRecordSize> b{};
  encode_event(r, b);
  EXPECT_EQ(le16(&b[0]), 0x0102);
  EXPECT_EQ(b[2], 0x03);
  EXPECT_EQ(b[3], 0x04);
  EXPECT_EQ(b[4], 0x05);
  EXPECT_EQ(b[5], 0x06);
  EXPECT_EQ(b[6], 'D');
  EXPECT_EQ(b[7], 0);
  EXPECT_EQ(b[8], 'X');
  EXPECT_EQ(le16(&b[10]), 0x0B0C);
  EXPECT_EQ(std::memcmp(&b[12], "Mixed Doubles", 14), 0);
  EXPECT_EQ(std::memcmp(&b[38], "Open", 5), 0);
  EXPECT_EQ(std::memcmp(&b[64], "XD", 3), 0);
  EXPECT_EQ(b[71], 0x47);
  EXPECT_EQ(le16(&b[72]), 0x4849);
  EXPECT_EQ(le16(&b[74]), 0x4A4B);
  EXPECT_EQ(le16(&b[76]), 0x4C4D);
  EXPECT_EQ(le16(&b[78]), 0x4E4F);
  EXPECT_EQ(le16(&b[80]), 0x5051);
  EXPECT_EQ(le16(&b[82]), 0x5253);
  EXPECT_EQ(b[84], 0x54);
  EXPECT_EQ(b[85], 0x55);
  EXPECT_EQ(std::memcmp(&b[86], "Consolation", 12), 0);
  EXPECT_EQ(std::memcmp(&b[112], "Plate", 6), 0);
  EXPECT_EQ(std::memcmp(&b[138], "XDC", 4), 0);
  EXPECT_EQ(b[145], 0x91);
  EXPECT_EQ(le16(&b[146]), 0x9293);
  EXPECT_EQ(le16(&b[148]), 0x9495);
  EXPECT_EQ(le16(&b[150]), 0x9697);
  EXPECT_EQ(le16(&b[152]), 0x1899);
  EXPECT_EQ(le16(&b[154]), 0x9A9B);
  EXPECT_EQ(le16(&b[156]), 0x9C9D);
  EXPECT_EQ(b[158], 0x9E);
  EXPECT_EQ(b[159], 0x9F);
  EXPECT_EQ(b[160], 0xA0);
  EXPECT_EQ(b[233], 0xA1);
  EXPECT_EQ(le16(&b[234]), 0xEAEB);
  EXPECT_EQ(b[236], 0xEC);
  EXPECT_EQ(b[239], 0xEF);

  EXPECT_EQ(decode_event(b), r);
}

TEST(EventRecordCodec, EveryByteSurvivesARoundTrip) {
  std::array<uint8_t, kEventRecordSize> b{};
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<uint8_t>(i % 250 + 1);  // no NUL inside a text
  // Text fields always end in NUL in memory, so their last bytes are zero here.
  for (size_t end : {7, 9, 37, 63, 70, 111, 137, 144}) b[end] = 0;
  std::array<uint8_t, kEventRecordSize> again{};
  encode_event(decode_event(b), again);
  EXPECT_EQ(again, b);
}

TEST(EntryRecordCodec, FieldsLandAtTheirOffsets) {
  const EntryRecord e{0x0102, -2, 16};
  std::array<uint8_t, kEntryRecordSize> b{};
  encode_entry(e, b);
  EXPECT_EQ(le16(&b[0]), 0x0102);
  EXPECT_EQ(le16(&b[2]), 0xFFFE);
  EXPECT_EQ(le16(&b[4]), 16);
  EXPECT_EQ(decode_entry(b), e);
}

TEST(MainRecordSize, FollowsTheDrawKind) {
  const int expected[] = {6, 32, 0, 32, 32, 786, 32, 0};
  for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(main_record_size(kind), expected[kind]) << kind;
}

}  // namespace
}  // namespace kv
