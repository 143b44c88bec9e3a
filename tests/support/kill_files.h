// Test support: a file system that ends the process at its nth call, as a
// kill or a power cut would (nothing after that call reaches the disk), and
// whole images of a data folder to compare before and after.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/journal.h"

namespace kv::test {

class KillingFileSystem final : public FileSystem {
 public:
  // Ends the process with status at call n (1 = the next call).
  KillingFileSystem(FileSystem& base, int n, int status) : base_(base), n_(n), status_(status) {}

  FileHandle open_read(const std::string& p) override { return tick(), base_.open_read(p); }
  FileHandle open_rw(const std::string& p) override { return tick(), base_.open_rw(p); }
  FileHandle create(const std::string& p) override { return tick(), base_.create(p); }
  FileHandle create_new(const std::string& p) override { return tick(), base_.create_new(p); }
  int64_t read(FileHandle h, void* b, size_t n) override { return tick(), base_.read(h, b, n); }
  int64_t write(FileHandle h, const void* b, size_t n) override {
    return tick(), base_.write(h, b, n);
  }
  bool seek(FileHandle h, int64_t o) override { return tick(), base_.seek(h, o); }
  int64_t tell(FileHandle h) override { return tick(), base_.tell(h); }
  bool commit(FileHandle h) override { return tick(), base_.commit(h); }
  bool commit_files(const FileHandle* h, size_t n, size_t& which) override {
    return tick(), base_.commit_files(h, n, which);
  }
  bool close(FileHandle h) override { return tick(), base_.close(h); }
  bool remove(const std::string& p) override { return tick(), base_.remove(p); }
  bool make_dir(const std::string& p) override { return tick(), base_.make_dir(p); }
  bool rename(const std::string& f, const std::string& t) override {
    return tick(), base_.rename(f, t);
  }
  int64_t length(FileHandle h) override { return tick(), base_.length(h); }
  bool regular_file(FileHandle h) override { return tick(), base_.regular_file(h); }
  bool sync_dir(const std::string& d) override { return tick(), base_.sync_dir(d); }
  int last_error() override { return base_.last_error(); }
  void set_last_error(int code) override { base_.set_last_error(code); }

 private:
  void tick() {
    if (++calls_ == n_) ::_exit(status_);
  }
  FileSystem& base_;
  int n_;
  int status_;
  int calls_ = 0;
};

// Every file of a folder by its relative name, and every directory as its
// name with a closing "/" (no bytes). The lock file is not data.
using FolderImage = std::map<std::string, std::vector<uint8_t>>;

inline FolderImage folder_image(const std::filesystem::path& dir) {
  FolderImage image;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(e.path(), dir).generic_string();
    if (name == "KV.LCK") continue;
    if (e.is_directory()) {
      image[name + "/"] = {};
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(e.file_size()));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // The journal between changes stays in place, idle: not the folder's data.
    if (name == kJournalName && journal_is_idle(bytes.data(), bytes.size())) continue;
    image[name] = std::move(bytes);
  }
  return image;
}

// Makes the folder hold exactly the image.
inline void put_folder_image(const std::filesystem::path& dir, const FolderImage& image) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename() != "KV.LCK") std::filesystem::remove_all(e.path());
  }
  for (const auto& [name, bytes] : image) {
    if (name.back() == '/') {
      std::filesystem::create_directories(dir / name);
      continue;
    }
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace kv::test
