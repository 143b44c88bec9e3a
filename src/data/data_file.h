// One open data file: its handle, its path and the name it is reported by
// ("PLAYER.DTA", "T03/E12.DTA"). Every failed or short call is reported
// with report_file_error naming the file; the answer says whether the call
// did all it was asked, and the caller decides whether to carry on.
// A file that is not open refuses every call without touching anything.
//
// Results: every call that can fail answers true (or a count, or a
// length) when it did all it was asked and false (or -1) when not.
#pragma once

#include <cstdint>
#include <string>

#include "data/bytes.h"
#include "platform/files.h"

namespace kv {

class DataFile {
 public:
  DataFile() = default;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();  // forgets the handle, closing it silently

  // name is the file's own name; path where it lies (dir/name).
  [[nodiscard]] bool open_rw(const std::string& dir, const std::string& name);
  [[nodiscard]] bool open_read(const std::string& dir, const std::string& name);
  [[nodiscard]] bool create(const std::string& dir, const std::string& name);
  [[nodiscard]] bool create_new(const std::string& dir, const std::string& name);

  bool is_open() const { return handle_ != kNoFile; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

  // Reads or writes exactly bytes.size() bytes at offset.
  [[nodiscard]] bool read_at(int64_t offset, Bytes bytes);
  // Reads up to bytes.size() bytes at offset: the count read, fewer at the
  // end of the file without a report, or -1 after a failure (reported).
  [[nodiscard]] int64_t read_some(int64_t offset, Bytes bytes);
  [[nodiscard]] bool write_at(int64_t offset, ConstBytes bytes);
  // Truncates the file at offset.
  [[nodiscard]] bool truncate_at(int64_t offset);
  [[nodiscard]] bool commit();
  // The length in bytes, or -1 (reported).
  [[nodiscard]] int64_t length();
  // A read-only view of the first length bytes (which the file must hold),
  // or nullptr when the file layer offers none; released with the file
  // layer's unmap_view.
  const uint8_t* map_view(int64_t length);
  // Closes the file; a failure is reported and the handle forgotten anyway.
  bool close();
  // Forgets the handle without a report (test resets).
  void forget();

 private:
  bool opened(FileHandle h, const std::string& dir, const std::string& name);

  FileHandle handle_ = kNoFile;
  std::string name_;
  std::string path_;
};

}  // namespace kv
