/*
 * Builds a complete tree of files beside a symbolic link, then switches the link to it with one
 * rename, so a path looked up through the link leads to the old tree or the new one. begin() makes
 * a numbered folder and has to succeed before put() fills it; publish() moves the link and then
 * clears out the other trees. Files unchanged since the live tree are hard-linked from it instead
 * of written again. A tree that never gets published is removed by the destructor.
 */
#include "platform/site_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kv {

namespace {

std::string base_name(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "a/b/" gives "a", "www" gives "." and "/x" gives "/". The root and "." are their own parents,
// which is where make_dirs stops climbing.
std::string parent_of(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

bool sync_path(const std::string& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The file at path holds exactly these bytes.
bool same_as(const std::string& path, std::string_view bytes) {
  struct stat st;
  // lstat keeps a symbolic link from passing as a regular file, and a different size settles the
  // answer without reading.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) != bytes.size())
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string have(bytes.size(), '\0');
  size_t got = 0;
  while (got < have.size()) {
    const ssize_t n = ::read(fd, have.data() + got, have.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == have.size() && have == bytes;
}

}  // namespace

// A symbolic link is unlinked, not followed. The names are gathered and the folder closed before
// descending, so deep trees don't hold a handle per level. Failures are ignored.
void remove_folder_tree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  if (DIR* d = ::opendir(path.c_str())) {
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    for (const std::string& n : names) remove_folder_tree(path + "/" + n);
  }
  ::rmdir(path.c_str());
}

std::string site_live_tree(const std::string& site) {
  char buf[4096];
  const ssize_t n = ::readlink(site.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

SiteTree::SiteTree(std::string site) : site_(std::move(site)) {
  while (site_.size() > 1 && site_.back() == '/') site_.pop_back();
  trees_ = site_ + ".trees";
}

SiteTree::~SiteTree() {
  if (!published_ && !folder_.empty()) remove_folder_tree(folder_);
}

// The error number is passed in because a clean-up call before this one could change errno.
SiteFault SiteTree::fail(SiteFault f, const std::string& path, int error) {
  why_ = path + ": " + std::strerror(error);
  return f;
}

// Tries the deepest folder first and climbs only when a parent is missing: with just "a" there,
// "a/b/c" fails, "a/b" is made, then "a/b/c". On failure errno holds the reason for the caller.
bool SiteTree::make_dirs(const std::string& dir) {
  const auto made = [&dir] {
    if (::mkdir(dir.c_str(), 0755) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  };
  if (made()) return true;
  if (errno != ENOENT) return false;
  const std::string up = parent_of(dir);
  if (up == dir || !make_dirs(up)) return false;
  return made();
}

SiteFault SiteTree::begin() {
  struct stat st;
  if (::lstat(site_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    why_ = site_ + ": exists and is no symbolic link made by kvpublish; it is left alone";
    return SiteFault::kNotALink;
  }
  if (!make_dirs(trees_)) return fail(SiteFault::kMakeDir, trees_, errno);
  // A fresh name: one past the highest tree there.
  long next = 1;
  if (DIR* d = ::opendir(trees_.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      char* end = nullptr;
      const long n = std::strtol(e->d_name, &end, 10);
      // Only wholly numeric names count: "3", "7" and "9x" give 8.
      if (end != e->d_name && *end == '\0' && n >= next) next = n + 1;
    }
    ::closedir(d);
  }
  name_ = std::to_string(next);
  const std::string live = site_live_tree(site_);
  if (!live.empty() && live.find("..") == std::string::npos) live_ = parent_of(site_) + "/" + live;
  folder_ = trees_ + "/" + name_;
  if (::mkdir(folder_.c_str(), 0755) != 0) {
    const int error = errno;
    // The folder isn't this object's, so the destructor must not remove it.
    folder_.clear();
    return fail(SiteFault::kMakeDir, trees_ + "/" + name_, error);
  }
  return SiteFault::kNone;
}

SiteFault SiteTree::put(std::string_view path, std::string_view bytes) {
  const std::string full = folder_ + "/" + std::string(path);
  const std::string dir = parent_of(full);
  // Successive files of one folder skip the mkdir calls.
  if (dir != last_dir_) {
    if (!make_dirs(dir)) return fail(SiteFault::kMakeDir, dir, errno);
    last_dir_ = dir;
  }
  // A file the live tree holds as it is now is linked, not written again.
  if (!live_.empty() && same_as(live_ + "/" + std::string(path), bytes) &&
      ::link((live_ + "/" + std::string(path)).c_str(), full.c_str()) == 0) {
    bytes_ += static_cast<int64_t>(bytes.size());
    ++files_;
    ++linked_;
    return SiteFault::kNone;
  }
  // Never into an existing file: it may be a link to a live one.
  const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(SiteFault::kWrite, full, errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so it is reported as a full disk.
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return fail(SiteFault::kWrite, full, error);
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) return fail(SiteFault::kWrite, full, errno);
  bytes_ += static_cast<int64_t>(bytes.size());
  ++files_;
  return SiteFault::kNone;
}

SiteFault SiteTree::publish(bool flush) {
  // Asked to, the whole tree reaches the disk before any reader is sent to
  // it: one flush of the file system that holds it (thousands of files take
  // one call rather than one each).
  if (flush) {
    const int fd = ::open(folder_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(SiteFault::kWrite, folder_, errno);
    const bool ok = ::syncfs(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok) return fail(SiteFault::kWrite, folder_, error);
  }

  const std::string target = base_name(trees_) + "/" + name_;
  const std::string fresh = site_ + ".link-" + name_;
  ::unlink(fresh.c_str());
  // symlink cannot replace an existing name but rename can, so the link is made under a spare name
  // first.
  if (::symlink(target.c_str(), fresh.c_str()) != 0) return fail(SiteFault::kSwitch, fresh, errno);
  if (::rename(fresh.c_str(), site_.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh.c_str());
    return fail(SiteFault::kSwitch, site_, error);
  }
  // Set before the clean-up, so the destructor leaves the live tree alone.
  published_ = true;
  // The flush makes the rename itself durable; its failure is ignored since the switch has already
  // happened.
  if (flush) (void)sync_path(parent_of(site_), true);
  // The trees no reader is sent to any more.
  if (DIR* d = ::opendir(trees_.c_str())) {
    std::vector<std::string> old;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != ".." && n != name_) old.push_back(trees_ + "/" + n);
    }
    ::closedir(d);
    // Files hard-linked into the new tree keep their contents, as removal drops only the old name.
    for (const std::string& o : old) remove_folder_tree(o);
  }
  return SiteFault::kNone;
}

}  // namespace kv
