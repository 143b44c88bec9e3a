// Collects the data files' messages for the life of the object, and puts a
// file system in place (restoring the host's own afterwards).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/file_error.h"
#include "platform/files.h"
#include "support/session.h"

namespace kv::test {

// The path of a file in a test directory.
inline std::string in_dir(const TempDir& d, const std::string& name) {
  return d.str() + "/" + name;
}

class MessageCapture {
 public:
  MessageCapture() : saved_(data_message_sink()) {
    set_data_message_sink([this](std::string_view t) { texts.emplace_back(t); });
  }
  ~MessageCapture() { set_data_message_sink(saved_); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  std::vector<std::string> texts;

 private:
  DataMessageSink saved_;
};

class FilesInPlace {
 public:
  explicit FilesInPlace(FileSystem& fs) { set_files(&fs); }
  ~FilesInPlace() { set_files(nullptr); }
  FilesInPlace(const FilesInPlace&) = delete;
  FilesInPlace& operator=(const FilesInPlace&) = delete;
};

}  // namespace kv::test
