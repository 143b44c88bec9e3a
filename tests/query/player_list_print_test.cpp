// The whole program: the printed outputs of the "Player/Mailing List"
// screen, each chosen in the device menu and written to the next FILE.nnn.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/bytes.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "platform/keys.h"
#include "query/player_list_screen.h"
#include "support/fake_printer.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Binary mode hands back the bytes as the print job wrote them, with no line end changed. A file
// that can't be opened gives an empty string and no error, so the find checks on it fail.
std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PlayerListPrintTest : public test::SessionTest {
 protected:
  PlayerListPrintTest() {
    set_query_lines({});
    // copy_file throws when GENERIC.PDF is already there, so each test needs a working directory
    // without one.
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/examples/GENERIC.PDF", "GENERIC.PDF");
    // The unnamed stream closes at the end of this statement, so the settings are complete on disk
    // before the program starts.
    std::ofstream("KV.PRM") << "[Printer]\nPdf = \"GENERIC.PDF\"\n";
    // Players marked as entered without event files behind them, which the
    // data check rightly reports.
    check_data_at_end = false;
  }
  ~PlayerListPrintTest() override { set_query_lines({}); }

  // Tournament 3, current, and three players, two of them entered in it.
  static void add_data() {
    // The ASSERT macros in here return from add_data alone; the key script that called it goes on.
    TournamentRecord t;
    t.number = 3;
    std::strcpy(t.title, "Spring Open");
    ASSERT_EQ(tourn_add(t), 3);
    ASSERT_TRUE(tourn_make_current(*tourn_get(3)));
    struct P {
      const char* sname;
      const char* addr1;
      int event;
    };
    // Young goes in before King, so the name order in the listing can't come from the order of
    // adding. Adams has event 0 and stays out of the tournament.
    for (const P& p : {P{"Young", "9 Bay Rd", 2}, P{"Adams", "1 Elm St", 0}, P{"King", "", 5}}) {
      PlayerRecord r;
      set_text(r.sname, p.sname);
      set_text(r.gname, "Pat");
      set_text(r.sex, "F");
      set_text(r.addr1, p.addr1);
      const int n = player_add(r);
      ASSERT_GT(n, 0);
      if (p.event == 0) continue;
      PlayerRecord entered = *player_get(n);
      set_add(entered.tourns, 3);
      // tourn_events is indexed by tournament number less one: tournament 3 uses element 2.
      set_add(entered.tourn_events[2], p.event);
      ASSERT_GT(player_update(entered), 0);
    }
  }

  // The log is declared first because no_ports is built from it.
  test::FakePrinterLog log;
  test::FakePorts no_ports{log, {}};
};

// How many times Down is pressed after Home to reach each choice.
constexpr int kBuild = 4, kListing = 5, kLabels = 6;

TEST_F(PlayerListPrintTest, TheDefaultQueryListsTheTournamentAndLabelsItsPlayers) {
  // Home first makes the count independent of where the bar was left. This only queues keys; they
  // are played once run_kv runs.
  auto go_to = [this](int field) {
    term.key(key::Home);
    for (int i = 0; i < field; ++i) term.key(key::Down);
  };
  term.then([] { add_data(); }).key(key::Right).key(key::Enter);
  // Before a data set is built the outputs do nothing.
  go_to(kListing);
  term.key(key::Enter).then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(33, 12, 5), "     ");
  });
  go_to(kLabels);
  term.key(key::Enter).then([] { EXPECT_EQ(window_depth(), 0); });
  go_to(kBuild);
  term.key(key::Enter).then([] { EXPECT_EQ(test::text_at(33, 12, 5), "    2"); });
  go_to(kListing);
  term.key(key::Enter).then([] {
    EXPECT_EQ(test::text_at(20, 11, 11), "GENERIC.PDF");
    EXPECT_EQ(test::text_at(20, 12, 4), "PDF ");
    EXPECT_EQ(test::text_at(20, 13, 8), "FILE.001");
  });
  term.key(key::Enter);  // the file, where the bar starts
  go_to(kLabels);
  // The listing has taken FILE.001, so the labels are offered the next number.
  term.key(key::Enter).then([] { EXPECT_EQ(test::text_at(20, 13, 8), "FILE.002"); });
  term.key(key::Enter);
  term.then([] { EXPECT_EQ(window_depth(), 0); })
      .key(key::Esc)
      .then([] { EXPECT_EQ(test::text_at(8, 1, 10), "Main Menu "); })
      .key(key::End)
      .key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_EQ(term.pending_checks(), 0);

  const std::string listing = file_text("FILE.001");
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 66);
  EXPECT_NE(listing.find("\nSpring Open    "), std::string::npos);
  EXPECT_NE(listing.find("\nKing Pat   "), std::string::npos);
  EXPECT_NE(listing.find("\nYoung Pat   "), std::string::npos);
  EXPECT_EQ(listing.find("Adams"), std::string::npos);
  EXPECT_LT(listing.find("King"), listing.find("Young"));  // name order
  // Young and King have one event each, which makes two entries.
  EXPECT_NE(listing.find("Total Players: 2  Total Event entries: 2"), std::string::npos);
  // Two labels side by side, 40 characters each.
  const std::string labels = file_text("FILE.002");
  // One line feed, "Pat King" filled with blanks to 40, then the 9 characters of "Pat Young" make
  // 50.
  EXPECT_EQ(labels.substr(0, 50), "\nPat King                                Pat Young");
  // King has no address, so the left label is 40 blanks here. The labels print the address in
  // capitals.
  EXPECT_NE(labels.find("\n                                        9 BAY RD\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("FILE.003"));
}

}  // namespace
}  // namespace kv
