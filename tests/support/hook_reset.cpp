// Every test starts without the program's retry question: a screen test
// installs the program's set-up (reset_program_state), whose retry asks on
// the screen and leaves the program at its critical-error prompt, and a
// data test that fails a commit after it in the same run must see the
// failure come back instead. A fixture that wants the question installs it
// again in its SetUp, which runs after this; so with the commit hook.
#include <gtest/gtest.h>

#include "platform/journal.h"

namespace kv::test {
namespace {

class HookReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    set_change_retry(nullptr);
    // Nor with the history's commit hook a program set-up left behind: it
    // would add its own file to every change of a journal test after it.
    set_commit_hook(nullptr);
  }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HookReset);
  return true;
}();

}  // namespace
}  // namespace kv::test
