#include "data/data_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file_judge.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

class DataFiles : public test::TournFixture {};

const char* const kFiles[] = {"PLAYER.DTA", "PLAYER.NDX", "TOURN.DTA", "POSTCODE.DTA",
                              "POSTCODE.NDX"};

TEST_F(DataFiles, CreateMakesAllFiveAndTheyOpen) {
  ASSERT_TRUE(data_files_create());
  for (const char* name : kFiles) EXPECT_TRUE(exists(name)) << name;
  EXPECT_EQ(size_of("TOURN.DTA"), 6160);
  EXPECT_TRUE(data_files_open());
  EXPECT_TRUE(tourn_is_open());
  EXPECT_TRUE(player_is_open());
  EXPECT_TRUE(postcode_is_open());
}

TEST_F(DataFiles, CreateNeverOverwritesAnExistingFile) {
  for (const char* existing : kFiles) {
    test::TempDir other;
    set_data_dir(other.str());
    {
      std::ofstream out((other.str() + "/" + existing), std::ios::binary);
      out << "keep";
    }
    EXPECT_FALSE(data_files_create()) << existing;
    std::ifstream in((other.str() + "/" + existing), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep") << existing;
    test::reset_data_modules();
  }
}

TEST_F(DataFiles, OpenFailsWhenAnyFileIsMissing) {
  ASSERT_TRUE(data_files_create());
  const auto keep = bytes_of("TOURN.DTA");
  std::filesystem::remove(path("TOURN.DTA"));
  EXPECT_FALSE(data_files_open());
  EXPECT_FALSE(tourn_is_open());
  test::reset_data_modules();
  write_bytes("TOURN.DTA", keep);
  std::filesystem::remove(path("POSTCODE.NDX"));
  EXPECT_FALSE(data_files_open());
}

TEST_F(DataFiles, CloseEndsTheCurrentTournamentAndClosesEverything) {
  open_data();
  add_current(1);
  data_files_close();
  EXPECT_EQ(tourn_current(), 0);
  EXPECT_EQ(event_cache_owner(), 0);
  EXPECT_FALSE(venue_is_open());
  EXPECT_FALSE(tourn_is_open());
  EXPECT_FALSE(player_is_open());
  EXPECT_FALSE(postcode_is_open());
  // Everything opens again.
  EXPECT_TRUE(data_files_open());
  EXPECT_TRUE(tourn_get(1).has_value());
}

TEST_F(DataFiles, AddingAPlayerGivesTournTheSameStamp) {
  open_data();
  clock_.advance(9000);
  add_player("Adams", "F");
  EXPECT_EQ(u32(bytes_of("TOURN.DTA"), 12), 915148809u);
  EXPECT_EQ(player_stamp(), 915148809u);
}

// A record write cut short during an add leaves no part of the player: the
// files are as before the add.
TEST_F(DataFiles, AShortPlayerWriteLeavesThePlayerFilesAsBefore) {
  open_data();
  for (const char* s : {"Adams", "Clark", "Dunn"}) add_player(s, "F");
  const auto dta = bytes_of("PLAYER.DTA");
  const auto ndx = bytes_of("PLAYER.NDX");
  const auto tourn = bytes_of("TOURN.DTA");
  fs_.short_nth(FileOp::kWrite, 2, 100, "PLAYER.DTA");  // the header, then the record
  messages_.texts.clear();
  PlayerRecord brown;
  std::strcpy(brown.sname, "Brown");
  std::strcpy(brown.sex, "F");
  EXPECT_EQ(player_add(brown), 0);
  EXPECT_EQ(brown.rec_no, 0);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"PLAYER.DTA: Disk full"});
  EXPECT_EQ(bytes_of("PLAYER.DTA"), dta);
  EXPECT_EQ(bytes_of("PLAYER.NDX"), ndx);
  EXPECT_EQ(bytes_of("TOURN.DTA"), tourn);
  EXPECT_EQ(player_index().size(), 3u);
  EXPECT_EQ(add_player("Brown", "F"), 4);
}

// PLAYER.DTA shorter than its header's slots has lost records (every change
// reaches the disk whole or not at all): the program refuses it at start,
// naming the file and the fault and pointing to the repair, and so does the
// player pair's own opening.
TEST_F(DataFiles, APlayerFileShorterThanItsSlotsIsRefusedAtStart) {
  open_data();
  for (const char* s : {"Adams", "Clark", "Dunn", "Brown"}) add_player(s, "F");
  data_files_close();
  test::reset_data_modules();
  std::filesystem::resize_file(path("PLAYER.DTA"), 16 + 3 * 354 + 100);
  messages_.texts.clear();
  EXPECT_FALSE(data_files_open());
  EXPECT_EQ(messages_.texts,
            (std::vector<std::string>{
                "PLAYER.DTA header: file shorter than its records: 1178 bytes", kRepairHint}));
  EXPECT_FALSE(player_is_open());
  EXPECT_FALSE(tourn_is_open());
  messages_.texts.clear();
  EXPECT_FALSE(player_open(dir_.str()));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"PLAYER.DTA: file shorter than its records"});
}

// The judging at start reads every player once, and the key cache takes
// the keys from that pass: the first look-ups read nothing and find what
// the disk holds, a freed slot and a field the judging warns about
// included.
TEST_F(DataFiles, StartHandsTheJudgingsKeysToTheLookUps) {
  open_data();
  for (const char* s : {"Adams", "Clark", "Dunn", "Brown"}) add_player(s, "F");
  PlayerRecord clark = player(2);
  ASSERT_EQ(player_delete(clark), 2);
  data_files_close();
  test::reset_data_modules();
  std::vector<uint8_t> dta = bytes_of("PLAYER.DTA");
  dta[size_t(slot_offset(4, kPlayerRecordSize)) + 38] = 'X';  // Brown's sex
  write_bytes("PLAYER.DTA", dta);
  messages_.texts.clear();
  ASSERT_TRUE(data_files_open());
  EXPECT_EQ(messages_.texts,
            std::vector<std::string>{"Warning: PLAYER.DTA player 4: sex \"X\" is neither M nor F"});
  const PlayerRecord adams = player(1);
  const PlayerRecord dunn = player(3);
  const PlayerRecord brown = player(4);
  ASSERT_EQ(std::string(brown.sex), "X");
  fs_.clear();
  EXPECT_EQ(player_find(adams), 1);
  EXPECT_EQ(player_find(dunn), 3);
  EXPECT_EQ(player_find(brown), 4);
  EXPECT_EQ(player_find(clark), 0);
  EXPECT_EQ(fs_.calls(FileOp::kRead), 0);
  EXPECT_EQ(fs_.calls(FileOp::kSeek), 0);
  // A change is followed as after a fill of the cache's own.
  EXPECT_EQ(add_player("Clark", "F"), 2);
  EXPECT_EQ(player_find(player(2)), 2);
}

}  // namespace
}  // namespace kv
