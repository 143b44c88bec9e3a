#include "platform/cups_queues.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/session.h"

namespace kv {
namespace {

// The real spooler source pointed at a socket where no spooler listens:
// no queues, a job that cannot be opened, and a device that says why.
TEST(CupsQueues, WithoutASpoolerThereAreNoQueuesAndJobsFail) {
  test::TempDir dir;
  const auto queues = make_cups_queues((dir.path() / "no-spooler.sock").string());
  EXPECT_TRUE(queues->list().empty());
  const QueueOpen opened = queues->open("office");
  EXPECT_EQ(opened.job, nullptr);
  EXPECT_FALSE(opened.error.empty());

  QueuePrinter printer(*queues, "office");
  const uint8_t bytes[] = {'a', '\r', '\n'};
  EXPECT_EQ(printer.put(bytes, sizeof bytes, 0), PutResult::kSent);  // kept until the end
  EXPECT_EQ(printer.status(), 0);
  EXPECT_FALSE(printer.finish(false));
  EXPECT_EQ(printer.last_error(), dos::kWriteFault);
  EXPECT_FALSE(printer.error_text().empty());
  EXPECT_TRUE(printer.finish(true));
}

}  // namespace
}  // namespace kv
