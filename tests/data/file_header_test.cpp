/*
 * Checks the 16-byte header that starts a data file: its byte layout, the order in which its
 * faults are found, and the addressing of the numbered slots behind it. A sound header is made
 * first, then damaged one field at a time and held against a description of what the file should
 * contain. The length passed in stands for the file, so no file is needed.
 */
#include "data/file_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace kv {
namespace {

TEST(FileHeader, FieldsAtTheirOffsetsLittleEndian) {
  FileHeader h = make_header(0x1236, "PD", 354);
  h.slots = 0x0102;
  h.live = 0x0304;
  h.tournament = 0x0506;
  h.stamp = 0x0A0B0C0D;
  std::array<uint8_t, kFileHeaderSize> b{};
  encode_header(h, b);
  // The order is magic, tag, slots, record size, live, tournament, stamp. Low bytes come first:
  // 354 is 0x0162 and is stored as 62 01.
  const std::array<uint8_t, kFileHeaderSize> want = {
      0x36, 0x12, 'P', 'D', 0x02, 0x01, 0x62, 0x01, 0x04, 0x03, 0x06, 0x05, 0x0D, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(b, want);
  EXPECT_EQ(decode_header(b), h);
}

TEST(FileHeader, ChecksInOrderEachWithItsOwnFault) {
  const HeaderExpect expect{.magic = kMagicIndex,
                            .tag = "PN",
                            .record_size = 2,
                            .max_slots = 30000,
                            .live_counted = true};
  FileHeader good = make_header(kMagicIndex, "PN", 2);
  good.slots = 10;
  good.live = 7;
  struct Case {
    const char* what;
    void (*damage)(FileHeader&);
    // 36 is exactly 16 + 10 slots * 2 bytes, so 35 is one byte short. The case with 30001 slots
    // gets a large length, so that only the capacity can be at fault.
    int64_t length;
    HeaderFault fault;
  };
  const Case cases[] = {
      {"good", [](FileHeader&) {}, 36, HeaderFault::kNone},
      {"file shorter than a header", [](FileHeader&) {}, 10, HeaderFault::kShort},
      {"magic", [](FileHeader& h) { h.magic = 0x1236; }, 36, HeaderFault::kMagic},
      {"magic before tag",
       [](FileHeader& h) {
         h.magic = 0;
         h.tag[0] = 'X';
       },
       36, HeaderFault::kMagic},
      {"tag", [](FileHeader& h) { h.tag[1] = 'D'; }, 36, HeaderFault::kTag},
      {"record size", [](FileHeader& h) { h.record_size = 4; }, 36, HeaderFault::kRecordSize},
      {"negative slots", [](FileHeader& h) { h.slots = -1; }, 36, HeaderFault::kSlots},
      {"slots beyond capacity", [](FileHeader& h) { h.slots = 30001; }, 1 << 20,
       HeaderFault::kSlots},
      {"live beyond slots", [](FileHeader& h) { h.live = 11; }, 36, HeaderFault::kLive},
      {"negative live", [](FileHeader& h) { h.live = -3; }, 36, HeaderFault::kLive},
      {"counts beyond the file", [](FileHeader&) {}, 35, HeaderFault::kLength},
  };
  for (const Case& c : cases) {
    // Damages a copy, so that no case inherits the fault of the one before.
    FileHeader h = good;
    c.damage(h);
    const HeaderFault f = check_header(h, expect, c.length);
    EXPECT_EQ(f, c.fault) << c.what;
    // The fault text must be empty for a sound header and for no other result.
    EXPECT_EQ(f == HeaderFault::kNone, *header_fault_text(f) == '\0') << c.what;
  }
}

TEST(FileHeader, FixedSlotsTournamentAndBody) {
  // With fixed slots the count must be exactly 40, so 39 is refused although the file is long
  // enough. Live records are not counted in this description, and a live count of 1 is then a
  // fault.
  const HeaderExpect venue{
      .magic = kMagicIndex, .tag = "VD", .record_size = 180, .fixed_slots = 40, .tournament = 3};
  FileHeader h = make_header(kMagicIndex, "VD", 180);
  h.slots = 40;
  h.tournament = 3;
  EXPECT_EQ(check_header(h, venue, 16 + 40 * 180), HeaderFault::kNone);
  EXPECT_EQ(check_header(h, venue, 16 + 40 * 180 - 1), HeaderFault::kLength);
  h.tournament = 4;
  EXPECT_EQ(check_header(h, venue, 16 + 40 * 180), HeaderFault::kTournament);
  h.tournament = 3;
  h.slots = 39;
  EXPECT_EQ(check_header(h, venue, 16 + 40 * 180), HeaderFault::kSlots);
  h.slots = 40;
  h.live = 1;
  EXPECT_EQ(check_header(h, venue, 16 + 40 * 180), HeaderFault::kLive);

  // The length follows from body_bytes instead of slots times record size: 16 + 16 * 384 = 6160.
  const HeaderExpect tourn{
      .magic = kMagicData, .tag = "KV", .record_size = 124, .body_bytes = 16 * 384};
  FileHeader t = make_header(kMagicData, "KV", 124);
  EXPECT_EQ(check_header(t, tourn, 6160), HeaderFault::kNone);
  EXPECT_EQ(check_header(t, tourn, 6159), HeaderFault::kLength);
}

TEST(FileHeader, SlotAddressingAndOwnNumber) {
  EXPECT_EQ(slot_offset(1, 354), 16);
  EXPECT_EQ(slot_offset(30000, 354), 16 + 29999LL * 354);
  const uint8_t rec[4] = {7, 0, 1, 2};
  EXPECT_TRUE(record_is(rec, 7));
  EXPECT_FALSE(record_is(rec, 8));
  // Number 0 marks no record, so an empty slot does not match even when 0 is asked for.
  const uint8_t empty[2] = {0, 0};
  EXPECT_FALSE(record_is(empty, 0));
}

}  // namespace
}  // namespace kv
