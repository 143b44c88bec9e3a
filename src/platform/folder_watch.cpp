/*
 * Counts changes in one folder and chosen folders inside it through a single inotify descriptor.
 * start opens the descriptor and watches the folder, then rescan adds the chosen subfolders, which
 * need watches of their own because inotify does not look below a folder. wait empties the queue,
 * adds the events to the running counter, and calls rescan so that a folder made meanwhile is
 * watched too.
 */
#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv {

namespace {

constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

}  // namespace

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::start(const std::string& dir, std::vector<std::string> subfolders) {
  dir_ = dir;
  subfolders_ = std::move(subfolders);
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    why_ = std::string("inotify: ") + std::strerror(errno);
    return false;
  }
  if (::inotify_add_watch(fd_, dir.c_str(), kEvents) < 0) {
    why_ = dir + ": " + std::strerror(errno);
    return false;
  }
  rescan();
  return true;
}

void FolderWatch::rescan() {
  for (const std::string& name : subfolders_) {
    if (std::find(watched_names_.begin(), watched_names_.end(), name) != watched_names_.end())
      continue;
    const std::string path = dir_ + "/" + name;
    struct stat st;
    // A missing subfolder is no error: it is skipped and tried again at the next rescan.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const int wd = ::inotify_add_watch(fd_, path.c_str(), kEvents);
    if (wd < 0) continue;
    watched_.push_back(wd);
    watched_names_.push_back(name);
  }
}

int FolderWatch::wait(int timeout_ms) {
  if (fd_ < 0) return -1;
  pollfd p{fd_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeout_ms);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  int taken = 0;
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    // The descriptor is non-blocking, so the read fails once the queue is empty, which ends the
    // loop.
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      ++taken;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  changes_ += static_cast<uint64_t>(taken);
  // A tournament folder made meanwhile is watched from now on.
  if (taken > 0) rescan();
  return taken;
}

}  // namespace kv
