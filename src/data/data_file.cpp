/*
 * Wraps one handle of the file layer so that failed opens, reads and writes are reported under the
 * file's own name. The four ways of opening share one step that records the name and takes the
 * handle. Reads, writes and truncation first seek to an absolute offset, so none of them relies on
 * where an earlier call left the file. Once the handle is dropped, the object can be opened again.
 */
#include "data/data_file.h"

#include "data/file_error.h"

namespace kv {

DataFile::~DataFile() {
  forget();
}

bool DataFile::opened(FileHandle h, const std::string& dir, const std::string& name) {
  // Name and path are set before the handle is tested because the report needs the name; after a
  // failed open they still name the file that was tried.
  name_ = name;
  path_ = join_path(dir, name);
  if (h == kNoFile) {
    report_file_error(name_);
    return false;
  }
  handle_ = h;
  return true;
}

bool DataFile::open_rw(const std::string& dir, const std::string& name) {
  // Taking a second handle would lose the first one unclosed, so an open object refuses.
  if (is_open()) return false;
  return opened(files().open_rw(join_path(dir, name)), dir, name);
}

bool DataFile::open_read(const std::string& dir, const std::string& name) {
  if (is_open()) return false;
  return opened(files().open_read(join_path(dir, name)), dir, name);
}

bool DataFile::create(const std::string& dir, const std::string& name) {
  if (is_open()) return false;
  return opened(files().create(join_path(dir, name)), dir, name);
}

bool DataFile::create_new(const std::string& dir, const std::string& name) {
  if (is_open()) return false;
  return opened(files().create_new(join_path(dir, name)), dir, name);
}

bool DataFile::read_at(int64_t offset, Bytes bytes) {
  if (!is_open()) return false;
  FileSystem& fs = files();
  if (!fs.seek(handle_, offset)) {
    report_file_error(name_);
    return false;
  }
  const int64_t n = fs.read(handle_, bytes.data(), bytes.size());
  // A short read is a failure too: 20 bytes got of 32 asked answers false, with the buffer
  // possibly partly overwritten.
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) {
    report_file_error(name_);
    return false;
  }
  return true;
}

int64_t DataFile::read_some(int64_t offset, Bytes bytes) {
  if (!is_open()) return -1;
  FileSystem& fs = files();
  if (!fs.seek(handle_, offset)) {
    report_file_error(name_);
    return -1;
  }
  const int64_t n = fs.read(handle_, bytes.data(), bytes.size());
  if (n < 0) report_file_error(name_);
  return n;
}

const uint8_t* DataFile::map_view(int64_t length) {
  return is_open() ? files().map_view(handle_, length) : nullptr;
}

bool DataFile::write_at(int64_t offset, ConstBytes bytes) {
  if (!is_open()) return false;
  if (bytes.empty()) return true;  // a zero-byte write would truncate
  FileSystem& fs = files();
  if (!fs.seek(handle_, offset)) {
    report_file_error(name_);
    return false;
  }
  const int64_t n = fs.write(handle_, bytes.data(), bytes.size());
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) {
    report_file_error(name_);
    return false;
  }
  return true;
}

bool DataFile::truncate_at(int64_t offset) {
  if (!is_open()) return false;
  FileSystem& fs = files();
  // The cut is a write of no bytes at the position just sought, so a failed seek must stop it or
  // the file would be cut elsewhere.
  if (!fs.seek(handle_, offset) || fs.write(handle_, nullptr, 0) != 0) {
    report_file_error(name_);
    return false;
  }
  return true;
}

bool DataFile::commit() {
  if (!is_open()) return false;
  if (!files().commit(handle_)) {
    report_file_error(name_);
    return false;
  }
  return true;
}

int64_t DataFile::length() {
  if (!is_open()) return -1;
  const int64_t n = files().length(handle_);
  if (n < 0) report_file_error(name_);
  return n;
}

bool DataFile::close() {
  if (!is_open()) return false;
  const FileHandle h = handle_;
  // Dropped before the call, so that a failed close still leaves the object closed and the
  // destructor does not close the same handle again.
  handle_ = kNoFile;
  if (!files().close(h)) {
    report_file_error(name_);
    return false;
  }
  return true;
}

void DataFile::forget() {
  if (!is_open()) return;
  files().close(handle_);
  handle_ = kNoFile;
}

}  // namespace kv
