// Random keystrokes against the whole program on the demo data: it must
// never crash, trip a sanitizer or leave the data files unsound (the session
// checks them at the end), and must always find its way back to the main
// menu. KV_SOAK_KEYS sets the number of keys (default 30000), KV_SOAK_SEED
// the random seed (printed on failure).
#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace
}  // namespace kv
