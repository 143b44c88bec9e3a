// The file layer: open, create, read, write, seek, commit, close, remove and
// make-directory by handle, with the last failure kept as a DOS extended
// error code (2 file not found, 5 access denied, 80 file exists, ...).
//
// Everything outside platform/ reaches files only through files(), so a
// test can put a FileSystem in its place that fails chosen calls.
// Paths are relative or absolute host paths with "/" as the separator.
// Only plain files and directories are opened: a name that stands for a
// pipe, a socket or a device is refused (access denied) without waiting.
// Results: handles are kNoFile, counts and positions -1, and the rest
// false when a call fails; the last error says why. A failed close still
// gives the handle up, so its answer may be dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// DOS extended error codes the file layer produces.
namespace dos {
constexpr int kDiskFull = 0;  // also: fewer bytes moved without an error of its own
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInsufficientMemory = 8;
constexpr int kWriteProtected = 19;
constexpr int kSeekError = 25;
constexpr int kWriteFault = 29;
constexpr int kReadFault = 30;
constexpr int kGeneralFailure = 31;
constexpr int kFileExists = 80;
constexpr int kInvalidParameter = 87;
}  // namespace dos

// The kinds of call, for counting and for fault injection.
enum class FileOp : int {
  kOpen,  // open_read and open_rw
  kCreate,
  kCreateNew,
  kRead,
  kWrite,
  kSeek,
  kTell,
  kCommit,
  kClose,
  kRemove,
  kMakeDir,
  kLength,
  kRename,
  kSyncDir,
  kCount
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file; kNoFile on failure.
  [[nodiscard]] virtual FileHandle open_read(const std::string& path) = 0;
  [[nodiscard]] virtual FileHandle open_rw(const std::string& path) = 0;
  // Creates a file for reading and writing, truncating one that exists.
  [[nodiscard]] virtual FileHandle create(const std::string& path) = 0;
  // Creates a file that must not exist yet.
  [[nodiscard]] virtual FileHandle create_new(const std::string& path) = 0;
  // Reads up to n bytes at the current position: the count moved, or -1 on
  // failure. Fewer than n at end of file is not a failure.
  [[nodiscard]] virtual int64_t read(FileHandle h, void* buf, size_t n) = 0;
  // Writes n bytes at the current position: the count moved, or -1 on
  // failure. Writing zero bytes truncates the file at the current position.
  [[nodiscard]] virtual int64_t write(FileHandle h, const void* buf, size_t n) = 0;
  // Moves to an absolute offset.
  [[nodiscard]] virtual bool seek(FileHandle h, int64_t offset) = 0;
  // The current position, or -1.
  [[nodiscard]] virtual int64_t tell(FileHandle h) = 0;
  // Flushes the file to the disk.
  [[nodiscard]] virtual bool commit(FileHandle h) = 0;
  // Flushes n files to the disk, as one call: false when any flush failed
  // (the last error says why, and which the file, or 0 when the file
  // system cannot tell). A file system that can flush them all at once
  // does (the host's: one syncfs for files that share a file system); the
  // rest flush one after another. Counted and failed as one kCommit.
  [[nodiscard]] virtual bool commit_files(const FileHandle* h, size_t n, size_t& which) {
    for (size_t i = 0; i < n; ++i) {
      if (!commit(h[i])) {
        which = i;
        return false;
      }
    }
    return true;
  }
  virtual bool close(FileHandle h) = 0;
  // Removes a file, or an empty directory.
  [[nodiscard]] virtual bool remove(const std::string& path) = 0;
  [[nodiscard]] virtual bool make_dir(const std::string& path) = 0;
  // Gives a file another name, replacing a file that has it. A file system
  // that cannot rename refuses.
  [[nodiscard]] virtual bool rename(const std::string&, const std::string&) {
    set_last_error(dos::kAccessDenied);
    return false;
  }
  // The file's length in bytes, or -1.
  [[nodiscard]] virtual int64_t length(FileHandle h) = 0;
  // True when the open file is a plain file (not a directory or anything
  // else a name can stand for).
  [[nodiscard]] virtual bool regular_file(FileHandle) { return true; }
  // Flushes a directory's entries to the disk again (after a create,
  // remove, make_dir or rename whose flush failed). A file system without
  // flushes has nothing to do.
  [[nodiscard]] virtual bool sync_dir(const std::string&) { return true; }
  // A read-only view of the first length bytes of an open file that holds
  // them, for passes over a whole file; valid until unmap_view. nullptr when
  // this file system offers none: the caller reads instead.
  virtual const uint8_t* map_view(FileHandle, int64_t) { return nullptr; }
  virtual void unmap_view(const uint8_t*, int64_t) {}
  // The DOS extended error code of the last failed or short call.
  virtual int last_error() = 0;
  // Sets the last error (a short transfer with no error of its own is 0).
  virtual void set_last_error(int code) = 0;
};

// The file layer: the change journal (platform/journal.h) over the file
// system in place.
FileSystem& files();
// The file system in place; the host's own unless a test put another there.
FileSystem& base_files();
// Puts fs in place; nullptr restores the host's own.
void set_files(FileSystem* fs);
// The host's own file system (also the usual base of a test wrapper).
FileSystem& posix_files();

// Flushes a directory's entries (the names made or removed in it) to the
// disk; false, with errno set, on failure. The host's file system calls it
// for the parent after create, create_new, remove, make_dir and rename.
[[nodiscard]] bool sync_directory(const std::string& dir);
// Puts another flush in place of sync_directory (tests watch or fail it);
// nullptr restores the host's own. Answers the one in place before.
using DirectorySync = bool (*)(const std::string& dir);
DirectorySync set_directory_sync(DirectorySync sync);

// The DOS extended error code for a host errno of a failed open of path.
int dos_open_error(int err, const std::string& path);

// dir + "/" + name, or name alone when dir is empty.
std::string join_path(const std::string& dir, const std::string& name);

}  // namespace kv
