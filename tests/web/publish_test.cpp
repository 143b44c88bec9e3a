/*
 * Drives the kvpublish command in-process through kvpublish_main and judges it by exit status,
 * printed text and the site left on disk. One test feeds it a table of argument lists. The other
 * publishes a sample folder once, then makes two later runs fail and compares site_live_tree with
 * the value taken after the good run.
 */
#include "web/publish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/site_tree.h"
#include "shell/demo_data.h"
#include "support/sample.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Both streams go into local buffers, and a caller that passes null for either simply does not get
// that text. The status comes back unchanged.
int run(const std::vector<std::string>& args, std::string* out_text = nullptr,
        std::string* err_text = nullptr) {
  std::ostringstream out, err;
  const int status = kvpublish_main(args, out, err);
  if (out_text) *out_text = out.str();
  if (err_text) *err_text = err.str();
  return status;
}

TEST(Kvpublish, ArgumentsAndExitStatus) {
  test::ProgramStateGuard clean;
  test::TempDir dir;
  // Status 2 covers bad arguments as well as a source folder without TOURN.DTA. The number 17 is
  // just past the range 1-16, and "x" is no number at all, yet both must give the same message.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{"--help"}, 0, "Usage: kvpublish"},
      {{dir.str()}, 2, "-o SITE is required"},
      {{dir.str(), "-o", dir.str() + "/s", "-t", "17"}, 2, "tournament number 1-16"},
      {{dir.str(), "-o", dir.str() + "/s", "-t", "x"}, 2, "tournament number 1-16"},
      {{dir.str(), "-o", dir.str() + "/s", "--bogus"}, 2, "unexpected argument \"--bogus\""},
      {{dir.str(), dir.str(), "-o", dir.str() + "/s"}, 2, "unexpected argument"},
      {{dir.str() + "/none", "-o", dir.str() + "/s"}, 2, "TOURN.DTA: missing"},
  };
  for (const auto& c : cases) {
    std::string out, err;
    EXPECT_EQ(run(c.args, &out, &err), c.status) << c.args.back();
    // The two outputs are joined because the help text and the errors need not come on the same
    // stream.
    EXPECT_NE((out + err).find(c.said), std::string::npos) << out << err;
  }
}

TEST(Kvpublish, PublishesTheFolderAndKeepsTheLastSiteOnAFailure) {
  test::ProgramStateGuard clean;
  test::TestClock clock{1767225600};
  test::TempDir dir;
  fs::create_directory(dir.path() / "data");
  ASSERT_TRUE(test::make_sample(dir.str() + "/data").ok);
  const std::string site = dir.str() + "/site";
  std::string out, err;
  ASSERT_EQ(run({dir.str() + "/data", "-o", site}, &out, &err), 0) << err;
  EXPECT_NE(out.find("files"), std::string::npos);
  EXPECT_TRUE(fs::exists(site + "/t01/index.html"));
  // Kept as the reference: a failed run must leave this value exactly as it is, so no new tree may
  // have gone live.
  const std::string live = site_live_tree(site);
  // A tournament the folder does not hold: nothing is published.
  EXPECT_EQ(run({dir.str() + "/data", "-o", site, "-t", "5"}, &out, &err), 1);
  EXPECT_NE(err.find("tournament 5"), std::string::npos) << err;
  EXPECT_NE(err.find("left as it was"), std::string::npos) << err;
  EXPECT_EQ(site_live_tree(site), live);
  // A damaged event file: the last good site stays, and the file is named.
  { std::ofstream(dir.str() + "/data/T01/E02.DTA", std::ios::binary | std::ios::trunc) << "short"; }
  EXPECT_EQ(run({dir.str() + "/data", "-o", site}, &out, &err), 1);
  EXPECT_NE(err.find("T01/E02.DTA"), std::string::npos) << err;
  EXPECT_EQ(site_live_tree(site), live);
  EXPECT_TRUE(fs::exists(site + "/t01/index.html"));
}

}  // namespace
}  // namespace kv
