/*
 * Takes and gives up an exclusive flock on the lock file, and keeps its descriptor in one
 * process-wide variable, because closing it would drop the lock. Taking it runs from a write check
 * on the folder through opening the file and a non-blocking flock to writing the process id. The
 * id is written only once the lock is won, so a refused process never wipes the holder's.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace kv {

namespace {

int g_lock_fd = -1;

// Reads from offset 0 and leaves the last byte of the zeroed buffer alone, so the text stays
// terminated: "4711\n" gives 4711, an empty file 0.
long read_holder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 ? pid : 0;
}

}  // namespace

FolderLock lock_folder(const std::string& folder) {
  FolderLock lock;
  const std::string dir = folder.empty() ? "." : folder;
  if (g_lock_fd >= 0) {
    lock.result = LockResult::kLocked;
    return lock;
  }
  // The journal and every data file are written here.
  if (::access(dir.c_str(), W_OK) != 0) {
    lock.name = "Data folder " + dir;
    lock.reason = std::strerror(errno);
    return lock;
  }
  const std::string path = join_path(dir, kLockName);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    lock.name = path;
    lock.reason = std::strerror(errno);
    return lock;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // Saved first, because the calls below may change errno.
    const int err = errno;
    if (err == EWOULDBLOCK) {
      lock.result = LockResult::kBusy;
      lock.holder = read_holder(fd);
    } else {
      lock.name = path;
      lock.reason = std::strerror(err);
    }
    ::close(fd);
    return lock;
  }
  char text[32];
  const int len = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
  // The id is a courtesy for a refused program; failing to write it is no
  // reason to refuse this one.
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t written = ::pwrite(fd, text, static_cast<size_t>(len), 0);
    (void)written;
  }
  g_lock_fd = fd;
  lock.result = LockResult::kLocked;
  return lock;
}

void unlock_folder() {
  if (g_lock_fd < 0) return;
  ::flock(g_lock_fd, LOCK_UN);
  ::close(g_lock_fd);
  g_lock_fd = -1;
}

}  // namespace kv
