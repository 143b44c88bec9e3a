// One writer at a time: an exclusive advisory lock on the lock file KV.LCK
// in the data folder. The kernel drops the lock when the process ends, however
// it ends, so a killed program never leaves a stale lock behind. The holder
// writes its process id into the file, so that a refused program can name it.
#pragma once

#include <string>

namespace kv {

constexpr const char* kLockName = "KV.LCK";

enum class LockResult {
  kLocked,  // this process holds the folder now
  kBusy,    // another process holds it; `holder` is its id, 0 when unknown
  kFailed,  // the folder cannot be written, or the lock file cannot be made
            // or opened, or is no plain file: `name` and `reason` say which
            // and why
};

struct FolderLock {
  LockResult result = LockResult::kFailed;
  long holder = 0;
  std::string name;    // what failed: "Data folder DIR", or the lock file's path
  std::string reason;  // the system's text
};

// Takes the lock on dir (the calling process keeps it until unlock_folder
// or its end). A folder that cannot be written fails with the system's
// reason; a KV.LCK that is not a plain file of its own (a symbolic link,
// dangling or not, a folder, a pipe, a second name of another file) is
// refused and left as it is, with the reason ("is a symbolic link, not a
// plain file").
[[nodiscard]] FolderLock lock_folder(const std::string& dir);
// Gives up the lock this process holds, if any.
void unlock_folder();

}  // namespace kv
