// Random keystrokes in the player details (with its entries lists and pick
// mode) and seeding screens over a tournament with players and entries: no
// crash, no sanitizer report, the way back to the main menu always found,
// and the players' event sets, the entry lists and the tournament's totals
// still agreeing afterwards. KV_SOAK_KEYS sets the number of keys (default
// 20000), KV_SOAK_SEED the random seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/keys.h"
#include "player_session.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::players::dmy;

// Out of 100 draws, about 40 are special keys, 15 digits, 15 answer and sex letters, 25 name
// letters and 5 blanks or punctuation. Repeats in the table raise a key's odds: Enter holds 3 of
// its 24 places, so it makes up about 5 percent of all keys.
int random_key(std::mt19937& gen) {
  static const int kSpecial[] = {
      key::Enter,   key::Enter,   key::Enter,     key::Esc,       key::Tab,  key::ShiftTab,
      key::Up,      key::Down,    key::Down,      key::Home,      key::End,  key::F1,
      key::F2,      key::F2,      key::F3,        key::PgUp,      key::PgDn, key::CtrlHome,
      key::CtrlF10, key::CtrlF10, key::Backspace, key::CtrlEnter, key::Left, key::Right,
  };
  const int k = std::uniform_int_distribution<int>(0, 99)(gen);
  if (k < 40)
    return kSpecial[std::uniform_int_distribution<size_t>(0, std::size(kSpecial) - 1)(gen)];
  if (k < 55) return '0' + std::uniform_int_distribution<int>(0, 9)(gen);
  if (k < 70) return "YNyMFA"[std::uniform_int_distribution<int>(0, 5)(gen)];
  // These are the first letters of the surnames built below, so that typed prefixes often find
  // someone.
  if (k < 95) return "abcdsABCDS"[std::uniform_int_distribution<int>(0, 9)(gen)];
  return " -."[std::uniform_int_distribution<int>(0, 2)(gen)];
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  // The fallback serves only when the variable is not set; a text that is no number counts as 0.
  return v ? std::strtol(v, nullptr, 10) : fallback;
}

bool at_main_menu() {
  // The title can still be seen while a window stands over the menu, so the window depth has to be
  // zero as well.
  return test::text_at(8, 1, 10) == "Main Menu " && window_depth() == 0;
}

class PlayerSoak : public test::players::PlayerSession {};

TEST_F(PlayerSoak, RandomKeysKeepEntriesAndPlayersInStep) {
  build([] {
    add_event(1, "S", "M", "Men's Singles");
    // The 14 is the event's max_age. On the age date set by build, 31-12-99, the first player is
    // 13 and the one born in 1970 is 29, so there are players on both sides of it.
    add_event(2, "S", "X", "Open Singles", 14);
    add_event(3, "D", "X", "Mixed Doubles");
    add_event(4, "D", "H", "Any Doubles");
    add_event(5, "S", "F", "Women's Singles");
    const int a = add_player("ADAMS", "Tom", "M", dmy(1, 1, 86));
    const int b = add_player("BAKER", "Sue", "F", dmy(2, 2, 87));
    const int c = add_player("BROWN", "Pat", "M", dmy(3, 3, 70));
    const int d = add_player("CLARK", "Amy", "F");
    add_player("DAVIS", "Ian", "M", dmy(4, 4, 88));
    add_player("SMITH", "Ann", "F", dmy(5, 5, 89));
    enter(1, a);
    enter(1, c);
    enter(2, a);
    enter(3, a, b);
    enter(4, c, d);
    enter(5, b);
    seed(1, 1, 1);
  });

  const long total = env_number("KV_SOAK_KEYS", 20000);
  const auto seed_value = static_cast<uint32_t>(env_number("KV_SOAK_SEED", 20261223));
  SCOPED_TRACE("KV_SOAK_SEED=" + std::to_string(seed_value));
  std::mt19937 gen(seed_value);
  constexpr long kBurst = 400;

  long sent = 0;
  long burst = 0;
  int escapes = -1;  // >= 0 while steering back to the main menu
  bool lost = false;
  bool tournament_chosen = false;
  // Each call queues the next keys and returns true, or returns false to end the script. It is in
  // one of three states: steering back with Esc, standing at the main menu, or sending random keys
  // within a screen.
  term.refill = [&](HeadlessTerminal& t) {
    if (escapes >= 0) {
      if (!at_main_menu()) {
        // The limit turns a screen that cannot be left into a failed test instead of an endless
        // run.
        if (++escapes > 200) {
          lost = true;
          return false;
        }
        t.key(key::Esc);
        return true;
      }
      escapes = -1;
    }
    // Only random keys count towards the total; those for the menu and for steering back do not.
    if (sent >= total) return false;
    if (at_main_menu()) {
      // Only the two screens under test are entered from the menu.
      t.key(key::Home);
      if (!tournament_chosen) {
        t.key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
        tournament_chosen = true;
        return true;
      }
      // One visit in four goes to the seeding screen, the rest to the player details.
      const int down = std::uniform_int_distribution<int>(0, 3)(gen) == 0 ? 4 : 3;
      for (int i = 0; i < down; ++i) t.key(key::Down);
      t.key(key::Enter);
      burst = 0;
      return true;
    }
    // After 400 random keys the screen is left on purpose, so that the way out is tried from many
    // states. Random keys that reach the menu by themselves end the burst sooner.
    if (++burst > kBurst) {
      escapes = 0;
      t.key(key::Esc);
      return true;
    }
    ++sent;
    t.key(random_key(gen));
    return true;
  };
  ASSERT_EQ(run_kv(), 0);
  EXPECT_FALSE(lost) << "Esc did not lead back to the main menu after " << sent << " keys\n"
                     << test::screen_dump();

  inspect([] {
    const TournamentRecord& t = tourn_working();
    int entries_total = 0;
    for (int n = 1; n <= 5; ++n) {
      const EventRecord e = event(n);
      const auto list = entries(n);
      EXPECT_EQ(e.entries, list.size()) << "event " << n;
      EXPECT_EQ(e.main_count, list.size()) << "event " << n;
      int seeded = 0;
      for (const EntryRecord& en : list) seeded += en.seed != 0;
      EXPECT_EQ(e.seeds, seeded) << "event " << n;
      entries_total += static_cast<int>(list.size());
      // Every player stands in the event exactly when an entry holds them.
      for (const IndexEntry& ix : player_index()) {
        const PlayerRecord p = player(ix.number);
        bool entered = false;
        // In doubles the player may stand in the entry as the partner, so both places count.
        for (const EntryRecord& en : list)
          entered = entered || en.player == p.rec_no || en.partner == p.rec_no;
        EXPECT_EQ(set_test(p.tourn_events[0], n), entered) << p.sname << " in " << n;
      }
      for (const EntryRecord& en : list) {
        // CtrlF10 followed by a y can delete players during the run; an entry still pointing at
        // one of them fails here.
        EXPECT_NE(player_get(en.player), nullptr) << "event " << n;
        if (e.type[0] == 'D') {
          EXPECT_NE(player_get(en.partner), nullptr) << "event " << n;
        }
      }
    }
    int players = 0;
    for (const IndexEntry& ix : player_index()) {
      const PlayerRecord p = player(ix.number);
      const bool any = !set_empty(p.tourn_events[0]);
      // A player counts once for the tournament, however many events hold them.
      players += any;
      EXPECT_EQ(set_test(p.tourns, 1), any) << p.sname;
    }
    EXPECT_EQ(t.entries, entries_total);
    EXPECT_EQ(t.players, players);
  });
  RecordProperty("keys", static_cast<int>(sent));
}

}  // namespace
}  // namespace kv
