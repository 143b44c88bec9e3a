// The history's bounds: a damaged entry is dropped with those after it and
// the data files are left alone; the file stays within its limit, the
// oldest changes going first; a change too large to keep stops the undo.
#include <gtest/gtest.h>

#include <sstream>

#include "data/app_error.h"
#include "data/change.h"
#include "data/history_tool.h"
#include "platform/history.h"
#include "support/kill_files.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

class HistoryBounds : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    add_event(1, "S", "F");
  }
  void TearDown() override { set_history_limit_for_tests(0); }

  HistoryList read() {
    HistoryList h;
    EXPECT_TRUE(history_read(dir_.str(), h));
    return h;
  }
};

TEST_F(HistoryBounds, ADamagedEntryIsDroppedWithThoseAfterItAndTheDataStays) {
  for (const char* s : {"Adams", "Brown", "Clark"}) add_player(s, "F");
  HistoryList whole = read();
  ASSERT_FALSE(whole.damaged);
  const size_t count = whole.entries.size();
  ASSERT_GE(count, 4u);
  // A byte inside the entry of "Brown", the second last but one.
  std::vector<uint8_t> hst = bytes_of(kHistoryName);
  const size_t brown = count - 2;
  size_t at = kHistoryHeadSize;
  for (size_t i = 0; i < brown; ++i) at += test::TournFixture::u32(hst, at);
  hst[at + 30] ^= 0x40;
  write_bytes(kHistoryName, hst);
  test::reset_data_modules();  // as at a start
  ASSERT_TRUE(data_files_open());
  make_current(1);
  const auto data = test::folder_image(dir_.path());

  HistoryList h = read();
  EXPECT_TRUE(h.damaged);
  ASSERT_EQ(h.entries.size(), brown);
  EXPECT_EQ(h.entries.back().line, whole.entries[brown - 1].line);
  // kvcheck --history says so, and changes nothing.
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(kvhistory_main({"--history", dir_.str()}, {in, out, err, false}), 1);
  EXPECT_NE(out.str().find("KV.HST: damaged"), std::string::npos) << out.str();
  EXPECT_EQ(test::folder_image(dir_.path()), data);
  // An undo works from the last sound change: Clark's entry went with the
  // damaged one, so the undo takes back the player before Brown.
  std::string line, reason;
  EXPECT_EQ(history_next_undo(dir_.str()), whole.entries[brown - 1].line);

  // The next change drops the damage and says so once; its own entry is kept.
  messages_.texts.clear();
  add_player("Dunn", "F");
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_EQ(messages_.texts[0], "KV.HST: damaged changes were dropped from the history of changes");
  add_player("Evans", "F");
  EXPECT_EQ(messages_.texts.size(), 1u);
  ASSERT_EQ(history_undo(dir_.str(), line, reason), UndoResult::kDone) << reason;
  h = read();
  EXPECT_FALSE(h.damaged);
  ASSERT_EQ(h.entries.size(), brown + 2);
  EXPECT_EQ(h.entries[brown].line, "Player added: Dunn Pat");
  ASSERT_EQ(history_undo(dir_.str(), line, reason), UndoResult::kDone) << reason;
  EXPECT_EQ(line, "Player added: Dunn Pat");
}

TEST_F(HistoryBounds, StaysWithinItsLimitDroppingTheOldestFirst) {
  constexpr int64_t kLimit = 6000;
  set_history_limit_for_tests(kLimit);
  std::vector<std::string> added;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "P" + std::to_string(100 + i);
    add_player(name.c_str(), "M");
    added.push_back("Player added: " + name + " Pat");
    EXPECT_LE(size_of(kHistoryName), kLimit) << "after " << name;
  }
  const HistoryList h = read();
  ASSERT_GE(h.entries.size(), 5u);
  EXPECT_LT(h.entries.size(), added.size());
  // The newest are kept, in order, and the oldest went.
  for (size_t i = 0; i < h.entries.size(); ++i)
    EXPECT_EQ(h.entries[i].line, added[added.size() - h.entries.size() + i]);
}

TEST_F(HistoryBounds, AnUndoStopsAtAChangeTooLargeToKeep) {
  add_player("Adams", "F");
  set_history_limit_for_tests(600);  // a player's record and index are more than half of it
  add_player("Brown", "F");
  set_history_limit_for_tests(0);
  add_event(2, "S", "M");
  const HistoryList h = read();
  ASSERT_GE(h.entries.size(), 2u);
  EXPECT_FALSE(h.entries[h.entries.size() - 2].kept);
  EXPECT_EQ(h.entries[h.entries.size() - 2].line, "Player added: Brown Pat");
  std::string line, reason;
  ASSERT_EQ(data_undo(line, reason), UndoResult::kDone) << reason;
  EXPECT_EQ(line, "Event added: Event");
  EXPECT_EQ(data_undo(line, reason), UndoResult::kNotKept);
  EXPECT_EQ(line, "Player added: Brown Pat");
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(kvhistory_main({"--undo", "--yes", dir_.str()}, {in, out, err, false}), 1);
  EXPECT_NE(out.str().find("too large to undo"), std::string::npos) << out.str();
  std::ostringstream listing;
  EXPECT_EQ(kvhistory_main({"--history", dir_.str()}, {in, listing, err, false}), 0);
  EXPECT_NE(listing.str().find("Brown Pat  (too large to undo)"), std::string::npos)
      << listing.str();
}

// Start-up and the choice of a tournament never open the history; the
// first change does.
TEST_F(HistoryBounds, StartDoesNotReadTheHistory) {
  add_player("Adams", "F");
  ASSERT_TRUE(exists(kHistoryName));
  test::reset_data_modules();
  fs_.clear();
  fs_.fail_nth(FileOp::kOpen, 1, dos::kAccessDenied, kHistoryName);
  ASSERT_TRUE(data_files_open());
  make_current(1);
  EXPECT_EQ(fs_.pending(), 1) << "the start opened KV.HST";
  messages_.texts.clear();
  fs_.clear();
  add_player("Brown", "F");
  EXPECT_TRUE(messages_.texts.empty());
  EXPECT_EQ(read().entries.back().line, "Player added: Brown Pat");
}

}  // namespace
}  // namespace kv
