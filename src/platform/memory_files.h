// A FileSystem held in memory, for fuzz targets and tests that run many
// operations: the same answers and DOS error codes as the host's own file
// system for every call the program makes, without a disk or its flushes.
//
// Paths are names in one tree: "." and "/" are the roots that always exist,
// "./" parts and repeated slashes are dropped, so "./T01//E01.DTA" and
// "T01/E01.DTA" name one file. A file removed while open stays readable and
// writable through its handles, as on the host. One difference: a
// directory's length is 0.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kv {

class MemoryFileSystem final : public FileSystem {
 public:
  FileHandle open_read(const std::string& path) override;
  FileHandle open_rw(const std::string& path) override;
  FileHandle create(const std::string& path) override;
  FileHandle create_new(const std::string& path) override;
  int64_t read(FileHandle h, void* buf, size_t n) override;
  int64_t write(FileHandle h, const void* buf, size_t n) override;
  bool seek(FileHandle h, int64_t offset) override;
  int64_t tell(FileHandle h) override;
  bool commit(FileHandle h) override;
  bool close(FileHandle h) override;
  bool remove(const std::string& path) override;
  bool make_dir(const std::string& path) override;
  int64_t length(FileHandle h) override;
  bool regular_file(FileHandle h) override;
  int last_error() override { return last_; }
  void set_last_error(int code) override { last_ = code; }

  // Direct access for the test that sets the files up or reads them back.
  // put() replaces a file's bytes (creating the file) and answers false,
  // changing nothing, when its directory does not exist or is a file.
  bool put(const std::string& path, std::string_view bytes);
  // A file's bytes; nothing for a missing file or a directory.
  std::optional<std::string> get(const std::string& path) const;
  // Every file and directory under dir (dir itself left out), as
  // normalised paths in sorted order, directories with a trailing "/".
  std::vector<std::string> list(const std::string& dir) const;
  // Handles open now.
  int open_count() const { return static_cast<int>(open_.size()); }

 private:
  struct Node {
    bool dir = false;
    std::shared_ptr<std::string> bytes;  // for a file; shared with its handles
  };
  struct Open {
    std::shared_ptr<std::string> bytes;  // null for a directory
    int64_t pos = 0;
    bool writable = false;
  };
  // Why a path's directory cannot hold a new name: 0 when it can.
  int parent_error(const std::string& path) const;
  const Node* find(const std::string& path) const;
  FileHandle open_file(const std::string& path, bool writable);
  FileHandle add_handle(std::shared_ptr<std::string> bytes, bool writable);
  Open* handle(FileHandle h);
  int64_t fail(int code);

  std::map<std::string, Node> nodes_;  // by normalised path
  std::map<FileHandle, Open> open_;
  FileHandle next_handle_ = 3;
  int last_ = 0;
};

}  // namespace kv
