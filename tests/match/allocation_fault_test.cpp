// One allocation with each of its writes failing in turn: the matches stored
// before it stay stored, and the folder is sound, with the allocation in it
// whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/draw_node.h"
#include "match/allocation_session.h"
#include "platform/fault_files.h"
#include "platform/journal.h"

namespace kv {
namespace {

using test::draw_bytes;

DrawNode node_at(const std::vector<uint8_t>& draw, int index) {
  return draw_node_decode(
      ConstBytes(draw).subspan(size_t(index) * kDrawNodeSize).first<kDrawNodeSize>());
}

class AllocationFaultTest : public test::AllocationSession {
 protected:
  AllocationFaultTest() {
    add_event(1, 8, "Open Singles");
    EXPECT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
    close_files();
    check_data_at_end = false;
  }
  ~AllocationFaultTest() override { set_files(nullptr); }

  // Copies the data files of the folder to or from a keeping place.
  void keep(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(from)) {
      if (e.path().filename() == kept_.filename()) continue;
      std::filesystem::copy(e.path(), to / e.path().filename(),
                            std::filesystem::copy_options::recursive);
    }
  }
  void restore() {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename() != kept_.filename()) std::filesystem::remove_all(e.path());
    for (const auto& e : std::filesystem::directory_iterator(kept_))
      std::filesystem::copy(e.path(), dir.path() / e.path().filename(),
                            std::filesystem::copy_options::recursive);
  }

  std::filesystem::path kept_ = dir.path() / "kept";
  FaultyFileSystem fs;
};

TEST_F(AllocationFaultTest, EveryWriteOfAnAllocationFailingInTurn) {
  // Match 7 is stored at venue 2 before the faults begin.
  open_allocation();
  keys.type("1\r7\r2\r0900\r1\r").key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  ASSERT_EQ(run_kv(), 0);
  ASSERT_EQ(node_at(draw_bytes(1), 3).venue, 2);
  keep(dir.path(), kept_);

  set_files(&fs);
  int hit = 0;
  for (int n = 1; n < 40; ++n) {
    restore();
    fs.clear();
    // A terminal of its own for each run: a reported failure takes keys of
    // the script, and whatever is left of it goes with the run.
    test::RecordingTerminal run{clock};
    set_host(Host{&run, &clock, &random});
    // Match 6 goes to venue 5; the nth write from the Esc that stores it
    // fails. Then the keys run out and the program shuts down in order.
    run.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc).key(key::Home);
    for (int i = 0; i < 5; ++i) run.key(key::Down);
    run.key(key::Enter).type("1\r6\r5\r");
    run.then([this, n] { fs.fail_nth(FileOp::kWrite, n, 29); });
    run.key(key::Esc);
    run_kv();
    set_host(Host{&keys, &clock, &random});
    const bool failed = fs.pending() == 0;
    fs.clear();

    const auto d = draw_bytes(1);
    EXPECT_EQ(node_at(d, 3).venue, 2) << "write " << n << ": match 7 lost";
    const int venue6 = node_at(d, 4).venue;
    EXPECT_TRUE(venue6 == 0 || venue6 == 5) << "write " << n;
    // The allocation is one change: whole or not at all, the files sound.
    for (const std::string& line : test::data_folder_problems(dir.path()))
      ADD_FAILURE() << "write " << n << ": " << line;
    if (!failed) {
      // The allocation needed fewer writes: it went through whole.
      EXPECT_EQ(venue6, 5);
      EXPECT_TRUE(test::data_folder_problems(dir.path()).empty());
      break;
    }
    ++hit;
  }
  EXPECT_GE(hit, 4);
}

// A write fault while the allocation is stored asks the critical-error
// question: Retry stores the whole allocation, Fail leaves it out and says so.
TEST_F(AllocationFaultTest, AWriteFaultAsksAndRetryStoresTheWholeAllocation) {
  keep(dir.path(), kept_);
  set_files(&fs);
  for (const char answer : {'R', 'F'}) {
    SCOPED_TRACE(answer);
    restore();
    fs.clear();
    set_change_retry(nullptr);  // the program's own question
    test::RecordingTerminal run{clock};
    set_host(Host{&run, &clock, &random});
    run.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc).key(key::Home);
    for (int i = 0; i < 5; ++i) run.key(key::Down);
    run.key(key::Enter).type("1\r6\r5\r");
    run.then([this] { fs.fail_nth(FileOp::kWrite, 1, dos::kWriteFault); });
    run.key(key::Esc);
    run.then([&run] {
      EXPECT_TRUE(test::screen_contains("Abort to DOS or Retry/Fail (A/R/F) ?"))
          << test::screen_dump();
      EXPECT_TRUE(test::screen_contains("Write fault")) << test::screen_dump();
      // On the terminal too, not only in the cells: the answer is typed to
      // what is shown.
      EXPECT_TRUE(test::presented_contains(run, "Abort to DOS or Retry/Fail (A/R/F) ?"))
          << test::presented_dump(run);
    });
    run.key(answer);
    run_kv();
    set_host(Host{&keys, &clock, &random});
    EXPECT_EQ(fs.pending(), 0);
    fs.clear();
    EXPECT_EQ(node_at(draw_bytes(1), 4).venue, answer == 'R' ? 5 : 0);
    for (const std::string& line : test::data_folder_problems(dir.path())) ADD_FAILURE() << line;
  }
}

}  // namespace
}  // namespace kv
