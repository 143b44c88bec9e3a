// A folder of generated files published whole: the files are written into
// a new folder beside the published one, and one symbolic link is switched
// to it with rename(2), so a reader sees the old tree or the new one and
// never a mixture. The link names the tree by a name relative to the
// link's own folder, so the pair can be moved together.
//
// Layout, for a published path SITE:
//   SITE            a symbolic link to SITE.trees/<n>
//   SITE.trees/<n>  the trees; the one the link names is the live one
//
// A file the live tree already holds with the same bytes is hard-linked into
// the new tree rather than written again, so a publish after a small change
// writes little; no file of a tree is ever written after it is made.
//
// Failures are values: each call answers a SiteFault, and the text beside
// it names the path and the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class SiteFault {
  kNone,
  kNotALink,  // SITE exists and is no symbolic link: it is left alone
  kMakeDir,   // a folder could not be made
  kWrite,     // a file could not be written or flushed
  kSwitch,    // the new link could not be made or renamed into place
};

// One tree being written. Begin it, put the files, then publish it; a tree
// dropped before publish_tree (or a failed one) is removed again.
class SiteTree {
 public:
  explicit SiteTree(std::string site);
  ~SiteTree();
  SiteTree(const SiteTree&) = delete;
  SiteTree& operator=(const SiteTree&) = delete;

  // Makes the new tree's folder beside the live one.
  [[nodiscard]] SiteFault begin();
  // Writes one file of the tree; path is relative ("t01/index.html") and
  // made by the program, never from stored text. Folders are made as
  // needed.
  [[nodiscard]] SiteFault put(std::string_view path, std::string_view bytes);
  // Switches the link to the new tree; the trees no longer named are
  // removed afterwards. Readers see the whole new tree at once either way;
  // with flush, every file is on the disk before the switch, so the tree
  // also survives a power cut whole (a tree made again from the data folder
  // serves as well: the site is derived, the data folder is what is kept).
  [[nodiscard]] SiteFault publish(bool flush = false);

  // Why the last call failed: the path and the system's reason.
  const std::string& why() const { return why_; }
  // The new tree's folder (after begin).
  const std::string& folder() const { return folder_; }
  // Bytes and files put so far.
  int64_t bytes() const { return bytes_; }
  int files() const { return files_; }
  // Of those, the files the live tree held alike, linked rather than written.
  int linked() const { return linked_; }

 private:
  SiteFault fail(SiteFault f, const std::string& path, int error);
  [[nodiscard]] bool make_dirs(const std::string& dir);

  std::string site_;
  std::string trees_;
  std::string name_;
  std::string folder_;
  std::string why_;
  std::string last_dir_;  // the folder the last file went into, made already
  std::string live_;      // the live tree's folder, whose unchanged files are linked
  int linked_ = 0;
  bool published_ = false;
  int64_t bytes_ = 0;
  int files_ = 0;
};

// The tree the link of site names now, relative to the link's folder
// ("SITE.trees/3"); empty when there is no link.
std::string site_live_tree(const std::string& site);

// Removes a folder and everything in it (no link is followed).
void remove_folder_tree(const std::string& path);

}  // namespace kv
