/*
 * Checks how a venue record is laid out in bytes and how a tournament's VENUE.DTA is created,
 * changed, checked when opened and removed. The codec tests work on byte arrays alone. The others
 * run in the temporary folder of TournFixture: they open the data files, make a tournament
 * current, which also opens its venue file, then call the venue functions and compare the raw
 * bytes on disk. A change puts a stamp both in the venue file's header and in the tournament's
 * record, and opening the file depends on the two being equal.
 */
#include "data/venue_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tourn_fixture.h"

namespace kv {
namespace {

// Low byte first: the bytes 02 01 give 0x0102.
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The bytes of the numbers all differ, so a swapped pair or a misplaced field shows. The texts
// follow the 8 bytes of numbers with widths 26, 8, 52, 26, 26, 17 and 17, which ends the record at
// byte 180.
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
  // The 180 bytes get the values 1 to 180, so no two are alike and a byte that moves is noticed.
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<uint8_t>(i % 250 + 1);  // no NUL inside a text
  // Text fields always end in NUL in memory, so their last bytes are zero here.
  for (size_t end : {33, 41, 93, 119, 145, 162, 179}) b[end] = 0;
  std::array<uint8_t, kVenueRecordSize> again{};
  encode_venue(decode_venue(b), again);
  EXPECT_EQ(again, b);
}

TEST(VenueRecordCodec, UnterminatedTextsAreCutAtTheirLastByte) {
  std::array<uint8_t, kVenueRecordSize> b{};
  // Everything after the four numbers is filled, so no text has a NUL of its own.
  std::memset(&b[8], 'A', kVenueRecordSize - 8);
  const VenueRecord r = decode_venue(b);
  // Each length is the width of the field less one byte for the NUL: 26, 52, 17 and 17 bytes give
  // 25, 51, 16 and 16.
  EXPECT_EQ(std::strlen(r.name), 25u);
  EXPECT_EQ(std::strlen(r.location), 51u);
  EXPECT_EQ(std::strlen(r.contact1), 16u);
  EXPECT_EQ(std::strlen(r.contact2), 16u);
}

class VenueFile : public test::TournFixture {
 protected:
  static VenueRecord venue(int n, const char* name = "Court House") {
    VenueRecord v;
    v.number = static_cast<int16_t>(n);
    std::strcpy(v.name, name);
    return v;
  }
};

TEST_F(VenueFile, ANewFileIsAHeaderAndFortyEmptySlots) {
  open_data();
  clock_.advance(10000);
  add_current(7);
  const auto b = bytes_of("T07/VENUE.DTA");
  // A header of 16 bytes and 40 slots of 180 bytes: 16 + 7200.
  ASSERT_EQ(b.size(), 7216u);
  EXPECT_EQ(u16(b, 0), 0x1235);
  EXPECT_EQ(b[2], 'V');
  EXPECT_EQ(b[3], 'D');
  EXPECT_EQ(u16(b, 4), 40);
  EXPECT_EQ(u16(b, 6), 180);
  EXPECT_EQ(u16(b, 8), 0);
  EXPECT_EQ(u16(b, 10), 7);
  // The stamp stays 0 although the clock has moved on: creating the file is not a change, the
  // first venue written sets the stamp.
  EXPECT_EQ(u32(b, 12), 0u);
  EXPECT_EQ(tourn_get_stamp(0), 0u);
  // ASSERT stops at the first byte that is not zero instead of reporting thousands.
  for (size_t i = 16; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

// Slot n starts at 16 + (n - 1) * 180, so the last one, 40, starts at 16 + 7020 = 7036 and ends
// with the file.
TEST_F(VenueFile, VenueFortyLiesAtOffset7036AndItsStampGoesToTheTournament) {
  open_data();
  add_current(2);
  clock_.advance(3000);
  ASSERT_EQ(venue_add(venue(40, "Far End")), 40);
  const auto b = bytes_of("T02/VENUE.DTA");
  ASSERT_EQ(b.size(), 7216u);
  EXPECT_EQ(u16(b, 7036), 40);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[7036 + 8])), "Far End");
  // The clock's start, 915148800, and the 3000 milliseconds it was advanced.
  const uint32_t stamp = 915148803;
  EXPECT_EQ(u32(b, 12), stamp);
  EXPECT_EQ(tourn_get_stamp(0), stamp);
  // Tournament 2 is the second record of 384 bytes after the 16 byte header, and its stamp for the
  // venue file lies 124 bytes into it.
  EXPECT_EQ(u32(bytes_of("TOURN.DTA"), 16 + 384 + 124), stamp);
  // And it opens again with that stamp.
  ASSERT_TRUE(venue_open(2));
  VenueRecord v;
  v.number = 40;
  EXPECT_EQ(venue_get(v), 40);
  EXPECT_STREQ(v.name, "Far End");
}

TEST_F(VenueFile, AddUpdateDeleteFollowTheSlot) {
  open_data();
  add_current(1);
  EXPECT_EQ(venue_update(venue(5)), 0);  // slot 5 is empty
  EXPECT_EQ(venue_delete(venue(5)), 0);
  EXPECT_EQ(venue_add(venue(5)), 5);
  // A slot in use is not overwritten by add; update is the call for that.
  EXPECT_EQ(venue_add(venue(5, "Again")), 0);
  VenueRecord v = venue(5);
  v.matches = 12;
  v.remaining = 4;
  EXPECT_EQ(venue_update(v), 5);
  VenueRecord got;
  got.number = 5;
  EXPECT_EQ(venue_get(got), 5);
  EXPECT_EQ(got, v);
  EXPECT_EQ(venue_delete(v), 5);
  EXPECT_EQ(venue_get(got), 0);
  const auto b = bytes_of("T01/VENUE.DTA");
  // Deleting clears the whole slot, here bytes 736 to 915, and not just its number.
  for (size_t i = 16 + 4 * 180; i < 16 + 5 * 180; ++i) ASSERT_EQ(b[i], 0) << i;
  // Slots are numbered 1 to 40; a number outside them is answered with 0, like a taken slot.
  for (int n : {0, 41, -3}) EXPECT_EQ(venue_add(venue(n)), 0) << n;
}

TEST_F(VenueFile, NothingWorksWithoutACurrentTournament) {
  open_data();
  add_current(1);
  ASSERT_EQ(venue_add(venue(1)), 1);
  tourn_clear_current();
  VenueRecord v;
  v.number = 1;
  EXPECT_EQ(venue_get(v), 0);
  EXPECT_EQ(venue_add(venue(2)), 0);
  EXPECT_EQ(venue_update(venue(1)), 0);
  EXPECT_EQ(venue_delete(venue(1)), 0);
  EXPECT_FALSE(venue_open(0));
  EXPECT_FALSE(venue_open(17));
}

TEST_F(VenueFile, AFileCopiedFromAnotherDataSetIsRefusedByItsStamp) {
  // Another data set, made an hour later, with its own venue.
  {
    test::TempDir other;
    set_data_dir(other.str());
    open_data();
    // The clock gives the two data sets different stamps: this venue is written at 3600 seconds
    // after the start, the one at home 60 seconds later. Both belong to tournament 1, so the rest
    // of the header agrees and the stamp alone tells the files apart.
    clock_.advance(3600000);
    add_current(1);
    ASSERT_EQ(venue_add(venue(1, "Elsewhere")), 1);
    data_files_close();
    // Copied after the files are closed, and into dir_, which outlives this block.
    std::filesystem::copy_file((other.str() + "/" + "T01/VENUE.DTA"), path("elsewhere.dta"));
    set_data_dir(dir_.str());
  }
  open_data();
  clock_.advance(60000);
  add_current(1);
  ASSERT_EQ(venue_add(venue(1, "Home")), 1);
  std::filesystem::copy_file(path("elsewhere.dta"), path("T01/VENUE.DTA"),
                             std::filesystem::copy_options::overwrite_existing);
  messages_.texts.clear();
  EXPECT_FALSE(venue_open(1));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"Venue stamp does not match"});
  EXPECT_FALSE(venue_is_open());
  VenueRecord v;
  v.number = 1;
  EXPECT_EQ(venue_get(v), 0);
}

TEST_F(VenueFile, ADamagedHeaderIsAnInvalidFile) {
  struct Case {
    // Lambdas without captures convert to this plain function pointer, so the table needs no
    // std::function.
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"magic", [](std::vector<uint8_t>& b) { b[0] = 0x36; }},
      {"tag", [](std::vector<uint8_t>& b) { b[2] = 'P'; }},
      {"record size", [](std::vector<uint8_t>& b) { b[6] = 181; }},
      {"slots", [](std::vector<uint8_t>& b) { b[4] = 41; }},
      {"tournament", [](std::vector<uint8_t>& b) { b[10] = 2; }},
      {"no header", [](std::vector<uint8_t>& b) { b.resize(10); }},
  };
  open_data();
  add_current(1);
  // Closed first, because the file is rewritten below behind the back of the venue module.
  venue_close();
  const auto good = bytes_of("T01/VENUE.DTA");
  for (const Case& c : cases) {
    // Each case starts from the good bytes, so one damage is tested at a time.
    auto b = good;
    c.damage(b);
    write_bytes("T01/VENUE.DTA", b);
    messages_.texts.clear();
    EXPECT_FALSE(venue_open(1)) << c.what;
    ASSERT_FALSE(messages_.texts.empty()) << c.what;
    EXPECT_EQ(messages_.texts.back(), "Invalid Venue File") << c.what;
    EXPECT_FALSE(venue_is_open()) << c.what;
  }
  write_bytes("T01/VENUE.DTA", good);
  EXPECT_TRUE(venue_open(1));
}

// A venue file shorter than its forty slots has lost venues (every change
// reaches the disk whole or not at all): it is an invalid file, and the
// tournament does not open.
TEST_F(VenueFile, AShortFileIsRefused) {
  open_data();
  add_current(1);
  ASSERT_EQ(venue_add(venue(1, "Near End")), 1);
  venue_close();
  const auto good = bytes_of("T01/VENUE.DTA");
  // The header alone, a cut inside the sixth slot, the last slot gone, and a single byte gone.
  // Venue 1 is still whole in the last three, and the file is refused all the same.
  for (const size_t length : {size_t{16}, size_t{16 + 1000}, size_t{7036}, size_t{7215}}) {
    write_bytes("T01/VENUE.DTA", std::vector<uint8_t>(good.begin(), good.begin() + long(length)));
    messages_.texts.clear();
    EXPECT_FALSE(venue_open(1)) << length;
    EXPECT_EQ(messages_.texts, std::vector<std::string>{"Invalid Venue File"}) << length;
    EXPECT_FALSE(venue_is_open());
  }
  // Whole again, it opens with its venue.
  write_bytes("T01/VENUE.DTA", good);
  ASSERT_TRUE(venue_open(1));
  VenueRecord v;
  v.number = 1;
  EXPECT_EQ(venue_get(v), 1);
}

TEST_F(VenueFile, FailedCallsAreReportedWithTheFileName) {
  open_data();
  add_current(1);
  messages_.texts.clear();
  const auto before = bytes_of("T01/VENUE.DTA");
  const auto tourn_before = bytes_of("TOURN.DTA");
  fs_.short_nth(FileOp::kWrite, 2, 100, "VENUE.DTA");  // the header, then the record
  EXPECT_EQ(venue_add(venue(3)), 0);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/VENUE.DTA: Disk full"});
  // Nothing of the change stays: the venue file and the tournament's stamp
  // are as before, and so is the memory.
  EXPECT_TRUE(bytes_of("T01/VENUE.DTA") == before);
  EXPECT_TRUE(bytes_of("TOURN.DTA") == tourn_before);
  // If these two stamps differed after the failed write, the next venue_open would refuse the
  // file.
  EXPECT_EQ(u32(bytes_of("T01/VENUE.DTA"), 12), tourn_get_stamp(0));
  VenueRecord v;
  v.number = 3;
  EXPECT_EQ(venue_get(v), 0);

  venue_close();
  std::filesystem::remove(path("T01/VENUE.DTA"));
  messages_.texts.clear();
  EXPECT_FALSE(venue_open(1));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/VENUE.DTA: File not found"});
}

TEST_F(VenueFile, RemoveClosesAndDeletesTheFile) {
  open_data();
  add_current(1);
  EXPECT_TRUE(venue_remove(1));
  EXPECT_FALSE(venue_is_open());
  EXPECT_FALSE(exists("T01/VENUE.DTA"));
  messages_.texts.clear();
  // A second removal fails with a message, since the file is already gone.
  EXPECT_FALSE(venue_remove(1));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/VENUE.DTA: File not found"});
}

}  // namespace
}  // namespace kv
