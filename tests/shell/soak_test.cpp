// Random keystrokes against the whole program on the demo data: it must
// never crash, trip a sanitizer or leave the data files unsound (the session
// checks them at the end), and must always find its way back to the main
// menu. KV_SOAK_KEYS sets the number of keys (default 30000), KV_SOAK_SEED
// the random seed (printed on failure).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "data/check.h"
#include "platform/keys.h"
#include "shell/demo_data.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Keys the screens use, weighted towards the ones that do most.
int random_key(std::mt19937& gen) {
  static const int kSpecial[] = {
      key::Enter,    key::Enter,    key::Enter,     key::Esc,     key::Esc,       key::Tab,
      key::ShiftTab, key::Up,       key::Down,      key::Down,    key::Left,      key::Right,
      key::Home,     key::End,      key::F1,        key::F2,      key::F2,        key::F3,
      key::PgUp,     key::PgDn,     key::CtrlHome,  key::CtrlF10, key::Backspace, key::Del,
      key::Ins,      key::CtrlLeft, key::CtrlRight, key::CtrlEnd, key::CtrlEnter, key::CtrlC,
  };
  std::uniform_int_distribution<int> kind(0, 99);
  const int k = kind(gen);
  if (k < 30)
    return kSpecial[std::uniform_int_distribution<size_t>(0, std::size(kSpecial) - 1)(gen)];
  if (k < 50) return '0' + std::uniform_int_distribution<int>(0, 9)(gen);
  if (k < 60) return "YNyn"[std::uniform_int_distribution<int>(0, 3)(gen)];
  if (k < 90) return 'A' + std::uniform_int_distribution<int>(0, 25)(gen) + (k < 75 ? 0 : 32);
  return " -.'/"[std::uniform_int_distribution<int>(0, 4)(gen)];
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtol(v, nullptr, 10) : fallback;
}

bool at_main_menu() {
  return test::text_at(8, 1, 10) == "Main Menu " && window_depth() == 0 &&
         test::text_at(16, 9, 18) == "Tournament Details";
}

// The keys work on the demo data, so the screens have players, localities
// and a tournament to show and change.
class SoakTest : public test::SessionTest {
 protected:
  SoakTest() {
    const DemoResult demo = make_demo_data(dir.str());
    EXPECT_TRUE(demo.ok) << demo.failure;
  }
};

TEST_F(SoakTest, RandomKeysNeverBreakTheProgram) {
  const long total = env_number("KV_SOAK_KEYS", 30000);
  const auto seed = static_cast<uint32_t>(env_number("KV_SOAK_SEED", 20261222));
  SCOPED_TRACE("KV_SOAK_SEED=" + std::to_string(seed));
  std::mt19937 gen(seed);
  constexpr long kCheckEvery = 3000;

  long sent = 0;
  long next_check = kCheckEvery;
  int escapes = -1;  // >= 0 while steering back to the main menu
  bool lost = false;
  bool unsound = false;
  int checks = 0;
  term.refill = [&](HeadlessTerminal& t) {
    if (escapes >= 0) {
      if (at_main_menu()) {
        escapes = -1;
        next_check = sent + kCheckEvery;
        // Back at the menu, with every change on disk: the folder is sound.
        const CheckResult r = check_data_folder(dir.str());
        ++checks;
        if (!r.sound()) {
          std::string lines;
          for (const CheckFinding& f : r.findings) lines += check_finding_line(f) + "\n";
          ADD_FAILURE() << "unsound data after " << sent << " keys\n" << lines;
          unsound = true;
          return false;
        }
      } else if (++escapes > 200) {
        lost = true;
        return false;
      } else {
        t.key(key::Esc);
        return true;
      }
    }
    if (sent >= total) return false;
    if (sent >= next_check) {
      escapes = 0;
      t.key(key::Esc);
      return true;
    }
    ++sent;
    t.key(random_key(gen));
    return true;
  };

  int runs = 0;
  while (sent < total && !lost && !unsound) {
    const int status = run_kv();
    ASSERT_EQ(status, 0) << "after " << sent << " keys";
    ++runs;
  }
  EXPECT_FALSE(lost) << "Esc did not lead back to the main menu after " << sent << " keys\n"
                     << test::screen_dump();
  RecordProperty("runs", runs);
  RecordProperty("checks", checks);
  EXPECT_GE(checks, static_cast<int>(total / kCheckEvery) - 1);
}

// Random keys on the views of the draws and the day: View Draw of every
// drawn event of the sample and the Order of Play of its first days, each
// opened by script and then given keys at random (the views' own letters
// among them) and the terminal resized now and then (too small among the
// sizes), the folder judged whenever the keys lead back to the main menu.
// Only the two views ever present a screen larger than 80 x 25.
TEST_F(SoakTest, RandomKeysOnTheDrawViewsAndTheOrderOfPlay) {
  const long rounds = env_number("KV_SOAK_VIEW_ROUNDS", 30);
  std::mt19937 gen(20270103);
  std::mt19937 resizes(20270104);
  int resized = 0;
  static const int kViewKeys[] = {key::Up,  key::Down, key::PgUp,  key::PgDn,  key::Home,
                                  key::End, key::Left, key::Right, key::Tab,   key::ShiftTab,
                                  key::F3,  'F',       'P',        key::Enter, key::Esc};
  static const TerminalSize kSizes[] = {{80, 24}, {132, 43}, {100, 30}, {200, 60}, {60, 20}};
  std::map<std::string, int> seen;
  int large = 0, wrong_large = 0;
  term.on_present = [&](const ScreenImage& image) {
    const std::string title = test::text_at(6, 1, 13);
    ++seen[title];
    if (image.cols == kScreenCols && image.rows == kScreenRows) return;
    ++large;
    if (title != "View Draw    " && title != "Order of Play" && ++wrong_large <= 3)
      ADD_FAILURE() << image.cols << " x " << image.rows << " on\n" << test::screen_dump();
  };
  long round = 0;
  int escapes = -1, random_left = 0, checks = 0;
  bool lost = false;
  term.refill = [&](HeadlessTerminal& t) {
    if (escapes >= 0) {
      if (at_main_menu()) {
        escapes = -1;
        const CheckResult r = check_data_folder(dir.str());
        ++checks;
        if (!r.sound()) {
          ADD_FAILURE() << "unsound data after round " << round;
          return false;
        }
      } else if (++escapes > 200) {
        lost = true;
        return false;
      } else {
        // A result that does not hold keeps Esc from leaving; Ctrl-F10
        // clears it.
        t.key(escapes % 10 == 9 ? key::CtrlF10 : key::Esc);
        return true;
      }
    }
    if (random_left > 0) {
      // Resizes come from a generator of their own, between the keys.
      if (std::uniform_int_distribution<int>(0, 99)(resizes) < 4) {
        const TerminalSize& size =
            kSizes[std::uniform_int_distribution<size_t>(0, std::size(kSizes) - 1)(resizes)];
        t.resize(size.cols, size.rows);
        ++resized;
      }
      --random_left;
      const int k =
          std::uniform_int_distribution<int>(0, 99)(gen) < 70
              ? kViewKeys[std::uniform_int_distribution<size_t>(0, std::size(kViewKeys) - 1)(gen)]
              : random_key(gen);
      t.key(k);
      if (random_left == 0) escapes = 0;
      return true;
    }
    if (round >= rounds) return false;
    const long r = round++;
    t.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc).key(key::Home);
    if (r % 3 == 2) {
      for (int i = 0; i < 7; ++i) t.key(key::Down);
      t.key(key::Enter).type(std::to_string(1 + r % 2) + "\r").key(key::Enter);
    } else {
      t.key(key::Right).key(key::Down).key(key::Enter).type(std::to_string(1 + r % 6) + "\r");
      for (int i = 0; i < 9; ++i) t.key(key::Down);
      t.key(key::Enter);
    }
    random_left = 150;
    return true;
  };
  while (round < rounds && !lost) ASSERT_EQ(run_kv(), 0) << "round " << round;
  EXPECT_FALSE(lost) << "Esc did not lead back to the main menu\n" << test::screen_dump();
  EXPECT_GT(seen["View Draw    "], 0);
  EXPECT_GT(seen["Order of Play"], 0);
  EXPECT_GT(resized, 0);
  EXPECT_GT(large, 0);
  EXPECT_GE(checks, static_cast<int>(rounds) - 2);
}

}  // namespace
}  // namespace kv
