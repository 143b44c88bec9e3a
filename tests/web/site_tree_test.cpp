/*
 * Exercises SiteTree against real temporary folders. A publication runs begin, then put for each
 * file, then publish, and only the last step moves the site's symbolic link to the new tree. The
 * tests follow that link with ordinary file reads and use site_live_tree to see whether it moved.
 * They cover a normal switch, a tree abandoned before publish, several faults, and the sharing of
 * unchanged files between trees.
 */
#include "platform/site_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/session.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing page shows up as a failed
// comparison and not as an exception.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs one full publication of two files and returns the first fault met, without going on to
// later steps. The player page gets the text plus " player", so the two files always differ.
SiteFault publish(const std::string& site, const std::string& text, bool flush = false) {
  SiteTree t(site);
  if (SiteFault f = t.begin(); f != SiteFault::kNone) return f;
  if (SiteFault f = t.put("index.html", text); f != SiteFault::kNone) return f;
  if (SiteFault f = t.put("t01/players/0001.html", text + " player"); f != SiteFault::kNone)
    return f;
  return t.publish(flush);
}

TEST(SiteTree, EachPublishSwitchesTheWholeTreeAndDropsTheOld) {
  test::TempDir dir;
  const std::string site = dir.str() + "/site";
  ASSERT_EQ(publish(site, "one"), SiteFault::kNone);
  EXPECT_TRUE(fs::is_symlink(site));
  EXPECT_EQ(read(site + "/index.html"), "one");
  const std::string first = site_live_tree(site);
  ASSERT_EQ(publish(site, "two", true), SiteFault::kNone);
  EXPECT_EQ(read(site + "/index.html"), "two");
  EXPECT_EQ(read(site + "/t01/players/0001.html"), "two player");
  EXPECT_NE(site_live_tree(site), first);
  // Only the live tree is kept, and the link is relative, so the pair moves.
  int trees = 0;
  // Adds 1 for each folder beside the link; a plain file there would add 0.
  for (const auto& e : fs::directory_iterator(site + ".trees")) trees += e.is_directory();
  EXPECT_EQ(trees, 1);
  EXPECT_EQ(site_live_tree(site).rfind("site.trees/", 0), 0u);
}

TEST(SiteTree, ATreeLeftUnpublishedNeverReachesTheSite) {
  test::TempDir dir;
  const std::string site = dir.str() + "/site";
  ASSERT_EQ(publish(site, "good"), SiteFault::kNone);
  {
    // What a publish killed half-way leaves: a tree that no link names.
    SiteTree t(site);
    // The object goes out of scope without publish, so the link must still name the good tree. The
    // publication after it must also succeed despite what was left behind.
    ASSERT_EQ(t.begin(), SiteFault::kNone);
    ASSERT_EQ(t.put("index.html", "half"), SiteFault::kNone);
  }
  EXPECT_EQ(read(site + "/index.html"), "good");
  ASSERT_EQ(publish(site, "next"), SiteFault::kNone);
  EXPECT_EQ(read(site + "/index.html"), "next");
}

TEST(SiteTree, AFailureLeavesTheLastGoodSiteAndSaysWhy) {
  test::TempDir dir;
  const std::string site = dir.str() + "/site";
  ASSERT_EQ(publish(site, "good"), SiteFault::kNone);
  const std::string live = site_live_tree(site);
  {
    // A file where a folder of the tree must go.
    SiteTree t(site);
    ASSERT_EQ(t.begin(), SiteFault::kNone);
    // Puts a plain file at t01, so the next put cannot make the folder t01 that its path needs.
    ASSERT_EQ(t.put("t01", "a file"), SiteFault::kNone);
    EXPECT_EQ(t.put("t01/index.html", "x"), SiteFault::kMakeDir);
    EXPECT_NE(t.why().find("t01"), std::string::npos) << t.why();
  }
  EXPECT_EQ(site_live_tree(site), live);
  EXPECT_EQ(read(site + "/index.html"), "good");

  // A real folder in the site's place is never replaced.
  const std::string other = dir.str() + "/plain";
  fs::create_directory(other);
  std::ofstream(other + "/keep.html") << "mine";
  SiteTree t(other);
  // The refusal comes from begin, before any file is put, so the folder's own content is
  // untouched.
  EXPECT_EQ(t.begin(), SiteFault::kNotALink);
  EXPECT_NE(t.why().find("no symbolic link"), std::string::npos);
  EXPECT_EQ(read(other + "/keep.html"), "mine");

  // A folder that cannot be written (not for root, who may write anywhere).
  if (geteuid() != 0) {
    const std::string locked = dir.str() + "/locked";
    fs::create_directory(locked);
    // Mode 0500 lets the owner list and enter the folder but not create anything in it, so begin
    // cannot make its folders there.
    chmod(locked.c_str(), 0500);
    SiteTree l(locked + "/site");
    EXPECT_EQ(l.begin(), SiteFault::kMakeDir);
    chmod(locked.c_str(), 0700);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(SiteTree, FilesThatDidNotChangeAreLinkedAndStayWhenTheOldTreeGoes) {
  test::TempDir dir;
  const std::string site = dir.str() + "/site";
  ASSERT_EQ(publish(site, "same"), SiteFault::kNone);
  SiteTree t(site);
  ASSERT_EQ(t.begin(), SiteFault::kNone);
  ASSERT_EQ(t.put("index.html", "same"), SiteFault::kNone);                         // unchanged
  ASSERT_EQ(t.put("t01/players/0001.html", "same player, won"), SiteFault::kNone);  // changed
  ASSERT_EQ(t.put("t01/new.html", "new"), SiteFault::kNone);                        // new
  // A file counts as linked only if its bytes equal those of the live tree at the same path. The
  // player page was "same player" before, so of the three files just index.html qualifies.
  EXPECT_EQ(t.linked(), 1);
  EXPECT_EQ(t.files(), 3);
  ASSERT_EQ(t.publish(), SiteFault::kNone);
  EXPECT_EQ(read(site + "/index.html"), "same");
  EXPECT_EQ(read(site + "/t01/players/0001.html"), "same player, won");
  EXPECT_EQ(read(site + "/t01/new.html"), "new");
  struct stat st;
  ASSERT_EQ(stat((site + "/index.html").c_str(), &st), 0);
  // The shared file had two names while both trees stood, and removing the old tree took one away.
  // The content survives because a hard-linked file lasts until its last name goes. A count of 2
  // would mean the old tree was still there.
  EXPECT_EQ(st.st_nlink, 1u);  // the old tree, which shared it, is gone
}

}  // namespace
}  // namespace kv
