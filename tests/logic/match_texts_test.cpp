// How the views name sides, venues and times: a player with the seed, a
// pair by both surnames, a place waiting for a loser, a player that cannot
// be read, a venue without an abbreviation.
#include "logic/match_texts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/data_files.h"
#include "data/player_file.h"
#include "data/tourn_fixture.h"
#include "data/values.h"
#include "data/venue_file.h"

namespace kv {
namespace {

class MatchTextsTest : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    for (auto [s, g] : {std::pair{"COOPER", "Ann"}, std::pair{"ROSS", "Bea"}}) {
      PlayerRecord p;
      std::strcpy(p.sname, s);
      std::strcpy(p.gname, g);
      std::memcpy(p.sex, "F", 1);
      players.push_back(player_add(p));
    }
    VenueRecord v;
    v.number = 2;
    std::strcpy(v.name, "Northside");
    std::strcpy(v.abbrev, "NTH");
    ASSERT_EQ(venue_add(v), 2);
    v.number = 3;
    std::strcpy(v.name, "No Abbreviation");
    v.abbrev[0] = 0;
    ASSERT_EQ(venue_add(v), 3);
  }
  std::vector<int> players;
};

TEST_F(MatchTextsTest, SidesVenuesAndTimes) {
  BracketSide a;
  a.player = static_cast<int16_t>(players[0]);
  a.seed = 3;
  EXPECT_EQ(side_text(a, false), "COOPER Ann [3]");
  a.partner = static_cast<int16_t>(players[1]);
  EXPECT_EQ(side_text(a, true), "COOPER/ROSS [3]");  // each partner's own surname
  EXPECT_EQ(side_text(a, false), "COOPER Ann [3]");
  BracketSide waits;
  waits.loser_of = 12;
  EXPECT_EQ(side_text(waits, false), "Loser #12");
  EXPECT_EQ(side_text(BracketSide{}, false), "");
  BracketSide gone;
  gone.player = 999;
  EXPECT_EQ(side_text(gone, false), "#999");
  EXPECT_EQ(player_name_text(players[1]), "ROSS Bea");
  EXPECT_EQ(venue_text(2), "NTH");
  EXPECT_EQ(venue_text(3), "V3");
  EXPECT_EQ(venue_text(0), "");
  const PackedDate d = make_date(26, 1, 10);
  EXPECT_EQ(when_text(d, make_time(9, 5)), "Sat 10-01-26 09:05");
  EXPECT_EQ(when_text(d, 0), "Sat 10-01-26");
  EXPECT_EQ(when_text(0, make_time(14, 30)), "14:30");
  EXPECT_EQ(when_text(0, 0), "");
}

}  // namespace
}  // namespace kv
