#include "data/data_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace kv
