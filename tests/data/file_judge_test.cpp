/*
 * Checks how the program judges its data files, both when they are opened and when a tournament is
 * chosen. The fixture builds one sound data folder through the program's own calls, closes it and
 * keeps a copy. Each table case then restores that copy, patches bytes or lengths on disk, reopens
 * the files and compares the result and the exact list of messages. Damage must be done while the
 * files are closed, between restore() and data_files_open(). The expected texts quote sizes, slots
 * and stamps of the folder built in SetUp, so changing that set-up changes them too.
 */
#include "data/file_judge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/app_error.h"
#include "data/file_header.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Players 1 to 3 (ADAMS, BROWN, CLARK, all men), entered in event 1 of
// tournament 1, which has venue 1; tournament 2 does not exist.
class FileJudge : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    for (const char* name : {"ADAMS", "BROWN", "CLARK"}) {
      clock_.advance(1000);
      add_player(name, "M");
    }
    clock_.advance(1000);
    add_current(1);
    VenueRecord v;
    v.number = 1;
    std::strcpy(v.name, "Centre");
    clock_.advance(1000);
    ASSERT_EQ(venue_add(v), 1);
    add_event(1, "S", "M");
    for (int p = 1; p <= 3; ++p) {
      clock_.advance(1000);
      ASSERT_EQ(event_add_entry(1, p, 0), AppError::kOk);
    }
    data_files_close();
    // Copied only after data_files_close(), so the copy holds the files as a finished run leaves
    // them; recursive takes in the T01 subfolder with the event and venue files.
    fs::copy(dir_.path(), sound_.path(), fs::copy_options::recursive);
  }

  // The folder as SetUp left it, and the program as after a restart.
 public:
  // The order matters little within the folder, but the messages are cleared last, so a test
  // counts only what its own calls show.
  void restore() {
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    fs::copy(sound_.path(), dir_.path(), fs::copy_options::recursive);
    test::reset_data_modules();
    messages_.texts.clear();
  }

  // The helpers from here on are public because the case lambdas reach them through a FileJudge&,
  // which the derived test classes could not do with protected members. They patch the bytes in
  // place and adjust nothing else, so counters, stamps and indexes that depend on the value go out
  // of step, which is what the cases want.
  void put16(const std::string& name, size_t offset, uint16_t v) {
    std::vector<uint8_t> b = bytes_of(name);
    put_u16le(b, offset, v);
    write_bytes(name, b);
  }
  void put32(const std::string& name, size_t offset, uint32_t v) {
    std::vector<uint8_t> b = bytes_of(name);
    put_u32le(b, offset, v);
    write_bytes(name, b);
  }
  // Members are numbered from 1, with the lowest bit first: n = 5 sets 0x10 in byte 0, and n = 9
  // sets 0x01 in byte 1. Bits already set stay set.
  void set_bit(const std::string& name, size_t set_offset, int n) {
    std::vector<uint8_t> b = bytes_of(name);
    b[set_offset + size_t(n - 1) / 8] |= static_cast<uint8_t>(1u << ((n - 1) % 8));
    write_bytes(name, b);
  }
  void resize(const std::string& name, uintmax_t length) { fs::resize_file(path(name), length); }
  void remove(const std::string& name) { fs::remove(path(name)); }

  // A folder of its own, since restore() empties dir_ before copying back.
  test::TempDir sound_;
};

// A 16-byte header, then 354 bytes a player: player 2 starts at 370, and three players end at 16 +
// 3 * 354 = 1078, the length the cases expect.
constexpr size_t kPlayer2 = 16 + 354;  // player 2 in PLAYER.DTA
constexpr size_t kTourn1 = 16;         // tournament 1's slot in TOURN.DTA
// Entries take 6 bytes each, so three end at 256 + 18 = 274; a count of 4 would need 280, as the
// case of the list beyond the file expects.
constexpr size_t kEntries = 256;       // the entry list of an event file

// One way to damage the sound folder and what must be shown for it. Whether the files are refused
// is not stored; the loops derive it from the last message.
struct JudgeCase {
  const char* name;
  std::function<void(FileJudge&)> damage;
  std::vector<std::string> messages;  // the messages shown, in order
};

// Structural damage to the permanent files refuses the start, naming the
// file and the fault and pointing to the repair; a derived mismatch or an
// odd value is one warning, and the start goes on.
TEST_F(FileJudge, StartRefusesDamageAndWarnsOfMismatches) {
  const std::vector<JudgeCase> cases = {
      {"player file cut to its header",
       [](FileJudge& t) { t.resize("PLAYER.DTA", 16); },
       {"PLAYER.DTA header: file shorter than its records: 16 bytes", kRepairHint}},
      {"player file one byte longer",
       [](FileJudge& t) { t.resize("PLAYER.DTA", 1079); },
       {"PLAYER.DTA header: file of 1079 bytes, 1078 expected", kRepairHint}},
      {"own number damaged",
       [](FileJudge& t) { t.put16("PLAYER.DTA", kPlayer2, 7); },
       {"PLAYER.DTA player 2: slot holds number 7, but index entry 1 names it", kRepairHint}},
      {"index out of key order",
       [](FileJudge& t) {
         // Swaps the first two index entries, 2 bytes each after the header. The messages count
         // index entries from 0, so the fault is found at entry 1.
         t.put16("PLAYER.NDX", 16, 2);
         t.put16("PLAYER.NDX", 18, 1);
       },
       {"PLAYER.NDX entry 1: player 1 is out of key order after player 2", kRepairHint}},
      {"player pair stamps",
       [](FileJudge& t) { t.put32("PLAYER.NDX", 12, 77); },
       {"PLAYER.NDX header: stamp 77 differs from PLAYER.DTA (915148804)", kRepairHint}},
      {"postcode index cut short",
       [](FileJudge& t) { t.resize("POSTCODE.NDX", 10); },
       {"POSTCODE.NDX header: file of 10 bytes is shorter than its header", kRepairHint}},
      {"TOURN.DTA too long",
       [](FileJudge& t) { t.resize("TOURN.DTA", 6161); },
       {"TOURN.DTA header: file of 6161 bytes, 6160 expected", kRepairHint}},
      // Sparse files of 1 TiB: they cost no disk, and are never read.
      {"player file of 1 TiB",
       [](FileJudge& t) { t.resize("PLAYER.DTA", uintmax_t{1} << 40); },
       {"PLAYER.DTA: far too large for a data file", kRepairHint}},
      {"player index of 1 TiB",
       [](FileJudge& t) { t.resize("PLAYER.NDX", uintmax_t{1} << 40); },
       {"PLAYER.NDX: far too large for a data file", kRepairHint}},
      {"TOURN.DTA of 1 TiB",
       [](FileJudge& t) { t.resize("TOURN.DTA", uintmax_t{1} << 40); },
       {"TOURN.DTA: far too large for a data file", kRepairHint}},
      {"events of a tournament that does not exist",
       [](FileJudge& t) {
         // Both the tournament's bit and an event bit in its set are written. The event sets start
         // at 216 with 8 bytes a tournament, so + 8 is the set of tournament 2.
         t.set_bit("PLAYER.DTA", kPlayer2 + 208, 2);
         t.set_bit("PLAYER.DTA", kPlayer2 + 216 + 8, 4);
       },
       {"Warning: PLAYER.DTA player 2: holds events of tournament 2"}},
      {"tournament events counter",
       [](FileJudge& t) { t.put16("TOURN.DTA", kTourn1 + 48, 2); },
       {"Warning: TOURN.DTA tournament 1: events 2, event_set holds 1"}},
      {"a player's sex and the events counter",
       [](FileJudge& t) {
         // The 16-bit write puts a zero byte after the X, so the text reads as one character. With
         // the counter below there are two mismatches, yet one warning: the first is spelt out and
         // the other only counted.
         t.put16("PLAYER.DTA", kPlayer2 + 38, 'X');
         t.put16("TOURN.DTA", kTourn1 + 48, 2);
       },
       {"Warning: PLAYER.DTA player 2: sex \"X\" is neither M nor F (and 1 more)"}},
      {"postcode stamps: the program's own warning only",
       [](FileJudge& t) { t.put32("POSTCODE.DTA", 12, 77); },
       {"Postcode stamp mis-match"}},
      {"missing player file: the opening says why",
       [](FileJudge& t) { t.remove("PLAYER.DTA"); },
       {"PLAYER.DTA: File not found"}},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    restore();
    c.damage(*this);
    // A missing player file refuses the start without the repair hint, so it is tested for by
    // name. back() needs at least one message, so a case without any cannot join this table.
    const bool refused = c.messages.back() == kRepairHint ||
                         c.messages.back() == std::string("PLAYER.DTA: File not found");
    EXPECT_EQ(data_files_open(), !refused);
    EXPECT_EQ(messages_.texts, c.messages);
    EXPECT_EQ(player_is_open(), !refused);
    data_files_close();
  }
}

// The same for a tournament's own files when it is chosen.
TEST_F(FileJudge, ChoosingATournamentRefusesDamageAndWarnsOfMismatches) {
  // The lambdas hold this by reference, so it must outlive the loop that calls them.
  const std::string e1 = "T01/E01.DTA";
  const std::vector<JudgeCase> cases = {
      {"sound", [](FileJudge&) {}, {}},
      {"entry naming no live player",
       [&](FileJudge& t) { t.put16(e1, kEntries + 6, 99); },
       {"T01/E01.DTA entry 2: player 99 is not a live player", kRepairHint}},
      {"entry list beyond the file",
       [&](FileJudge& t) { t.put16(e1, 16 + 72, 4); },
       {"T01/E01.DTA header: file of 274 bytes, its blocks need 280", kRepairHint}},
      {"event stamp",
       [&](FileJudge& t) { t.put32(e1, 12, 77); },
       {"T01/E01.DTA header: stamp 77 differs from its stamp in TOURN.DTA", kRepairHint}},
      {"event file of 1 TiB",
       [&](FileJudge& t) { t.resize(e1, uintmax_t{1} << 40); },
       {"T01/E01.DTA: far too large for a data file", kRepairHint}},
      {"venue file cut short",
       [](FileJudge& t) { t.resize("T01/VENUE.DTA", 7036); },
       {"T01/VENUE.DTA header: file shorter than its records: 7036 bytes", kRepairHint}},
      {"tournament entries counter",
       [](FileJudge& t) { t.put16("TOURN.DTA", kTourn1 + 44, 4); },
       {"Warning: TOURN.DTA tournament 1: entries 4, its events add up to 3"}},
      {"a player's event set",
       [](FileJudge& t) { t.set_bit("PLAYER.DTA", kPlayer2 + 216, 5); },
       {"Warning: PLAYER.DTA player 2: event set of tournament 1 holds event 5"}},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    restore();
    c.damage(*this);
    // The start must accept every case here. As the messages are compared only after the judging,
    // the lists also prove that the start itself showed nothing.
    ASSERT_TRUE(data_files_open());
    // The sound case has no messages, so emptiness is tested before back().
    const bool refused = !c.messages.empty() && c.messages.back() == kRepairHint;
    EXPECT_EQ(judge_tournament_files(data_dir(), 1), !refused);
    EXPECT_EQ(messages_.texts, c.messages);
    // Each line fits the message pop-up whole.
    for (const std::string& m : messages_.texts) EXPECT_LE(m.size(), 74u) << m;
    data_files_close();
  }
}

// A warning stands once in a run: choosing the tournament again shows
// nothing; a restart shows it again.
TEST_F(FileJudge, AWarningIsShownOnce) {
  restore();
  put16("TOURN.DTA", kTourn1 + 44, 4);
  ASSERT_TRUE(data_files_open());
  EXPECT_TRUE(judge_tournament_files(data_dir(), 1));
  EXPECT_EQ(messages_.texts.size(), 1u);
  EXPECT_TRUE(judge_tournament_files(data_dir(), 1));
  EXPECT_EQ(messages_.texts.size(), 1u);
  data_files_close();
  // No restore() here: the mismatch stays on disk and the messages stay in the list, so the
  // repeated warning takes the count from 1 to 2.
  test::reset_data_modules();
  ASSERT_TRUE(data_files_open());
  EXPECT_TRUE(judge_tournament_files(data_dir(), 1));
  EXPECT_EQ(messages_.texts.size(), 2u);
}

}  // namespace
}  // namespace kv
