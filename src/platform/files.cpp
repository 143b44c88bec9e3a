/*
 * Carries out the file calls on a POSIX host, with plain descriptors as handles, and turns errno
 * into DOS codes. The code of a failure is kept in last_, which a later success does not clear.
 * Calls that make, remove or rename a name also flush the parent directory through a replaceable
 * function, so they can fail after the change itself was made. files() answers the journal's file
 * system, while base_files() answers the one set_files put in place, the host's own by default.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/journal.h"

namespace kv {

namespace {

// Declared ahead because the class below calls it, while the pointer it reads is defined after the
// class.
DirectorySync directory_sync();

// The directory a path's name lies in: "." for a bare name.
std::string parent_of(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the slash is at 0, and substr would give an empty name, which cannot be opened.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool is_dir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the directory part of path exists (or there is none).
bool parent_exists(const std::string& path) {
  // Only the text before the last slash is tested: "a/b" asks for "a". A bare name or one directly
  // under the root counts as having a parent.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  struct stat st;
  return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// err is a copy because parent_exists makes a system call that can change errno. Outside kMakeDir,
// ENOENT on "a/b" gives 3 when "a" is missing and 2 when it is there; the empty path some callers
// pass gives 2.
int dos_code(int err, FileOp op, const std::string& path) {
  switch (err) {
    case ENOENT:
      if (op == FileOp::kMakeDir) return dos::kPathNotFound;
      return parent_exists(path) ? dos::kFileNotFound : dos::kPathNotFound;
    case ENOTDIR:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOMEM:
      return dos::kInsufficientMemory;
    case EEXIST:
      return dos::kFileExists;
    case EROFS:
      return dos::kWriteProtected;
    // kDiskFull is 0, so a last error of 0 does not prove success; callers must go by the result.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskFull;
    case EIO:
      return op == FileOp::kWrite  ? dos::kWriteFault
             : op == FileOp::kRead ? dos::kReadFault
                                   : dos::kGeneralFailure;
    case EINVAL:
      return op == FileOp::kSeek ? dos::kSeekError : dos::kInvalidParameter;
    default:
      return dos::kGeneralFailure;
  }
}

class PosixFileSystem final : public FileSystem {
 public:
  FileHandle open_read(const std::string& path) override {
    return open_with(path, O_RDONLY, FileOp::kOpen);
  }
  FileHandle open_rw(const std::string& path) override {
    return open_with(path, O_RDWR, FileOp::kOpen);
  }
  // The new name is flushed with its directory before the call answers.
  // When that fails the call fails, and a file the call made is taken away
  // again, so it leaves no empty file behind.
  FileHandle create(const std::string& path) override {
    struct stat st;
    // Noted before the open, since afterwards a new file and a truncated old one look alike. An
    // old file stays in place when the flush fails, though already emptied.
    const bool existed = ::stat(path.c_str(), &st) == 0;
    const FileHandle h = open_with(path, O_RDWR | O_CREAT | O_TRUNC, FileOp::kCreate);
    if (h == kNoFile || sync_parent(path, FileOp::kCreate)) return h;
    ::close(h);
    if (!existed) ::unlink(path.c_str());
    return kNoFile;
  }
  FileHandle create_new(const std::string& path) override {
    // O_EXCL proves the file is new, so a failed flush can remove it without the check that create
    // makes.
    const FileHandle h = open_with(path, O_RDWR | O_CREAT | O_EXCL, FileOp::kCreateNew);
    if (h == kNoFile || sync_parent(path, FileOp::kCreateNew)) return h;
    ::close(h);
    ::unlink(path.c_str());
    return kNoFile;
  }

  int64_t read(FileHandle h, void* buf, size_t n) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      const ssize_t r = ::read(h, p + done, n - done);
      if (r < 0) {
        if (errno == EINTR) continue;
        // An error after some bytes drops the count and answers -1, unlike write, though the
        // position has already moved on.
        return fail(FileOp::kRead);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    if (done < n) last_ = dos::kDiskFull;
    return static_cast<int64_t>(done);
  }

  int64_t write(FileHandle h, const void* buf, size_t n) override {
    if (n == 0) {
      // With the position at 100, a file of 300 bytes is cut to 100; a position past the end makes
      // the file longer, filled with zeros.
      const off_t pos = ::lseek(h, 0, SEEK_CUR);
      if (pos < 0 || ::ftruncate(h, pos) != 0) return fail(FileOp::kWrite);
      return 0;
    }
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      const ssize_t r = ::write(h, p + done, n - done);
      if (r < 0) {
        if (errno == EINTR) continue;
        // Part of the data may be on the disk already: report the count.
        const int64_t code = fail(FileOp::kWrite);
        // If 1000 of 4096 bytes go out and the next call fails with EIO, the answer is 1000 and
        // the last error stays kWriteFault, since this return skips the line that sets 0.
        return done > 0 ? static_cast<int64_t>(done) : code;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    if (done < n) last_ = dos::kDiskFull;
    return static_cast<int64_t>(done);
  }

  bool seek(FileHandle h, int64_t offset) override {
    if (offset < 0) {
      last_ = dos::kSeekError;
      return false;
    }
    if (::lseek(h, static_cast<off_t>(offset), SEEK_SET) >= 0) return true;
    fail(FileOp::kSeek);
    return false;
  }

  int64_t tell(FileHandle h) override {
    const off_t pos = ::lseek(h, 0, SEEK_CUR);
    if (pos < 0) return fail(FileOp::kTell);
    return pos;
  }

  bool commit(FileHandle h) override {
    if (::fsync(h) == 0) return true;
    fail(FileOp::kCommit);
    return false;
  }

  // Files on one file system are flushed with one syncfs, which also
  // reports a write-back failure of any of them; else one fsync each.
  bool commit_files(const FileHandle* h, size_t n, size_t& which) override {
    which = 0;
    if (n == 0) return true;
    if (n == 1) return commit(h[0]);
    struct stat first;
    // A handle that fstat rejects also clears this flag, which leads to the one-by-one flush,
    // where a failing fsync can be tied to its file.
    bool one_device = ::fstat(h[0], &first) == 0;
    for (size_t i = 1; i < n && one_device; ++i) {
      struct stat st;
      one_device = ::fstat(h[i], &st) == 0 && st.st_dev == first.st_dev;
    }
    if (one_device) {
      if (::syncfs(h[0]) == 0) return true;
      fail(FileOp::kCommit);
      return false;
    }
    return FileSystem::commit_files(h, n, which);
  }

  bool close(FileHandle h) override {
    // EINTR is not retried: Linux has already released the descriptor, and a second close could
    // hit one opened meanwhile by another thread.
    if (::close(h) == 0) return true;
    fail(FileOp::kClose);
    return false;
  }

  bool remove(const std::string& path) override {
    // unlink refuses a directory with EISDIR on Linux and EPERM on other systems, so rmdir is
    // tried then. If that fails too, its errno is the one translated.
    if (::unlink(path.c_str()) != 0 &&
        !((errno == EISDIR || errno == EPERM) && is_dir(path) && ::rmdir(path.c_str()) == 0)) {
      last_ = dos_code(errno, FileOp::kRemove, path);
      return false;
    }
    // The name is already gone here; false means that the directory flush failed, and sync_dir can
    // repeat it.
    return sync_parent(path, FileOp::kRemove);
  }

  bool make_dir(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) != 0) {
      last_ = dos_code(errno, FileOp::kMakeDir, path);
      return false;
    }
    return sync_parent(path, FileOp::kMakeDir);
  }

  bool rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) {
      last_ = dos_code(errno, FileOp::kRename, to);
      return false;
    }
    return sync_parent(to, FileOp::kRename);
  }

  int64_t length(FileHandle h) override {
    struct stat st;
    if (::fstat(h, &st) != 0) return fail(FileOp::kLength);
    return st.st_size;
  }

  bool regular_file(FileHandle h) override {
    struct stat st;
    return ::fstat(h, &st) == 0 && S_ISREG(st.st_mode);
  }

  bool sync_dir(const std::string& dir) override {
    // A function put in place of the host's flush must leave errno set when it fails, because it
    // is read right after.
    if (directory_sync()(dir)) return true;
    last_ = dos_code(errno, FileOp::kSyncDir, std::string());
    return false;
  }

  const uint8_t* map_view(FileHandle h, int64_t length) override {
    // mmap refuses a length of 0, and a negative one would turn into a huge size_t.
    if (length <= 0) return nullptr;
    void* p =
        ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED | MAP_POPULATE, h, 0);
    return p == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(p);
  }
  void unmap_view(const uint8_t* view, int64_t length) override {
    if (view != nullptr) ::munmap(const_cast<uint8_t*>(view), static_cast<size_t>(length));
  }

  int last_error() override { return last_; }
  void set_last_error(int code) override { last_ = code; }

 private:
  // Opens without waiting (a pipe's open would wait for its other end),
  // keeps only plain files and directories, and puts the descriptor back
  // to blocking calls.
  FileHandle open_with(const std::string& path, int flags, FileOp op) {
    for (;;) {
      const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
      if (fd < 0) {
        if (errno == EINTR) continue;
        last_ = dos_code(errno, op, path);
        return kNoFile;
      }
      struct stat st;
      if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        // A fixed code, because errno says nothing when fstat succeeded on the wrong kind of file.
        last_ = dos::kAccessDenied;
        return kNoFile;
      }
      const int fl = ::fcntl(fd, F_GETFL);
      if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        // Translated before the close, which could overwrite errno.
        last_ = dos_code(errno, op, path);
        ::close(fd);
        return kNoFile;
      }
      return fd;
    }
  }

  // Flushes the directory holding path; a failure is recorded for op.
  bool sync_parent(const std::string& path, FileOp op) {
    if (directory_sync()(parent_of(path))) return true;
    last_ = dos_code(errno, op, std::string());
    return false;
  }

  // Records errno for op and answers -1.
  int64_t fail(FileOp op) {
    last_ = dos_code(errno, op, std::string());
    return -1;
  }

  // One value serves all handles, so it must be read before another call replaces it.
  int last_ = 0;
};

PosixFileSystem g_posix;
// Not owned: a file system given to set_files must live until another takes its place.
FileSystem* g_files = &g_posix;
DirectorySync g_directory_sync = sync_directory;

DirectorySync directory_sync() {
  return g_directory_sync;
}

}  // namespace

int dos_open_error(int err, const std::string& path) {
  return dos_code(err, FileOp::kOpen, path);
}

bool sync_directory(const std::string& dir) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // A file system that cannot flush a directory has nothing more to do.
  if (!ok && (errno == EINVAL || errno == ENOTSUP)) ok = true;
  // close can change errno, and callers translate it after this returns.
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

DirectorySync set_directory_sync(DirectorySync sync) {
  const DirectorySync before = g_directory_sync;
  g_directory_sync = sync != nullptr ? sync : sync_directory;
  return before;
}

FileSystem& files() {
  return journal_files();
}
FileSystem& base_files() {
  return *g_files;
}
void set_files(FileSystem* fs) {
  g_files = fs != nullptr ? fs : &g_posix;
}
FileSystem& posix_files() {
  return g_posix;
}

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace kv
