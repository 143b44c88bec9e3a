// The critical-error question is on the terminal before the program waits
// for its answer: the user answers what is shown, not blind.
#include "print/critical_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/keys.h"
#include "print/printer.h"
#include "support/fake_printer.h"
#include "support/session.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {
namespace {

class CriticalErrorTest : public test::HeadlessTest {};

TEST_F(CriticalErrorTest, TheQuestionIsPresentedBeforeTheAnswerIsTaken) {
  struct Case {
    const char* name;
    int flags;
    std::string question;
    std::string keys;  // typed once the question is seen
    CriticalAction answer;
    long taken;
  };
  const Case cases[] = {
      {"retry or fail, R", kCriticalAllowFail | kCriticalAllowRetry,
       "Abort to DOS or Retry/Fail (A/R/F) ?", "r", CriticalAction::kRetry, 1},
      {"retry or fail, F", kCriticalAllowFail | kCriticalAllowRetry,
       "Abort to DOS or Retry/Fail (A/R/F) ?", "xf", CriticalAction::kFail, 2},
      {"retry only ignores F", kCriticalAllowRetry, "Abort to DOS or Retry (A/R) ?", "fr",
       CriticalAction::kRetry, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessTerminal run{clock};
    set_host(Host{&run, &clock, &random});
    bool seen = false;
    run.then([&] {
      seen = true;
      EXPECT_TRUE(test::presented_contains(run, c.question)) << test::presented_dump(run);
      EXPECT_TRUE(test::presented_contains(run, "Write fault")) << test::presented_dump(run);
    });
    run.type(c.keys);
    EXPECT_EQ(critical_error_handler(c.flags, dos::kWriteFault), c.answer);
    EXPECT_TRUE(seen);
    EXPECT_EQ(run.keys_taken(), c.taken);
    EXPECT_EQ(window_depth(), 0);
    set_host(Host{&term, &clock, &random});
  }
}

// A confirmation answered just before: its box is gone from the terminal
// when the question stands, so the user does not answer the old box.
TEST_F(CriticalErrorTest, AQuestionAfterAConfirmationReplacesItOnTheTerminal) {
  term.type("y");
  term.then([this] {
    EXPECT_TRUE(test::presented_contains(term, "Abort to DOS or Retry/Fail (A/R/F) ?"))
        << test::presented_dump(term);
    EXPECT_FALSE(test::presented_contains(term, "Delete record (Y/N) ?"))
        << test::presented_dump(term);
  });
  term.type("f");
  ASSERT_EQ(ask("Delete record (Y/N) ?", "YN"), 0);
  EXPECT_EQ(critical_error_handler(kCriticalAllowFail | kCriticalAllowRetry, dos::kWriteFault),
            CriticalAction::kFail);
  EXPECT_EQ(term.keys_taken(), 2);
}

// A printer job waits for Space with its prompt on the terminal.
TEST_F(CriticalErrorTest, APrinterWaitsForSpaceWithItsPromptShown) {
  test::FakePrinterLog log;
  term.then([this] {
    EXPECT_TRUE(test::presented_contains(term, "LPT1")) << test::presented_dump(term);
    EXPECT_TRUE(test::presented_contains(term, "Press Space to start printing"))
        << test::presented_dump(term);
  });
  term.type(" ");
  ASSERT_EQ(
      printer_start_on(std::make_unique<test::FakePrinter>(log), "LPT1", PrinterLineEnds::kPrinter),
      0);
  EXPECT_TRUE(printer_stop(0));
}

}  // namespace
}  // namespace kv
