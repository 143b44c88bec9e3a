// Changes in a data folder and its tournament folders, as the kernel tells
// them (inotify): a file written, made, removed or renamed. The watch only
// counts what happened; it reads no file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches dir and each folder in it whose name is one of `subfolders`
  // (those that exist now; a folder made later is watched from the next
  // call of rescan). False, with why(), when the kernel refuses.
  [[nodiscard]] bool start(const std::string& dir, std::vector<std::string> subfolders);
  // Adds the subfolders made since start.
  void rescan();
  // Waits up to timeout_ms for changes and takes every one waiting:
  // the number of events taken (0 when none came in time, -1 on failure).
  int wait(int timeout_ms);
  // Events seen since start, a counter that only grows: a reader compares
  // it before and after reading to learn whether the folder changed.
  uint64_t changes() const { return changes_; }
  // Takes the events already waiting without blocking.
  void drain() { (void)wait(0); }
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  std::string dir_;
  std::vector<std::string> subfolders_;
  std::vector<int> watched_;
  std::vector<std::string> watched_names_;
  uint64_t changes_ = 0;
  std::string why_;
};

}  // namespace kv
