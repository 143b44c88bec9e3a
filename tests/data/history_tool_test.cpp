// kvcheck's history commands: the listing newest first with the undone
// marked, the question on a terminal, --yes in a script, and the refusals.
#include "data/history_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "data/app_error.h"
#include "platform/history.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

// Calls kvhistory_main in process on the fixture's data folder and checks its exit status, its
// output and, for undo and redo, the bytes of T01/E01.DTA. SetUp enters Adams and then Brown in
// one event, so Brown's entry is the newest change and the first an undo takes. Typed answers come
// from a string stream, so no test waits for a keyboard.
class HistoryTool : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    add_player("Adams", "F");
    add_player("Brown", "F");
    add_event(1, "S", "F");
    ASSERT_EQ(event_add_entry(1, 1, 0), AppError::kOk);
    ASSERT_EQ(event_add_entry(1, 2, 0), AppError::kOk);
  }

  struct Run {
    int status = 0;
    std::string out;
    std::string err;
  };
  // The folder goes last, after the options; args is taken by value so that it can be appended
  // here.
  Run run(std::vector<std::string> args, const std::string& typed = "", bool terminal = false) {
    args.push_back(dir_.str());
    std::istringstream in(typed);
    std::ostringstream out, err;
    Run r;
    r.status = kvhistory_main(args, {in, out, err, terminal});
    r.out = out.str();
    r.err = err.str();
    return r;
  }
};

TEST_F(HistoryTool, ListsNewestFirstAndMarksWhatWasUndone) {
  std::string line, reason;
  // Undone by a direct call, so the listing is tested apart from the --undo command.
  ASSERT_EQ(history_undo(dir_.str(), line, reason), UndoResult::kDone);
  const Run r = run({"--history"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_GE(got.size(), 3u);
  EXPECT_TRUE(got[0].ends_with("  Entry: Brown Pat in Event  (undone)")) << got[0];
  EXPECT_TRUE(got[1].ends_with("  Entry: Adams Pat in Event")) << got[1];
  // 01-01-1999 00:00 UTC from the fixture's clock.
  EXPECT_TRUE(got[0].starts_with("1999-01-01 00:00")) << got[0];
  EXPECT_NE(r.out.find("changes kept"), std::string::npos);
}

TEST_F(HistoryTool, AsksOnATerminalAndTakesYesInAScript) {
  // Taken with both entries in place: a declined or refused undo must leave these bytes, and a
  // redo must bring them back exactly.
  const std::vector<uint8_t> before_no = bytes_of("T01/E01.DTA");
  Run r = run({"--undo"}, "n\n", true);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("last change: Entry: Brown Pat in Event"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Undo it (Y/N) ?"), std::string::npos) << r.out;
  EXPECT_EQ(bytes_of("T01/E01.DTA"), before_no);
  // Status 2 here, against 1 for the "n" above: the question could not be put at all.
  r = run({"--undo"});  // no terminal, no --yes
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("give --yes"), std::string::npos) << r.err;
  EXPECT_EQ(bytes_of("T01/E01.DTA"), before_no);
  r = run({"--undo"}, "y\n", true);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("undone: Entry: Brown Pat in Event"), std::string::npos) << r.out;
  EXPECT_NE(bytes_of("T01/E01.DTA"), before_no);
  r = run({"--redo", "--yes"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(bytes_of("T01/E01.DTA"), before_no);
  // The one undone change was redone just above, so none is left.
  r = run({"--redo", "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("nothing to redo"), std::string::npos) << r.out;
}

TEST_F(HistoryTool, RefusesAnUndoOverFilesChangedSinceAndWrongArguments) {
  std::vector<uint8_t> e = bytes_of("T01/E01.DTA");
  // Flipping one bit makes the byte differ whatever it held.
  e.back() ^= 0x01;  // the last entry's byte, outside kv
  write_bytes("T01/E01.DTA", e);
  Run r = run({"--undo", "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("refused: T01/E01.DTA has changed since"), std::string::npos) << r.out;
  // Compared with the altered bytes, so the refusal must also keep the outside edit.
  EXPECT_EQ(bytes_of("T01/E01.DTA"), e);
  EXPECT_EQ(run({"--history", "--yes"}).status, 2);
  EXPECT_EQ(run({"--undo", "--redo"}).status, 2);
  EXPECT_EQ(run({"--history", "--bogus"}).status, 2);
  std::istringstream in;
  std::ostringstream out, err;
  // Called directly because run would append the fixture's own folder after this one.
  EXPECT_EQ(kvhistory_main({"--history", dir_.str() + "/none"}, {in, out, err, false}), 2);
}

}  // namespace
}  // namespace kv
