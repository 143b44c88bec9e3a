/*
 * Puts planned faults in front of another file system. A call that can be made to fail first asks
 * hit, or hit_any when it has several paths, which raises the count for its kind and searches the
 * list of faults. If one fires, it shapes the result; otherwise the call goes to the base, and a
 * base failure has its code copied into last_. Handles can be matched by name because opened
 * stores the path of each one until close drops it.
 */
#include "platform/fault_files.h"

#include <algorithm>

namespace kv {

namespace {
// An empty tail ends any string, which is how a fault without a name applies to all paths, even
// that of an unknown handle.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// The list stores how many matching calls to let through, so n = 3 is kept as 2: two calls pass
// and the third fails.
void FaultyFileSystem::fail_nth(FileOp op, int n, int code, const std::string& name) {
  faults_.push_back({op, name, n - 1, code, false, 0, false});
}

// Only read and write look at is_short, and moved is an upper limit: a call that asks for less
// gets no more than it asked for.
void FaultyFileSystem::short_nth(FileOp op, int n, size_t moved, const std::string& name) {
  faults_.push_back({op, name, n - 1, dos::kDiskFull, true, moved, false});
}

void FaultyFileSystem::fail_from(FileOp op, int n, int code, const std::string& name) {
  faults_.push_back({op, name, n - 1, code, false, 0, true});
}

// The paths of open handles stay, so a fault planned afterwards can still be aimed at a file
// opened before.
void FaultyFileSystem::clear() {
  faults_.clear();
  counts_.fill(0);
  bytes_written_ = 0;
}

// Sticky faults are left out because a hit never removes them, and the result could then not fall
// to 0.
int FaultyFileSystem::pending() const {
  return static_cast<int>(
      std::count_if(faults_.begin(), faults_.end(), [](const Fault& f) { return !f.sticky; }));
}

const FaultyFileSystem::Fault* FaultyFileSystem::hit(FileOp op, const std::string& path) {
  return hit_any(op, {path});
}

// Faults are tried in the order they were added, and the first match with its countdown spent
// wins. A match that still has calls to let through is counted down and the search goes on, so one
// call can lower several faults.
const FaultyFileSystem::Fault* FaultyFileSystem::hit_any(FileOp op,
                                                         const std::vector<std::string>& paths,
                                                         size_t* which) {
  ++counts_[static_cast<size_t>(op)];
  for (size_t i = 0; i < faults_.size(); ++i) {
    Fault& f = faults_[i];
    if (f.op != op) continue;
    const auto aimed = std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
      return ends_with(path, f.name);
    });
    if (aimed == paths.end()) continue;
    if (which != nullptr) *which = static_cast<size_t>(aimed - paths.begin());
    if (f.remaining > 0) {
      --f.remaining;
      continue;
    }
    // Copied out first because erase destroys or shifts the list's elements. The pointer returned
    // is to this copy, so it holds only until the next fault fires.
    current_ = f;
    if (!f.sticky) faults_.erase(faults_.begin() + static_cast<std::ptrdiff_t>(i));
    return &current_;
  }
  return nullptr;
}

std::string FaultyFileSystem::path_of(FileHandle h) const {
  const auto it = paths_.find(h);
  return it == paths_.end() ? std::string() : it->second;
}

FileHandle FaultyFileSystem::opened(FileHandle h, const std::string& path) {
  if (h == kNoFile) {
    last_ = base_.last_error();
  } else {
    paths_[h] = path;
  }
  return h;
}

// Answers false so that bool methods can return it directly; the others follow it with a comma and
// their own failure value.
bool FaultyFileSystem::failed(const Fault& f) {
  last_ = f.code;
  return false;
}

int FaultyFileSystem::take_base_error() {
  last_ = base_.last_error();
  return last_;
}

FileHandle FaultyFileSystem::open_read(const std::string& path) {
  if (const Fault* f = hit(FileOp::kOpen, path)) return failed(*f), kNoFile;
  return opened(base_.open_read(path), path);
}

FileHandle FaultyFileSystem::open_rw(const std::string& path) {
  if (const Fault* f = hit(FileOp::kOpen, path)) return failed(*f), kNoFile;
  return opened(base_.open_rw(path), path);
}

FileHandle FaultyFileSystem::create(const std::string& path) {
  // The base is not called when a fault hits, so an existing file keeps its contents.
  if (const Fault* f = hit(FileOp::kCreate, path)) return failed(*f), kNoFile;
  return opened(base_.create(path), path);
}

FileHandle FaultyFileSystem::create_new(const std::string& path) {
  if (const Fault* f = hit(FileOp::kCreateNew, path)) return failed(*f), kNoFile;
  return opened(base_.create_new(path), path);
}

int64_t FaultyFileSystem::read(FileHandle h, void* buf, size_t n) {
  if (const Fault* f = hit(FileOp::kRead, path_of(h))) {
    if (!f->is_short) return failed(*f), -1;
    // With n = 512 and moved = 100 the base is asked for 100 bytes, so the file position advances
    // only that far.
    const int64_t r = base_.read(h, buf, std::min(n, f->moved));
    if (r < 0) return take_base_error(), -1;
    last_ = dos::kDiskFull;
    return r;
  }
  const int64_t r = base_.read(h, buf, n);
  if (r < 0 || static_cast<size_t>(r) < n) take_base_error();
  return r;
}

int64_t FaultyFileSystem::write(FileHandle h, const void* buf, size_t n) {
  if (const Fault* f = hit(FileOp::kWrite, path_of(h))) {
    if (!f->is_short) return failed(*f), -1;
    // Cutting a file (a write of nothing) cannot come up short: it is done.
    if (n == 0) {
      const int64_t r = base_.write(h, buf, 0);
      if (r < 0) take_base_error();
      return r;
    }
    const size_t moved = std::min(n, f->moved);
    // A short write of nothing must not turn into a truncation.
    const int64_t r = moved == 0 ? 0 : base_.write(h, buf, moved);
    if (r < 0) return take_base_error(), -1;
    bytes_written_ += r;
    last_ = dos::kDiskFull;
    return r;
  }
  const int64_t r = base_.write(h, buf, n);
  if (r < 0 || static_cast<size_t>(r) < n) take_base_error();
  // The test keeps a -1 from lowering the total.
  if (r > 0) bytes_written_ += r;
  return r;
}

bool FaultyFileSystem::seek(FileHandle h, int64_t offset) {
  if (const Fault* f = hit(FileOp::kSeek, path_of(h))) return failed(*f);
  if (!base_.seek(h, offset)) return take_base_error(), false;
  return true;
}

int64_t FaultyFileSystem::tell(FileHandle h) {
  if (const Fault* f = hit(FileOp::kTell, path_of(h))) return failed(*f), -1;
  const int64_t r = base_.tell(h);
  if (r < 0) take_base_error();
  return r;
}

bool FaultyFileSystem::commit(FileHandle h) {
  if (const Fault* f = hit(FileOp::kCommit, path_of(h))) return failed(*f);
  if (!base_.commit(h)) return take_base_error(), false;
  return true;
}

// The handles are turned into paths so that a fault named for one file fails the whole group; the
// base then flushes nothing.
bool FaultyFileSystem::commit_files(const FileHandle* h, size_t n, size_t& which) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < n; ++i) paths.push_back(path_of(h[i]));
  which = 0;
  if (const Fault* f = hit_any(FileOp::kCommit, paths, &which)) return failed(*f);
  if (!base_.commit_files(h, n, which)) return take_base_error(), false;
  return true;
}

bool FaultyFileSystem::close(FileHandle h) {
  // The path is needed for the fault check, but the entry must go whatever the outcome, since the
  // base may give the same number to a later file.
  const std::string path = path_of(h);
  paths_.erase(h);
  if (const Fault* f = hit(FileOp::kClose, path)) {
    // The handle is gone all the same; only the answer is a failure.
    base_.close(h);
    return failed(*f);
  }
  if (!base_.close(h)) return take_base_error(), false;
  return true;
}

bool FaultyFileSystem::remove(const std::string& path) {
  if (const Fault* f = hit(FileOp::kRemove, path)) return failed(*f);
  if (!base_.remove(path)) return take_base_error(), false;
  return true;
}

bool FaultyFileSystem::make_dir(const std::string& path) {
  if (const Fault* f = hit(FileOp::kMakeDir, path)) return failed(*f);
  if (!base_.make_dir(path)) return take_base_error(), false;
  return true;
}

bool FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  // Faults are matched against the new name only.
  if (const Fault* f = hit(FileOp::kRename, to)) return failed(*f);
  if (!base_.rename(from, to)) return take_base_error(), false;
  return true;
}

bool FaultyFileSystem::sync_dir(const std::string& dir) {
  if (const Fault* f = hit(FileOp::kSyncDir, dir)) return failed(*f);
  if (!base_.sync_dir(dir)) return take_base_error(), false;
  return true;
}

int64_t FaultyFileSystem::length(FileHandle h) {
  if (const Fault* f = hit(FileOp::kLength, path_of(h))) return failed(*f), -1;
  const int64_t r = base_.length(h);
  if (r < 0) take_base_error();
  return r;
}

}  // namespace kv
