// A round robin draw made, looked at, kept over a restart and undrawn
// through the "Draw Events" screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/group_record.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "draw/draw_menu.h"
#include "platform/keys.h"
#include "shell/program_state.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

constexpr int kRrobin = 3, kUndraw = 7;

std::vector<uint8_t> file_bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class RoundRobinSessionTest : public test::SessionTest {
 protected:
  RoundRobinSessionTest() { reset_program_state(); }
  ~RoundRobinSessionTest() override { reset_program_state(); }

  static EventRecord event(int n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(e)) << "event " << n;
    return e;
  }

  // The entries of event n as stored while it is not drawn, by player.
  static std::vector<EntryRecord> stored_entries(int n) {
    DrawData d;
    EXPECT_TRUE(event_load_draw(event(n), d));
    std::vector<EntryRecord> list;
    for (int i = 0; i < d.main_count; ++i)
      list.push_back(decode_entry(ConstBytes(d.main).subspan(6 * size_t(i)).first<6>()));
    std::sort(list.begin(), list.end(),
              [](const EntryRecord& a, const EntryRecord& b) { return a.player < b.player; });
    return list;
  }

  // Called inside the session: tournament 1 with event 1 of ten singles entries, two of them seeded
  // (typed 5 and 2, so 2 and 1 once drawn).
  static void make_tournament() {
    ASSERT_TRUE(tourn_is_open());  // start-up with -i made and opened the files
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Championships");
    ASSERT_EQ(tourn_add(r), 1);
    open_tournament();
    EventRecord e;
    e.number = 1;
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::strcpy(e.name1, "Round Robin Singles");
    ASSERT_TRUE(event_add(e));
    for (int i = 0; i < 10; ++i) {
      PlayerRecord p;
      std::snprintf(p.sname, sizeof p.sname, "Player%c", 'A' + i);
      std::strcpy(p.gname, "Sam");
      std::memcpy(p.sex, "M", 1);
      const int number = player_add(p);
      ASSERT_GT(number, 0);
      ASSERT_EQ(event_add_entry(1, number, 0), AppError::kOk);
    }
    EventRecord ev = event(1);
    DrawData d;
    ASSERT_TRUE(event_load_draw(ev, d));
    put_i16le(d.main, 6 * 3 + 4, 5);
    put_i16le(d.main, 6 * 7 + 4, 2);
    ev.seeds = 2;
    ASSERT_TRUE(event_save_draw(ev, d));
  }

  // Tournament 1 current, as the tournament screen leaves it.
  static void open_tournament() {
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_TRUE(venue_open(1));
    ASSERT_TRUE(event_load_all());
  }

  void open_draw_screen() { keys.key(key::Right).key(key::Down).key(key::Enter); }
  void item(int index) {
    keys.key(key::Home);
    for (int i = 0; i < index; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  void leave_and_quit() { keys.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }

  static std::string status(int row) {
    std::string s = test::text_at(42, row, 5);
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
  }
  // The status values: groups, group size, entries, seeds, matches.
  static std::vector<std::string> main_status() {
    std::vector<std::string> v;
    for (int row = 10; row <= 14; ++row) v.push_back(status(row));
    return v;
  }

  HeadlessTerminal& keys = term;
};

TEST_F(RoundRobinSessionTest, DrawShowsTheGroupsKeepsThemOverARestartAndUndrawGivesEntriesBack) {
  std::vector<EntryRecord> before;
  keys.then([&] {
    make_tournament();
    before = stored_entries(1);
  });
  open_draw_screen();
  keys.type("1").key(key::Enter);
  item(kRrobin);
  keys.then([] { EXPECT_NE(test::row_text(13).find("Number of Groups: "), std::string::npos); });
  keys.type("3").key(key::Enter);
  keys.then([] {
    // Ten entries in three groups: size 4, groups of 4, 3 and 3, 6 + 3 + 3 matches.
    EXPECT_EQ(main_status(), (std::vector<std::string>{"3", "4", "10", "2", "12"}));
    EXPECT_EQ(tourn_working().matches, 12);
    EXPECT_EQ(tourn_working().unplayed, 12);
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn);
    EXPECT_EQ(e.draw_kind, 5);
    EXPECT_EQ(e.main_count, 3);
    EXPECT_EQ(e.main_size, kGroupRecordSize);
    EXPECT_EQ(e.main_unplayed, 12);
  });
  // The event list names the draw; F1 on it lists every player of every
  // group, the seeds first.
  keys.key(key::Esc).key(key::F2);
  keys.then([] {
    EXPECT_EQ(trimmed(test::text_at(16, 10, 48)),
              "  1  Round Robin Singles        10  ROUND ROBIN");
  });
  keys.key(key::F1);
  keys.then([] {
    EXPECT_EQ(trimmed(test::text_at(16, 10, 48)), "   1  PlayerH Sam");
    EXPECT_EQ(trimmed(test::text_at(16, 11, 48)), "   2  PlayerD Sam");
    EXPECT_EQ(trimmed(test::text_at(16, 12, 48)), "      PlayerA Sam");
    EXPECT_EQ(trimmed(test::text_at(16, 19, 48)), "      PlayerJ Sam");
  });
  keys.key(key::Esc).key(key::Esc);
  leave_and_quit();
  ASSERT_EQ(run_kv({"-i"}), 0);
  test::expect_sound_data_folder(dir.path());

  // On disk: the groups after the event record, the totals in TOURN.DTA.
  const std::vector<uint8_t> drawn = file_bytes("T01/E01.DTA");
  ASSERT_EQ(drawn.size(), 256u + 3 * kGroupRecordSize);
  int players = 0;
  for (size_t g = 0; g < 3; ++g) {
    const GroupRecord rec = group_record_decode(
        ConstBytes(drawn).subspan(256 + g * kGroupRecordSize).first<kGroupRecordSize>());
    EXPECT_EQ(rec.number, g + 1);
    players += rec.players;
  }
  EXPECT_EQ(players, 10);
  const std::vector<uint8_t> tourn = file_bytes("TOURN.DTA");
  EXPECT_EQ(get_u16le(tourn, 16 + 78), 12);
  EXPECT_EQ(get_u16le(tourn, 16 + 80), 12);

  // Restart: the groups are as they were; undraw gives the entries back.
  reset_program_state();
  keys.then([] { open_tournament(); });
  open_draw_screen();
  keys.type("1").key(key::Enter);
  keys.then([&] {
    EXPECT_EQ(main_status(), (std::vector<std::string>{"3", "4", "10", "2", "12"}));
    EXPECT_EQ(file_bytes("T01/E01.DTA"), drawn);
  });
  item(kUndraw);
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Confirm UNDRAW Event (Y/N)"), std::string::npos); });
  keys.type("y");
  keys.then([&] {
    EXPECT_EQ(main_status(), (std::vector<std::string>{"", "", "10", "2", ""}));
    EXPECT_EQ(tourn_working().matches, 0);
    EXPECT_EQ(tourn_working().unplayed, 0);
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.draw_kind, 0);
    EXPECT_EQ(e.group_size, 0);
    EXPECT_EQ(e.main_count, 10);
    EXPECT_EQ(e.main_size, 6);
    // The same entries, with the seeds the draw gave them.
    std::vector<EntryRecord> want = before;
    for (EntryRecord& en : want) en.seed = en.seed == 2 ? 1 : en.seed == 5 ? 2 : 0;
    EXPECT_EQ(stored_entries(1), want);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv(), 0);
  EXPECT_EQ(std::filesystem::file_size("T01/E01.DTA"), 256u + 10 * 6);
}

}  // namespace
}  // namespace kv
