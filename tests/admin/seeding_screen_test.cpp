#include "admin/seeding_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/settings.h"
#include "platform/keys.h"
#include "player_session.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

class Seeding : public test::players::PlayerSession {
 protected:
  // Event 1, singles, with ADAMS, BROWN and DAVIS entered in that order.
  void build_event(const std::function<void()>& more = [] {}) {
    build([&] {
      add_event(1, "S", "M", "Men's Singles");
      add_event(2, "S", "M", "Men's Plate");
      adams = add_player("ADAMS", "Tom", "M");
      brown = add_player("BROWN", "Pat", "M");
      davis = add_player("DAVIS", "Ian", "M");
      enter(1, adams);
      enter(1, brown);
      enter(1, davis);
      more();
    });
  }
  void open_seeding() {
    choose_tournament();
    open_menu_item(4);
  }
  static std::vector<int> seeds_of(int n) {
    std::vector<int> out;
    for (const EntryRecord& e : entries(n)) out.push_back(e.seed);
    return out;
  }

  int adams = 0;
  int brown = 0;
  int davis = 0;
};

TEST_F(Seeding, SeedsAboveTheEntryCountAreRefusedAndAChosenEntryIsSeeded) {
  build_event();
  open_seeding();
  term.then([] {
    EXPECT_EQ(text_at(6, 1, 14), "Player Seeding");
    EXPECT_EQ(text_at(52, 6, 7), "Entries");
  });
  term.type("1\r").then([] {
    EXPECT_EQ(text_at(20, 6, 13), "Men's Singles");
    EXPECT_EQ(text_at(47, 6, 3), "  3");
    EXPECT_EQ(text_at(47, 7, 3), "   ");
  });
  for (const char* refused : {"4\r", "17\r", "0\r"}) {
    term.type(refused).then([this, refused] {
      EXPECT_EQ(messages, std::vector<std::string>{"Invalid seed number (1 - 16)"}) << refused;
      messages.clear();
    });
  }
  term.type("2\r").key(key::F2).then([] {
    EXPECT_EQ(text_at(15, 11, 13), " Seed  Name  ");
    EXPECT_EQ(text_at(15, 12, 15), "      ADAMS Tom");
    EXPECT_EQ(text_at(15, 13, 15), "      BROWN Pat");
    EXPECT_EQ(text_at(15, 14, 15), "      DAVIS Ian");
  });
  term.key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 10, 6), "BROWN ");
    EXPECT_EQ(text_at(35, 10, 4), "Pat ");
    EXPECT_EQ(text_at(59, 10, 1), "M");
  });
  term.key(key::Esc).then([] {
    EXPECT_EQ(text_at(47, 7, 3), "  1");
    EXPECT_EQ(text_at(13, 10, 6), "      ");  // player fields cleared
    EXPECT_EQ(attr_at(13, 7), settings().csrbar);
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    EXPECT_EQ(seeds_of(1), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(event(1).seeds, 1);
  });
}

TEST_F(Seeding, ASeedMovesToAnotherEntryAndCtrlF10RemovesIt) {
  build_event([] {
    seed(1, 0, 3);  // ADAMS
    seed(1, 1, 5);  // BROWN
  });
  open_seeding();
  // F2 on the seed lists the seeded entries only.
  term.type("1\r").key(key::F2).then([] {
    EXPECT_EQ(text_at(15, 12, 15), "   3  ADAMS Tom");
    EXPECT_EQ(text_at(15, 13, 15), "   5  BROWN Pat");
    EXPECT_EQ(text_at(15, 14, 15), "               ");
  });
  // Seed 3 shows its holder; giving it to BROWN (found by the start of his
  // name) leaves ADAMS unseeded and seed 5 vacant.
  term.key(key::Esc).type("3\r").then([] { EXPECT_EQ(text_at(13, 10, 6), "ADAMS "); });
  term.type("b").key(key::F2).then([] {
    EXPECT_EQ(text_at(15, 12, 15), "   5  BROWN Pat");
    EXPECT_EQ(text_at(15, 13, 15), "               ");
  });
  term.key(key::Enter).key(key::Esc).then([] { EXPECT_EQ(text_at(47, 7, 3), "  1"); });
  // With an empty name field every entry is listed, seeded ones first.
  term.type("2\r").key(key::F2).then([] {
    EXPECT_EQ(text_at(15, 12, 15), "   3  BROWN Pat");
    EXPECT_EQ(text_at(15, 13, 15), "      ADAMS Tom");
    EXPECT_EQ(text_at(15, 14, 15), "      DAVIS Ian");
  });
  // Ctrl-F10 on a seed nobody holds does nothing.
  term.key(key::Esc).key(key::CtrlF10).then([] { EXPECT_EQ(attr_at(13, 10), settings().csrbar); });
  term.key(key::Esc).key(key::F2).key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 7, 3), "  3");
    EXPECT_EQ(text_at(13, 10, 6), "BROWN ");
  });
  term.key(key::CtrlF10).then([] {
    EXPECT_EQ(text_at(47, 7, 3), "   ");
    EXPECT_EQ(text_at(13, 7, 3), "   ");
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    EXPECT_EQ(seeds_of(1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(event(1).seeds, 0);
  });
}

TEST_F(Seeding, ASeededEntryTakingAnotherSeedLeavesItsOwnVacant) {
  build_event([] {
    seed(1, 0, 1);
    seed(1, 1, 3);
  });
  open_seeding();
  // Seed 3, held by BROWN, goes to ADAMS, who held 1: BROWN is unseeded
  // and 1 is vacant, so one entry fewer is seeded.
  term.type("1\r3\ra").key(key::F2).key(key::Enter).key(key::Esc).then([] {
    EXPECT_EQ(text_at(47, 7, 3), "  1");
  });
  EXPECT_EQ(run_kv(), 0);
  inspect([] {
    EXPECT_EQ(seeds_of(1), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(event(1).seeds, 1);
  });
}

TEST_F(Seeding, TheEventIsWrittenOnlyOnceASeedWasCompleted) {
  // A withdrawal leaves the file longer than its entry list; a save ends
  // the file after the list.
  build_event([this] { EXPECT_EQ(event_withdraw_entry(1, davis), AppError::kOk); });
  const std::string file = "T01/E01.DTA";
  const auto before = std::filesystem::file_size(file);
  ASSERT_EQ(before, 256u + 3 * 6);
  open_seeding();
  term.type("1\r").key(key::Esc).then([&] { EXPECT_EQ(std::filesystem::file_size(file), before); });
  // Completing a seed, even with no entry for it, writes the event back.
  term.type("1\r1\r").key(key::Esc).key(key::Esc).then(
      [&] { EXPECT_EQ(std::filesystem::file_size(file), 256u + 2 * 6); });
  EXPECT_EQ(run_kv(), 0);
  inspect([] { EXPECT_EQ(event(1).seeds, 0); });
}

TEST_F(Seeding, OnlyUndrawnEventsWithEntriesCanBeSeeded) {
  build_event([] {
    add_event(3, "S", "M", "Men's Cup");
    test::draw_event_ta(1);
  });
  open_seeding();
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"1\r", "Event has been drawn"},
      {"2\r", "No entries in Event"},
      {"9\r", "No such Event"},
      {"65\r", "Invalid event number (1 - 64)"},
  };
  for (const auto& c : cases) {
    term.type(c.typed).then([this, c] {
      EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.typed;
      EXPECT_EQ(attr_at(13, 6), settings().csrbar);
      messages.clear();
    });
  }
  term.key(key::F2).then([this] { EXPECT_TRUE(saw("No Events Available")); });
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(Seeding, NeedsATournament) {
  build_event();
  open_menu_item(4);
  term.then([this] {
    EXPECT_TRUE(saw("No Tournament selected"));
    EXPECT_EQ(test::text_at(8, 1, 10), "Main Menu ");
  });
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv
