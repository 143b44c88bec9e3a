#include "shell/demo_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "data/bytes.h"
#include "data/check.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/tourn_fixture.h"
#include "data/venue_file.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every file under dir, by its path relative to dir, with its bytes.
std::map<std::string, std::vector<uint8_t>> folder_bytes(const fs::path& dir) {
  // Keys are relative paths, so two folders in different places compare equal when their contents
  // do.
  std::map<std::string, std::vector<uint8_t>> all;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) all[fs::relative(e.path(), dir).string()] = bytes_of(e.path());
  return all;
}

// Members go in reverse order, so the state guard is destroyed last, after dir and clock.
class DemoTest : public ::testing::Test {
 protected:
  test::ProgramStateGuard clean;
  test::TestClock clock{1767225600};  // 01-01-2026
  test::TempDir dir;
};

TEST_F(DemoTest, FillsAnEmptyFolderWithSoundData) {
  const DemoResult r = make_demo_data(dir.str());
  ASSERT_TRUE(r.ok) << r.failure;
  EXPECT_TRUE(r.messages.empty());
  EXPECT_GE(r.postcodes, 300);
  EXPECT_EQ(r.players, 320);
  EXPECT_EQ(r.tournaments, 1);
  EXPECT_EQ(r.venues, 3);
  EXPECT_EQ(r.events, 8);
  EXPECT_EQ(r.drawn, 6);
  // The women's doubles alone is played: 8 pairs need 4 + 2 + 1 = 7 results.
  EXPECT_EQ(r.results, 7);
  EXPECT_EQ(r.entries, 134);
  // The women's singles' 2 first-round matches at venue 1, the men's
  // singles' 8 at venue 3, the plate's first group of 6 at venue 2; the
  // check below finds no clash among them.
  EXPECT_EQ(r.allocated, 2 + 8 + 6);
  {
    std::ifstream in(dir.str() + "/T01/VENUE.DTA", std::ios::binary);
    const std::vector<uint8_t> v(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(v.size(), size_t{kVenueFileSize});
    // Venue n's record starts at 16 + (n - 1) * kVenueRecordSize. Its counts at offsets 4 and 6
    // must agree, as no allocated match has been played, and 2 + 6 + 8 gives the 16 allocated
    // above.
    for (auto [n, matches] : {std::pair{1, 2}, std::pair{2, 6}, std::pair{3, 8}}) {
      EXPECT_EQ(get_u16le(v, 16 + size_t(n - 1) * kVenueRecordSize + 4), matches) << n;
      EXPECT_EQ(get_u16le(v, 16 + size_t(n - 1) * kVenueRecordSize + 6), matches) << n;
    }
  }

  const CheckResult check = check_data_folder(dir.str());
  EXPECT_TRUE(check.sound());
  // The message is built only when the expectation fails, so front() isn't called on an empty
  // list.
  EXPECT_TRUE(check.findings.empty()) << check_finding_line(check.findings.front());
  EXPECT_EQ(check.players, r.players);
  EXPECT_EQ(check.postcodes, r.postcodes);
  EXPECT_EQ(check.events, r.events);
  // The maker has to close what it opened; tests that use the files afterwards open them
  // themselves.
  EXPECT_FALSE(player_is_open());
  EXPECT_FALSE(tourn_is_open());
}

// The sample looks like a real register: both sexes, many ages, places in
// every state whose postcode and state agree with the postcode file, and a
// tournament with singles and doubles entries.
TEST_F(DemoTest, SampleIsVaried) {
  ASSERT_TRUE(make_demo_data(dir.str()).ok);
  set_data_dir(dir.str());
  ASSERT_TRUE(data_files_open());
  std::set<char> sexes;
  std::set<int> years;
  std::set<std::string> states;
  std::set<std::string> surnames;
  int with_id = 0;
  int entered = 0;
  for (const IndexEntry& e : player_index()) {
    const PlayerRecord p = *player_get(e.number);
    sexes.insert(p.sex[0]);
    if (p.born != 0) years.insert(date_year(p.born));
    states.insert(p.state);
    surnames.insert(p.sname);
    EXPECT_EQ(postcode_state(p.pcode), p.state) << p.sname << " " << p.pcode;
    EXPECT_NE(postcode_find_code(p.pcode), 0) << p.pcode;
    with_id += p.player_id != 0;
    entered += !set_empty(p.tourns);
  }
  EXPECT_EQ(sexes, (std::set<char>{'F', 'M'}));
  EXPECT_GE(years.size(), 40u);
  EXPECT_EQ(states.size(), 8u);
  EXPECT_GE(surnames.size(), 100u);
  EXPECT_GT(with_id, 100);
  EXPECT_GT(entered, 50);

  const std::optional<TournamentRecord> t = tourn_get(1);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(set_count(t->singles_set), 5);
  EXPECT_EQ(set_count(t->doubles_set), 3);
  EXPECT_EQ(t->entries, 134);
  EXPECT_EQ(t->players, entered);
  // The women's singles are drawn: 18 entries on 32 lines, 17 matches, and
  // a FIC of the 2 first-round and 8 second-round losers, 9 matches; the
  // men's singles are a Compass draw of 24: 23 + 3 + 7 + 3 + 7 + 1 + 3 + 1;
  // the men's plate in three groups of four: 18 matches; the women's
  // doubles, 8 pairs, played to the final: 7 matches; the men's Masters of
  // 34 on 64 lines: 33; the women's KEL plate of 16 in its sections: 32.
  EXPECT_EQ(t->matches, 17 + 9 + 48 + 18 + 7 + 33 + 32);
  EXPECT_EQ(t->unplayed, 17 + 9 + 48 + 18 + 33 + 32);
  ASSERT_TRUE(tourn_make_current(*t));
  ASSERT_TRUE(event_load_all());
  EventRecord ws;
  ws.number = 2;
  ASSERT_TRUE(event_get(ws));
  EXPECT_EQ(ws.draw_kind, 1);
  EXPECT_EQ(ws.draw_size, 32);
  EXPECT_EQ(ws.entries, 18);
  EXPECT_EQ(ws.main_matches, 17);
  EXPECT_EQ(ws.status, kStatusDrawn | kStatusFic);
  EXPECT_EQ(ws.fic_entries, 10);
  EXPECT_EQ(ws.fic_matches, 9);
  EXPECT_EQ(ws.fic_kind, 2);
  EventRecord ms;
  ms.number = 1;
  ASSERT_TRUE(event_get(ms));
  EXPECT_EQ(ms.draw_kind, 4);
  EXPECT_EQ(ms.draw_size, 32);
  EXPECT_EQ(ms.main_matches, 48);
  EventRecord mp;
  mp.number = 6;
  ASSERT_TRUE(event_get(mp));
  EXPECT_EQ(mp.draw_kind, 5);
  EXPECT_EQ(mp.draw_size, 3);
  EXPECT_EQ(mp.group_size, 4);
  EXPECT_EQ(mp.seeds, 3);
  EXPECT_EQ(mp.entries, 12);
  EXPECT_EQ(mp.main_matches, 18);
  EventRecord mm;
  mm.number = 7;
  ASSERT_TRUE(event_get(mm));
  EXPECT_EQ(mm.draw_kind, 3);
  EXPECT_EQ(mm.entries, 34);
  EXPECT_EQ(mm.seeds, 16);
  EXPECT_EQ(mm.draw_size, 64);
  EXPECT_EQ(mm.main_matches, 33);
  EventRecord wp;
  wp.number = 8;
  ASSERT_TRUE(event_get(wp));
  EXPECT_EQ(wp.draw_kind, 6);
  EXPECT_EQ(wp.entries, 16);
  EXPECT_EQ(wp.draw_size, 16);
  EXPECT_EQ(wp.main_matches, 32);
  data_files_close();
  set_data_dir(".");
}

// Both runs see the same fixed clock, so dates written to the files can't make them differ.
TEST_F(DemoTest, SameSampleEveryTime) {
  test::TempDir other;
  ASSERT_TRUE(make_demo_data(dir.str()).ok);
  ASSERT_TRUE(make_demo_data(other.str()).ok);
  const auto a = folder_bytes(dir.path());
  EXPECT_EQ(a.size(), 14u);  // five files, the venue file and eight event files
  EXPECT_TRUE(a == folder_bytes(other.path()));
}

// The folder setting goes back to "." before the call, so the maker has to work from its argument.
TEST_F(DemoTest, UsesEmptyDataFilesThatExist) {
  set_data_dir(dir.str());
  ASSERT_TRUE(data_files_create());
  set_data_dir(".");
  const DemoResult r = make_demo_data(dir.str());
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_TRUE(check_data_folder(dir.str()).sound());
}

// A refusal must leave the folder alone, so the bytes are taken before the second run and compared
// after it.
TEST_F(DemoTest, RefusesFilesThatHoldData) {
  ASSERT_TRUE(make_demo_data(dir.str()).ok);
  const auto before = folder_bytes(dir.path());
  const DemoResult again = make_demo_data(dir.str());
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.failure, "the data files hold data already");
  EXPECT_TRUE(before == folder_bytes(dir.path()));
}

TEST_F(DemoTest, RefusesAFolderWithSomeFilesMissing) {
  set_data_dir(dir.str());
  ASSERT_TRUE(data_files_create());
  set_data_dir(".");
  fs::remove(dir.path() / "POSTCODE.NDX");
  const DemoResult r = make_demo_data(dir.str());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "some of the data files are missing");
  EXPECT_FALSE(r.messages.empty());  // the data files' own report
  // The missing index must not be made again by the failed attempt.
  EXPECT_FALSE(fs::exists(dir.path() / "POSTCODE.NDX"));
}

// Only "still mine" may reach the caller's sink, so this also shows that the maker's own messages
// go elsewhere.
TEST_F(DemoTest, LeavesTheCallersSettingsAsTheyWere) {
  std::vector<std::string> seen;
  set_data_message_sink([&](std::string_view t) { seen.emplace_back(t); });
  set_data_dir("elsewhere");
  make_demo_data(dir.str());
  EXPECT_EQ(data_dir(), "elsewhere");
  data_message("still mine");
  EXPECT_EQ(seen, std::vector<std::string>{"still mine"});
  // The sink refers to the local seen, so it must be removed before the test returns.
  set_data_message_sink(nullptr);
  set_data_dir(".");
}

TEST_F(DemoTest, RefusesWhileTheDataFilesAreOpen) {
  set_data_dir(dir.str());
  ASSERT_TRUE(data_files_create());
  ASSERT_TRUE(data_files_open());
  const DemoResult r = make_demo_data(dir.str());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, "the data files are open");
  // The open files still hold no players, so nothing was added before the refusal.
  EXPECT_TRUE(player_index().empty());
  data_files_close();
  set_data_dir(".");
}

// Exit codes: 0 for a filled folder, 1 when the maker refuses, 2 for wrong arguments.
TEST_F(DemoTest, Program) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(kvdemo_main({dir.str()}, out, err), 0);
  EXPECT_EQ(out.str(),
            "kvdemo: " + dir.str() + ": " + std::to_string(check_data_folder(dir.str()).postcodes) +
                " localities, 320 players, 1 tournament with 3 venues, 8 events (6 drawn), "
                "134 entries and 7 results\n");
  EXPECT_EQ(err.str(), "");
  // Emptied so that the last line can show that none of the failing runs wrote to standard output.
  out.str("");
  EXPECT_EQ(kvdemo_main({dir.str()}, out, err), 1);
  EXPECT_EQ(err.str(), "kvdemo: " + dir.str() + ": the data files hold data already\n");
  EXPECT_EQ(kvdemo_main({"a", "b"}, out, err), 2);
  EXPECT_EQ(kvdemo_main({"-x"}, out, err), 2);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The sample's tournament starts on the day it is made; the players' ages
// move with it, so the same entries and draws are made on any day.
TEST(DemoDates, TheSampleIsDatedFromTheDayItIsMade) {
  test::ProgramStateGuard clean;
  struct Case {
    int64_t wall;
    PackedDate first, last;
  };
  const Case cases[] = {
      {1768003200, make_date(26, 1, 10), make_date(26, 1, 18)},  // 10-01-2026
      {1941148800, make_date(31, 7, 7), make_date(31, 7, 15)},   // 07-07-2031
      {1734998400, make_date(24, 12, 24), make_date(25, 1, 1)},  // over a new year
  };
  std::optional<DemoResult> first;
  for (const Case& c : cases) {
    test::TestClock clock{c.wall};
    test::TempDir dir;
    const DemoResult r = make_demo_data(dir.str());
    ASSERT_TRUE(r.ok) << r.failure;
    if (first) {
      EXPECT_EQ(r.entries, first->entries);
      EXPECT_EQ(r.drawn, first->drawn);
      EXPECT_EQ(r.results, first->results);
    } else {
      first = r;
    }
    const std::vector<uint8_t> t = bytes_of(fs::path(dir.path()) / "TOURN.DTA");
    ASSERT_GE(t.size(), 16u + 124u);
    EXPECT_EQ(get_u16le(t, 16 + 74), c.first) << c.wall;
    EXPECT_EQ(get_u16le(t, 16 + 76), c.last) << c.wall;
    const CheckResult check = check_data_folder(dir.str());
    EXPECT_TRUE(check.sound()) << c.wall;
  }
}

}  // namespace
}  // namespace kv
