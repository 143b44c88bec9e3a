#include "data/venue_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace kv {
namespace {

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

TEST(VenueRecordCodec, FieldsLandAtTheirOffsets) {
  VenueRecord r;
  r.number = 0x0102;
  r.reserved[0] = 0x03;
  r.reserved[1] = 0x04;
  r.matches = 0x0506;
  r.remaining = 0x0708;
  std::strcpy(r.name, "Memorial Drive");
  std::strcpy(r.abbrev, "MEMDR");
  std::strcpy(r.location, "North Adelaide");
  std::strcpy(r.address1, "1 War Memorial Dr");
  std::strcpy(r.address2, "Adelaide");
  std::strcpy(r.contact1, "first line");
  std::strcpy(r.contact2, "second line");

  std::array<uint8_t, kVenueRecordSize> b{};
  encode_venue(r, b);
  EXPECT_EQ(le16(&b[0]), 0x0102);
  EXPECT_EQ(b[2], 0x03);
  EXPECT_EQ(b[3], 0x04);
  EXPECT_EQ(le16(&b[4]), 0x0506);
  EXPECT_EQ(le16(&b[6]), 0x0708);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[8]), "Memorial Drive");
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[34]), "MEMDR");
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[42]), "North Adelaide");
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[94]), "1 War Memorial Dr");
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[120]), "Adelaide");
  // The second contact line is stored before the first.
  EXPECT_EQ(std::memcmp(&b[146], "second line", 11), 0);
  EXPECT_EQ(std::memcmp(&b[163], "first line", 10), 0);

  EXPECT_EQ(decode_venue(b), r);
}

TEST(VenueRecordCodec, EveryByteSurvivesARoundTrip) {
  std::array<uint8_t, kVenueRecordSize> b{};
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 5 + 1);
  // Text fields always end in NUL in memory, so their last bytes are zero here.
  for (size_t end : {33, 41, 93, 119, 145, 162, 179}) b[end] = 0;
  std::array<uint8_t, kVenueRecordSize> again{};
  encode_venue(decode_venue(b), again);
  EXPECT_EQ(again, b);
}

TEST(VenueRecordCodec, UnterminatedTextsAreCutAtTheirLastByte) {
  std::array<uint8_t, kVenueRecordSize> b{};
  std::memset(&b[8], 'A', kVenueRecordSize - 8);
  const VenueRecord r = decode_venue(b);
  EXPECT_EQ(std::strlen(r.name), 25u);
  EXPECT_EQ(std::strlen(r.location), 51u);
  EXPECT_EQ(std::strlen(r.contact1), 16u);
  EXPECT_EQ(std::strlen(r.contact2), 16u);
}

}  // namespace
}  // namespace kv
