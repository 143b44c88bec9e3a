// The help pop-up: every field and menu item of the program says what it
// takes or does, and the pop-up names the keys of the screen it is asked
// for in, from the same tables the screen runs on.
#include "ui/help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "admin/admin_session.h"
#include "data/data_files.h"
#include "data/tourn_file.h"
#include "platform/keys.h"

namespace kv {
namespace {

TEST(HelpTexts, EveryFieldAndMenuItemOfEveryFormTableHasItsHelp) {
  // The tables of every screen: the main menu, the record screens, the
  // draw, match, print and query screens.
  ASSERT_GE(form_tables().size(), 25u);
  int fields = 0;
  for (const FormTable& t : form_tables()) {
    ASSERT_NE(t.table, nullptr) << t.name;
    for (const FieldEntry* e = t.table; e->handler != nullptr || e->data != nullptr; ++e) {
      if (e->handler == nullptr) continue;  // shown only
      ++fields;
      EXPECT_TRUE(e->help != nullptr && e->help[0] != '\0')
          << t.name << ": the field at " << int{e->column} << ", " << int{e->row} << " has no help";
    }
  }
  EXPECT_GE(fields, 100);
}

TEST(HelpTexts, TheLinesNameTheScreensKeysTheLoopsKeysAndTheField) {
  static constexpr ScreenKey kKeys[] = {
      {key::CtrlF10, [](const FieldEntry&, int) { return 0; }, "delete it"},
      {},
  };
  const FieldEntry field{
      [](const FieldEntry&, int) { return 0; }, nullptr, 0, 0, 3, ff::Upper, "I1 or I2, N1 to N20"};
  std::vector<std::string> lines;
  {
    const ScreenKeysInHelp keys(kKeys);
    lines = help_lines(kEditFormKeys, &field);
  }
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Keys");
  EXPECT_EQ(lines[1], "Ctrl-F10    delete it");
  EXPECT_EQ(lines[2], "Enter       take the field and go on");
  EXPECT_EQ(lines.back(), "  I1 or I2, N1 to N20");
  // Out of the screen its keys are not named any more.
  EXPECT_EQ(help_lines(kEditFormKeys, nullptr)[1], "Enter       take the field and go on");
}

TEST(HelpTexts, AScreenKeyRunsFromTheTableItsHelpComesFrom) {
  static int ran = 0;
  static constexpr ScreenKey kKeys[] = {
      {key::F3, [](const FieldEntry&, int) { return ++ran; }, "list"},
      {},
  };
  const FieldEntry field{};
  EXPECT_EQ(screen_keys<kKeys>(field, key::F3), 1);
  EXPECT_EQ(screen_keys<kKeys>(field, key::F4), -1);
  EXPECT_EQ(ran, 1);
}

// Sessions: F1 in the main menu, Esc then ? in a field of a record screen.
class HelpSession : public test::AdminSession {
 protected:
  HelpSession() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
  }
};

TEST_F(HelpSession, F1InTheMainMenuNamesItsKeysAndTheItem) {
  keys.key(key::Down).key(key::F1).then([] {
    EXPECT_TRUE(test::screen_contains("Enter       choose the item")) << test::screen_dump();
    EXPECT_TRUE(test::screen_contains("This item"));
    EXPECT_TRUE(test::screen_contains("The tournament's events"));
  });
  keys.key(key::Esc).then([] { EXPECT_FALSE(test::screen_contains("This item")); });
  quit();
  ASSERT_EQ(run_kv(), 0);
}

TEST_F(HelpSession, EscThenQuestionMarkInTheRankFieldSaysWhatItTakes) {
  keys.key(key::Home).key(key::Down).key(key::Down).key(key::Down).key(key::Enter);
  keys.type("smith\rJohn\r").key(key::Tab).type("M\r");
  // The address lines, code, state and ID, then the rank field.
  for (int i = 0; i < 6; ++i) keys.key(key::Tab);
  keys.send("\x1b?").then([] {
    EXPECT_TRUE(test::screen_contains("I1 or I2 (international), N1 to N20"))
        << test::screen_dump();
    EXPECT_TRUE(test::screen_contains("Ctrl-F10    delete the player"));
    EXPECT_TRUE(test::screen_contains("Esc         store the record"));
  });
  keys.key(key::Esc);
  // The pop-up has gone; the rank still takes its values.
  keys.type("5\r");
  expect_message("Field invalid or not complete");
  keys.type("N5\r").key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class EntriesHelp : public test::AdminSession {
 protected:
  EntriesHelp() {
    quit();
    EXPECT_EQ(run_kv({"-i"}), 0);
    EXPECT_TRUE(data_files_open());
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Champs");
    EXPECT_EQ(tourn_add(r), 1);
    data_files_close();
  }
};

// The entries pop-up opens on its empty line: the help says an event
// number is wanted there, and names the pop-up's keys.
TEST_F(EntriesHelp, TheEntriesPopUpSaysAnEventNumberIsWanted) {
  keys.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
  keys.key(key::Down).key(key::Down).key(key::Down).key(key::Enter);
  keys.type("smith\rJohn\r").key(key::Tab).type("M\r");
  keys.key(key::End).key(key::Enter);  // the Singles line
  keys.send("\x1b?").then([] {
    EXPECT_TRUE(test::screen_contains("The number of an event to enter the player in"))
        << test::screen_dump();
    EXPECT_TRUE(test::screen_contains("Ctrl-F10    withdraw the player"));
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv
