// A FileSystem for tests: passes every call to a base file system, counts the
// calls by kind, and makes chosen calls fail with a given DOS error code or
// move fewer bytes than asked (a short read, or a full disk on write).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kv {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& base = posix_files()) : base_(base) {}

  // The nth call of kind op from now (1 = the next one) fails with code.
  // With a name, only calls on a path ending in that name are counted.
  void fail_nth(FileOp op, int n, int code, const std::string& name = {});
  // As fail_nth, but the call moves only `moved` bytes and succeeds; the last
  // error becomes 0, as after a full disk. For kRead and kWrite only; a
  // write of nothing (a truncation) it hits is done in full.
  void short_nth(FileOp op, int n, size_t moved, const std::string& name = {});
  // Every call of kind op from the nth on fails with code.
  void fail_from(FileOp op, int n, int code, const std::string& name = {});
  // Forgets all faults and counts.
  void clear();
  // Calls of kind op seen since construction or clear().
  int calls(FileOp op) const { return counts_[static_cast<size_t>(op)]; }
  // Bytes the writes passed to the base moved since construction or clear().
  int64_t bytes_written() const { return bytes_written_; }
  // Faults that have not been hit yet.
  int pending() const;

  FileHandle open_read(const std::string& path) override;
  FileHandle open_rw(const std::string& path) override;
  FileHandle create(const std::string& path) override;
  FileHandle create_new(const std::string& path) override;
  int64_t read(FileHandle h, void* buf, size_t n) override;
  int64_t write(FileHandle h, const void* buf, size_t n) override;
  bool seek(FileHandle h, int64_t offset) override;
  int64_t tell(FileHandle h) override;
  bool commit(FileHandle h) override;
  // One kCommit call; a fault named for any of the files hits it.
  bool commit_files(const FileHandle* h, size_t n, size_t& which) override;
  bool close(FileHandle h) override;
  bool remove(const std::string& path) override;
  bool make_dir(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  int64_t length(FileHandle h) override;
  bool regular_file(FileHandle h) override { return base_.regular_file(h); }
  bool sync_dir(const std::string& dir) override;
  int last_error() override { return last_; }
  void set_last_error(int code) override { last_ = code; }

 private:
  struct Fault {
    FileOp op;
    std::string name;
    int remaining;  // matching calls to let through before the fault
    int code;
    bool is_short;
    size_t moved;
    bool sticky;  // stays after it hit
  };
  // The fault for this call, if any; counts the call.
  const Fault* hit(FileOp op, const std::string& path);
  // As hit, for one call over several paths; which receives the path's
  // place that the fault was aimed at.
  const Fault* hit_any(FileOp op, const std::vector<std::string>& paths, size_t* which = nullptr);
  std::string path_of(FileHandle h) const;
  FileHandle opened(FileHandle h, const std::string& path);
  bool failed(const Fault& f);
  int take_base_error();

  FileSystem& base_;
  std::vector<Fault> faults_;
  std::array<int, static_cast<size_t>(FileOp::kCount)> counts_{};
  int64_t bytes_written_ = 0;
  std::map<FileHandle, std::string> paths_;
  Fault current_{};
  int last_ = 0;
};

}  // namespace kv
