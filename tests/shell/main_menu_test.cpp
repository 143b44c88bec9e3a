/*
 * Runs whole sessions of the program from its main menu and checks the drawn cells, the bar's
 * movement, the option and KV.PRM handling, and undo and redo. A test queues keys with key and
 * checks with then, and run_kv plays them in that order, so everything is queued before the call.
 * Lambdas that capture locals by reference rely on those locals outliving the run. What is left
 * afterwards, such as status, settings and terminal state, is checked once run_kv returns.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/data_files.h"
#include "data/tourn_file.h"
#include "platform/keys.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

// The menu runs on a data folder made beforehand.
class MainMenuTest : public test::SessionTest {
 protected:
  // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  MainMenuTest() { EXPECT_TRUE(data_files_create()); }
};

TEST_F(MainMenuTest, MainScreenIsDrawnCellExact) {
  term.then([] {
    const auto& s = settings();
    EXPECT_EQ(test::text_at(8, 1, 10), "Main Menu ");
    // The box at 12,8 58x12 with its double frame, in the Fields colour.
    EXPECT_EQ(char_at(12, 8), 201);
    // The last column is 12 + 58 - 1 = 69 and the last row 8 + 12 - 1 = 19.
    EXPECT_EQ(char_at(69, 8), 187);
    EXPECT_EQ(char_at(12, 19), 200);
    EXPECT_EQ(char_at(69, 19), 188);
    EXPECT_EQ(attr_at(30, 15), s.fields);
    EXPECT_EQ(char_at(70, 9), 219);  // its shadow
    EXPECT_EQ(attr_at(0, 22), s.backgnd);
    EXPECT_EQ(attr_at(10, 2), s.header);
    const struct {
      int col, row;
      const char* label;
    } items[] = {
        {16, 9, "Tournament Details"},
        {16, 10, "Event      Details"},
        {16, 11, "Venue      Details"},
        {16, 13, "Player Details"},
        {16, 14, "Player Seeding"},
        {16, 16, "Match Allocation"},
        {16, 17, "Match Results"},
        {16, 18, "Order of Play"},
        {42, 9, "Player/Mailing List"},
        {42, 10, "Draw  Events"},
        {42, 11, "Print Event Data"},
        {42, 12, "Print Advice Labels"},
        {42, 13, "Print Score Sheets"},
        {42, 14, "Postcodes"},
        {42, 17, "Quit"},
    };
    for (const auto& it : items)
      EXPECT_EQ(test::text_at(it.col, it.row, static_cast<int>(strlen(it.label))), it.label);
    // The bar stands on the first item.
    EXPECT_EQ(attr_at(16, 9), s.csrbar);
    // The label's 18 characters end at column 33, so this holds the bar to be wider than its text.
    EXPECT_EQ(attr_at(35, 9), s.csrbar);
    EXPECT_EQ(attr_at(16, 10), s.fields);
  });
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(MainMenuTest, EscDoesNothingAndQuitEnds) {
  term.key(key::Esc).key(key::Down).key(key::Right).then([] {
    // Down to Event Details (row 10), Right to Draw Events.
    EXPECT_EQ(attr_at(42, 10), settings().csrbar);
  });
  // By the labels of the first test, rows 11, 12, 13, 14 and 17 lie below the bar, so five Downs
  // reach Quit and the sixth must leave it there.
  term.key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Down);
  term.then([] { EXPECT_EQ(attr_at(42, 17), settings().csrbar); }).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
  // Input was not used up, so the run ended through Quit and not because the keys ran out.
  EXPECT_FALSE(term.exhausted());
  EXPECT_FALSE(term.started());
}

TEST_F(MainMenuTest, BarComesBackOnTheLastChosenItem) {
  term.key(key::Down).key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(attr_at(16, 11), settings().csrbar);
  });
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(MainMenuTest, EndOfInputShutsDownInOrder) {
  // No Quit is queued: the script runs dry after one key, and the run must still return 0 and stop
  // the terminal.
  term.key(key::Down);
  EXPECT_EQ(run_kv(), 0);
  EXPECT_TRUE(term.exhausted());
  EXPECT_FALSE(term.started());
}

TEST_F(MainMenuTest, InvalidOptionEndsWithStatusTwo) {
  std::string seen;
  // The row is copied while the message stands, before the space that answers it.
  term.then([&] { seen = test::row_text(13); }).key(' ');
  EXPECT_EQ(run_kv({"-x"}), 2);
  EXPECT_NE(seen.find("Invalid command line option"), std::string::npos);
  EXPECT_FALSE(term.started());
}

TEST_F(MainMenuTest, OptionScanningRules) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool diagnostic;
  };
  // A lone "-" ends scanning just as a file name does, so the -x after it is not refused. In the
  // last case -m has already taken effect when -x is refused.
  const Case cases[] = {
      {{"-mu"}, 0, true},
      {{"-m", "-u"}, 0, true},
      {{"/m"}, 0, true},
      {{"file.txt", "-x"}, 0, false},  // scanning ends at the first non-option
      {{"-", "-x"}, 0, false},
      {{"-m", "-x"}, 2, true},
  };
  for (const auto& c : cases) {
    term.key(key::End).key(key::Enter).key(' ');
    EXPECT_EQ(run_kv(c.args), c.status) << c.args[0];
    // The cases without -m follow cases that set the flag, so it must not carry over from one run
    // to the next.
    EXPECT_EQ((option_flags() & kDiagnosticFlag) != 0, c.diagnostic) << c.args[0];
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

using StartupTest = test::SessionTest;

// The name is relative, so the file lands in the current directory. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void write_file(const char* name, const std::string& text) {
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

TEST_F(StartupTest, ABadConfigurationLineStopsTheStartBeforeTheScreen) {
  write_file("KV.PRM", "[System]\nMsg_delay = 40\nNo_such_key = 1\n");
  term.key(key::End).key(key::Enter);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_kv(), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error in KV.PRM   Line 2: Value out of range"), std::string::npos) << err;
  EXPECT_NE(err.find("(  3) No_such_key = 1"), std::string::npos) << err;
  EXPECT_FALSE(term.started());
  EXPECT_EQ(term.keys_taken(), 0);
}

TEST_F(StartupTest, ConfigurationTakesEffect) {
  // Section and key are in lower case and without spaces round the first equals sign, unlike the
  // file in the test before; both spellings must be recognised.
  write_file("KV.PRM", "[system]\nmsg_delay=20\n[Display]\nCsrbar = 31\n");
  term.then([] { EXPECT_EQ(attr_at(16, 9), 31); }).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_EQ(settings().msg_delay, 20u);
}

TEST_F(StartupTest, NoColourGivesTheMonochromeSet) {
  // The file asks for 31, yet csrbar must come out as 1: NO_COLOR outranks KV.PRM.
  write_file("KV.PRM", "[Display]\nCsrbar = 31\n");
  setenv("NO_COLOR", "1", 1);
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
  // The environment belongs to the whole process, so the variable goes before the second run,
  // which has to reach the monochrome set through the terminal alone.
  unsetenv("NO_COLOR");
  EXPECT_EQ(settings().csrbar, 1u);
  EXPECT_EQ(settings().backgnd, 2u);
  term.set_colour(false);
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
  EXPECT_EQ(settings().errmsg, 42u);
}

// Undo from the main menu: the last change's line is asked about, Y puts
// the files back; Redo does it again; with nothing left each says so.
TEST_F(MainMenuTest, UndoAndRedoTheLastChangeFromTheMenu) {
  ASSERT_TRUE(data_files_open());
  TournamentRecord t;
  t.number = 1;
  std::strcpy(t.title, "Winter Cup");
  ASSERT_EQ(tourn_add(t), 1);
  // Closed before run_kv, so the change to be undone was made before the session started.
  data_files_close();
  // The timed messages, recorded while each stands (any text on its row).
  std::vector<std::string> said;
  // The hook already in place is kept and called from the new one; replacing it outright would
  // lose what the session does while the program sleeps.
  auto deliver = clock.on_sleep;
  clock.on_sleep = [&said, deliver] {
    const std::string row = test::row_text(13);
    // A message that stands through several sleeps is recorded once.
    if (said.empty() || said.back() != row) said.push_back(row);
    if (deliver) deliver();
  };
  const auto saw = [&said](const std::string& text) {
    for (const std::string& row : said)
      if (row.find(text) != std::string::npos) return true;
    return false;
  };
  term.then([] { EXPECT_TRUE(test::screen_contains("Ctrl-Z Undo last change")); });
  term.key(key::Undo).then([] { EXPECT_TRUE(test::screen_contains("(Y/N) ?")); });
  term.key('Y').then([&] {
    EXPECT_TRUE(saw("Undone: "));
    EXPECT_FALSE(tourn_get(1).has_value());
  });
  term.key(key::Undo).then([&] { EXPECT_TRUE(saw("No change to undo")); });
  term.key(key::Redo).then([] { EXPECT_TRUE(test::screen_contains("(Y/N) ?")); });
  term.key('Y').then([&] {
    EXPECT_TRUE(saw("Redone: "));
    // ASSERT guards the dereference on the next line, but inside a lambda it ends only the lambda.
    ASSERT_TRUE(tourn_get(1).has_value());
    EXPECT_STREQ(tourn_get(1)->title, "Winter Cup");
  });
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv
