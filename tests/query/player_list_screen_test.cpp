/*
 * Plays scripted keys into the player list screen and compares the screen text, the stored query
 * lines and the exported file with what is expected. Most screen tests queue keys and checks on
 * term first and then call run(), which plays them; the export tests call select_players and then
 * export_players without the screen. The query lines and the selected players outlive a single
 * call, so the fixture clears the lines before and after each test. The last test comes in through
 * the main menu with run_kv and therefore closes the data files it filled beforehand.
 */
#include "query/player_list_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "platform/fault_files.h"
#include "platform/keys.h"
#include "query/select_players.h"
#include "support/capture.h"
#include "support/session.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Read in binary so that the "\r\n" of the export can be compared. A file that can't be opened
// reads as empty.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlayerListScreenTest : public test::SessionTest {
 protected:
  // Three players are the base of the counts below: one M and two F. Brown Lee is added second and
  // is fetched later as player 2. The quote in O"Neil and the commas in the third record are there
  // for the export, as are the zero dates, postcodes and ids, which must come out empty.
  PlayerListScreenTest() {
    set_query_lines({});
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    add("Smith", "John", "M", make_date(85, 2, 1), "1 High St", "", "VIC", 3053, 1234567);
    add("Brown", "Lee", "F", make_date(60, 3, 5), "7 Park Ave", "Newtown", "NSW", 0, 0);
    add("O\"Neil", "Kate, Jr", "F", 0, "5 Main Rd, Flat 2", "", "NSW", 2600, 42);
  }
  ~PlayerListScreenTest() override { set_query_lines({}); }

  static void add(const char* sname, const char* gname, const char* sex, PackedDate born,
                  const char* addr1, const char* addr2, const char* state, int16_t pcode,
                  uint32_t id) {
    PlayerRecord r;
    set_text(r.sname, sname);
    set_text(r.gname, gname);
    set_text(r.sex, sex);
    r.born = born;
    set_text(r.addr1, addr1);
    set_text(r.addr2, addr2);
    set_text(r.state, state);
    r.pcode = pcode;
    r.player_id = id;
    ASSERT_GT(player_add(r), 0);
  }

  // Runs the screen over the key script; the checks run on the way.
  void run() {
    draw_screen(ScreenLayout{});
    EXPECT_EQ(player_list_screen(), 1);
    // Without this a script that ended early would pass, since its remaining checks would never
    // have run.
    EXPECT_EQ(term.pending_checks(), 0);
    EXPECT_TRUE(selected_players().empty());  // leaving drops the data set
  }

  // The count is right-aligned in five cells, "    2" for two players, and five blanks as long as
  // no data set is built.
  std::string count_text() { return test::text_at(33, 12, 5); }
};

TEST_F(PlayerListScreenTest, ALineOfQueryBuildsTheDataSetAndItsCount) {
  term.type("SELECT SEX = F\r")
      .key(key::Tab)
      .key(key::Tab)
      .key(key::Tab)
      .then([this] { EXPECT_EQ(count_text(), "     "); })
      .type("\r")
      .then([this] {
        EXPECT_EQ(count_text(), "    2");
        EXPECT_EQ(test::text_at(8, 6, 14), "SELECT SEX = F");
        EXPECT_EQ(test::text_at(41, 12, 16), "Records selected");
        EXPECT_EQ(test::text_at(10, 16, 11), "Export Data");
      })
      .key(key::Esc);
  run();
  // The lines stay for the next visit.
  EXPECT_EQ(query_lines()[0], "SELECT SEX = F");
}

TEST_F(PlayerListScreenTest, CtrlEnterEditsTheStoredLineAndTypingStartsANewOne) {
  set_query_lines({"SELECT SEX = M", "SORT PCODE", "", ""});
  // Ctrl-Enter keeps the text, the cursor at its end, and the field stays
  // where it is; typing on line 2 starts a new text.
  term.key(key::CtrlEnter)
      .type(" | SEX = F\r")
      .key(key::Down)
      .type("SORT GIVNAME DESC\r")
      .then([] {
        EXPECT_EQ(test::text_at(8, 6, 25), "SELECT SEX = M | SEX = F ");
        EXPECT_EQ(test::text_at(8, 7, 18), "SORT GIVNAME DESC ");
      })
      .key(key::Down)
      .key(key::Down)
      .type("\r")
      .then([this] { EXPECT_EQ(count_text(), "    3"); })
      .key(key::Esc);
  run();
  EXPECT_EQ(query_lines()[0], "SELECT SEX = M | SEX = F");
  EXPECT_EQ(query_lines()[1], "SORT GIVNAME DESC");
}

TEST_F(PlayerListScreenTest, EscDuringTheExportKeepsTheLinesWritten) {
  // Thirty more players, Extra10 to Extra39, make 33 with those of the fixture, well past the 12th
  // where the export is stopped.
  for (int i = 0; i < 30; ++i) {
    const std::string name = "Extra" + std::to_string(10 + i);
    add(name.c_str(), "X", "M", 0, "", "", "", 0, 0);
  }
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  ASSERT_EQ(selected_players().size(), 33u);
  // Esc is waiting when the box shows its text after the 12th player.
  struct EscAfter final : Terminal {
    int looks = 0;
    bool taken = false;
    bool start() override { return true; }
    void stop() override {}
    void present(const ScreenImage&) override {}
    // Esc shows from the third look on until it is taken, then there is no key again. A look made
    // by take_key counts too, as it goes through here.
    int peek_key() override { return ++looks >= 3 && !taken ? key::Esc : 0; }
    int take_key() override {
      if (peek_key() == 0) return 0;
      taken = true;
      return key::Esc;
    }
    void wait_key(int) override {}
    void bell() override {}
    bool has_colour() override { return true; }
  } esc;
  // esc is a local object, so the usual terminal must be put back before this test ends. The check
  // in between is an EXPECT, which doesn't return early and skip that step.
  set_host(Host{&esc, &clock, &random});
  // Stopping with Esc returns 0; the failed exports further down return -1.
  EXPECT_EQ(export_players(selected_players()), 0);
  set_host(Host{&term, &clock, &random});
  const std::string text = file_text(kExportName);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1u + 12u);  // the heading and the players up to the 12th
  // The progress box must be gone after the early stop as well.
  EXPECT_EQ(status_count(), 0);
}

TEST_F(PlayerListScreenTest, WithNoLinesAndATournamentTheDataSetIsItsPlayers) {
  TournamentRecord t;
  t.number = 3;
  std::strcpy(t.title, "Test Open");
  ASSERT_EQ(tourn_add(t), 3);
  ASSERT_TRUE(tourn_make_current(*tourn_get(3)));
  // Lee is marked as entered in tournament 3 without an entry in one of its
  // events, which the data check rightly reports.
  check_data_at_end = false;
  // The record is copied, changed and written back with player_update. Tournament 3 has its events
  // in element 2.
  PlayerRecord lee = *player_get(2);
  set_add(lee.tourns, 3);
  set_add(lee.tourn_events[2], 1);
  ASSERT_GT(player_update(lee), 0);
  // End goes to the last field, "Export Data", and three Ups lead back to "Build data set".
  term.key(key::End)
      .key(key::Up)
      .key(key::Up)
      .key(key::Up)
      .type("\r")
      .then([this] { EXPECT_EQ(count_text(), "    1"); })
      .key(key::Esc);
  run();
}

TEST_F(PlayerListScreenTest, AMistypedLineMarksWhereParsingStopped) {
  struct Case {
    std::array<std::string, kQueryLines> lines;
    int col, row;
  };
  // Column 8 is the first cell of a line and row 6 the first line, so a mark stands at 8 plus the
  // offset. In "SORT PCODE Q" the Q has offset 11. "  EXCLUDE" lacks its condition and stops after
  // its 9 characters. The last text is 44 blanks and 16 characters, 60 in all, so its stop at
  // offset 60 is drawn back to 59.
  const Case cases[] = {
      // Line 2 alone is run as the first line; the mark goes on its row.
      {{"", "SORT PCODE Q", "", ""}, 8 + 11, 7},
      {{"SELECT SEX = F", "FOO", "", ""}, 8, 7},
      {{"", "", "SELECT SEX = F", "  EXCLUDE"}, 8 + 9, 9},
      // Just after a full line: its last cell.
      {{std::string(44, ' ') + "SELECT SEX = F &", "", "", ""}, 8 + 59, 6},
  };
  for (const Case& c : cases) {
    set_query_lines(c.lines);
    term.key(key::Down)
        .key(key::Down)
        .key(key::Down)
        .key(key::Down)
        .then([] { EXPECT_EQ(test::text_at(10, 13, 14), "Build data set"); })
        .type("\r")
        .then([this, &c] {
          EXPECT_EQ(attr_at(c.col, c.row), 0xAA) << c.lines[0] << c.lines[1] << c.lines[2];
          // A query that fails to parse builds no data set, so the count stays blank.
          EXPECT_EQ(count_text(), "     ");
        })
        .key(key::Esc);
    run();
  }
}

TEST_F(PlayerListScreenTest, ExportWritesEveryFieldSoACsvReaderGetsItBack) {
  // The sort fixes the order of the rows, which are compared as one text.
  ASSERT_EQ(select_players(std::vector<std::string>{"SORT SURNAME"}).status, 0);
  ASSERT_EQ(export_players(selected_players()), 0);
  const std::string text = file_text(kExportName);
  // Every field is in quotes and a quote inside is doubled. Dates are written day first, so
  // make_date(60, 3, 5) gives 05-03-60. Ids are filled with zeros to seven digits, 42 as 0000042.
  EXPECT_EQ(
      text,
      "Sname,Gname,Sex,Born,Addr1,Addr2,Addr3,State,Pcode,PlayerID\r\n"
      "\"Brown\",\"Lee\",\"F\",\"05-03-60\",\"7 Park Ave\",\"Newtown\",\"\",\"NSW\",\"\",\"\""
      "\r\n"
      "\"O\"\"Neil\",\"Kate, Jr\",\"F\",\"\",\"5 Main Rd, Flat 2\",\"\",\"\",\"NSW\",\"2600\","
      "\"0000042\"\r\n"
      "\"Smith\",\"John\",\"M\",\"01-02-85\",\"1 High St\",\"\",\"\",\"VIC\",\"3053\","
      "\"1234567\"\r\n");
  // The export is written to export.tmp and renamed at the end, so nothing may be left under that
  // name.
  EXPECT_FALSE(std::filesystem::exists("export.tmp"));

  // Read back by Python's csv module, when there is a Python.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  // newline='' leaves the line ends to the csv module. The exit status tells whether the rows
  // match.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open('export.txt',newline='')))\n"
      "want=[['Sname','Gname','Sex','Born','Addr1','Addr2','Addr3','State','Pcode','PlayerID'],"
      "['Brown','Lee','F','05-03-60','7 Park Ave','Newtown','','NSW','',''],"
      "['O\"Neil','Kate, Jr','F','','5 Main Rd, Flat 2','','','NSW','2600','0000042'],"
      "['Smith','John','M','01-02-85','1 High St','','','VIC','3053','1234567']]\n"
      "sys.exit(0 if rows==want else 1)\n";
  // The stream is closed at the end of the statement, so Python finds the whole script.
  std::ofstream("check.py") << script;
  EXPECT_EQ(std::system("python3 check.py"), 0);
}

TEST_F(PlayerListScreenTest, AFailedExportLeavesTheEarlierFileAsItWas) {
  std::ofstream(kExportName) << "earlier";
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  // The faulty file system is put in place after the players are selected, so that the export is
  // what meets the faults.
  FaultyFileSystem fs;
  test::FilesInPlace in_place(fs);
  test::MessageCapture messages;
  // The first write to export.tmp is cut short at 10 bytes, which is reported as a full disk under
  // the name of the final file.
  fs.short_nth(FileOp::kWrite, 1, 10, "export.tmp");
  EXPECT_EQ(export_players(selected_players()), -1);
  EXPECT_EQ(file_text(kExportName), "earlier");
  EXPECT_FALSE(std::filesystem::exists("export.tmp"));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"export.txt: Disk full"});

  // This time the writing succeeds and the rename fails. The temporary file must be removed then
  // too, and the earlier export must survive.
  fs.fail_nth(FileOp::kRename, 1, dos::kAccessDenied);
  EXPECT_EQ(export_players(selected_players()), -1);
  EXPECT_EQ(file_text(kExportName), "earlier");
  EXPECT_FALSE(std::filesystem::exists("export.tmp"));
}

TEST_F(PlayerListScreenTest, EscBeforeTheExportLeavesTheEarlierFile) {
  std::ofstream(kExportName) << "earlier";
  ASSERT_EQ(select_players(std::vector<std::string>{}).status, 0);
  term.type("\x1b");
  term.wait_key(0);
  // Esc before anything is written counts as no failure and changes nothing, unlike Esc midway,
  // which keeps the lines written.
  EXPECT_EQ(export_players(selected_players()), 0);
  EXPECT_EQ(file_text(kExportName), "earlier");
  EXPECT_EQ(status_count(), 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The whole program: the main menu's "Player/Mailing List" opens the screen,
// builds a data set from what is typed, and comes back to the menu.
class PlayerListProgramTest : public test::SessionTest {};

TEST_F(PlayerListProgramTest, TheMainMenuOpensTheScreen) {
  ASSERT_TRUE(data_files_create());
  ASSERT_TRUE(data_files_open());
  for (const char* name : {"Smith", "Jones", "Brown"}) {
    PlayerRecord r;
    set_text(r.sname, name);
    set_text(r.gname, "Pat");
    set_text(r.sex, "M");
    ASSERT_GT(player_add(r), 0);
  }
  // run_kv opens the files itself, so they are closed and the data in memory is reset first; the
  // players must be read back from disk.
  data_files_close();
  data_reset();
  set_query_lines({});
  // The typed SEL is short for SELECT. Jones and Smith come after C and Brown doesn't, which gives
  // the count of 2.
  term.key(key::Right)
      .key(key::Enter)
      .then([] {
        EXPECT_EQ(test::text_at(41, 12, 16), "Records selected");
        EXPECT_EQ(test::text_at(4, 6, 3), "SQL");
      })
      .type("SEL SURNAME > C\r")
      .key(key::Down)
      .key(key::Down)
      .key(key::Down)
      .type("\r")
      .then([] { EXPECT_EQ(test::text_at(33, 12, 5), "    2"); })
      .key(key::Esc)
      .then([] { EXPECT_EQ(test::text_at(8, 1, 10), "Main Menu "); })
      .key(key::End)
      .key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
  EXPECT_EQ(term.pending_checks(), 0);
  // This fixture doesn't clear the query lines, so the test does it to keep them from the next
  // one.
  set_query_lines({});
}

}  // namespace
}  // namespace kv
