/*
 * Checks the event files from single bytes up to whole operations, on real files in a test
 * directory. The codec tests pin the offset of each field; the fixture's tests then make entries,
 * draws and FICs and compare the file, the cached header, the player records and the tournament's
 * totals. Many tests inject a failing or shortened write, or damage the bytes by hand, to show
 * that a refused change leaves all of these as they were. The operations act on the current
 * tournament and need its event cache, which SetUp prepares. An event file is a 16-byte header, a
 * 240-byte record, the main block and then the FIC block.
 */
#include "data/event_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "data/app_error.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

// Puts two bytes together by hand, low byte first, so that the offsets are checked without help
// from the codec under test.
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Gives the numeric fields values that differ from one another, so a field written to the wrong
// place or with its bytes swapped shows up as a mismatch.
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
  // From here the first byte of a value is mostly its own offset: main_count holds 0x4849 and
  // starts at 0x48, which is 72. The exceptions are fic_draw_size and the last byte of reserved4.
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
  // First and last byte are both set to pin the length of the reserved area: 74 bytes from 160 end
  // at 233, just before max_entries at 234.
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
  // The length counts the closing NUL, 13 letters and one more, so a text written without its end
  // fails too.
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

  // Decoding must give back the reserved fields as well, since the comparison covers the record
  // that was filled above.
  EXPECT_EQ(decode_event(b), r);
}

TEST(EventRecordCodec, EveryByteSurvivesARoundTrip) {
  std::array<uint8_t, kEventRecordSize> b{};
  // With 240 bytes the values run from 1 to 240 without repeating, so two exchanged bytes cannot
  // go unnoticed.
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<uint8_t>(i % 250 + 1);  // no NUL inside a text
  // Text fields always end in NUL in memory, so their last bytes are zero here.
  for (size_t end : {7, 9, 37, 63, 70, 111, 137, 144}) b[end] = 0;
  // Going from bytes to record and back finds what the field test cannot: a byte that decoding
  // drops would come back different.
  std::array<uint8_t, kEventRecordSize> again{};
  encode_event(decode_event(b), again);
  EXPECT_EQ(again, b);
}

TEST(EntryRecordCodec, FieldsLandAtTheirOffsets) {
  // The -2 shows that the sign survives: as 16 bits it is 65536 - 2, or 0xFFFE.
  const EntryRecord e{0x0102, -2, 16};
  std::array<uint8_t, kEntryRecordSize> b{};
  encode_entry(e, b);
  EXPECT_EQ(le16(&b[0]), 0x0102);
  EXPECT_EQ(le16(&b[2]), 0xFFFE);
  EXPECT_EQ(le16(&b[4]), 16);
  EXPECT_EQ(decode_entry(b), e);
}

TEST(MainRecordSize, FollowsTheDrawKind) {
  // Indexed by draw kind: 6 is an entry, 32 a tree node and 786 a round robin group. Kind 2 is the
  // FIC tree, which is never a main block, and 7 lies past the table; both give 0.
  const int expected[] = {6, 32, 0, 32, 32, 786, 32, 0};
  for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(main_record_size(kind), expected[kind]) << kind;
}

using test::date;
using test::has;

// Gives each test an open data directory with tournament 1 current, and helpers that look at the
// event file itself instead of asking the cache.
class EventFile : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    TournamentRecord t;
    // Entries take their date from the tournament's start, so the tests that check last_entry rely
    // on this day, 10 January 1999.
    t.start_date = date(10, 1, 99);
    add_current(1, t);
  }

  // Reads the entry list straight from the bytes, so a wrong cached header or a mistake in the
  // codec cannot hide a wrong file.
  std::vector<EntryRecord> entries_on_disk(int n) {
    const auto b = bytes_of(file(n));
    std::vector<EntryRecord> list;
    // The count comes from the record's main_count, at 72 after the 16-byte header, and not from
    // the file's length: a withdrawal leaves the file longer than its list.
    const int count = u16(b, 16 + 72);
    for (int i = 0; i < count; ++i) {
      // Entries are six bytes each from offset 256, so the second one starts at 262; its partner
      // is at 264 and its seed at 266.
      list.push_back(EntryRecord{static_cast<int16_t>(u16(b, 256 + 6 * size_t(i))),
                                 static_cast<int16_t>(u16(b, 258 + 6 * size_t(i))),
                                 static_cast<int16_t>(u16(b, 260 + 6 * size_t(i)))});
    }
    return list;
  }

  // The name is relative to the data directory, and T01 ties it to tournament 1, the one SetUp
  // makes current. Event 3 gives T01/E03.DTA.
  static std::string file(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "T01/E%02d.DTA", n);
    return name;
  }

  // A drawn knockout event: main nodes with the given players, and fic
  // nodes when asked; node i gets match i + 1 when it is not a leaf.
  void store_knockout(int n, const std::vector<std::pair<int, int>>& main, int fic_count = 0) {
    // Starting from the cached header keeps the event's names, limits and entry count; only the
    // fields that describe the draw are replaced.
    EventRecord e = event(n);
    e.status = kStatusDrawn | (fic_count ? kStatusFic : 0);
    e.draw_kind = 1;
    // The counts and sizes here must agree with the blocks built below, because event_save_draw
    // refuses a record that its data cannot fill.
    e.main_count = static_cast<uint16_t>(main.size());
    e.main_size = 32;
    e.fic_count = static_cast<uint16_t>(fic_count);
    e.fic_size = fic_count ? 32 : 0;
    e.fic_kind = fic_count ? 2 : 0;
    DrawData d;
    d.main.assign(main.size() * 32, 0);
    d.main_count = e.main_count;
    d.draw_kind = 1;
    for (size_t i = 0; i < main.size(); ++i) {
      put_i16le(d.main, 32 * i, static_cast<int16_t>(main[i].first));
      put_i16le(d.main, 32 * i + 2, static_cast<int16_t>(main[i].second));
      put_i16le(d.main, 32 * i + 6, static_cast<int16_t>(i));
      // The link is never zero, so a test can tell a kept link (node 2 holds 102) from one that
      // deleting the FIC has cleared.
      put_i16le(d.main, 32 * i + 30, static_cast<int16_t>(i + 100));  // link
    }
    d.fic.assign(size_t(fic_count) * 32, 0);
    d.fic_count = fic_count;
    d.fic_kind = fic_count ? 2 : 0;
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_TRUE(event_save_draw(e, d));
  }
};

TEST_F(EventFile, AddCreatesTheFileAndEntersItInTheTournament) {
  // The clock counts milliseconds and the stamp seconds, so 7000 turns a stamp of 915148800 into
  // the 915148807 expected below.
  clock_.advance(7000);
  add_event(3, "D", "X");
  add_event(4, "S", "M");
  const auto b = bytes_of(file(3));
  // A new event has no draw area: 16 bytes of header and 240 of record are the whole file.
  ASSERT_EQ(b.size(), 256u);
  EXPECT_EQ(u16(b, 0), 0x1238);
  EXPECT_EQ(b[2], 'E');
  EXPECT_EQ(b[3], 'D');
  EXPECT_EQ(u16(b, 4), 0);
  EXPECT_EQ(u16(b, 6), 240);
  EXPECT_EQ(u16(b, 8), 0);
  EXPECT_EQ(u16(b, 10), 1);
  // The file and the tournament must carry the same stamp, because loading refuses an event whose
  // stamp differs from the one the tournament holds.
  EXPECT_EQ(u32(b, 12), 915148807u);
  EXPECT_EQ(u16(b, 16), 3);
  EXPECT_EQ(tourn_get_stamp(3), 915148807u);
  // The stamps start at 124 in the tournament record, four bytes for each event number, so event 3
  // is at 16 + 124 + 12 = 152 in the file.
  EXPECT_EQ(u32(bytes_of("TOURN.DTA"), 16 + 124 + 4 * 3), 915148807u);
  const TournamentRecord& w = tourn_working();
  EXPECT_EQ(w.events, 2);
  EXPECT_TRUE(has(w.event_set, 3) && has(w.event_set, 4));
  // The type decides which of the two sets receives the number; event_set gets it either way.
  EXPECT_TRUE(has(w.doubles_set, 3) && !has(w.singles_set, 3));
  EXPECT_TRUE(has(w.singles_set, 4) && !has(w.doubles_set, 4));
  EXPECT_EQ(tourn_get(1)->events, 2);  // written through

  // Event 3 is already there, and adding it again must not replace it.
  EventRecord again;
  again.number = 3;
  EXPECT_FALSE(event_add(again));
  // Both numbers lie just outside the accepted ones, and neither adding nor looking up may take
  // them as an index.
  for (int n : {0, 65}) {
    EventRecord bad;
    bad.number = static_cast<int16_t>(n);
    EXPECT_FALSE(event_add(bad));
    EXPECT_FALSE(event_get(bad));
  }
  // The headers come back from the files.
  ASSERT_TRUE(event_load_all());
  EXPECT_STREQ(event(3).name1, "Event");
  EXPECT_EQ(event(4).sex[0], 'M');
}

TEST_F(EventFile, OperationsNeedTheCacheOfTheCurrentTournament) {
  add_event(1, "S", "H");
  const int ann = add_player("Adams", "F");
  // Drops the cached headers while the tournament stays current, so what fails below fails for
  // want of the cache alone.
  event_forget_all();
  EventRecord e;
  e.number = 1;
  EXPECT_FALSE(event_get(e));
  // The check names the missing tournament, while the operations that would write answer with the
  // general error.
  EXPECT_EQ(event_check_entry(ann, 0, 1), AppError::kNoTournament);
  EXPECT_EQ(event_add_entry(1, ann, 0), AppError::kUndefinedError);
  EXPECT_EQ(event_withdraw_entry(1, ann), AppError::kUndefinedError);
  EXPECT_EQ(event_delete(e), AppError::kUndefinedError);
  // Without a current tournament there is nothing whose events could be loaded, so the cache
  // cannot be filled again.
  tourn_clear_current();
  EXPECT_FALSE(event_load_all());
}

TEST_F(EventFile, SaveHeaderKeepsTheDrawArea) {
  add_event(2, "S", "H");
  const int ann = add_player("Adams", "F");
  ASSERT_EQ(event_add_entry(2, ann, 0), AppError::kOk);
  // Two seconds later the save must set a new stamp, 915148802, in the tournament too; otherwise
  // the reload further down would be refused.
  clock_.advance(2000);
  EventRecord e = event(2);
  std::strcpy(e.name2, "Under 18");
  EXPECT_TRUE(event_save_header(e));
  EXPECT_STREQ(event(2).name2, "Under 18");
  // The entry lies directly behind the record, at 256, so a header written too long would damage
  // it first.
  EXPECT_EQ(entries_on_disk(2), (std::vector<EntryRecord>{{int16_t(ann), 0, 0}}));
  EXPECT_EQ(tourn_get_stamp(2), 915148802u);
  ASSERT_TRUE(event_load_all());
  // A record whose counts do not fit the file is refused.
  e = event(2);
  // Two entries need 12 bytes after the record, but the file has only 6. The refusal must come
  // before the cached record is touched, which still says 1.
  e.main_count = 2;
  EXPECT_FALSE(event_save_header(e));
  EXPECT_EQ(event(2).main_count, 1);
}

// Damages one field of a good event file at a time. One bad event is enough for event_load_all to
// fail and leave the cache without an owner.
TEST_F(EventFile, ARefusedHeaderLeavesTheTournamentWithoutItsEvents) {
  struct Case {
    const char* what;
    size_t offset;
    uint16_t value;
    // The expected text tells a file that does not belong here, refused without a word, from one
    // whose stamp or counts are wrong, which is reported.
    const char* message;  // nullptr: refused silently
  };
  // Offsets below 16 are in the file header and 16 + n is byte n of the record. Each patch is two
  // bytes wide: the one at 16 + 85 sets draw_kind and also zeroes the first letter of fic_name1,
  // and the one at 12 changes the lower half of the stamp.
  const Case cases[] = {
      {"magic", 0, 0x1236, nullptr},
      {"tag", 2, 'E' | ('X' << 8), nullptr},
      {"record size", 6, 241, nullptr},
      {"tournament", 10, 2, nullptr},
      {"record number", 16, 4, nullptr},
      {"stamp", 12, 12345, "Non-mathing stamp event 3"},
      {"entries beyond the file", 16 + 72, 2, "T01/E03.DTA: Invalid Event File"},
      {"entry size for a drawn kind", 16 + 85, 1, "T01/E03.DTA: Invalid Event File"},
      {"no such draw kind", 16 + 85, 7, "T01/E03.DTA: Invalid Event File"},
      {"FIC on an undrawn event", 16 + 146, 1, "T01/E03.DTA: Invalid Event File"},
      {"main size of no kind", 16 + 74, 7, "T01/E03.DTA: Invalid Event File"},
  };
  add_event(3, "S", "H");
  // The one entry matters: it gives a block of 6 bytes, so a count of 2 goes past the end and kind
  // 1 asks for a size of 32.
  const int ann = add_player("Adams", "F");
  ASSERT_EQ(event_add_entry(3, ann, 0), AppError::kOk);
  const auto good = bytes_of(file(3));
  for (const Case& c : cases) {
    // Each case starts from the good bytes, so that earlier damage cannot be what causes the
    // refusal.
    auto b = good;
    put_u16le(b, c.offset, c.value);
    write_bytes(file(3), b);
    messages_.texts.clear();
    EXPECT_FALSE(event_load_all()) << c.what;
    // Owner 0 means that no tournament's events are cached, so later operations cannot work with a
    // half-loaded set.
    EXPECT_EQ(event_cache_owner(), 0) << c.what;
    if (c.message) {
      EXPECT_EQ(messages_.texts, std::vector<std::string>{c.message}) << c.what;
    } else {
      EXPECT_TRUE(messages_.texts.empty()) << c.what;
    }
  }
  // The same bytes load again, which shows that a refusal leaves nothing behind that would block
  // the next try.
  write_bytes(file(3), good);
  EXPECT_TRUE(event_load_all());
  std::filesystem::remove(path(file(3)));
  messages_.texts.clear();
  EXPECT_FALSE(event_load_all());
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E03.DTA: File not found"});
}

TEST_F(EventFile, EntryNumbersOutOfRangeMakeTheListUnreadable) {
  add_event(1, "D", "H");
  const int ann = add_player("Adams", "F");
  const int bea = add_player("Brown", "F");
  ASSERT_EQ(event_add_entry(1, ann, bea), AppError::kOk);
  const auto good = bytes_of(file(1));
  // The offsets are the first player, the partner and the seed of entry 0. A first player of 0 is
  // refused, but a partner may be 0, as it is in singles; only below that is it out of range.
  for (auto [offset, value] : {std::pair{256, 0}, {256, 30001}, {258, -1}, {260, 17}}) {
    auto b = good;
    put_i16le(b, size_t(offset), static_cast<int16_t>(value));
    write_bytes(file(1), b);
    messages_.texts.clear();
    DrawData d;
    EXPECT_FALSE(event_load_draw(event(1), d)) << offset << " " << value;
    EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: Invalid Event File"});
    // The caller gets no part of a refused list, so it cannot walk numbers that belong to no
    // player.
    EXPECT_TRUE(d.main.empty());
  }
}

// An event without entries is no damaged file: the load fails, but no message may appear.
TEST_F(EventFile, AnEmptyDrawAreaCannotBeLoaded) {
  add_event(1, "S", "H");
  DrawData d;
  EXPECT_FALSE(event_load_draw(event(1), d));
  EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(EventFile, EntriesAreWrittenWithTheirBookkeeping) {
  add_event(1, "S", "H");
  add_event(2, "S", "H");
  const int ann = add_player("Adams", "F");
  const int bob = add_player("Brown", "M");
  ASSERT_EQ(event_add_entry(1, ann, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, bob, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, ann, 0), AppError::kOk);
  // Entries are appended in the order they were made, with partner and seed 0 for an unseeded
  // singles player.
  EXPECT_EQ(entries_on_disk(1),
            (std::vector<EntryRecord>{{int16_t(ann), 0, 0}, {int16_t(bob), 0, 0}}));
  EXPECT_EQ(size_of(file(1)), 256 + 12);
  const EventRecord e = event(1);
  EXPECT_EQ(e.entries, 2);
  // main_count and main_size describe the block on disk, here 2 entries of 6 bytes, and give the
  // 12 bytes found after the record.
  EXPECT_EQ(e.main_count, 2);
  EXPECT_EQ(e.main_size, 6);
  const PlayerRecord p = player(ann);
  EXPECT_TRUE(has(p.tourns, 1));
  // Element 0 of tourn_events belongs to tournament 1, and its set holds the event numbers.
  EXPECT_TRUE(has(p.tourn_events[0], 1) && has(p.tourn_events[0], 2));
  EXPECT_EQ(p.last_entry, date(10, 1, 99));
  // Entries and players are counted apart: Adams in events 1 and 2 makes two entries but one
  // player, so three entries come from two people.
  EXPECT_EQ(tourn_working().entries, 3);
  EXPECT_EQ(tourn_working().players, 2);
  EXPECT_EQ(tourn_get(1)->entries, 3);
  // A second entry in the same event is refused; the entry in event 2 was no obstacle.
  EXPECT_EQ(event_add_entry(1, ann, 0), AppError::kAlreadyEntered);
}

TEST_F(EventFile, WithoutAStartDateTheEntryDateIsToday) {
  TournamentRecord w = tourn_working();
  // Both the stored record and the working copy lose the start date, since the next lines keep the
  // two alike.
  w.start_date = 0;
  ASSERT_TRUE(tourn_save(-1, 0, &w));
  tourn_working() = w;
  add_event(1, "S", "H");
  const int ann = add_player("Adams", "F");
  // The factor is 64 bits wide because 40 days are 3,456,000,000 milliseconds, more than a 32-bit
  // int can hold.
  clock_.advance(int64_t{86400} * 1000 * 40);  // 40 days after 01-01-1999
  ASSERT_EQ(event_add_entry(1, ann, 0), AppError::kOk);
  EXPECT_EQ(player(ann).last_entry, date(10, 2, 99));
}

TEST_F(EventFile, The256thEntryIsAcceptedAndThe257thRefused) {
  add_event(1, "S", "H");
  std::vector<int> players;
  // One player more than the limit, with numbers from 1000 to 1256 so that all names are different
  // and equally long.
  for (int i = 0; i < 257; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "P%d", 1000 + i);
    players.push_back(add_player(name, "M"));
  }
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(event_add_entry(1, players[size_t(i)], 0), AppError::kOk) << i;
  // The player is new to the event, so only the number of entries can be the reason for the
  // refusal.
  EXPECT_EQ(event_add_entry(1, players[256], 0), AppError::kTooManyEntries);
  EXPECT_EQ(event(1).entries, 256);
  // The refused entry must not have been written either: 256 + 1536 bytes is exactly 256 entries.
  EXPECT_EQ(size_of(file(1)), 256 + 6 * 256);
}

TEST_F(EventFile, MaxEntriesEightRefusesTheNinth) {
  // The last argument is the event's own limit, which applies long before the general one of 256.
  add_event(1, "S", "H", 8);
  for (int i = 0; i < 9; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "P%d", i);
    const int p = add_player(name, "F");
    EXPECT_EQ(event_add_entry(1, p, 0), i < 8 ? AppError::kOk : AppError::kTooManyEntries) << i;
  }
}

// The event's sex decides who may enter: F and M want every player of that sex, X in doubles wants
// one of each, X in singles takes either, and H takes anybody.
TEST_F(EventFile, SexRules) {
  add_event(1, "S", "F");
  add_event(2, "D", "X");
  add_event(3, "S", "X");
  add_event(4, "D", "H");
  add_event(5, "D", "M");
  const int ann = add_player("Adams", "F");
  const int bea = add_player("Brown", "F");
  const int cal = add_player("Clark", "M");
  const int dan = add_player("Dunn", "M");
  struct Case {
    int player, partner, event;
    AppError expected;
  };
  // The last rows show the other refusals: a partner in a singles event, a player paired with
  // herself, event numbers out of range, and a valid number that has no event.
  const Case cases[] = {
      {ann, 0, 1, AppError::kOk},
      {cal, 0, 1, AppError::kNotEligible},
      {ann, bea, 2, AppError::kNotEligible},
      {cal, dan, 2, AppError::kNotEligible},
      {ann, cal, 2, AppError::kOk},
      {cal, 0, 3, AppError::kOk},
      {ann, 0, 3, AppError::kOk},
      {cal, dan, 4, AppError::kOk},
      {ann, bea, 4, AppError::kOk},
      {cal, ann, 5, AppError::kNotEligible},
      {cal, dan, 5, AppError::kOk},
      {ann, bea, 1, AppError::kUndefinedError},
      {ann, ann, 4, AppError::kAlreadyEntered},
      {ann, 0, 0, AppError::kBadEventNumber},
      {ann, 0, 65, AppError::kBadEventNumber},
      {ann, 0, 9, AppError::kNoSuchEvent},
  };
  // Checking enters nobody, so the rows do not affect one another and Adams can still be entered
  // in event 4 afterwards.
  for (const Case& c : cases) {
    EXPECT_EQ(event_check_entry(c.player, c.partner, c.event), c.expected)
        << c.player << "/" << c.partner << " in " << c.event;
  }
  ASSERT_EQ(event_add_entry(4, ann, cal), AppError::kOk);
  // Clark entered as the partner, yet he is found whichever side of the new pair he stands on.
  EXPECT_EQ(event_check_entry(bea, cal, 4), AppError::kAlreadyEntered);
  EXPECT_EQ(event_check_entry(cal, bea, 4), AppError::kAlreadyEntered);
}

// The age is taken on the tournament's age date, and both the event's limits and the tournament's
// apply. A limit of 0 is no limit.
TEST_F(EventFile, AgeRules) {
  struct Case {
    const char* what;
    PackedDate age_date;
    uint8_t event_max, event_min;
    int16_t tourn_max, tourn_min;
    PackedDate born;
    AppError expected;
  };
  const PackedDate d981231 = date(31, 12, 98);
  // A maximum of 12 still admits someone who turns 13 on the age date: born 31-12-85 passes on
  // 31-12-98, born 30-12-85 does not. With a limit set, a missing birth date is refused; without
  // an age date the limits are not applied.
  const Case cases[] = {
      {"13th birthday after the age date", d981231, 12, 0, 0, 0, date(1, 1, 86), AppError::kOk},
      {"13th birthday on the age date", d981231, 12, 0, 0, 0, date(31, 12, 85), AppError::kOk},
      {"13th birthday before the age date", d981231, 12, 0, 0, 0, date(30, 12, 85),
       AppError::kNotEligible},
      {"10th birthday on the age date", d981231, 0, 10, 0, 0, date(31, 12, 88), AppError::kOk},
      {"10th birthday after the age date", d981231, 0, 10, 0, 0, date(1, 1, 89),
       AppError::kNotEligible},
      {"tournament maximum", d981231, 0, 0, 12, 0, date(30, 12, 85), AppError::kNotEligible},
      {"tournament minimum", d981231, 0, 0, 0, 10, date(1, 1, 89), AppError::kNotEligible},
      {"no age date, no limit", 0, 12, 0, 0, 0, date(1, 1, 50), AppError::kOk},
      {"no birth date", d981231, 12, 0, 0, 0, 0, AppError::kNotEligible},
      {"no limit, no birth date", d981231, 0, 0, 0, 0, 0, AppError::kOk},
      // Two-digit years: everyone is 0 to 99 on the age date, whatever the
      // century (a fixed 1920-2019 window went wrong from 2020 on).
      {"16 in 2026 is under 18", date(31, 12, 26), 18, 0, 0, 0, date(15, 3, 10), AppError::kOk},
      {"72 in 2026 is over 18", date(31, 12, 26), 18, 0, 0, 0, date(20, 4, 54),
       AppError::kNotEligible},
      {"16 in 2026 is over 10", date(31, 12, 26), 0, 10, 0, 0, date(15, 3, 10), AppError::kOk},
      {"born this year", date(31, 12, 26), 0, 10, 0, 0, date(1, 1, 26), AppError::kNotEligible},
      {"across the 99/00 wrap", date(31, 12, 5), 12, 0, 0, 0, date(1, 1, 95), AppError::kOk},
      {"99 years old", date(31, 12, 26), 0, 0, 98, 0, date(1, 1, 27), AppError::kNotEligible},
  };
  int number = 1;
  // The limits are part of the event and the birth date part of the player, so each case makes new
  // ones instead of changing the last.
  for (const Case& c : cases) {
    TournamentRecord w = tourn_working();
    w.age_date = c.age_date;
    w.max_age = c.tourn_max;
    w.min_age = c.tourn_min;
    // The tournament's limits are set in the working copy only, which is where the check reads
    // them.
    tourn_working() = w;
    EventRecord e;
    e.number = static_cast<int16_t>(number);
    std::memcpy(e.type, "S", 2);
    // H lets everyone in, so the sex rule cannot decide any of these cases.
    std::memcpy(e.sex, "H", 2);
    e.max_age = c.event_max;
    e.min_age = c.event_min;
    ASSERT_TRUE(event_add(e));
    char name[8];
    std::snprintf(name, sizeof name, "Born%d", number);
    const int p = add_player(name, "M", c.born);
    EXPECT_EQ(event_check_entry(p, 0, number), c.expected) << c.what;
    ++number;
  }
}

TEST_F(EventFile, ThePartnerIsCheckedForAgeToo) {
  TournamentRecord w = tourn_working();
  // On this date the first player is 10 and the other 38, against a maximum of 12, so exactly one
  // of the pair breaks the limit.
  w.age_date = date(31, 12, 98);
  tourn_working() = w;
  EventRecord e;
  e.number = 1;
  std::memcpy(e.type, "D", 2);
  std::memcpy(e.sex, "H", 2);
  e.max_age = 12;
  ASSERT_TRUE(event_add(e));
  const int young = add_player("Young", "M", date(1, 1, 88));
  const int old = add_player("Old", "M", date(1, 1, 60));
  // The pair is tried both ways round, because a check of only the first name would pass one of
  // the two.
  EXPECT_EQ(event_check_entry(young, old, 1), AppError::kNotEligible);
  EXPECT_EQ(event_check_entry(old, young, 1), AppError::kNotEligible);
  // Entering applies the same check before it writes, so the count stays at 0.
  EXPECT_EQ(event_add_entry(1, young, old), AppError::kNotEligible);
  EXPECT_EQ(event(1).entries, 0);
}

TEST_F(EventFile, DoublesPairsAreOrderedBySexThenName) {
  add_event(1, "D", "X");
  add_event(2, "D", "M");
  const int zed = add_player("Zed", "M");
  const int amy = add_player("Young", "F");
  const int abe = add_player("Abbot", "M");
  const int bo = add_player("Best", "M");
  // The pairs are passed with Zed first, but the stored order does not depend on the call: both
  // lists have him second.
  ASSERT_EQ(event_add_entry(1, zed, amy), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, zed, abe), AppError::kOk);
  EXPECT_EQ(entries_on_disk(1), (std::vector<EntryRecord>{{int16_t(amy), int16_t(zed), 0}}));
  EXPECT_EQ(entries_on_disk(2), (std::vector<EntryRecord>{{int16_t(abe), int16_t(zed), 0}}));
  // The number of players has to fit the type: one is too few for doubles here, and two are too
  // many for singles below.
  EXPECT_EQ(event_add_entry(2, bo, 0), AppError::kUndefinedError);  // doubles need a partner
  add_event(3, "S", "M");
  EXPECT_EQ(event_check_entry(bo, abe, 3), AppError::kUndefinedError);
  // The partner is found from either side of the pair, and 0 stands for a player who is not in the
  // event.
  EXPECT_EQ(event_find_partner(2, zed), abe);
  EXPECT_EQ(event_find_partner(2, abe), zed);
  EXPECT_EQ(event_find_partner(2, bo), 0);
}

TEST_F(EventFile, WithdrawingTheFirstOfThreeMovesTheThirdIntoItsPlace) {
  add_event(1, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  for (int p : {a, b, c}) ASSERT_EQ(event_add_entry(1, p, 0), AppError::kOk);
  EXPECT_EQ(event_withdraw_entry(1, a), AppError::kOk);
  // The last entry fills the gap instead of all later ones moving up, so the list A, B, C becomes
  // C, B and its order is not kept.
  EXPECT_EQ(entries_on_disk(1), (std::vector<EntryRecord>{{int16_t(c), 0, 0}, {int16_t(b), 0, 0}}));
  // Three entries of 6 bytes are still in the file, but main_count says 2, and readers must go by
  // that.
  EXPECT_EQ(size_of(file(1)), 256 + 18);  // the file is not shortened
  EXPECT_EQ(event(1).entries, 2);
  // Event 1 was the player's only one, so the tournament itself leaves the player's record too.
  EXPECT_EQ(player(a).tourns, NumberSet{});
  EXPECT_EQ(tourn_working().entries, 2);
  EXPECT_EQ(tourn_working().players, 2);
  EXPECT_EQ(event_withdraw_entry(1, a), AppError::kUndefinedError);  // no longer entered
  EXPECT_EQ(event_withdraw_entry(1, c), AppError::kOk);
  EXPECT_EQ(event_withdraw_entry(1, b), AppError::kOk);
  const EventRecord e = event(1);
  // With the last entry the size goes back to 0 as well, as in a new event; a size left at 6 would
  // describe a block that is not there.
  EXPECT_EQ(e.main_count, 0);
  EXPECT_EQ(e.main_size, 0);
  // An empty list has its own answer, unlike the player missing from a list that still had entries
  // above.
  EXPECT_EQ(event_withdraw_entry(1, b), AppError::kNoEntries);
  ASSERT_TRUE(event_load_all());  // what was written opens again
}

TEST_F(EventFile, WithdrawingADoublesEntryTakesBothPlayersAndItsSeed) {
  add_event(1, "D", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  // Seed the entry as the seeding screen does.
  EventRecord e = event(1);
  DrawData d;
  ASSERT_TRUE(event_load_draw(e, d));
  // Offset 4 in the first entry is its seed. The header's count of seeds is raised with it, since
  // the withdrawal is expected to take it down again.
  put_i16le(d.main, 4, 1);
  e.seeds = 1;
  ASSERT_TRUE(event_save_draw(e, d));
  // Naming the second player is enough: the entry goes as a whole, and both players lose the
  // event.
  EXPECT_EQ(event_withdraw_entry(1, b), AppError::kOk);
  EXPECT_EQ(event(1).seeds, 0);
  EXPECT_FALSE(has(player(a).tourn_events[0], 1));
  EXPECT_FALSE(has(player(b).tourn_events[0], 1));
  EXPECT_EQ(tourn_working().players, 0);
  EXPECT_EQ(tourn_working().entries, 0);
}

TEST_F(EventFile, ADrawnEventTakesNoEntryChanges) {
  add_event(1, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  ASSERT_EQ(event_add_entry(1, a, 0), AppError::kOk);
  // Once the event is drawn, its main block holds nodes of 32 bytes and no entries, so adding to
  // it as a list would damage the draw.
  store_knockout(1, {{a, 0}});
  EXPECT_EQ(event_add_entry(1, b, 0), AppError::kEventDrawn);
  EXPECT_EQ(event_withdraw_entry(1, a), AppError::kEventDrawn);
  EXPECT_EQ(event_delete(event(1)), AppError::kEventDrawn);
}

TEST_F(EventFile, AFailedEntryWriteChangesNothing) {
  add_event(1, "S", "H");
  const int a = add_player("Adams", "F");
  // The first write to the event file stops after 2 bytes, which is reported as a full disk.
  fs_.short_nth(FileOp::kWrite, 1, 2, "E01.DTA");
  messages_.texts.clear();
  EXPECT_EQ(event_add_entry(1, a, 0), AppError::kUndefinedError);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: Disk full"});
  // The header, the player and the tournament are all checked, because an entry changes each of
  // them and a failure must undo the lot.
  EXPECT_EQ(event(1).entries, 0);
  EXPECT_EQ(player(a).tourns, NumberSet{});
  EXPECT_EQ(tourn_working().entries, 0);
  // The reload shows that the stamps in the file and the tournament still agree.
  ASSERT_TRUE(event_load_all());
}

TEST_F(EventFile, AFailedWithdrawalChangesNothing) {
  add_event(1, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  ASSERT_EQ(event_add_entry(1, a, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, b, 0), AppError::kOk);
  // The whole header is kept for comparison, so a changed count, size or stamp field in the cache
  // cannot slip through.
  const EventRecord before = event(1);
  fs_.short_nth(FileOp::kWrite, 1, 2, "E01.DTA");
  messages_.texts.clear();
  EXPECT_EQ(event_withdraw_entry(1, a), AppError::kUndefinedError);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: Disk full"});
  EXPECT_EQ(event(1), before);  // the cached header is as the file says
  // Adams is still first: the move of the last entry into the gap was undone too.
  EXPECT_EQ(entries_on_disk(1), (std::vector<EntryRecord>{{int16_t(a), 0, 0}, {int16_t(b), 0, 0}}));
  EXPECT_TRUE(set_test(player(a).tourn_events[0], 1));
  EXPECT_EQ(tourn_working().entries, 2);
  ASSERT_TRUE(event_load_all());
  EXPECT_EQ(event(1).entries, 2);
}

TEST_F(EventFile, DeletingAnEventClearsItFromPlayersAndTournament) {
  add_event(1, "D", "H");
  add_event(2, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, a, 0), AppError::kOk);
  // Entries do not prevent a deletion, only a draw does; the deletion withdraws the pair from the
  // event.
  EXPECT_EQ(event_delete(event(1)), AppError::kOk);
  EXPECT_FALSE(exists(file(1)));
  EventRecord gone;
  gone.number = 1;
  EXPECT_FALSE(event_get(gone));
  const TournamentRecord& w = tourn_working();
  EXPECT_EQ(w.events, 1);
  EXPECT_FALSE(has(w.event_set, 1) || has(w.doubles_set, 1));
  EXPECT_EQ(w.entries, 1);
  // Adams still plays in event 2, so only Brown leaves the tournament and the players go from 2 to
  // 1.
  EXPECT_EQ(w.players, 1);
  // A stamp of 0 marks a number without an event; the old stamp must not stay behind for a file
  // that is gone.
  EXPECT_EQ(tourn_get_stamp(1), 0u);
  EXPECT_TRUE(has(player(a).tourn_events[0], 2));
  EXPECT_EQ(player(b).tourns, NumberSet{});
  EXPECT_TRUE(messages_.texts.empty());
  ASSERT_TRUE(event_load_all());
}

TEST_F(EventFile, DeletingAnEventWhoseFileIsMissingStillClearsIt) {
  add_event(1, "D", "H");
  add_event(2, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, a, 0), AppError::kOk);
  // The file is removed behind the program's back, so the entry list can no longer tell which
  // players to clear.
  std::filesystem::remove(path(file(1)));
  EXPECT_EQ(event_delete(event(1)), AppError::kOk);
  // Only the first message is fixed; the deletion succeeds all the same, and the missing file is
  // merely reported.
  ASSERT_FALSE(messages_.texts.empty());
  EXPECT_EQ(messages_.texts.front(), "T01/E01.DTA: File not found");
  EXPECT_FALSE(has(tourn_working().event_set, 1));
  EXPECT_EQ(tourn_working().entries, 1);
  EXPECT_EQ(tourn_working().players, 1);
  // The players lose the event although their entries cannot be read, and Adams keeps event 2.
  EXPECT_FALSE(has(player(a).tourn_events[0], 1));
  EXPECT_TRUE(has(player(a).tourn_events[0], 2));
  EXPECT_EQ(player(b).tourns, NumberSet{});
  ASSERT_TRUE(event_load_all());
}

// The deletion is one change: a file that cannot be removed keeps the event.
TEST_F(EventFile, AFailedRemoveIsReportedAndTheEventStays) {
  add_event(1, "S", "H");
  const auto tourn_before = bytes_of("TOURN.DTA");
  const auto event_before = bytes_of(file(1));
  // Only the first removal is refused, so the second deletion at the end of the test can succeed.
  fs_.fail_nth(FileOp::kRemove, 1, dos::kAccessDenied, "E01.DTA");
  EXPECT_EQ(event_delete(event(1)), AppError::kUndefinedError);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: Access denied"});
  EXPECT_TRUE(has(tourn_working().event_set, 1));
  EXPECT_EQ(tourn_working().events, 1);
  EXPECT_EQ(event(1).number, 1);
  // Comparing all bytes also covers the stamps and totals that the deletion would have changed
  // before it came to the file.
  EXPECT_TRUE(bytes_of("TOURN.DTA") == tourn_before);
  EXPECT_TRUE(bytes_of(file(1)) == event_before);
  EXPECT_EQ(event_delete(event(1)), AppError::kOk);
  EXPECT_FALSE(has(tourn_working().event_set, 1));
}

TEST_F(EventFile, ADrawIsSavedAndLoadedWhole) {
  add_event(1, "S", "H");
  store_knockout(1, {{0, 0}, {5, 0}, {6, 0}}, 3);
  // Three main nodes and three FIC nodes of 32 bytes each follow the 256 bytes in front.
  EXPECT_EQ(size_of(file(1)), 256 + 96 + 96);
  DrawData d;
  ASSERT_TRUE(event_load_draw(event(1), d));
  EXPECT_EQ(d.main_count, 3);
  EXPECT_EQ(d.draw_kind, 1);
  EXPECT_EQ(d.fic_count, 3);
  EXPECT_EQ(d.fic_kind, 2);
  ASSERT_EQ(d.main.size(), 96u);
  ASSERT_EQ(d.fic.size(), 96u);
  // Node 1 starts at 32 with its first player. The link of node 2 is at 64 + 30, and 102 is the
  // 100 + 2 that store_knockout gave it.
  EXPECT_EQ(get_i16le(d.main, 32), 5);
  EXPECT_EQ(get_i16le(d.main, 64 + 30), 102);
  ASSERT_TRUE(event_load_all());
}

TEST_F(EventFile, SaveDrawRefusesARecordItsDataCannotFill) {
  add_event(1, "S", "H");
  EventRecord e = event(1);
  e.draw_kind = 1;
  e.main_count = 3;
  e.main_size = 32;
  DrawData d;
  // 64 bytes are two nodes, while the record and the data both claim three.
  d.main.assign(64, 0);  // one node short
  d.main_count = 3;
  const int writes = fs_.calls(FileOp::kWrite);
  EXPECT_FALSE(event_save_draw(e, d));
  e.main_size = 6;  // not the size of a knockout node
  // The data is now long enough for three nodes, but a size of 6 does not belong to draw kind 1.
  d.main.assign(96, 0);
  EXPECT_FALSE(event_save_draw(e, d));
  e.main_size = 32;
  e.fic_count = 1;  // a FIC the data does not hold
  e.fic_size = 32;
  EXPECT_FALSE(event_save_draw(e, d));
  // The refusals come before any writing, so the count of writes has not moved and the file has no
  // draw area.
  EXPECT_EQ(fs_.calls(FileOp::kWrite), writes);
  EXPECT_EQ(size_of(file(1)), 256);
}

// A draw write cut short is undone: the event file is as before and opens.
TEST_F(EventFile, AFailedDrawWriteLeavesTheEventAsBefore) {
  add_event(1, "S", "H");
  const uint32_t before = tourn_get_stamp(1);
  // The later clock would give a new stamp, so an unchanged stamp below proves that it was put
  // back or never stored.
  clock_.advance(5000);
  EventRecord e = event(1);
  e.draw_kind = 1;
  e.status = kStatusDrawn;
  e.main_count = 3;
  e.main_size = 32;
  DrawData d;
  d.main.assign(96, 0);
  d.main_count = 3;
  d.draw_kind = 1;
  const auto event_before = bytes_of(file(1));
  // The write breaks off after 10 bytes, in the middle of what was to be stored, so the old
  // content has to be restored.
  fs_.short_nth(FileOp::kWrite, 1, 10, "E01.DTA");
  messages_.texts.clear();
  EXPECT_FALSE(event_save_draw(e, d));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: Disk full"});
  EXPECT_EQ(tourn_get_stamp(1), before);
  EXPECT_TRUE(bytes_of(file(1)) == event_before);
  messages_.texts.clear();
  EXPECT_TRUE(event_load_all());
  EXPECT_TRUE(messages_.texts.empty());
}

// A save that never reached the disk must not leave its record in the cache:
// the operations that read the draw back would walk the entry list as the
// unsaved record's draw.
TEST_F(EventFile, AFailedSaveLeavesTheCachedRecordAsOnDisk) {
  struct Case {
    const char* what;
    bool header_only;
    uint8_t status;
  };
  const Case cases[] = {
      {"draw", false, kStatusDrawn},
      {"draw with a FIC", false, kStatusDrawn | kStatusFic},
      {"header", true, kStatusDrawn | kStatusFic},
  };
  add_event(1, "D", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  const int d4 = add_player("Dunn", "F");
  const int f = add_player("Frost", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, c, d4), AppError::kOk);
  // The record as the disk has it, an undrawn event with two pairs, which each failed save must
  // leave in the cache.
  const EventRecord before = event(1);
  for (const Case& k : cases) {
    EventRecord e = before;
    e.status = k.status;
    e.draw_kind = 1;
    DrawData d;
    if (k.header_only) {
      // A record that fits the file but names a knockout draw.
      e.main_count = 0;
      // With no block at all the record fits any file, so it is the write that fails and not the
      // check of the counts.
      e.main_size = 0;
      fs_.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "E01.DTA");
      EXPECT_FALSE(event_save_header(e)) << k.what;
    } else {
      e.main_count = 3;
      e.main_size = 32;
      e.fic_count = (k.status & kStatusFic) ? 1 : 0;
      e.fic_size = e.fic_count ? 32 : 0;
      e.fic_kind = e.fic_count ? 2 : 0;
      d.main.assign(96, 0);
      d.main_count = 3;
      d.draw_kind = 1;
      // The FIC block is empty when the case has none, so the data always matches the record and
      // the save gets as far as writing.
      d.fic.assign(size_t(e.fic_count) * 32, 0);
      d.fic_count = e.fic_count;
      fs_.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "E01.DTA");
      EXPECT_FALSE(event_save_draw(e, d)) << k.what;
    }
    EXPECT_EQ(event(1), before) << k.what;
    // Read as 32-byte nodes, the second pair at offset 262 would be missed; finding it shows that
    // the list is still walked in steps of 6.
    EXPECT_EQ(event_find_partner(1, d4), c) << k.what;
    EXPECT_EQ(event_find_partner(1, a), b) << k.what;
    EventRecord r = event(1);
    // The unsaved status had the FIC bit in two of the cases, so this answer shows that the bit
    // did not reach the cache.
    EXPECT_EQ(event_delete_fic(r), AppError::kNoFic) << k.what;
    EXPECT_TRUE(event_replace_player(1, f, d4, 0)) << k.what;
    EXPECT_EQ(entries_on_disk(1),
              (std::vector<EntryRecord>{{int16_t(a), int16_t(b), 0}, {int16_t(c), int16_t(f), 0}}))
        << k.what;
    // Puts Dunn back in place of Frost, so the next case starts from the same pairs.
    ASSERT_TRUE(event_replace_player(1, d4, f, 0)) << k.what;
  }
  ASSERT_TRUE(event_load_all());
}

// The draw is walked as the file describes it, whatever the cache held: here
// the file goes back to its entry list behind the cache's knockout record.
TEST_F(EventFile, ALoadedDrawIsWalkedByItsOwnKind) {
  add_event(1, "D", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  const int d4 = add_player("Dunn", "F");
  const int f = add_player("Frost", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, c, d4), AppError::kOk);
  // Keeps the file as it was with its two entries, to be put back after the draw has been saved
  // over it.
  auto list = bytes_of(file(1));
  store_knockout(1, {{a, b}, {c, d4}, {0, 0}});
  // Without the current stamp the older file would be refused for its stamp and its draw kind
  // would never be looked at.
  put_u32le(list, 12, u32(bytes_of(file(1)), 12));  // the stamp the tournament holds
  write_bytes(file(1), list);
  ASSERT_EQ(event(1).draw_kind, 1);  // the cache still holds the draw
  EXPECT_EQ(event_find_partner(1, d4), c);
  EXPECT_TRUE(event_replace_player(1, f, d4, 0));
  EXPECT_EQ(entries_on_disk(1),
            (std::vector<EntryRecord>{{int16_t(a), int16_t(b), 0}, {int16_t(c), int16_t(f), 0}}));
  EventRecord r = event(1);
  // Loading the draw has also brought the cached record back in line with the file.
  EXPECT_EQ(r.draw_kind, 0);
  r.status = kStatusDrawn | kStatusFic;  // as a stale copy would say
  // The answer depends on the file and not on the status in the record that the caller passes.
  EXPECT_EQ(event_delete_fic(r), AppError::kNoFic);
}

// Deleting a FIC takes its matches off the totals of the tournament and the venue, clears the
// links of the main nodes and cuts the file after the main block.
TEST_F(EventFile, DeletingTheFicGivesBackItsMatchesAndShortensTheFile) {
  add_event(1, "S", "H");
  VenueRecord v;
  v.number = 2;
  v.matches = 10;
  v.remaining = 6;
  ASSERT_EQ(venue_add(v), 2);
  store_knockout(1, {{0, 0}, {5, 0}, {6, 0}}, 3);
  // FIC: node 0 a match at venue 2 without a result, node 1 a decided match
  // at venue 2, node 2 not a match.
  EventRecord e = event(1);
  DrawData d;
  ASSERT_TRUE(event_load_draw(e, d));
  // In a node, 0 is the first player, 8 the match number and 22 the venue. A match with no player
  // in its node has no result yet.
  put_i16le(d.fic, 0 + 8, 1);
  put_i16le(d.fic, 0 + 22, 2);
  put_i16le(d.fic, 32 + 0, 9);
  put_i16le(d.fic, 32 + 8, 2);
  put_i16le(d.fic, 32 + 22, 2);
  // The venue alone, without a match number, must not be counted, or the venue would lose three
  // matches instead of two.
  put_i16le(d.fic, 64 + 22, 2);
  e.fic_matches = 2;
  e.fic_unplayed = 1;
  e.fic_entries = 2;
  e.fic_draw_size = 2;
  ASSERT_TRUE(event_save_draw(e, d));
  // A reference to the working record, so the checks after the deletion see the new totals without
  // fetching them again.
  TournamentRecord& w = tourn_working();
  w.matches = 5;
  w.unplayed = 3;

  EXPECT_EQ(event_delete_fic(e), AppError::kOk);
  EXPECT_EQ(size_of(file(1)), 256 + 3 * 32);
  EXPECT_EQ(e.fic_count, 0);
  EXPECT_EQ(e.fic_size, 0);
  EXPECT_EQ(e.fic_matches, 0);
  EXPECT_EQ(e.fic_kind, 0);
  EXPECT_EQ(e.status & kStatusFic, 0);
  // The caller's record is updated along with the cached one, so it can be used for the next call.
  EXPECT_EQ(event(1), e);
  // Two matches go, one of them unplayed: 5 becomes 3 and 3 becomes 2. The venue below goes from
  // 10 to 8 and from 6 to 5 in the same way.
  EXPECT_EQ(w.matches, 3);
  EXPECT_EQ(w.unplayed, 2);
  VenueRecord after;
  after.number = 2;
  ASSERT_EQ(venue_get(after), 2);
  EXPECT_EQ(after.matches, 8);
  EXPECT_EQ(after.remaining, 5);
  ASSERT_TRUE(event_load_draw(e, d));
  EXPECT_EQ(d.fic_count, 0);
  // The links were 100, 101 and 102; with the FIC gone they would point to nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(get_i16le(d.main, 32 * size_t(i) + 30), 0) << i;

  EXPECT_EQ(event_delete_fic(e), AppError::kNoFic);
  // A later save of the draw keeps the file at its main block.
  ASSERT_TRUE(event_save_draw(e, d));
  EXPECT_EQ(size_of(file(1)), 256 + 3 * 32);
}

// The counts may go only when the FIC itself has gone. Otherwise a second try would take the same
// matches off twice.
TEST_F(EventFile, AFicThatCannotBeRemovedKeepsItsMatchesCounted) {
  add_event(1, "S", "H");
  VenueRecord v;
  v.number = 2;
  v.matches = 10;
  v.remaining = 6;
  ASSERT_EQ(venue_add(v), 2);
  store_knockout(1, {{0, 0}, {5, 0}, {6, 0}}, 2);
  EventRecord e = event(1);
  DrawData d;
  ASSERT_TRUE(event_load_draw(e, d));
  for (size_t i : {0, 1}) {  // two FIC matches at venue 2, one decided
    put_i16le(d.fic, 32 * i + 8, static_cast<int16_t>(i + 1));
    put_i16le(d.fic, 32 * i + 22, 2);
  }
  // A player in node 1 makes that match the decided one, so one of the two is left unplayed.
  put_i16le(d.fic, 32, 9);
  e.fic_matches = 2;
  e.fic_unplayed = 1;
  ASSERT_TRUE(event_save_draw(e, d));
  TournamentRecord& w = tourn_working();
  w.matches = 5;
  w.unplayed = 3;
  // Stores the totals, so that the last line of the test can tell whether the new ones reached the
  // disk as well.
  ASSERT_TRUE(tourn_save_working());
  const auto venues_before = bytes_of("T01/VENUE.DTA");

  // The save of the draw is the last write to the event file.
  fs_.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "E01.DTA");
  messages_.texts.clear();
  EXPECT_EQ(event_delete_fic(e), AppError::kUndefinedError);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"T01/E01.DTA: Write fault"});
  // The cached header still has its FIC, and the totals below still count its two matches.
  EXPECT_NE(event(1).status & kStatusFic, 0);
  EXPECT_EQ(w.matches, 5);
  EXPECT_EQ(w.unplayed, 3);
  VenueRecord after;
  after.number = 2;
  ASSERT_EQ(venue_get(after), 2);
  EXPECT_EQ(after.matches, 10);
  EXPECT_EQ(after.remaining, 6);
  // The venue file is compared byte for byte, since the venue's counts are stored apart from the
  // event.
  EXPECT_TRUE(bytes_of("T01/VENUE.DTA") == venues_before);

  // Once the disk takes it, the FIC goes with its counts.
  EXPECT_EQ(event_delete_fic(e), AppError::kOk);
  // The counts have come down exactly once, in spite of the two attempts.
  EXPECT_EQ(w.matches, 3);
  EXPECT_EQ(w.unplayed, 2);
  ASSERT_EQ(venue_get(after), 2);
  EXPECT_EQ(after.matches, 8);
  EXPECT_EQ(after.remaining, 5);
  EXPECT_EQ(tourn_get(1)->matches, 3);
}

TEST_F(EventFile, AFicWithResultsStays) {
  add_event(1, "S", "H");
  store_knockout(1, {{0, 0}}, 1);
  EventRecord e = event(1);
  // The bit is set and saved by hand; it alone decides here, as the FIC node itself holds no
  // players.
  e.status |= kStatusFicResults;
  DrawData d;
  ASSERT_TRUE(event_load_draw(e, d));
  ASSERT_TRUE(event_save_draw(e, d));
  EXPECT_EQ(event_delete_fic(e), AppError::kResultsExistDelete);
  EXPECT_EQ(size_of(file(1)), 256 + 64);
}

TEST_F(EventFile, ReplacingAPlayerInTheEntryList) {
  add_event(1, "D", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  struct Case {
    // Side 0 puts the new player in the old one's place. In these cases -1 makes the new player
    // second and 1 makes the new player first, and the partner takes the other place.
    int old_player, side;
    EntryRecord expected;
  };
  // a is first and b second; c comes in on the side asked for.
  const Case cases[] = {
      {a, 0, {int16_t(c), int16_t(b), 0}},
      {a, -1, {int16_t(b), int16_t(c), 0}},
      {b, 0, {int16_t(a), int16_t(c), 0}},
      {b, 1, {int16_t(c), int16_t(a), 0}},
  };
  for (const Case& k : cases) {
    EXPECT_TRUE(event_replace_player(1, c, k.old_player, k.side));
    EXPECT_EQ(entries_on_disk(1), std::vector<EntryRecord>{k.expected});
    // The event moves from the old player's record to the new one's along with the change in the
    // list.
    EXPECT_TRUE(has(player(c).tourn_events[0], 1));
    EXPECT_FALSE(has(player(k.old_player).tourn_events[0], 1));
    // Put the pair back for the next case.
    EXPECT_TRUE(event_replace_player(1, k.old_player, c, 0));
    // Side 0 restores the player but not always the order: after the second case the list is b, c
    // and becomes b, a. Writing both numbers gives every case a, b to start from.
    DrawData d;
    ASSERT_TRUE(event_load_draw(event(1), d));
    put_i16le(d.main, 0, static_cast<int16_t>(a));
    put_i16le(d.main, 2, static_cast<int16_t>(b));
    ASSERT_TRUE(event_save_draw(event(1), d));
  }
  // Refused are a player replacing himself, the number 0 as the new player, and an old player who
  // is not in the event.
  EXPECT_FALSE(event_replace_player(1, c, c, 0));
  EXPECT_FALSE(event_replace_player(1, 0, a, 0));
  EXPECT_FALSE(event_replace_player(1, a, 99, 0));
}

TEST_F(EventFile, ReplacingAPlayerThroughAKnockoutDrawAndItsFic) {
  add_event(1, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  ASSERT_EQ(event_add_entry(1, a, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, b, 0), AppError::kOk);
  // Adams is in a leaf and in the node above it, as after a win, and Brown is in the last node.
  store_knockout(1, {{a, 0}, {a, 0}, {b, 0}}, 1);
  {
    EventRecord e = event(1);
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    // Brown is placed in the FIC as well, so one replacement has to reach both blocks.
    put_i16le(d.fic, 0, static_cast<int16_t>(b));
    ASSERT_TRUE(event_save_draw(e, d));
  }
  EXPECT_TRUE(event_replace_player(1, c, b, 0));
  DrawData d;
  ASSERT_TRUE(event_load_draw(event(1), d));
  // The nodes of the other player stay as they were; only those holding Brown change, in the main
  // draw and in the FIC.
  EXPECT_EQ(get_i16le(d.main, 0), a);
  EXPECT_EQ(get_i16le(d.main, 32), a);
  EXPECT_EQ(get_i16le(d.main, 64), c);
  EXPECT_EQ(get_i16le(d.fic, 0), c);
  EXPECT_TRUE(has(player(c).tourn_events[0], 1));
  EXPECT_EQ(player(b).tourns, NumberSet{});
}

// A group is one record of 786 bytes, so the players have to be looked for in the slots inside it
// and not just at its start.
TEST_F(EventFile, RoundRobinGroupsAreSearchedSlotBySlot) {
  add_event(1, "D", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  const int e4 = add_player("Evans", "F");
  const int f = add_player("Frost", "F");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, c, e4), AppError::kOk);
  EventRecord e = event(1);
  e.status = kStatusDrawn;
  e.draw_kind = 5;
  e.main_count = 2;
  e.main_size = 786;
  DrawData d;
  d.main.assign(2 * 786, 0);
  d.main_count = 2;
  d.draw_kind = 5;
  // The slots begin at 10 and are 6 bytes apart, with the partner 2 bytes after the player. Slot 1
  // of this group stays empty, so the search has to go on past it.
  put_i16le(d.main, 10 + 6, static_cast<int16_t>(a));  // group 1, slot 2
  put_i16le(d.main, 10 + 6 + 2, static_cast<int16_t>(b));
  put_i16le(d.main, 786 + 10, static_cast<int16_t>(c));  // group 2, slot 1
  put_i16le(d.main, 786 + 10 + 2, static_cast<int16_t>(e4));
  ASSERT_TRUE(event_save_draw(e, d));
  // This pair is in the second group, at 786 + 10, so the search must not end with the first.
  EXPECT_EQ(event_find_partner(1, e4), c);
  EXPECT_EQ(event_find_partner(1, b), a);
  EXPECT_TRUE(event_replace_player(1, f, e4, 0));
  ASSERT_TRUE(event_load_draw(event(1), d));
  EXPECT_EQ(get_i16le(d.main, 786 + 10), c);
  // Only the partner's number at 786 + 12 changes; Clark keeps the place before it.
  EXPECT_EQ(get_i16le(d.main, 786 + 12), f);
  EXPECT_EQ(event_find_partner(1, c), f);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Replacing a player can change the tournament's players total; the total
// must reach TOURN.DTA before the operation returns.
TEST_F(EventFile, ReplacingAPlayerStoresTheNewPlayersTotal) {
  add_event(1, "S", "H");
  add_event(2, "S", "H");
  const int a = add_player("Adams", "F");
  const int b = add_player("Brown", "F");
  const int c = add_player("Clark", "F");
  ASSERT_EQ(event_add_entry(1, a, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, c, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, b, 0), AppError::kOk);
  ASSERT_EQ(tourn_working().players, 3);
  // Clark leaves the tournament; Brown was already in it.
  ASSERT_TRUE(event_replace_player(1, b, c, 0));
  // Brown was already counted through event 2 and Clark had no other event, so the three players
  // become two.
  EXPECT_EQ(tourn_working().players, 2);
  // Reads the file itself, because the working record would show the new total even if it had
  // never been stored. Tournament 1 follows the 16-byte header directly.
  const auto bytes = bytes_of("TOURN.DTA");
  const TournamentRecord on_disk = decode_tournament(
      std::span<const uint8_t, kTournamentRecordSize>(bytes.data() + 16, kTournamentRecordSize));
  EXPECT_EQ(on_disk.players, 2);
}

}  // namespace
}  // namespace kv
