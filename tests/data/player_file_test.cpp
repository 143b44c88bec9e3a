/*
 * Drives the player store through its calls and then reads PLAYER.DTA and PLAYER.NDX back as raw
 * bytes, so that results, memory and disk are checked against one another. The open store is state
 * shared by the whole program, so a test starts from a reset or guarded store, creates the pair of
 * files and then opens it. One fixture does this in a temporary directory with a set clock and
 * captured messages; a second reopens the same files through a file system that fails on request.
 * The damage and capacity tests edit or build whole file images and hand them to open.
 */
#include "data/player_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/file_header.h"
#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, so a missing file and an empty one look
// alike here.
Raw file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const std::string& path, const Raw& bytes) {
  // Truncation matters when the new image is shorter than the old file, as in the damage cases
  // that cut a file down; without it the old tail would remain.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

PackedDate date(int y, int m, int d) {
  // Packs the year without its century into the bits from 9 up, the month into bits 5 to 8 and the
  // day into bits 0 to 4. date(85, 2, 1) is 85 * 512 + 2 * 32 + 1 = 43585. With the century
  // dropped, 1999 packs to a larger value than 2001.
  return static_cast<PackedDate>((y % 100) << 9 | m << 5 | d);
}

PlayerRecord player(const char* sname, const char* gname, PackedDate born = 0,
                    const char* sex = "M") {
  PlayerRecord p;
  set_text(p.sname, sname);
  set_text(p.gname, gname);
  p.born = born;
  set_text(p.sex, sex);
  return p;
}

// Takes the numbers in the order of the index in memory; set beside ndx_entries it shows whether
// memory and disk agree.
std::vector<int> index_numbers() {
  std::vector<int> v;
  for (const IndexEntry& e : player_index()) v.push_back(e.number);
  return v;
}

// The 2-byte entries of PLAYER.NDX as stored.
std::vector<int> ndx_entries(const std::string& path) {
  const Raw b = file_bytes(path);
  std::vector<int> v;
  // Reads to the end of the file rather than to the header's count, so freed entries and the
  // closing 0 are returned too. A lone last byte is ignored.
  for (size_t off = kFileHeaderSize; off + 2 <= b.size(); off += 2) v.push_back(get_u16le(b, off));
  return v;
}

// The members are built in the order written and destroyed in reverse, so the state guard is in
// place before the directory, clock and message capture exist, and it goes last.
class PlayerFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on a store that did
  // not open.
  void SetUp() override {
    ASSERT_TRUE(player_create(dir.str()));
    ASSERT_TRUE(player_open(dir.str()));
  }
  // player_add writes the new number into the record it is given, so it needs an object of its
  // own; that record is then dropped and the number returned.
  int add(const char* sname, const char* gname, PackedDate born = 0, const char* sex = "M") {
    PlayerRecord p = player(sname, gname, born, sex);
    return player_add(p);
  }
  std::string dta() const { return test::in_dir(dir, "PLAYER.DTA"); }
  std::string ndx() const { return test::in_dir(dir, "PLAYER.NDX"); }

  test::ProgramStateGuard clean;
  test::TempDir dir;
  test::TestClock clock{1700000000};
  test::MessageCapture messages;
};

TEST(PlayerRecordCodec, FieldsAtTheirOffsets) {
  PlayerRecord p = player("SMITH", "John", 0x1234, "M");
  // Numbers with unlike bytes show up a swapped byte order: 0x0102 must be stored as 02 01, and
  // 2612, which is 0x0A34, as 34 0A.
  p.rec_no = 0x0102;
  set_text(p.addr1, "1 High St");
  set_text(p.addr2, "Flat 2");
  set_text(p.addr3, "Town");
  set_text(p.state, "ACT");
  p.pcode = 2612;
  p.player_id = 0x00ABCDEF;
  set_text(p.rank, "N20");
  set_text(p.phone_ah, "555 1234");
  set_text(p.contact1, "Mum");
  set_text(p.phone_bh, "555 9876");
  set_text(p.contact2, "Dad");
  p.tourns.bits[0] = 0x05;
  // The first and last sets of the array are marked in different bytes. The sets start at 216 and
  // take 8 bytes apiece, so byte 7 of the first is at 223 and set 15 starts at 216 + 15 * 8 = 336;
  // the next field follows at 344.
  p.tourn_events[0].bits[7] = 0x80;
  p.tourn_events[15].bits[0] = 0x01;
  p.last_entry = 0x4321;
  std::array<uint8_t, kPlayerRecordSize> b{};
  encode_player(p, b);
  const struct {
    size_t offset;
    std::string bytes;
  } fields[] = {
      {0, "\x02\x01"},
      {2, "SMITH\0"},
      {23, "John\0"},
      {36, "\x34\x12"},
      {38, "M\0"},
      {40, "1 High St"},
      {66, "Flat 2"},
      {92, "Town"},
      {118, "ACT\0"},
      {122, "\x34\x0A"},
      {124, "\xEF\xCD\xAB\x00"},
      {128, "N20\0"},
      {144, "555 1234"},
      {160, "Mum"},
      {176, "555 9876"},
      {192, "Dad"},
      {208, "\x05"},
      {216 + 7, "\x80"},
      {216 + 15 * 8, "\x01"},
      {344, "\x21\x43"},
      {346, std::string(8, '\0')},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + f.offset, f.bytes.size()),
              f.bytes)
        << "offset " << f.offset;
  }
  // The table pins the places encode writes to; the round trip checks that decode reads from the
  // same places.
  EXPECT_EQ(decode_player(b), p);
}

TEST(PlayerKey, OrderOfKeys) {
  // Surname decides before given name, and sex and the raw birth date belong to the key too. The
  // last row depends on which case is folded to: in lower case '_' (0x5F) is below 'b' (0x62),
  // while in upper case it would be above 'B' (0x42) and the sign would flip.
  const struct {
    PlayerRecord a, b;
    int sign;
  } cases[] = {
      {player("SMITH", "John", date(85, 2, 1)), player("Smith", "JOHN", date(85, 2, 1)), 0},
      {player("Smith", "Ann"), player("Smith", "Bob"), -1},
      {player("Smit", "Zed"), player("Smith", "Ann"), -1},
      {player("Lee", "Al", 0, "F"), player("Lee", "Al", 0, "M"), -1},
      {player("Lee", "Al", 0, "f"), player("Lee", "Al", 0, "F"), 0},
      // Born raw: year field 99 is above year field 1.
      {player("Lee", "Al", date(1999, 1, 1)), player("Lee", "Al", date(2001, 1, 1)), 1},
      {player("Lee", "Al", 0), player("Lee", "Al", date(2001, 1, 1)), -1},
      // Folded to lower case before byte order: '_' (0x5F) sorts before 'a'.
      {player("O_Neil", "A"), player("OBrien", "A"), -1},
  };
  for (const auto& c : cases) {
    const int got = player_key_compare(c.a, c.b);
    // Just the sign of the result counts, so it is reduced to -1, 0 or 1 first: a result of -7
    // gives 0 - 1 = -1.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.sname << " " << c.b.sname;
  }
}

TEST_F(PlayerFileTest, FreshIndexHandsOutOneAndGrowsTheFiles) {
  EXPECT_EQ(file_bytes(dta()).size(), 16u);
  EXPECT_EQ(add("Smith", "John"), 1);
  EXPECT_EQ(file_bytes(dta()).size(), 16u + kPlayerRecordSize);
  EXPECT_EQ(ndx_entries(ndx()), (std::vector<int>{1, 0}));  // the terminator came along
  // Both headers have to carry the same counts and stamp, since open refuses a pair that differs
  // in them.
  for (const std::string& path : {dta(), ndx()}) {
    const FileHeader h = decode_header(file_bytes(path));
    EXPECT_EQ(h.slots, 1) << path;
    EXPECT_EQ(h.live, 1) << path;
    EXPECT_EQ(h.stamp, 1700000000u) << path;
  }
  const PlayerRecord* p = player_get(1);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->sname, "Smith");
  EXPECT_EQ(p->rec_no, 1);
  EXPECT_EQ(player_get(2), nullptr);
  EXPECT_EQ(player_get(0), nullptr);
  EXPECT_EQ(player_get(-5), nullptr);
}

TEST_F(PlayerFileTest, FreedNumbersAreReusedOldestFirst) {
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) ASSERT_EQ(add(names[i], "x"), i + 1);
  // The records are copied because player_get hands out a shared buffer, which the second call
  // fills anew, and because player_delete clears the record passed to it.
  PlayerRecord c = *player_get(3);
  PlayerRecord e = *player_get(5);
  EXPECT_EQ(player_delete(c), 3);
  EXPECT_EQ(c, PlayerRecord{});
  EXPECT_EQ(player_delete(e), 5);
  EXPECT_EQ(player_delete(e), 0);  // zeroed: number 0 is not live
  // Live entries come first in key order, then the freed numbers in the order they were freed,
  // with the top bit set (0x8000 + 3 = 0x8003), then the closing 0.
  EXPECT_EQ(ndx_entries(ndx()), (std::vector<int>{1, 2, 4, 6, 0x8003, 0x8005, 0}));
  // The slot of a deleted record is zero.
  const Raw d = file_bytes(dta());
  EXPECT_EQ(Raw(d.begin() + slot_offset(3, kPlayerRecordSize),
                d.begin() + slot_offset(4, kPlayerRecordSize)),
            Raw(kPlayerRecordSize, 0));

  // The freed numbers 3 and 5 are used up first; then nothing is free and the next number is slots
  // + 1 = 7. Reuse leaves the slot count alone, so nine adds end with 7 slots.
  EXPECT_EQ(add("G", "x"), 3);
  EXPECT_EQ(add("H", "x"), 5);
  EXPECT_EQ(add("I", "x"), 7);
  EXPECT_EQ(index_numbers(), (std::vector<int>{1, 2, 4, 6, 3, 5, 7}));
  EXPECT_EQ(ndx_entries(ndx()), (std::vector<int>{1, 2, 4, 6, 3, 5, 7, 0}));
  EXPECT_EQ(decode_header(file_bytes(dta())).slots, 7);
}

TEST_F(PlayerFileTest, AKeyDifferingOnlyInCaseIsADuplicate) {
  EXPECT_EQ(add("SMITH", "John", date(85, 2, 1)), 1);
  EXPECT_EQ(add("Smith", "JOHN", date(85, 2, 1)), 0);
  // Another sex makes another key, while a birth date one day off, in the last search, finds
  // nothing.
  EXPECT_EQ(add("Smith", "JOHN", date(85, 2, 1), "F"), 2);
  EXPECT_EQ(player_find(player("smith", "john", date(85, 2, 1))), 1);
  EXPECT_EQ(player_find(player("smith", "john", date(85, 2, 2))), 0);
}

TEST_F(PlayerFileTest, IndexKeepsNameOrder) {
  add("Lee", "Al", 0, "M");            // 1
  add("Lee", "Al", date(1999, 5, 1));  // 2
  add("Lee", "Al", date(2001, 5, 1));  // 3
  add("Lee", "Al", 0, "F");            // 4
  add("adams", "Zoe");                 // 5
  add("Zed", "A");                     // 6
  // Among the four called Lee, F comes before M; then no birth date comes first, and 2001 before
  // 1999 because the packed years are 1 and 99.
  EXPECT_EQ(index_numbers(), (std::vector<int>{5, 4, 1, 3, 2, 6}));
  // player_order is the difference of two index positions. Number 99 has none and counts as 0,
  // which is also where 5 stands, so a result of 0 does not prove that the numbers are the same.
  // Number 6 stands at position 5, giving 5 - 0 = 5.
  EXPECT_LT(player_order(5, 6), 0);
  EXPECT_GT(player_order(2, 3), 0);
  EXPECT_EQ(player_order(4, 4), 0);
  EXPECT_EQ(player_order(99, 5), 0);  // not found counts as position 0
  EXPECT_EQ(player_order(6, 99), 5);
}

TEST_F(PlayerFileTest, PrefixFindsTheFirstInKeyOrder) {
  for (const char* s : {"Snow", "smith", "SMALE", "Adams", "Smythe", "Sm", "Slater", "SM"}) {
    add(s, "x");
  }
  // "SM" is refused as a duplicate of "Sm"; the order is Adams, Slater, Sm,
  // SMALE, smith, Smythe, Snow.
  const std::span<const IndexEntry> ix = player_index();
  // An exact name sorts before longer ones, so "sm" stops at Sm. The empty prefix matches the
  // first entry, and a prefix longer than the name it resembles matches none.
  const struct {
    const char* prefix;
    const char* first;  // nullptr: none
  } cases[] = {
      {"sm", "Sm"},  {"SMI", "smith"}, {"smy", "Smythe"},   {"s", "Slater"},
      {"", "Adams"}, {"zz", nullptr},  {"Adamsx", nullptr}, {"a", "Adams"},
  };
  for (const auto& c : cases) {
    // The result is a position in the index, where 0 is valid, so a miss is -1; the record number
    // must still be looked up in ix.
    const int pos = player_find_prefix(c.prefix);
    if (c.first == nullptr) {
      EXPECT_EQ(pos, -1) << c.prefix;
      continue;
    }
    // Has to stop the test on a miss: -1 cast to size_t would index far outside the span.
    ASSERT_GE(pos, 0) << c.prefix;
    EXPECT_STREQ(player_get(ix[static_cast<size_t>(pos)].number)->sname, c.first) << c.prefix;
  }
  PlayerRecord key = player("SMA", "");
  EXPECT_STREQ(player_get(ix[static_cast<size_t>(player_find_prefix(key))].number)->sname, "SMALE");
}

TEST_F(PlayerFileTest, AddClearsTournamentsAndADeletedNumberComesBackClean) {
  for (const char* s : {"A", "B", "C", "D", "E", "F", "G"}) add(s, "x");
  PlayerRecord g = *player_get(7);
  g.tourns.bits[0] = 0x04;
  g.tourn_events[2].bits[0] = 0x01;
  g.last_entry = date(24, 3, 1);
  ASSERT_EQ(player_update(g), 7);
  EXPECT_EQ(player_get(7)->tourns.bits[0], 0x04);
  ASSERT_EQ(player_delete(g), 7);

  PlayerRecord n = player("New", "Player");
  // Stray bits could come from two places: the freed slot 7, where the deleted player had some,
  // and the record the caller passes in. Neither may reach the new player.
  n.tourns.bits[1] = 0xFF;
  n.tourn_events[5].bits[3] = 0xFF;
  ASSERT_EQ(player_add(n), 7);
  EXPECT_EQ(n.rec_no, 7);
  const PlayerRecord* got = player_get(7);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->tourns, NumberSet{});
  for (const NumberSet& s : got->tourn_events) EXPECT_EQ(s, NumberSet{});
}

TEST_F(PlayerFileTest, RekeyMovesTheEntryOrRefuses) {
  add("Brown", "A");  // 1
  add("Jones", "A");  // 2
  add("Smith", "A");  // 3
  PlayerRecord p = *player_get(1);
  set_text(p.sname, "Taylor");
  // Taylor sorts after Smith, so entry 1 goes from the front to the end, in memory and on disk,
  // while the record keeps its number.
  EXPECT_EQ(player_rekey(p), 1);
  EXPECT_EQ(index_numbers(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(ndx_entries(ndx()), (std::vector<int>{2, 3, 1, 0}));
  EXPECT_STREQ(player_get(1)->sname, "Taylor");

  set_text(p.sname, "jones");  // taken by 2
  // A key held by another record gives 0 and writes nothing, so the record read back is still
  // Taylor.
  EXPECT_EQ(player_rekey(p), 0);
  EXPECT_STREQ(player_get(1)->sname, "Taylor");

  set_text(p.sname, "Taylor");  // its own key: success, nothing moves
  EXPECT_NE(player_rekey(p), 0);
  // Smithers still falls between Jones and Taylor, so the record changes while the entries stay 2,
  // 3, 1.
  PlayerRecord q = *player_get(3);
  set_text(q.sname, "Smithers");  // stays in place
  EXPECT_EQ(player_rekey(q), 3);
  EXPECT_EQ(index_numbers(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(player_find(player("Smithers", "A")), 3);

  PlayerRecord ghost = player("Ghost", "A");
  // Number 9 was not handed out, so there is no record to change and both calls give 0.
  ghost.rec_no = 9;
  EXPECT_EQ(player_rekey(ghost), 0);
  EXPECT_EQ(player_update(ghost), 0);

  // The index on disk survives a reopen.
  player_close();
  ASSERT_TRUE(player_open(dir.str()));
  EXPECT_EQ(index_numbers(), (std::vector<int>{2, 3, 1}));
}

// The record a read hands out lives in the buffer every search probe reads
// into; a search with that record as its key must still find it.
TEST_F(PlayerFileTest, TheSharedRecordServesAsASearchKey) {
  for (const char* s : {"Adams", "Brown", "Clark", "Dunn", "Evans"}) add(s, "x");
  const std::span<const IndexEntry> ix = player_index();
  for (int n = 1; n <= 5; ++n) {
    // If the key were not copied before the search, the first probe would overwrite it and compare
    // a record with itself, and the search would report whatever number it had probed.
    EXPECT_EQ(player_find(*player_get(n)), n) << n;
    const int pos = player_find_prefix(*player_get(n));
    ASSERT_GE(pos, 0) << n;
    EXPECT_EQ(ix[static_cast<size_t>(pos)].number, n) << n;
    EXPECT_EQ(player_rekey(*player_get(n)), n) << n;  // its own key: nothing moves
  }
  EXPECT_EQ(index_numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Reading the records again shows that the rekey calls did not write one player's data into
  // another's slot.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(player_get(n)->rec_no, n) << n;
}

TEST_F(PlayerFileTest, StampsOfAddsAndDeletesReachTheListener) {
  // Static, so that the lambda can reach it without a capture. It keeps its value when the test is
  // repeated in one process, hence the separate reset to 0.
  static uint32_t heard = 0;
  heard = 0;
  set_player_stamp_listener([](uint32_t s) { heard = s; });
  clock.set_seconds(1800000000);
  add("A", "x");
  EXPECT_EQ(heard, 1800000000u);
  EXPECT_EQ(player_stamp(), 1800000000u);
  clock.set_seconds(1800000100);
  PlayerRecord a = *player_get(1);
  // The clock has already moved on, so a stamp written by the update would show as 1800000100 in
  // the header.
  ASSERT_EQ(player_update(a), 1);  // no stamp change
  EXPECT_EQ(decode_header(file_bytes(ndx())).stamp, 1800000000u);
  EXPECT_EQ(player_delete(a), 1);
  EXPECT_EQ(heard, 1800000100u);
  // The stamp goes into both headers; with one alone changed, the pair would be refused at the
  // next open.
  player_set_stamp(42);
  EXPECT_EQ(decode_header(file_bytes(dta())).stamp, 42u);
  EXPECT_EQ(decode_header(file_bytes(ndx())).stamp, 42u);
}

TEST_F(PlayerFileTest, RemoveTournamentClearsItsSets) {
  add("A", "x");
  add("B", "x");
  add("C", "x");
  for (int n : {1, 3}) {
    PlayerRecord p = *player_get(n);
    // Tournament t is bit t - 1, and its events are in tourn_events[t - 1]. Removing 3 takes 0x04
    // out of 0x05, leaving 0x01, and empties tourn_events[2], while the events of tournament 1
    // stay.
    p.tourns.bits[0] = 0x05;           // tournaments 1 and 3
    p.tourn_events[2].bits[0] = 0x03;  // events 1 and 2 of tournament 3
    p.tourn_events[0].bits[0] = 0x10;
    EXPECT_EQ(player_update(p), n);
  }
  // Counts the players changed: 1 and 3 had the tournament, 2 did not. A second pass finds none
  // and gives 0, and 17, past the 16 sets of a record, gives -1.
  EXPECT_EQ(player_remove_tournament(3), 2);
  for (int n : {1, 3}) {
    const PlayerRecord* p = player_get(n);
    EXPECT_EQ(p->tourns.bits[0], 0x01) << n;
    EXPECT_EQ(p->tourn_events[2], NumberSet{}) << n;
    EXPECT_EQ(p->tourn_events[0].bits[0], 0x10) << n;
  }
  EXPECT_EQ(player_remove_tournament(3), 0);
  EXPECT_EQ(player_remove_tournament(17), -1);

  // A slot holding another number stops the pass.
  Raw d = file_bytes(dta());
  // The first two bytes of a slot hold the record's own number, so slot 2 now claims to be 9 and
  // is not accepted as player 2. The file is rewritten beneath the open store, which notices
  // because it reads the record from disk again.
  put_i16le(d, static_cast<size_t>(slot_offset(2, kPlayerRecordSize)), 9);
  put_file(dta(), d);
  EXPECT_EQ(player_get(2), nullptr);
  EXPECT_EQ(player_remove_tournament(1), -1);
}

TEST_F(PlayerFileTest, ClosedFileRefusesEverything) {
  add("A", "x");
  EXPECT_TRUE(player_close());
  // Without an open file the calls answer with a failure value and no message: 0 for a number, -1
  // for a position, a null pointer or an empty span otherwise. Closing a second time gives false.
  PlayerRecord p = player("B", "x");
  EXPECT_EQ(player_add(p), 0);
  EXPECT_EQ(player_get(1), nullptr);
  EXPECT_EQ(player_find(p), 0);
  EXPECT_EQ(player_find_prefix("A"), -1);
  EXPECT_TRUE(player_index().empty());
  EXPECT_EQ(player_delete(p), 0);
  EXPECT_FALSE(player_close());
  EXPECT_TRUE(messages.texts.empty());
}

TEST(PlayerCreate, RefusesExistingFilesWithoutTouchingThem) {
  test::TempDir dir;
  test::MessageCapture messages;
  player_reset();
  put_file(test::in_dir(dir, "PLAYER.NDX"), Raw{1, 2, 3});
  EXPECT_FALSE(player_create(dir.str()));
  EXPECT_EQ(file_bytes(test::in_dir(dir, "PLAYER.NDX")), (Raw{1, 2, 3}));
  // A refused create must not leave a data file without its index.
  EXPECT_FALSE(std::ifstream(test::in_dir(dir, "PLAYER.DTA")).good());
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.NDX: File exists"});
}

// Damaged pairs: each is refused with its message and leaves nothing open.
TEST(PlayerOpen, DamagedFilesAreRefused) {
  // damage is a plain function pointer, so the lambdas capture nothing and work on the two images
  // they are passed.
  struct Case {
    const char* what;
    void (*damage)(Raw& dta, Raw& ndx);
    const char* message;
  };
  // In the header the magic is at 0, the tag at 2, the slot count at 4, the entry size at 6, the
  // live count at 8 and the stamp at 12; entries start at 16. Where both images get the same
  // count, the pair still agrees and the case tests one fault. With live set to 2, the third entry
  // counts as free but lacks its mark.
  const Case cases[] = {
      {"index magic", [](Raw&, Raw& n) { n[0] = 0x36; }, "PLAYER.NDX: bad magic number"},
      {"data magic", [](Raw& d, Raw&) { d[0] = 0x35; }, "PLAYER.DTA: bad magic number"},
      {"index tag", [](Raw&, Raw& n) { n[3] = 'D'; }, "PLAYER.NDX: wrong kind of file"},
      {"data tag", [](Raw& d, Raw&) { d[2] = 'X'; }, "PLAYER.DTA: wrong kind of file"},
      {"entry size", [](Raw&, Raw& n) { n[6] = 4; }, "PLAYER.NDX: wrong record size"},
      {"slots beyond capacity",
       [](Raw& d, Raw& n) {
         put_i16le(d, 4, 30001);
         put_i16le(n, 4, 30001);
       },
       "PLAYER.NDX: bad record count"},
      {"negative slots", [](Raw&, Raw& n) { put_i16le(n, 4, -2); }, "PLAYER.NDX: bad record count"},
      {"live beyond slots", [](Raw&, Raw& n) { put_i16le(n, 8, 4); },
       "PLAYER.NDX: bad live record count"},
      {"index shorter than its entries", [](Raw&, Raw& n) { n.resize(16 + 2 * 2); },
       "PLAYER.NDX: file shorter than its records"},
      {"header cut short", [](Raw&, Raw& n) { n.resize(10); }, "PLAYER.NDX: header cannot be read"},
      {"duplicate entry", [](Raw&, Raw& n) { put_u16le(n, 16 + 2, 1); },
       "PLAYER.NDX: index entries are damaged"},
      {"entry beyond slots", [](Raw&, Raw& n) { put_u16le(n, 16, 7); },
       "PLAYER.NDX: index entries are damaged"},
      {"zero entry among the live", [](Raw&, Raw& n) { put_u16le(n, 16 + 4, 0); },
       "PLAYER.NDX: index entries are damaged"},
      {"live entry marked free", [](Raw&, Raw& n) { put_u16le(n, 16, 0x8001); },
       "PLAYER.NDX: index entries are damaged"},
      {"free entry not marked",
       [](Raw& d, Raw& n) {
         put_i16le(d, 8, 2);
         put_i16le(n, 8, 2);
       },
       "PLAYER.NDX: index entries are damaged"},
      {"stamps differ", [](Raw& d, Raw&) { put_u32le(d, 12, 5); },
       "Player data files do not match"},
      {"counts differ", [](Raw& d, Raw&) { put_i16le(d, 8, 2); }, "Player data files do not match"},
  };
  test::TempDir dir;
  test::TestClock clock;
  player_reset();
  ASSERT_TRUE(player_create(dir.str()));
  ASSERT_TRUE(player_open(dir.str()));
  for (const char* s : {"A", "B", "C"}) {
    PlayerRecord p = player(s, "x");
    ASSERT_GT(player_add(p), 0);
  }
  ASSERT_TRUE(player_close());
  const Raw good_dta = file_bytes(test::in_dir(dir, "PLAYER.DTA"));
  const Raw good_ndx = file_bytes(test::in_dir(dir, "PLAYER.NDX"));

  for (const Case& c : cases) {
    // Every case starts from the good images, so one damage does not carry over to the next.
    Raw d = good_dta;
    Raw n = good_ndx;
    c.damage(d, n);
    put_file(test::in_dir(dir, "PLAYER.DTA"), d);
    put_file(test::in_dir(dir, "PLAYER.NDX"), n);
    test::MessageCapture messages;
    EXPECT_FALSE(player_open(dir.str())) << c.what;
    EXPECT_FALSE(player_is_open()) << c.what;
    EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(player_index().empty()) << c.what;
  }
  // The undamaged images open again, which shows that the refusals came from the damage.
  put_file(test::in_dir(dir, "PLAYER.DTA"), good_dta);
  put_file(test::in_dir(dir, "PLAYER.NDX"), good_ndx);
  EXPECT_TRUE(player_open(dir.str()));
  EXPECT_EQ(player_index().size(), 3u);
  player_reset();

  std::remove(test::in_dir(dir, "PLAYER.NDX").c_str());
  test::MessageCapture messages;
  EXPECT_FALSE(player_open(dir.str()));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.NDX: File not found"});
}

// Builds two players on the ordinary file system, so the tests start with Alpha as 1, Gamma as 2
// and an empty message list.
class PlayerFaultTest : public PlayerFileTest {
 protected:
  void SetUp() override {
    PlayerFileTest::SetUp();
    add("Alpha", "x");
    add("Gamma", "x");
    // Reopen through the faulty file system so it knows the files by name.
    player_close();
    set_files(&fs);
    ASSERT_TRUE(player_open(dir.str()));
    messages.texts.clear();
  }
  void TearDown() override {
    // Must come before fs is destroyed, or the program would keep a pointer to a dead object.
    set_files(nullptr);
    PlayerFileTest::TearDown();
  }
  FaultyFileSystem fs;
};

// A failed write or sync of a change is reported, and neither file keeps
// any part of it: no half-written player is ever live.
TEST_F(PlayerFaultTest, AFailedCallIsReportedAndLeavesBothFilesAsBefore) {
  // Whole files are kept, since undoing a change has to restore the headers and the lengths as
  // well as the records.
  const Raw dta_before = file_bytes(dta());
  const Raw ndx_before = file_bytes(ndx());
  struct Case {
    const char* what;
    FileOp op;
    const char* file;
    bool is_short;
    int code;
    const char* message;
  };
  // The rows fail one write and one sync for each file. A short write carries no error code, so
  // the 0 in its row is not used and the message is Disk full.
  const Case cases[] = {
      {"index entries", FileOp::kWrite, "PLAYER.NDX", false, dos::kWriteFault,
       "PLAYER.NDX: Write fault"},
      {"the record, disk full", FileOp::kWrite, "PLAYER.DTA", true, 0, "PLAYER.DTA: Disk full"},
      {"sync of the data file", FileOp::kCommit, "PLAYER.DTA", false, dos::kGeneralFailure,
       "PLAYER.DTA: General failure"},
      {"sync of the index", FileOp::kCommit, "PLAYER.NDX", false, dos::kWriteFault,
       "PLAYER.NDX: Write fault"},
  };
  for (const Case& c : cases) {
    // The second write of each file is the record or the entries (the
    // header comes first).
    if (c.is_short) {
      fs.short_nth(c.op, 2, 100, c.file);
    } else {
      fs.fail_nth(c.op, c.op == FileOp::kWrite ? 2 : 1, c.code, c.file);
    }
    messages.texts.clear();
    EXPECT_EQ(add("Delta", "x"), 0) << c.what;
    EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(player_get(3), nullptr) << c.what;
    EXPECT_EQ(index_numbers(), (std::vector<int>{1, 2})) << c.what;
    EXPECT_TRUE(file_bytes(dta()) == dta_before) << c.what;
    EXPECT_TRUE(file_bytes(ndx()) == ndx_before) << c.what;
    // A fault still waiting here would strike in the next case.
    EXPECT_EQ(fs.pending(), 0) << c.what;
  }

  // A failed sync of an update: the record stays as it was.
  messages.texts.clear();
  fs.fail_nth(FileOp::kCommit, 1, dos::kGeneralFailure, "PLAYER.DTA");
  PlayerRecord a = *player_get(1);
  std::strcpy(a.addr1, "1 Long Road");
  EXPECT_EQ(player_update(a), 0);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.DTA: General failure"});
  // Read back from the store, the address is still empty, so the change was undone after the sync
  // failed.
  EXPECT_STREQ(player_get(1)->addr1, "");
  EXPECT_TRUE(file_bytes(dta()) == dta_before);

  // A read fault: reported, no record.
  messages.texts.clear();
  fs.fail_nth(FileOp::kRead, 1, dos::kReadFault, "PLAYER.DTA");
  EXPECT_EQ(player_get(1), nullptr);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.DTA: Read fault"});
  EXPECT_STREQ(player_get(1)->sname, "Alpha");

  // With the disk well again the add goes through.
  messages.texts.clear();
  EXPECT_EQ(add("Delta", "x"), 3);
  EXPECT_TRUE(messages.texts.empty());
  // Delta sorts between Alpha and Gamma, and it gets number 3 because the failed adds used up
  // none.
  EXPECT_EQ(ndx_entries(ndx()), (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(fs.pending(), 0);
}

TEST_F(PlayerFaultTest, OpenFailsOnAShortReadAndAFailedClose) {
  ASSERT_TRUE(player_close());
  // A transfer cut short is reported as Disk full on reading too.
  fs.short_nth(FileOp::kRead, 2, 3, "PLAYER.NDX");  // the entries
  EXPECT_FALSE(player_open(dir.str()));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.NDX: Disk full"});
  EXPECT_FALSE(player_is_open());

  messages.texts.clear();
  ASSERT_TRUE(player_open(dir.str()));
  fs.fail_nth(FileOp::kClose, 1, dos::kInvalidHandle, "PLAYER.NDX");
  // A failed close still ends with the store closed, so false here does not mean that it can go on
  // being used.
  EXPECT_FALSE(player_close());
  EXPECT_FALSE(player_is_open());
  EXPECT_EQ(messages.texts, std::vector<std::string>{"PLAYER.NDX: Invalid handle"});
}

// A full file: 30000 live players, written directly with the codecs.
TEST(PlayerCapacity, TheNextAddAfterThirtyThousandIsRefused) {
  test::TempDir dir;
  test::TestClock clock;
  test::MessageCapture messages;
  player_reset();
  const int n = kPlayerCapacity;
  Raw dta(16 + static_cast<size_t>(n) * kPlayerRecordSize, 0);
  // One entry more than there are players leaves room for the closing 0.
  Raw ndx(16 + static_cast<size_t>(n + 1) * 2, 0);
  FileHeader hd = make_header(kMagicData, "PD", kPlayerRecordSize);
  FileHeader hn = make_header(kMagicIndex, "PN", 2);
  hd.slots = hn.slots = static_cast<int16_t>(n);
  hd.live = hn.live = static_cast<int16_t>(n);
  encode_header(hd, dta);
  encode_header(hn, ndx);
  for (int k = 1; k <= n; ++k) {
    // P and five digits take 6 characters and the final zero a seventh. The zero padding makes
    // name order equal number order, so entry k can simply hold k and the index is already sorted
    // for the searches.
    char name[8];
    std::snprintf(name, sizeof name, "P%05d", k);
    PlayerRecord p = player(name, "x");
    p.rec_no = static_cast<int16_t>(k);
    encode_player(p, Bytes(dta).subspan(static_cast<size_t>(slot_offset(k, kPlayerRecordSize)),
                                        kPlayerRecordSize));
    put_u16le(ndx, 16 + static_cast<size_t>(k - 1) * 2, static_cast<uint16_t>(k));
  }
  put_file(test::in_dir(dir, "PLAYER.DTA"), dta);
  put_file(test::in_dir(dir, "PLAYER.NDX"), ndx);
  ASSERT_TRUE(player_open(dir.str()));
  PlayerRecord extra = player("Q", "x");
  // A full file gives -1, apart from the 0 of a duplicate key.
  EXPECT_EQ(player_add(extra), -1);
  EXPECT_EQ(player_find(player("P12345", "x")), 12345);
  // Deleting one player makes room again, and the add takes the freed number 500. Q sorts after
  // P30000, so that number ends up last in the index.
  PlayerRecord gone = *player_get(500);
  EXPECT_EQ(player_delete(gone), 500);
  EXPECT_EQ(player_add(extra), 500);
  EXPECT_EQ(player_index().back().number, 500);
  EXPECT_TRUE(messages.texts.empty());
  player_reset();
}

}  // namespace
}  // namespace kv
