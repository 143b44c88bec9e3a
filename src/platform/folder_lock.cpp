#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Why a name that is not a plain file cannot be the lock file.
std::string not_plain(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link, not a plain file";
  if (S_ISDIR(st.st_mode)) return "is a folder, not a plain file";
  if (S_ISFIFO(st.st_mode)) return "is a pipe, not a plain file";
  return "is not a plain file";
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
  // The lock file is a plain file of the folder's own: never followed
  // through a link (whose target would get the process id), never waited
  // on (a pipe), never a folder or a name shared with another file.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    lock.name = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      lock.reason = not_plain(st);
    } else {
      lock.reason = std::strerror(err);
    }
    return lock;
  }
  struct stat st;
  std::string refusal;
  if (::fstat(fd, &st) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = not_plain(st);
  } else if (st.st_nlink > 1) {
    refusal = "has another name too (a hard link), not a lock file of its own";
  }
  if (!refusal.empty()) {
    lock.name = path;
    lock.reason = refusal;
    ::close(fd);
    return lock;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) static_cast<void>(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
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
