// Finding a player on the player screen: a key typed with another birth
// date offers the players of that name before a new record is made, and
// F4 finds players by any part of the name, the ID number or a telephone
// number, from the screen and from the F2 list.
#include "logic/player_find.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "player_session.h"

namespace kv {
namespace {

using test::text_at;
using test::players::dmy;
using test::players::trimmed;

class PlayerFind : public test::players::PlayerSession {
 protected:
  void make_players() {
    build([this] {
      john_ = add_player("SMITH", "John", "M", dmy(1, 2, 85));
      al_ = add_player("JONES", "Al", "M");
      add_player("SMYTHE", "Bob", "M");
      PlayerRecord p = player(john_);
      p.player_id = 4321;
      EXPECT_EQ(player_update(p), john_);
      PlayerRecord q = player(al_);
      std::strcpy(q.phone_bh, "(03) 9650 7777");
      EXPECT_EQ(player_update(q), al_);
    });
  }
  static int players() {
    int n = 0;
    for (const IndexEntry& ix : player_index()) n += ix.number > 0;
    return n;
  }
  void expect_on_screen(const std::string& text) {
    term.then([text] {
      EXPECT_TRUE(test::screen_contains(text)) << text << "\n" << test::screen_dump();
    });
  }
  void expect_message(const std::string& text) {
    term.then([this, text] {
      EXPECT_NE(std::find(messages.begin(), messages.end(), text), messages.end()) << text;
      messages.clear();
    });
  }
  int john_ = 0;
  int al_ = 0;
};

TEST_F(PlayerFind, AKeyWithAnotherBirthDateOffersThePlayersOfThatNameFirst) {
  make_players();
  open_player_details();
  type_key("smith", "John", "030490", "M");
  expect_on_screen("A player named SMITH John exists: list (Y/N) ?");
  term.type("y").then([] { EXPECT_NE(test::row_text(10).find("SMITH John"), std::string::npos); });
  term.key(key::Enter).then([] {
    EXPECT_EQ(text_at(49, 8, 8), "01-02-85");  // the player who was there
  });
  term.key(key::Esc);
  // N makes the new record after all.
  type_key("smith", "John", "030490", "M");
  expect_on_screen("A player named SMITH John exists: list (Y/N) ?");
  term.type("n").then([] { EXPECT_EQ(text_at(49, 8, 8), "03-04-90"); });
  EXPECT_EQ(run_kv(), 0);
  inspect([] { EXPECT_EQ(players(), 4); });
}

TEST_F(PlayerFind, F4FindsByAnyPartOfTheNameTheIdOrAPhone) {
  make_players();
  open_player_details();
  const auto find = [this](const std::string& typed) {
    term.key(key::F4);
    expect_on_screen("Find (name, ID or phone):");
    term.type(typed + "\r");
  };
  find("ohn");  // part of the given name
  term.then([] { EXPECT_NE(test::row_text(10).find("SMITH John"), std::string::npos); });
  term.key(key::Enter).then([] { EXPECT_EQ(trimmed(text_at(13, 8, 20)), "SMITH"); });
  term.key(key::Esc);
  find("9650 7777");  // the business phone, written another way
  term.key(key::Enter).then([] { EXPECT_EQ(trimmed(text_at(13, 8, 20)), "JONES"); });
  term.key(key::Esc);
  find("4321");  // the ID number
  term.key(key::Enter).then([] { EXPECT_EQ(trimmed(text_at(13, 8, 20)), "SMITH"); });
  term.key(key::Esc);
  find("zz");
  expect_message("No player found for \"zz\"");
  // From the F2 list as well.
  term.type("sm").key(key::F2).then([] { EXPECT_TRUE(test::screen_contains("SMYTHE")); });
  find("jon");
  term.key(key::Enter).then([] { EXPECT_EQ(trimmed(text_at(13, 8, 20)), "JONES"); });
  EXPECT_EQ(run_kv(), 0);
}

TEST(PlayerMatches, NamesIdsAndPhones) {
  PlayerRecord p;
  std::strcpy(p.sname, "MULLER");
  std::strcpy(p.gname, "Zoe");
  p.player_id = 77;
  std::strcpy(p.phone_ah, "9853-1234");
  const struct {
    const char* query;
    bool found;
  } cases[] = {
      {"mul", true},     {"zoe mull", true}, {"muller zo", true}, {"ZOE", true},
      {"0000077", true}, {"77", true},       {"853 12", true},    {"(985) 3", true},
      {"ann", false},    {"999", false},     {"", false},         {"  ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(player_matches(p, c.query), c.found) << c.query;
}

}  // namespace
}  // namespace kv
