/*
 * Tests the tournament file from the layout of one record up to whole operations. The codec tests
 * pin each field to its byte offset; the fixture tests then add, load, save, withdraw from and
 * delete tournaments and compare the results with the raw bytes of TOURN.DTA, the tournament's
 * directory and the player records. Tournament n has a fixed slot at 16 + (n - 1) * 384, made of a
 * 124-byte record and 65 four-byte stamps. Several operations act on the current tournament, so
 * those tests call add_current first. Faults and damaged files show what is reported and what is
 * kept.
 */
#include "data/tourn_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "data/app_error.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

// Spelled out here rather than taken from the library's own helpers, so that a byte-order error
// there could not cancel itself out in the checks.
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  // The high half is widened before the shift; as a plain int, a value of 0x8000 or more would be
  // shifted into the sign bit.
  return le16(p) | (uint32_t{le16(p + 2)} << 16);
}

TEST(TournamentRecordCodec, FieldsLandAtTheirOffsets) {
  TournamentRecord r;
  // The number fields each get a value of their own with two different bytes, so swapped fields
  // and swapped bytes both show up. The sets and the reserved bytes are marked at their first and
  // last byte, which pins down both ends.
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
  // Twelve bytes take in the NUL after the eleven letters.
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

  // Encoding alone would miss a field that decode reads from elsewhere; the way back has to give
  // the same record.
  EXPECT_EQ(decode_tournament(b), r);
}

TEST(TournamentRecordCodec, EveryByteSurvivesARoundTrip) {
  // Starts from bytes instead of a record, so a byte that belongs to no decoded field would come
  // back as zero and be noticed.
  std::array<uint8_t, kTournamentRecordSize> b{};
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<uint8_t>(i % 250 + 1);  // no NUL inside a text
  // Text fields always end in NUL in memory, so their last bytes are zero here.
  for (size_t end : {43, 97}) b[end] = 0;
  std::array<uint8_t, kTournamentRecordSize> again{};
  encode_tournament(decode_tournament(b), again);
  EXPECT_EQ(again, b);
}

TEST(TournamentRecordCodec, AnUnterminatedTitleIsCutAtItsLastByte) {
  std::array<uint8_t, kTournamentRecordSize> b{};
  // Fills the whole 42-byte title, offsets 2 to 43, leaving no room for a NUL; decoding gives up
  // the last letter to end the text.
  std::memset(&b[2], 'A', 42);
  const TournamentRecord r = decode_tournament(b);
  EXPECT_EQ(std::strlen(r.title), 41u);
}

using test::has;
using test::TournFixture;

class TournFile : public TournFixture {};

TEST_F(TournFile, CreatedEmptyWithItsHeaderAndSixteenZeroSlots) {
  open_data();
  const auto b = bytes_of("TOURN.DTA");
  // 16 bytes of header and 16 slots of 384 bytes: 16 + 6144 = 6160. The file has its full size
  // from the start.
  ASSERT_EQ(b.size(), 6160u);
  EXPECT_EQ(u16(b, 0), 0x1236);
  EXPECT_EQ(b[2], 'K');
  EXPECT_EQ(b[3], 'V');
  // The header gives the size of the record alone, not of the slot with its stamps.
  EXPECT_EQ(u16(b, 6), 124);
  for (size_t i : {4u, 8u, 10u, 12u}) EXPECT_EQ(u16(b, i), 0) << i;
  for (size_t i = 16; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(TournFile, CreateNeverOverwritesAnExistingFile) {
  open_data();
  tourn_close();
  // Three bytes that are no valid file at all: create must leave even these alone.
  write_bytes("TOURN.DTA", {1, 2, 3});
  EXPECT_FALSE(tourn_create());
  EXPECT_EQ(bytes_of("TOURN.DTA"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(TournFile, TournamentSixteenLiesAtOffset5776) {
  open_data();
  // The clock counts in milliseconds and the stamps in seconds, so this moves the header stamp on
  // by 5.
  clock_.advance(5000);
  TournamentRecord r;
  r.number = 16;
  std::strcpy(r.title, "Last Slot");
  ASSERT_EQ(tourn_add(r), 16);
  const auto b = bytes_of("TOURN.DTA");
  // The slot was there already, so adding a tournament does not lengthen the file.
  ASSERT_EQ(b.size(), 6160u);
  EXPECT_EQ(u16(b, 5776), 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[5778])), "Last Slot");
  EXPECT_EQ(u32(b, 12), 915148805u);  // the header carries the new stamp
  // The stamps follow the record in the slot, numbered 0 to 64, and start at zero.
  for (int k = 0; k < 65; ++k) EXPECT_EQ(u32(b, 5776 + 124 + 4 * size_t(k)), 0u) << k;
  EXPECT_TRUE(std::filesystem::is_directory(path("T16")));
  EXPECT_EQ(size_of("T16/VENUE.DTA"), 7216);
  ASSERT_TRUE(tourn_get(16).has_value());
  EXPECT_EQ(*tourn_get(16), r);
}

TEST_F(TournFile, AddRefusesBadNumbersUsedSlotsAndAClosedFile) {
  open_data();
  TournamentRecord r;
  for (int n : {0, -1, 17}) {
    r.number = static_cast<int16_t>(n);
    EXPECT_EQ(tourn_add(r), 0) << n;
  }
  r.number = 3;
  EXPECT_EQ(tourn_add(r), 3);
  // The slot is in use now, so the same number is refused the second time.
  EXPECT_EQ(tourn_add(r), 0);
  tourn_close();
  r.number = 4;
  EXPECT_EQ(tourn_add(r), 0);
  EXPECT_FALSE(tourn_get(3).has_value());
}

TEST_F(TournFile, AnExistingDirectoryIsUsedAgain) {
  open_data();
  std::filesystem::create_directory(path("T02"));
  TournamentRecord r;
  r.number = 2;
  EXPECT_EQ(tourn_add(r), 2);
  EXPECT_EQ(size_of("T02/VENUE.DTA"), 7216);
  // Finding the directory already there is not an error and must not be reported as one.
  EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(TournFile, GetAnswersNoneForEmptyAndForeignSlots) {
  open_data();
  EXPECT_FALSE(tourn_get(1).has_value());
  EXPECT_FALSE(tourn_get(0).has_value());
  EXPECT_FALSE(tourn_get(17).has_value());
  // A slot holding another number is not that tournament.
  tourn_close();
  auto b = bytes_of("TOURN.DTA");
  // Puts number 9 into the slot of tournament 5. Neither number is then found: slot 5 holds the
  // wrong number and slot 9 is empty.
  put_u16le(b, 16 + 384 * 4, 9);
  write_bytes("TOURN.DTA", b);
  ASSERT_TRUE(tourn_open());
  EXPECT_FALSE(tourn_get(5).has_value());
  EXPECT_FALSE(tourn_get(9).has_value());
}

TEST_F(TournFile, SaveWritesTheSlotOfTheCurrentTournamentOnly) {
  open_data();
  add_current(2);
  TournamentRecord w = tourn_working();
  w.entries = 7;
  // Stores the record and one stamp together; 64 is the last stamp there is.
  EXPECT_TRUE(tourn_save(64, 0xA1B2C3D4, &w));
  auto b = bytes_of("TOURN.DTA");
  const size_t slot = 16 + 384;
  EXPECT_EQ(u16(b, slot + 44), 7);
  EXPECT_EQ(u32(b, slot + 124 + 4 * 64), 0xA1B2C3D4u);
  EXPECT_EQ(tourn_get_stamp(64), 0xA1B2C3D4u);

  // Comparing the count of writes as well as the bytes shows that a refused save does not even
  // rewrite the same contents.
  const int writes = fs_.calls(FileOp::kWrite);
  EXPECT_FALSE(tourn_save(65, 1, &w));
  EXPECT_FALSE(tourn_save(-2, 1, nullptr));
  TournamentRecord other = w;
  // A record with another number must not end up in the current tournament's slot.
  other.number = 3;
  EXPECT_FALSE(tourn_save(0, 1, &other));
  EXPECT_EQ(fs_.calls(FileOp::kWrite), writes);
  EXPECT_EQ(bytes_of("TOURN.DTA"), b);

  tourn_clear_current();
  EXPECT_FALSE(tourn_save(0, 1, nullptr));
  // Without a current tournament a stamp reads as zero.
  EXPECT_EQ(tourn_get_stamp(0), 0u);
}

// Another program may have written the slot since it was loaded: the
// working time goes into the record as the file holds it now.
TEST_F(TournFile, TheWorkingTimeGoesIntoTheRecordAsTheFileHoldsIt) {
  open_data();
  add_current(2);
  const size_t slot = 16 + 384;
  std::vector<uint8_t> b = bytes_of("TOURN.DTA");
  // Changes the title, the count of events and stamp 7 on the disk only; the tournament in memory
  // still has the old ones.
  std::memcpy(b.data() + slot + 2, "Renamed Open", 13);
  put_u16le(b, slot + 48, 1);
  put_u32le(b, slot + 124 + 4 * 7, 0x55667788);
  write_bytes("TOURN.DTA", b);

  ASSERT_TRUE(tourn_store_work_seconds(3725));
  // The same four bytes are changed in the expected copy, so comparing the whole file proves that
  // the other program's changes were kept.
  put_u32le(b, slot + 84, 3725);
  EXPECT_EQ(bytes_of("TOURN.DTA"), b);  // nothing else changed
  EXPECT_EQ(tourn_working().work_seconds, 3725u);
  // The record and stamps in memory have taken over what the file held, not just the new time.
  EXPECT_STREQ(tourn_get(2)->title, "Renamed Open");
  EXPECT_EQ(tourn_get(2)->events, 1);
  EXPECT_EQ(tourn_get_stamp(7), 0x55667788u);
}

TEST_F(TournFile, NoWorkingTimeIsStoredIntoASlotThatLostItsTournament) {
  open_data();
  add_current(2);
  std::vector<uint8_t> b = bytes_of("TOURN.DTA");
  // Clears the slot on the disk while tournament 2 is still the current one in memory.
  std::fill(b.begin() + 16 + 384, b.begin() + 16 + 2 * 384, uint8_t{0});
  write_bytes("TOURN.DTA", b);
  const int writes = fs_.calls(FileOp::kWrite);
  // Writing here would bring part of a deleted tournament back.
  EXPECT_FALSE(tourn_store_work_seconds(99));
  EXPECT_EQ(fs_.calls(FileOp::kWrite), writes);
  EXPECT_EQ(bytes_of("TOURN.DTA"), b);

  // A slot that cannot be read is reported and not written either.
  add_current(3);
  const std::vector<uint8_t> before = bytes_of("TOURN.DTA");
  messages_.texts.clear();
  // The slot is read before it is written, so a failing first read has to stop the store.
  fs_.fail_nth(FileOp::kRead, 1, dos::kReadFault, "TOURN.DTA");
  EXPECT_FALSE(tourn_store_work_seconds(99));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"TOURN.DTA: Read fault"});
  EXPECT_EQ(bytes_of("TOURN.DTA"), before);

  tourn_clear_current();
  EXPECT_FALSE(tourn_store_work_seconds(99));
}

TEST_F(TournFile, HeaderStampIsWrittenAtOnce) {
  open_data();
  EXPECT_TRUE(tourn_set_header_stamp(0x01020304));
  // The file is still open, so the stamp cannot have waited for a close.
  EXPECT_EQ(u32(bytes_of("TOURN.DTA"), 12), 0x01020304u);
}

TEST_F(TournFile, OpenRefusesAWrongHeader) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    const char* message;
  };
  const Case cases[] = {
      {"magic", 0, 0x35, "TOURN.DTA: bad magic number"},
      {"tag", 3, 'X', "TOURN.DTA: wrong kind of file"},
      {"record size", 6, 125, "TOURN.DTA: wrong record size"},
  };
  open_data();
  tourn_close();
  const auto good = bytes_of("TOURN.DTA");
  for (const Case& c : cases) {
    // Each case starts from the good file, so only one header field is wrong at a time and the
    // message can be matched to it.
    auto b = good;
    b[c.offset] = c.value;
    write_bytes("TOURN.DTA", b);
    messages_.texts.clear();
    EXPECT_FALSE(tourn_open()) << c.what;
    EXPECT_FALSE(tourn_is_open()) << c.what;
    EXPECT_EQ(messages_.texts, std::vector<std::string>{c.message}) << c.what;
  }
}

TEST_F(TournFile, AShortFileIsReportedAndOpenedAsFarAsItGoes) {
  open_data();
  add_current(1);
  tourn_close();
  auto b = bytes_of("TOURN.DTA");
  // Keeps the header, the whole of slot 1 and the first 100 bytes of slot 2.
  b.resize(16 + 384 + 100);
  write_bytes("TOURN.DTA", b);
  messages_.texts.clear();
  // The open still succeeds despite the message, and the tournament in the complete slot can be
  // used.
  EXPECT_TRUE(tourn_open());
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"TOURN.DTA: Disk full"});
  EXPECT_TRUE(tourn_get(1).has_value());
  EXPECT_FALSE(tourn_get(2).has_value());
}

TEST_F(TournFile, AMissingFileFailsTheOpenWithItsName) {
  // The fixture does not create the file by itself; the other tests get theirs from open_data.
  EXPECT_FALSE(tourn_open());
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"TOURN.DTA: File not found"});
}

TEST_F(TournFile, AFailedWriteIsReportedAndTheOperationCompletes) {
  open_data();
  add_current(1);
  messages_.texts.clear();
  fs_.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "TOURN.DTA");
  TournamentRecord w = tourn_working();
  w.players = 3;
  // The result tells of the failed write, but the new stamp and record stay in memory.
  EXPECT_FALSE(tourn_save(5, 42, &w));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"TOURN.DTA: Write fault"});
  EXPECT_EQ(tourn_get_stamp(5), 42u);
  EXPECT_EQ(tourn_get(1)->players, 3);
}

// The add is one change: after a failed write no part of the tournament is
// left, neither its slot nor its directory and venue file.
TEST_F(TournFile, AnAddThatFailsLeavesNothingBehind) {
  open_data();
  messages_.texts.clear();
  const auto before = bytes_of("TOURN.DTA");
  // The first write to the file passes, so the add is already under way when it fails and has
  // something to undo.
  fs_.fail_nth(FileOp::kWrite, 2, dos::kWriteProtected, "TOURN.DTA");  // the slot
  TournamentRecord r;
  r.number = 5;
  EXPECT_EQ(tourn_add(r), 0);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"TOURN.DTA: Disk write-protected"});
  EXPECT_FALSE(std::filesystem::exists(path("T05")));
  EXPECT_FALSE(tourn_get(5).has_value());
  EXPECT_TRUE(bytes_of("TOURN.DTA") == before);
  // The fault strikes once. The second try succeeds only if the first left neither a used slot nor
  // remains in memory.
  EXPECT_EQ(tourn_add(r), 5);
  EXPECT_EQ(size_of("T05/VENUE.DTA"), 7216);
  EXPECT_TRUE(tourn_get(5).has_value());
}

TEST_F(TournFile, MakeCurrentNeedsATournamentInUse) {
  open_data();
  TournamentRecord r;
  r.number = 4;
  // A filled-in record is not enough; its slot must be in use.
  EXPECT_FALSE(tourn_make_current(r));
  EXPECT_EQ(tourn_current(), 0);
  ASSERT_EQ(tourn_add(r), 4);
  EXPECT_TRUE(tourn_make_current(r));
  EXPECT_EQ(tourn_current(), 4);
  // Closing the file also gives up the current tournament.
  tourn_close();
  EXPECT_EQ(tourn_current(), 0);
}

TEST_F(TournFile, DeleteLeavesTheDirectoryButNoFilesAndNoTraceInPlayers) {
  open_data();
  add_current(3);
  const int ann = add_player("Adams", "F");
  const int bea = add_player("Brown", "F");
  const int cal = add_player("Clark", "M");
  add_event(1, "S", "F");
  add_event(2, "D", "H");
  ASSERT_EQ(event_add_entry(1, ann, 0), AppError::kOk);
  // Both partners of a doubles entry have the tournament in their player records, so the delete
  // has to clean up both.
  ASSERT_EQ(event_add_entry(2, bea, cal), AppError::kOk);
  VenueRecord v;
  v.number = 1;
  ASSERT_EQ(venue_add(v), 1);
  ASSERT_TRUE(exists("T03/E01.DTA"));
  ASSERT_TRUE(has(player(ann).tourns, 3));

  TournamentRecord wrong = tourn_working();
  wrong.number = 4;
  // The record passed in must be that of the current tournament; otherwise nothing is deleted.
  EXPECT_FALSE(tourn_delete(wrong));
  EXPECT_EQ(tourn_current(), 3);

  TournamentRecord r = tourn_working();
  EXPECT_TRUE(tourn_delete(r));
  // The caller's record is cleared too, so it cannot be mistaken for a live tournament.
  EXPECT_EQ(r, TournamentRecord{});
  EXPECT_EQ(tourn_current(), 0);
  EXPECT_EQ(event_cache_owner(), 0);
  EXPECT_FALSE(venue_is_open());
  EXPECT_TRUE(std::filesystem::is_directory(path("T03")));
  EXPECT_TRUE(std::filesystem::is_empty(path("T03")));
  EXPECT_FALSE(tourn_get(3).has_value());
  const auto b = bytes_of("TOURN.DTA");
  ASSERT_EQ(b.size(), 6160u);
  // Slot 3 runs from 784 to 1167, and both its record and its stamps must be zero again.
  for (size_t i = 16 + 2 * 384; i < 16 + 3 * 384; ++i) ASSERT_EQ(b[i], 0) << i;
  for (int n : {ann, bea, cal}) {
    const PlayerRecord p = player(n);
    EXPECT_EQ(p.tourns, NumberSet{}) << n;
    // tourn_events counts from zero, so index 2 belongs to tournament 3.
    EXPECT_EQ(p.tourn_events[2], NumberSet{}) << n;
  }
  EXPECT_TRUE(messages_.texts.empty());

  // The number can be used again, in the same directory.
  add_current(3);
  EXPECT_EQ(tourn_working().events, 0);
}

TEST_F(TournFile, DeleteNeedsTheCurrentTournament) {
  open_data();
  TournamentRecord r;
  r.number = 1;
  ASSERT_EQ(tourn_add(r), 1);
  // The tournament was added but never made current, which is not enough for a delete.
  EXPECT_FALSE(tourn_delete(r));
  EXPECT_TRUE(tourn_get(1).has_value());
}

TEST_F(TournFile, WithdrawingAPlayerEmptiesTheirEventsInTheTournament) {
  open_data();
  add_current(1);
  const int ann = add_player("Adams", "F");
  const int bea = add_player("Brown", "F");
  add_event(1, "S", "F");
  add_event(2, "D", "F");
  add_event(3, "S", "F");
  ASSERT_EQ(event_add_entry(1, ann, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, ann, bea), AppError::kOk);
  ASSERT_EQ(event_add_entry(3, bea, 0), AppError::kOk);
  clock_.advance(60000);

  PlayerRecord p = player(ann);
  // The player record passed in is brought up to date as well, as the next two checks show.
  EXPECT_EQ(tourn_withdraw_player(p), AppError::kOk);
  EXPECT_EQ(p.tourn_events[0], NumberSet{});
  EXPECT_FALSE(has(p.tourns, 1));
  // The partner goes with the doubles entry; the partner's own singles stay.
  const PlayerRecord q = player(bea);
  EXPECT_FALSE(has(q.tourn_events[0], 2));
  EXPECT_TRUE(has(q.tourn_events[0], 3));
  EXPECT_EQ(event(1).entries, 0);
  EXPECT_EQ(event(2).entries, 0);
  // Only Brown's own singles entry in event 3 is left, with her as its one player.
  EXPECT_EQ(tourn_working().entries, 1);
  EXPECT_EQ(tourn_working().players, 1);
  // The clock had moved on by 60 seconds, and the withdrawal carried that into the header stamp.
  EXPECT_EQ(u32(bytes_of("TOURN.DTA"), 12), 915148860u);

  tourn_clear_current();
  EXPECT_EQ(tourn_withdraw_player(p), AppError::kNoTournament);
}

TEST_F(TournFile, WithdrawalStopsAtTheFirstFailingEvent) {
  open_data();
  add_current(1);
  const int ann = add_player("Adams", "F");
  add_event(1, "S", "F");
  add_event(2, "S", "F");
  ASSERT_EQ(event_add_entry(1, ann, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, ann, 0), AppError::kOk);
  // With its file gone event 1 cannot be changed, and it is the first event the withdrawal comes
  // to.
  std::filesystem::remove(path("T01/E01.DTA"));
  messages_.texts.clear();
  PlayerRecord p = player(ann);
  EXPECT_EQ(tourn_withdraw_player(p), AppError::kUndefinedError);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: File not found"});
  // Event 2 was not reached, so the player is still entered there.
  EXPECT_TRUE(has(p.tourn_events[0], 2));
}

}  // namespace
}  // namespace kv
