#include "admin/event_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "admin/admin_session.h"
#include "admin/pick_lists.h"
#include "data/app_error.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "support/draws.h"

namespace kv {
namespace {

using test::text_at;
using test::tourn_slot;
using test::trimmed;

constexpr size_t kRecord = 16;  // the EventRecord after the file header

class EventScreenTest : public test::AdminSession {
 protected:
  // A data folder with tournament 1, made by a first run.
  EventScreenTest() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
    EXPECT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Champs");
    EXPECT_EQ(tourn_add(r), 1);
    data_files_close();
  }
  // From the main menu: choose tournament 1, then open the event screen.
  void open_event_screen() {
    keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
    keys.key(key::Down).key(key::Enter);
  }
  static std::string list_line(int i) {
    return trimmed(text_at(kEventListBox.column + 2, kEventListBox.row + 1 + i, 48));
  }
};

TEST_F(EventScreenTest, CreateNameChangeAndDeleteEvents) {
  open_event_screen();
  keys.then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Event Details");
    EXPECT_EQ(text_at(13, 6, 26), "No  Type  Sex  Max Min age");
    EXPECT_EQ(text_at(13, 16, 29), "Draw  Seeds  Matches Unplayed");
    EXPECT_TRUE(barred(13, 7));
  });
  keys.type("65\r");
  expect_message("Invalid event number (1 - 64)");
  keys.type("3\r").then([] { EXPECT_TRUE(barred(18, 7)); });
  keys.type("X\r");
  expect_message("Valid entry is D or S");
  keys.type("S\r").then([] { EXPECT_TRUE(barred(23, 7)); });
  // H is for doubles only.
  keys.type("H\r");
  expect_message("Valid entry is F, M or X");
  keys.then([] { EXPECT_TRUE(barred(23, 7)); });
  keys.type("M\r12\r14\r").then([] {
    // The ages disagree: the cursor stays and no event is made yet.
    EXPECT_TRUE(barred(32, 7));
    EXPECT_FALSE(std::filesystem::exists("T01/E03.DTA"));
  });
  keys.type("10\r").then([] {
    EXPECT_TRUE(barred(13, 10));
    EXPECT_EQ(std::filesystem::file_size("T01/E03.DTA"), 256u);
  });
  keys.type("Boys 12 Singles\r").type("B12S\r");
  // Max entries 1 (and above 256) are refused; the cursor stays.
  keys.type("1\r").then([] { EXPECT_TRUE(barred(52, 10)); });
  keys.type("300\r").then([] {
    EXPECT_TRUE(barred(52, 10));
    EXPECT_EQ(text_at(52, 10, 4), "    ");
  });
  keys.type("32\r").then([] { EXPECT_TRUE(barred(13, 11)); });
  keys.key(key::Esc).then([] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(trimmed(text_at(13, 10, 25)), "");
    const auto e = bytes_of("T01/E03.DTA");
    EXPECT_EQ(i16(e, kRecord), 3);
    EXPECT_EQ(e[kRecord + 2], 12);
    EXPECT_EQ(e[kRecord + 3], 10);
    EXPECT_EQ(text(e, kRecord + 6, 2), "S");
    EXPECT_EQ(text(e, kRecord + 8, 2), "M");
    EXPECT_EQ(text(e, kRecord + 12, 26), "Boys 12 Singles");
    EXPECT_EQ(text(e, kRecord + 64, 7), "B12S");
    EXPECT_EQ(u16(e, kRecord + 234), 32);
  });

  // A doubles event takes H; empty ages make it at once.
  keys.type("4\rD\rH\r\r\r").then([] { EXPECT_TRUE(barred(13, 10)); });
  keys.type("Open Doubles\r").key(key::Esc);

  // F1 shows the events for looking, F2 lists them to choose from.
  keys.key(key::F1).then([] {
    EXPECT_EQ(list_line(0), "  3 M S 12  Boys 12 Singles            0   0");
    EXPECT_EQ(list_line(1), "  4 H D     Open Doubles               0   0");
    EXPECT_EQ(attr_at(kEventListBox.column + 2, kEventListBox.row + 2), settings().browse);
  });
  keys.key(key::Esc).key(key::F2).then([] {
    EXPECT_EQ(attr_at(kEventListBox.column + 2, kEventListBox.row + 2), settings().fields);
  });
  keys.key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(trimmed(text_at(13, 10, 25)), "Open Doubles");
    EXPECT_EQ(text_at(18, 7, 1), "D");
    EXPECT_TRUE(barred(13, 10));
  });

  // Ctrl-Home changes sex and ages; Esc there puts them back.
  keys.key(key::CtrlHome).then([] { EXPECT_TRUE(barred(23, 7)); });
  keys.type("X\r18\r\r").then([] {
    EXPECT_EQ(text_at(23, 7, 1), "X");
    EXPECT_EQ(text_at(28, 7, 2), "18");
    EXPECT_TRUE(barred(13, 10));
  });
  keys.key(key::CtrlHome).type("F\r5\r").then([] { EXPECT_EQ(text_at(23, 7, 1), "F"); });
  keys.key(key::Esc).then([] {
    EXPECT_EQ(text_at(23, 7, 1), "X");
    EXPECT_EQ(text_at(28, 7, 2), "18");
  });
  // Ctrl-F10 belongs to the name lines; a FIC must exist to be deleted.
  keys.key(key::Tab).key(key::CtrlF10);
  expect_message("Invalid key for this field");
  keys.key(key::Down).key(key::Down).then([] { EXPECT_TRUE(barred(13, 13)); });
  keys.key(key::CtrlF10);
  expect_message("Event has no FIC");
  keys.key(key::Esc);

  // Delete the undrawn event 3.
  keys.type("3\r").then([] { EXPECT_EQ(trimmed(text_at(13, 10, 25)), "Boys 12 Singles"); });
  keys.key(key::CtrlF10);
  expect_on_screen("Delete Event (Y/N) ?");
  keys.type("n").then([] { EXPECT_TRUE(std::filesystem::exists("T01/E03.DTA")); });
  keys.key(key::CtrlF10).type("y").then([] {
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(text_at(13, 7, 2), "  ");
    EXPECT_EQ(trimmed(text_at(13, 10, 25)), "");
    EXPECT_FALSE(std::filesystem::exists("T01/E03.DTA"));
  });
  keys.key(key::F1).then([] {
    EXPECT_EQ(list_line(0).substr(0, 3), "  4");
    EXPECT_EQ(list_line(1), "");
  });
  keys.key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);

  const auto t = bytes_of("TOURN.DTA");
  const size_t s = tourn_slot(1);
  EXPECT_EQ(i16(t, s + 48), 1);  // events
  EXPECT_EQ(t[s + 50], 0x08);    // event_set: 4
  EXPECT_EQ(t[s + 58], 0x08);    // doubles_set
  EXPECT_EQ(t[s + 66], 0x00);    // singles_set
  const auto e = bytes_of("T01/E04.DTA");
  EXPECT_EQ(e[kRecord + 2], 18);
  EXPECT_EQ(e[kRecord + 3], 0);
  EXPECT_EQ(text(e, kRecord + 8, 2), "X");
  EXPECT_EQ(text(e, kRecord + 12, 26), "Open Doubles");

  // Everything is there after a restart.
  open_event_screen();
  keys.type("4\r").then([] {
    EXPECT_EQ(trimmed(text_at(13, 10, 25)), "Open Doubles");
    EXPECT_EQ(text_at(23, 7, 1), "X");
    EXPECT_EQ(text_at(28, 7, 2), "18");
  });
  keys.key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
}

TEST_F(EventScreenTest, DeletingTheFicClearsItsNamesAndFigures) {
  // A drawn event of four players with a FIC for the losers of the first
  // round, stored through the data files.
  ASSERT_TRUE(data_files_open());
  ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
  ASSERT_TRUE(venue_open(1));
  ASSERT_TRUE(event_load_all());
  EventRecord e;
  e.number = 9;
  std::strcpy(e.type, "S");
  std::strcpy(e.sex, "F");
  std::strcpy(e.name1, "Girls Singles");
  ASSERT_TRUE(event_add(e));
  for (const char* name : {"ABEL", "BEST", "COLE", "DUNN"}) {
    PlayerRecord p;
    std::strcpy(p.sname, name);
    std::strcpy(p.gname, "Kim");
    std::strcpy(p.sex, "F");
    const int n = player_add(p);
    ASSERT_GT(n, 0);
    ASSERT_EQ(event_add_entry(9, n, 0), AppError::kOk);
  }
  std::vector<DrawNode> main = test::draw_event_ta(9);
  ASSERT_EQ(main.size(), 7u);  // a draw of 4: the final 1, semi-finals 2 (node 2) and 3 (node 1)
  e = EventRecord{};
  e.number = 9;
  ASSERT_TRUE(event_get(e));
  std::strcpy(e.fic_name1, "Girls Plate");
  std::strcpy(e.fic_abbrev, "GP");
  e.status |= kStatusFic;
  e.fic_count = 3;
  e.fic_size = kDrawNodeSize;
  e.fic_kind = 2;
  e.fic_entries = 2;
  e.fic_draw_size = 2;
  e.fic_matches = 1;
  e.fic_unplayed = 1;
  std::vector<DrawNode> fic(3);
  fic[0].match = 1;
  fic[0].round = 1;
  for (int i : {1, 2}) {
    fic[i].position = static_cast<int16_t>(i);
    fic[i].player = loser_placeholder(main[i].match);
    fic[i].link = static_cast<int16_t>(i);
    main[i].link = static_cast<int16_t>(i);
  }
  DrawData d;
  d.main.resize(main.size() * kDrawNodeSize);
  d.main_count = static_cast<int>(main.size());
  d.draw_kind = 1;
  ASSERT_TRUE(draw_nodes_encode(main, d.main));
  d.fic.resize(fic.size() * kDrawNodeSize);
  d.fic_count = 3;
  d.fic_kind = 2;
  ASSERT_TRUE(draw_nodes_encode(fic, d.fic));
  tourn_working().matches++;
  tourn_working().unplayed++;
  ASSERT_TRUE(event_save_draw(e, d));
  data_files_close();

  open_event_screen();
  keys.type("9\r").then([] {
    EXPECT_EQ(trimmed(text_at(13, 13, 25)), "Girls Plate");
    EXPECT_EQ(text_at(13, 17, 4), "   4");
    EXPECT_EQ(text_at(13, 18, 4), "   2");
    EXPECT_EQ(text_at(25, 18, 5), "    1");
  });
  // A drawn event cannot be deleted.
  keys.key(key::CtrlF10);
  expect_message("Event has been drawn");
  // A new name typed before the FIC goes must survive its deletion.
  keys.type("Renamed Singles\r").key(key::Down).key(key::Down).key(key::CtrlF10);
  expect_on_screen("Delete FIC (Y/N) ?");
  keys.type("y").then([] {
    EXPECT_EQ(trimmed(text_at(13, 13, 25)), "");
    EXPECT_EQ(trimmed(text_at(40, 13, 6)), "");
    EXPECT_EQ(trimmed(text_at(13, 18, 30)), "");
    EXPECT_EQ(text_at(13, 17, 4), "   4");
  });
  keys.key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);

  const auto f = bytes_of("T01/E09.DTA");
  ASSERT_EQ(f.size(), 256u + 7 * 32);
  EXPECT_EQ(f[kRecord + 4] & kStatusFic, 0);
  EXPECT_EQ(u16(f, kRecord + 146), 0);  // fic_count
  EXPECT_EQ(text(f, kRecord + 86, 26), "");
  EXPECT_EQ(text(f, kRecord + 12, 26), "Renamed Singles");
  // The main draw's matches no longer send their losers anywhere.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(i16(f, 256 + 32 * i + 30), 0) << "node " << i;
  EXPECT_EQ(f[kRecord + 85], 1);                                 // still a TA draw
  EXPECT_EQ(i16(bytes_of("TOURN.DTA"), tourn_slot(1) + 78), 3);  // the tournament's matches
}

}  // namespace
}  // namespace kv
