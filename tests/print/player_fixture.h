// Test support for the player listing and the mailing labels: a small
// player file (one name with a code page 437 letter, one address with a
// control character), tournament 3 current with some of them entered in
// its events, and a print job to the next FILE.nnn chosen in the device
// menu.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/data_files.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "platform/keys.h"
#include "print/golden.h"
#include "print/sheet_support.h"
#include "support/fake_printer.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv::test {

struct FixturePlayer {
  const char* sname;
  const char* gname;
  const char* sex;
  PackedDate born;
  const char* addr1;
  const char* addr2;
  const char* addr3;
  const char* state;
  int16_t pcode;
  uint32_t id;
  const char* phone_bh;
  const char* phone_ah;
  std::vector<int> events3;  // events of tournament 3 entered
};

inline const std::vector<FixturePlayer>& fixture_players() {
  static const std::vector<FixturePlayer> players = {
      {"Smith",
       "John",
       "M",
       make_date(85, 2, 1),
       "1 high st",
       "Carlton",
       "",
       "VIC",
       3053,
       1234567,
       "03 9555 1234",
       "0412 345 678",
       {1, 4}},
      {"Brown",
       "Lee",
       "F",
       make_date(60, 3, 5),
       "7 Park Ave",
       "Newtown",
       "",
       "NSW",
       0,
       0,
       "",
       "02 9555 0000",
       {2}},
      {"M\x81ller",
       "Kate",
       "F",
       0,
       "Unit 4",
       "22 long rd",
       "box hill",
       "VIC",
       3128,
       42,
       "",
       "",
       {}},
      {"Featherstonehaugh-Jo",
       "Maximilianus",
       "M",
       make_date(99, 12, 31),
       "PO Box 9\x07",
       "",
       "",
       "WA",
       6000,
       7654321,
       "08 1234 5678",
       "",
       {1, 2, 3}},
  };
  return players;
}

class PlayerReportTest : public SessionTest {
 protected:
  PlayerReportTest() {
    use_definition("GENERIC.PDF");
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    TournamentRecord t;
    t.number = 3;
    std::strcpy(t.title, "Club Championships");
    EXPECT_EQ(tourn_add(t), 3);
    EXPECT_TRUE(tourn_make_current(*tourn_get(3)));
    for (const FixturePlayer& f : fixture_players()) {
      PlayerRecord r;
      set_text(r.sname, f.sname);
      set_text(r.gname, f.gname);
      set_text(r.sex, f.sex);
      r.born = f.born;
      set_text(r.addr1, f.addr1);
      set_text(r.addr2, f.addr2);
      set_text(r.addr3, f.addr3);
      set_text(r.state, f.state);
      r.pcode = f.pcode;
      r.player_id = f.id;
      set_text(r.phone_bh, f.phone_bh);
      set_text(r.phone_ah, f.phone_ah);
      const int n = player_add(r);
      EXPECT_GT(n, 0);
      numbers.push_back(n);
      if (f.events3.empty()) continue;
      PlayerRecord entered = *player_get(n);
      set_add(entered.tourns, 3);
      for (const int e : f.events3) set_add(entered.tourn_events[2], e);
      EXPECT_GT(player_update(entered), 0);
    }
    // The players are marked as entered without event files behind them,
    // which the data check rightly reports.
    check_data_at_end = false;
  }

  // Runs print with Enter ready for the device menu, whose bar starts on
  // the next file; the file's bytes ("" when none was left).
  template <typename Print>
  std::string to_file(Print print, const char* name = "FILE.001") {
    term.key(key::Enter);
    print();
    EXPECT_EQ(window_depth(), 0);
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<int> numbers;  // record numbers in fixture order
  FakePrinterLog log;
  FakePorts no_ports{log, {}};
};

}  // namespace kv::test
