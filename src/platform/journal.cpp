#include "platform/journal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "platform/history.h"

namespace kv {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr char kMarker[8] = {'K', 'V', 'J', 'D', 'O', 'N', 'E', '!'};
constexpr uint32_t kVersion = 1;
// A journal that holds a commit entry (an older reader refuses it whole).
constexpr uint32_t kCommitVersion = 2;

// Handles of files created inside a change, before the file exists; far
// above any descriptor the host hands out.
constexpr FileHandle kFirstVirtual = 0x40000000;

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t get_le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The name a path is kept under: relative to dir when it lies inside it.
std::string name_in(const std::string& dir, const std::string& path) {
  if (dir.empty()) return path;
  std::string prefix = dir;
  if (prefix.back() != '/') prefix += '/';
  if (path.compare(0, prefix.size(), prefix) != 0) return path;
  size_t at = prefix.size();
  while (at < path.size() && path[at] == '/') ++at;
  return path.substr(at);
}

// The path a kept name stands for (a name journal_entry_refusal let pass:
// always inside dir).
std::string path_of_name(const std::string& dir, const std::string& name) {
  return join_path(dir, name);
}

// What a name of the data folder stands for.
enum class DataName { kNone, kFile, kFolder };

// True when text is two digits making a number from low to high.
bool number_in(std::string_view text, int low, int high) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
    return false;
  const int n = (text[0] - '0') * 10 + (text[1] - '0');
  return n >= low && n <= high;
}

constexpr int kTournamentFolders = 16;  // T01 ... T16
constexpr int kEventFiles = 64;         // E01.DTA ... E64.DTA

DataName data_name(std::string_view name) {
  static constexpr std::string_view kFolderFiles[] = {"TOURN.DTA",    "PLAYER.DTA",   "PLAYER.NDX",
                                                      "POSTCODE.DTA", "POSTCODE.NDX", kHistoryName};
  for (const std::string_view f : kFolderFiles)
    if (name == f) return DataName::kFile;
  if (name.size() < 3 || name[0] != 'T' || !number_in(name.substr(1, 2), 1, kTournamentFolders))
    return DataName::kNone;
  const std::string_view rest = name.substr(3);
  if (rest.empty()) return DataName::kFolder;
  if (rest == "/VENUE.DTA") return DataName::kFile;
  if (rest.size() == 8 && rest.substr(0, 2) == "/E" &&
      number_in(rest.substr(2, 2), 1, kEventFiles) && rest.substr(4) == ".DTA")
    return DataName::kFile;
  return DataName::kNone;
}

// A name for a message: printable ASCII as it is, the rest as '?', cut.
std::string shown_name(std::string_view name) {
  constexpr size_t kShown = 40;
  std::string out;
  for (size_t i = 0; i < name.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (name.size() > kShown) out += "...";
  return out;
}

// True when a path has a ".." part.
bool climbs(std::string_view name) {
  size_t at = 0;
  while (at <= name.size()) {
    size_t slash = name.find('/', at);
    if (slash == std::string_view::npos) slash = name.size();
    if (name.substr(at, slash - at) == "..") return true;
    at = slash + 1;
  }
  return false;
}

// One file the open change touches.
struct Pending {
  std::string path;
  bool existed = false;     // it existed when the change first touched it
  int64_t base_length = 0;  // its length then
  bool exists = false;      // it exists now (in the change's view)
  int64_t length = 0;       // its length now
  // Collected writes: non-overlapping, keyed by offset.
  std::map<int64_t, std::vector<uint8_t>> writes;
  bool wrote = false;  // any write or truncation
};

struct OpenFile {
  std::string path;
  FileHandle base = kNoFile;  // kNoFile: a created file not on disk yet
  int64_t pos = 0;
  bool dead = false;  // a created file whose change was rolled back
};

ChangeRetry g_retry = nullptr;
CommitHook g_commit_hook = nullptr;

class JournalFiles final : public FileSystem {
 public:
  // ---- the change
  void begin(const std::string& dir) {
    if (depth_++ == 0) {
      ++changes_;
      dir_ = dir.empty() ? "." : dir;
      doomed_ = false;
      outer_start_ = mutations_;
    }
    starts_.push_back(mutations_);
  }
  int depth() const { return depth_; }
  uint64_t mutations() const { return mutations_; }
  uint64_t changes() const { return changes_; }
  uint64_t rollbacks() const { return rollbacks_; }
  bool doomed() const { return depth_ > 0 && doomed_; }

  ChangeResult commit(FileFault& fault) {
    if (depth_ == 0) return ChangeResult::kApplied;
    // The outermost change is about to be written: the commit hook (the
    // history) looks at it and may add writes of its own, which are part of
    // the same change.
    if (depth_ == 1 && !doomed_ && g_commit_hook != nullptr && !in_hook_ &&
        (!pending_.empty() || !dirs_.empty())) {
      in_hook_ = true;
      const bool hooked = g_commit_hook(dir_, fault);
      in_hook_ = false;
      if (!hooked) {
        // Its part of the change could not be made: none of it is written.
        starts_.pop_back();
        --depth_;
        discard();
        return ChangeResult::kFailed;
      }
    }
    starts_.pop_back();
    if (--depth_ > 0) return ChangeResult::kApplied;
    if (doomed_) {
      discard();
      return ChangeResult::kAbandoned;
    }
    for (;;) {
      const ChangeResult r = apply(fault);
      // After a failure every file is as before and the collected change is
      // still here: a retry writes the whole of it again.
      if (r == ChangeResult::kFailed && g_retry != nullptr && is_critical_error(fault.code) &&
          g_retry(fault))
        continue;
      discard(r == ChangeResult::kApplied);
      return r;
    }
  }

  void abandon() {
    if (depth_ == 0) return;
    const bool wrote = starts_.back() != mutations_;
    starts_.pop_back();
    if (--depth_ > 0) {
      if (wrote) doomed_ = true;
      return;
    }
    discard();
  }

  Playback play_back(const std::string& dir, FileFault& fault);

  // What the open change does to each file, for the commit hook.
  std::vector<ChangedFile> changed_files() const {
    std::vector<ChangedFile> out;
    if (depth_ == 0) return out;
    for (const std::string& d : dirs_) {
      ChangedFile c;
      c.name = name_in(dir_, d);
      c.made_dir = true;
      out.push_back(std::move(c));
    }
    for (const auto& [path, p] : pending_) {
      if (!p.wrote) continue;
      ChangedFile c;
      c.name = name_in(dir_, path);
      c.existed = p.existed;
      c.exists = p.exists;
      c.base_length = p.existed ? p.base_length : 0;
      c.length = p.exists ? p.length : 0;
      // The ranges the writes cover, and what a cut took away below the old length.
      for (const auto& [off, bytes] : p.writes) {
        const int64_t end = off + static_cast<int64_t>(bytes.size());
        if (!c.ranges.empty() && c.ranges.back().second >= off) {
          c.ranges.back().second = std::max(c.ranges.back().second, end);
        } else {
          c.ranges.emplace_back(off, end);
        }
      }
      const int64_t cut = p.existed ? std::min(cut_of(p), p.base_length) : 0;
      if (p.existed && cut < p.base_length) c.ranges.emplace_back(cut, p.base_length);
      std::sort(c.ranges.begin(), c.ranges.end());
      std::vector<std::pair<int64_t, int64_t>> merged;
      for (const auto& r : c.ranges) {
        if (!merged.empty() && merged.back().second >= r.first) {
          merged.back().second = std::max(merged.back().second, r.second);
        } else {
          merged.push_back(r);
        }
      }
      c.ranges = std::move(merged);
      out.push_back(std::move(c));
    }
    return out;
  }
  // Reads bytes of a file as the disk holds them, below the open change.
  bool read_on_disk(const std::string& name, int64_t off, std::vector<uint8_t>& out) {
    FileSystem& fs = base();
    const FileHandle h = fs.open_read(path_of_name(dir_, name));
    if (h == kNoFile) return own_failure(fs.last_error()), false;
    bool ok = fs.seek(h, off);
    if (ok && !out.empty()) {
      const int64_t r = fs.read(h, out.data(), out.size());
      ok = r == static_cast<int64_t>(out.size());
      if (r >= 0 && !ok) fs.set_last_error(dos::kDiskFull);
    }
    if (!ok) own_failure(fs.last_error());
    fs.close(h);
    return ok;
  }

  // ---- FileSystem
  FileHandle open_read(const std::string& path) override { return open_with(path, false); }
  FileHandle open_rw(const std::string& path) override { return open_with(path, true); }

  FileHandle create(const std::string& path) override {
    if (depth_ == 0) return opened(base().create(path), path);
    return create_in_change(path, false);
  }
  FileHandle create_new(const std::string& path) override {
    if (depth_ == 0) return opened(base().create_new(path), path);
    return create_in_change(path, true);
  }

  int64_t read(FileHandle h, void* buf, size_t n) override {
    OpenFile* f = find(h);
    if (depth_ == 0 || f == nullptr) {
      if (f != nullptr && f->dead) return own_failure(dos::kInvalidHandle), -1;
      return passed(base().read(base_of(h), buf, n));
    }
    if (f->dead) return own_failure(dos::kInvalidHandle), -1;
    Pending* p = pending_of(f->path);
    auto* out = static_cast<uint8_t*>(buf);
    // What a change read wrongly must not be stored.
    if (p == nullptr) {
      if (!base().seek(f->base, f->pos)) return doomed_ = true, passed(-1);
      const int64_t r = base().read(f->base, buf, n);
      if (r < 0) return doomed_ = true, passed(-1);
      f->pos += r;
      return passed(r);
    }
    const int64_t r = read_view(*p, f->base, f->pos, out, n);
    if (r < 0) return doomed_ = true, passed(-1);
    f->pos += r;
    if (static_cast<size_t>(r) < n) return own_failure(dos::kDiskFull), r;
    own_ok();
    return r;
  }

  int64_t write(FileHandle h, const void* buf, size_t n) override {
    OpenFile* f = find(h);
    if (depth_ == 0 || f == nullptr) {
      if (f != nullptr && f->dead) return own_failure(dos::kInvalidHandle), -1;
      return passed(base().write(base_of(h), buf, n));
    }
    if (f->dead) return own_failure(dos::kInvalidHandle), -1;
    Pending* p = touch(f->path, f->base);
    if (p == nullptr) return -1;
    ++mutations_;
    p->wrote = true;
    if (n == 0) {
      truncate(*p, f->pos);
    } else {
      put_write(*p, f->pos, static_cast<const uint8_t*>(buf), n);
      f->pos += static_cast<int64_t>(n);
    }
    own_ok();
    return static_cast<int64_t>(n);
  }

  bool seek(FileHandle h, int64_t offset) override {
    OpenFile* f = find(h);
    if (f != nullptr && f->dead) return own_failure(dos::kInvalidHandle), false;
    if (depth_ == 0 || f == nullptr) return passed(base().seek(base_of(h), offset));
    if (offset < 0) return own_failure(dos::kSeekError), false;
    f->pos = offset;
    own_ok();
    return true;
  }

  int64_t tell(FileHandle h) override {
    OpenFile* f = find(h);
    if (f != nullptr && f->dead) return own_failure(dos::kInvalidHandle), -1;
    if (depth_ == 0 || f == nullptr) return passed(base().tell(base_of(h)));
    own_ok();
    return f->pos;
  }

  // Inside a change the flush waits for the commit.
  bool commit(FileHandle h) override {
    OpenFile* f = find(h);
    if (f != nullptr && f->dead) return own_failure(dos::kInvalidHandle), false;
    if (depth_ == 0 || f == nullptr) return passed(base().commit(base_of(h)));
    own_ok();
    return true;
  }

  bool close(FileHandle h) override {
    const auto it = open_.find(h);
    if (it == open_.end()) return passed(base().close(h));
    const OpenFile f = it->second;
    open_.erase(it);
    if (f.base == kNoFile) {
      own_ok();
      return true;
    }
    return passed(base().close(f.base));
  }

  bool remove(const std::string& path) override {
    if (depth_ == 0) return passed(base().remove(path));
    Pending* p = touch(path, kNoFile);
    if (p == nullptr) return false;
    if (!p->exists) return own_failure(dos::kFileNotFound), false;
    ++mutations_;
    cut(*p, 0);
    p->exists = false;
    p->wrote = true;
    p->writes.clear();
    p->length = 0;
    own_ok();
    return true;
  }

  // Outside a change a rename goes straight through (the export's last
  // step); a change has no undo for one, so inside a change it is refused.
  bool rename(const std::string& from, const std::string& to) override {
    if (depth_ == 0) return passed(base().rename(from, to));
    return own_failure(dos::kAccessDenied), false;
  }

  // A view shows the disk, so inside a change (whose writes it would not
  // see) there is none and the caller reads instead.
  const uint8_t* map_view(FileHandle h, int64_t n) override {
    if (depth_ != 0) return nullptr;
    const OpenFile* f = find(h);
    if (f != nullptr && (f->dead || f->base == kNoFile)) return nullptr;
    return base().map_view(base_of(h), n);
  }
  void unmap_view(const uint8_t* view, int64_t n) override { base().unmap_view(view, n); }

  bool make_dir(const std::string& path) override {
    if (depth_ == 0) return passed(base().make_dir(path));
    if (std::find(dirs_.begin(), dirs_.end(), path) != dirs_.end() || on_disk(path)) {
      return own_failure(dos::kFileExists), false;
    }
    ++mutations_;
    dirs_.push_back(path);
    own_ok();
    return true;
  }

  int64_t length(FileHandle h) override {
    OpenFile* f = find(h);
    if (f != nullptr && f->dead) return own_failure(dos::kInvalidHandle), -1;
    if (depth_ == 0 || f == nullptr) return passed(base().length(base_of(h)));
    if (const Pending* p = pending_of(f->path)) {
      own_ok();
      return p->length;
    }
    const int64_t r = base().length(f->base);
    if (r < 0) doomed_ = true;
    return passed(r);
  }

  bool regular_file(FileHandle h) override {
    const OpenFile* f = find(h);
    if (f != nullptr && f->base == kNoFile) return !f->dead;  // made in the change
    return base().regular_file(base_of(h));
  }
  bool sync_dir(const std::string& dir) override { return passed(base().sync_dir(dir)); }

  int last_error() override { return own_ ? last_ : base().last_error(); }
  void set_last_error(int code) override {
    own_ = true;
    last_ = code;
  }

 private:
  static FileSystem& base() { return base_files(); }

  OpenFile* find(FileHandle h) {
    const auto it = open_.find(h);
    return it == open_.end() ? nullptr : &it->second;
  }
  FileHandle base_of(FileHandle h) {
    const OpenFile* f = find(h);
    return f == nullptr ? h : f->base;
  }
  Pending* pending_of(const std::string& path) {
    const auto it = pending_.find(path);
    return it == pending_.end() ? nullptr : &it->second;
  }

  template <typename T>
  T passed(T r) {
    own_ = false;
    return r;
  }
  void own_failure(int code) {
    own_ = true;
    last_ = code;
  }
  void own_ok() {
    own_ = true;
    last_ = 0;
  }

  FileHandle opened(FileHandle b, const std::string& path) {
    own_ = false;
    if (b == kNoFile) return kNoFile;
    // A handle of the host that is still listed (a stale entry) is replaced.
    open_[b] = OpenFile{path, b, 0, false};
    return b;
  }

  FileHandle virtual_handle(const std::string& path) {
    const FileHandle h = next_virtual_++;
    open_[h] = OpenFile{path, kNoFile, 0, false};
    own_ok();
    return h;
  }

  // True when something by that name is on the disk.
  bool on_disk(const std::string& path) {
    const FileHandle h = base().open_read(path);
    if (h == kNoFile) return false;
    base().close(h);
    return true;
  }

  // True when the directory path lies in exists, or the change makes it.
  bool parent_ready(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string parent = path.substr(0, slash);
    return std::find(dirs_.begin(), dirs_.end(), parent) != dirs_.end() || on_disk(parent);
  }

  // The pending record of path, made on first touch from the disk as it
  // is (through handle when one is open); nullptr after a failed look.
  Pending* touch(const std::string& path, FileHandle handle) {
    if (Pending* p = pending_of(path)) return p;
    Pending p;
    p.path = path;
    FileHandle h = handle;
    bool own_handle = false;
    if (h == kNoFile) {
      h = base().open_read(path);
      own_handle = h != kNoFile;
      if (h == kNoFile) {
        const int code = base().last_error();
        if (code != dos::kFileNotFound && code != dos::kPathNotFound) {
          own_failure(code);
          doomed_ = true;
          return nullptr;
        }
      }
    }
    if (h != kNoFile) {
      const int64_t len = base().length(h);
      if (own_handle) base().close(h);
      if (len < 0) {
        own_failure(base().last_error());
        doomed_ = true;
        return nullptr;
      }
      p.existed = p.exists = true;
      p.base_length = p.length = len;
    }
    return &pending_.emplace(path, std::move(p)).first->second;
  }

  FileHandle open_with(const std::string& path, bool rw) {
    if (depth_ == 0) return opened(rw ? base().open_rw(path) : base().open_read(path), path);
    if (const Pending* p = pending_of(path)) {
      if (!p->exists) return own_failure(dos::kFileNotFound), kNoFile;
      if (!p->existed) return virtual_handle(path);
    }
    return opened(rw ? base().open_rw(path) : base().open_read(path), path);
  }

  FileHandle create_in_change(const std::string& path, bool must_be_new) {
    Pending* p = touch(path, kNoFile);
    if (p == nullptr) return kNoFile;
    if (p->exists && must_be_new) return own_failure(dos::kFileExists), kNoFile;
    if (!p->existed && !parent_ready(path)) return own_failure(dos::kPathNotFound), kNoFile;
    ++mutations_;
    cut(*p, 0);
    p->exists = true;
    p->wrote = true;
    p->writes.clear();
    p->length = 0;
    if (!p->existed) return virtual_handle(path);
    // The file is on the disk: a real handle reads nothing of it now that
    // the change has cut it to nothing.
    return opened(base().open_rw(path), path);
  }

  void truncate(Pending& p, int64_t at) {
    cut(p, at);
    p.length = at;
    auto it = p.writes.lower_bound(at);
    if (it != p.writes.begin()) {
      auto prev = std::prev(it);
      const int64_t end = prev->first + static_cast<int64_t>(prev->second.size());
      if (end > at) prev->second.resize(static_cast<size_t>(at - prev->first));
    }
    p.writes.erase(it, p.writes.end());
  }

  // Adds a write, merging it with the writes it overlaps or touches.
  static void put_write(Pending& p, int64_t off, const uint8_t* data, size_t n) {
    int64_t start = off;
    int64_t end = off + static_cast<int64_t>(n);
    auto it = p.writes.lower_bound(off);
    if (it != p.writes.begin()) {
      auto prev = std::prev(it);
      if (prev->first + static_cast<int64_t>(prev->second.size()) >= off) it = prev;
    }
    std::vector<uint8_t> merged;
    auto first = it;
    while (it != p.writes.end() && it->first <= end) {
      start = std::min(start, it->first);
      end = std::max(end, it->first + static_cast<int64_t>(it->second.size()));
      ++it;
    }
    if (first != it && first->first == start) {
      // The write lies in or extends the block it starts in (records written
      // one after another): that block grows in place, so a long run of
      // writes costs no more than its bytes.
      std::vector<uint8_t>& block = first->second;
      block.resize(static_cast<size_t>(end - start), 0);
      for (auto k = std::next(first); k != it; ++k) {
        std::memcpy(block.data() + (k->first - start), k->second.data(), k->second.size());
      }
      std::memcpy(block.data() + (off - start), data, n);
      p.writes.erase(std::next(first), it);
    } else {
      merged.assign(static_cast<size_t>(end - start), 0);
      for (auto k = first; k != it; ++k) {
        std::memcpy(merged.data() + (k->first - start), k->second.data(), k->second.size());
      }
      std::memcpy(merged.data() + (off - start), data, n);
      p.writes.erase(first, it);
      p.writes.emplace(start, std::move(merged));
    }
    p.length = std::max(p.length, off + static_cast<int64_t>(n));
  }

  // Reads the change's view of a file: the disk's bytes below the length
  // it had, zero beyond, the collected writes over them.
  int64_t read_view(const Pending& p, FileHandle h, int64_t pos, uint8_t* out, size_t n) {
    if (pos >= p.length) return 0;
    const size_t count =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), p.length - pos));
    std::memset(out, 0, count);
    // The disk still holds what the change did not cut away.
    const int64_t disk_end = p.existed ? std::min(p.base_length, cut_of(p)) : 0;
    if (pos < disk_end && h != kNoFile) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(count, disk_end - pos));
      if (!base().seek(h, pos)) return -1;
      const int64_t r = base().read(h, out, want);
      if (r < 0) return -1;
    }
    // The writes are ordered and do not overlap: only those from the one
    // that starts at or before pos can reach into the range.
    auto from = p.writes.upper_bound(pos);
    if (from != p.writes.begin()) from = std::prev(from);
    const int64_t range_end = pos + static_cast<int64_t>(count);
    for (auto it = from; it != p.writes.end() && it->first < range_end; ++it) {
      const int64_t ws = it->first;
      const int64_t we = ws + static_cast<int64_t>(it->second.size());
      const int64_t s = std::max(ws, pos);
      const int64_t e = std::min(we, pos + static_cast<int64_t>(count));
      if (s < e)
        std::memcpy(out + (s - pos), it->second.data() + (s - ws), static_cast<size_t>(e - s));
    }
    return static_cast<int64_t>(count);
  }

  // Notes a cut of the file at `at`.
  void cut(const Pending& p, int64_t at) {
    const auto it = cuts_.find(p.path);
    if (it == cuts_.end()) {
      if (at < p.base_length) cuts_[p.path] = at;
    } else {
      it->second = std::min(it->second, at);
    }
  }

  // The lowest length the file had inside the change: disk bytes beyond it
  // are gone from the change's view.
  int64_t cut_of(const Pending& p) const {
    const auto it = cuts_.find(p.path);
    return it == cuts_.end() ? p.base_length : it->second;
  }

  // Ends the outermost change. One that collected changes and did not
  // apply them is counted: memory that mirrors a file may hold them.
  void discard(bool applied = false) {
    if (!applied && mutations_ != outer_start_) ++rollbacks_;
    pending_.clear();
    dirs_.clear();
    cuts_.clear();
    doomed_ = false;
    // Files created in the change were never on the disk.
    for (auto& [h, f] : open_) {
      if (f.base == kNoFile) f.dead = true;
    }
  }

  // Writes the collected change; what was collected stays until commit()
  // discards it, so a failed write can be tried again whole.
  ChangeResult apply(FileFault& fault);
  bool restore(const std::vector<JournalEntry>& entries, const std::string& dir, FileFault& fault);

  int depth_ = 0;
  bool doomed_ = false;
  bool hot_ = false;  // a journal that could not be played back is left
  std::string dir_;
  std::string hot_dir_;
  bool in_hook_ = false;
  uint64_t changes_ = 0;  // outermost changes begun
  uint64_t mutations_ = 0;
  uint64_t outer_start_ = 0;  // mutations_ when the outermost change began
  uint64_t rollbacks_ = 0;
  std::vector<uint64_t> starts_;  // mutations_ at each open level
  std::map<std::string, Pending> pending_;
  std::map<std::string, int64_t> cuts_;
  std::vector<std::string> dirs_;
  std::map<FileHandle, OpenFile> open_;
  FileHandle next_virtual_ = kFirstVirtual;
  bool own_ = false;
  int last_ = 0;
};

JournalFiles& layer() {
  // Never destroyed: files still open at exit (the data modules' statics)
  // are closed through it after the other statics are gone.
  static JournalFiles& j = *new JournalFiles;
  return j;
}

}  // namespace

uint32_t crc32_more(uint32_t crc, const uint8_t* data, size_t n) {
  return static_cast<uint32_t>(::crc32_z(crc, data, n));
}

uint32_t crc32_of(const uint8_t* data, size_t n) {
  return crc32_more(0, data, n);
}

std::vector<uint8_t> encode_commit_record(const CommitRecord& c) {
  std::vector<uint8_t> b;
  b.reserve(8 + 16 * c.ranges.size());
  put32(b, c.crc);
  put32(b, static_cast<uint32_t>(c.ranges.size()));
  for (const auto& [off, len] : c.ranges) {
    put64(b, static_cast<uint64_t>(off));
    put64(b, static_cast<uint64_t>(len));
  }
  return b;
}

bool decode_commit_record(const std::vector<uint8_t>& b, CommitRecord& out) {
  out = CommitRecord{};
  if (b.size() < 8) return false;
  const uint64_t count = get_le(b.data() + 4, 4);
  if ((b.size() - 8) / 16 != count || (b.size() - 8) % 16 != 0) return false;
  out.crc = static_cast<uint32_t>(get_le(b.data(), 4));
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* r = b.data() + 8 + 16 * i;
    const uint64_t off = get_le(r, 8);
    const uint64_t len = get_le(r + 8, 8);
    if (off > uint64_t(kLargestDataFile) || len > uint64_t(kLargestDataFile) - off) return false;
    out.ranges.emplace_back(static_cast<int64_t>(off), static_cast<int64_t>(len));
  }
  return true;
}

std::string journal_entry_refusal(const JournalEntry& e) {
  const DataName kind = data_name(e.name);
  const std::string name = shown_name(e.name);
  if (kind == DataName::kNone) {
    if (e.name.find('\0') != std::string::npos) return "names a file with a NUL in it: " + name;
    if ((!e.name.empty() && e.name[0] == '/') || climbs(e.name))
      return "names a path outside the data folder: " + name;
    return "names a file that is not one of the data files: " + name;
  }
  if (e.kind == JournalKind::kCommitRecord) {
    CommitRecord c;
    if (e.name != kHistoryName) return "takes " + name + " for the history";
    if (e.offset > kLargestDataFile || !decode_commit_record(e.bytes, c))
      return "holds a commit record of " + name + " beyond the largest data file";
    return {};
  }
  const bool folder_entry = e.kind == JournalKind::kMadeDir;
  if (folder_entry && kind != DataName::kFolder) return "makes a folder of the file " + name;
  if (!folder_entry && kind == DataName::kFolder) return "takes the folder " + name + " for a file";
  const auto size = static_cast<int64_t>(e.bytes.size());
  switch (e.kind) {
    case JournalKind::kLength:
      if (e.offset > kLargestDataFile)
        return "gives " + name + " a length beyond the largest data file";
      break;
    case JournalKind::kRegion:
      if (size > kLargestDataFile || e.offset > kLargestDataFile - size)
        return "writes " + name + " beyond the largest data file";
      break;
    case JournalKind::kRemovedFile:
      if (size > kLargestDataFile)
        return "puts back " + name + " larger than the largest data file";
      break;
    case JournalKind::kCreatedFile:
    case JournalKind::kMadeDir:
    case JournalKind::kCommitRecord:
      break;
  }
  return {};
}

std::vector<uint8_t> encode_journal(const std::vector<JournalEntry>& entries) {
  std::vector<uint8_t> b;
  size_t total = kJournalHeadSize + kJournalTailSize;
  for (const JournalEntry& e : entries)
    total += kJournalEntryHeadSize + e.name.size() + e.bytes.size();
  b.reserve(total);
  for (const char c : kMagic) b.push_back(static_cast<uint8_t>(c));
  const bool commits = std::any_of(entries.begin(), entries.end(), [](const JournalEntry& e) {
    return e.kind == JournalKind::kCommitRecord;
  });
  put32(b, commits ? kCommitVersion : kVersion);
  put32(b, static_cast<uint32_t>(entries.size()));
  for (const JournalEntry& e : entries) {
    put16(b, static_cast<uint16_t>(e.kind));
    put16(b, static_cast<uint16_t>(e.name.size()));
    put64(b, static_cast<uint64_t>(e.offset));
    put32(b, static_cast<uint32_t>(e.bytes.size()));
    for (const char c : e.name) b.push_back(static_cast<uint8_t>(c));
    b.insert(b.end(), e.bytes.begin(), e.bytes.end());
  }
  put32(b, static_cast<uint32_t>(entries.size()));
  put32(b, crc32_of(b.data(), b.size()));
  for (const char c : kMarker) b.push_back(static_cast<uint8_t>(c));
  return b;
}

bool decode_journal(const std::vector<uint8_t>& b, std::vector<JournalEntry>& out) {
  out.clear();
  if (b.size() < kJournalHeadSize + kJournalTailSize) return false;
  if (std::memcmp(b.data(), kMagic, 8) != 0) return false;
  const uint8_t* tail = b.data() + b.size() - kJournalTailSize;
  if (std::memcmp(tail + 8, kMarker, 8) != 0) return false;
  if (get_le(tail + 4, 4) != crc32_of(b.data(), b.size() - 12)) return false;
  const uint64_t version = get_le(b.data() + 8, 4);
  if (version != kVersion && version != kCommitVersion) return false;
  const uint64_t count = get_le(b.data() + 12, 4);
  if (get_le(tail, 4) != count) return false;
  size_t at = kJournalHeadSize;
  const size_t end = b.size() - kJournalTailSize;
  for (uint64_t i = 0; i < count; ++i) {
    if (end - at < kJournalEntryHeadSize) return false;
    const uint8_t* h = b.data() + at;
    const uint64_t kind = get_le(h, 2);
    const size_t name_len = static_cast<size_t>(get_le(h + 2, 2));
    const auto offset = static_cast<int64_t>(get_le(h + 4, 8));
    const size_t count_bytes = static_cast<size_t>(get_le(h + 12, 4));
    if (kind < 1 || kind > 6 || name_len == 0 || name_len > kJournalMaxName || offset < 0) {
      return false;
    }
    if (kind == 6 && version != kCommitVersion) return false;
    const bool has_bytes = kind == 2 || kind == 3 || kind == 6;
    if (!has_bytes && count_bytes != 0) return false;
    at += kJournalEntryHeadSize;
    if (end - at < name_len || end - at - name_len < count_bytes) return false;
    JournalEntry e;
    e.kind = static_cast<JournalKind>(kind);
    e.name.assign(reinterpret_cast<const char*>(b.data() + at), name_len);
    at += name_len;
    e.offset = offset;
    e.bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                   b.begin() + static_cast<std::ptrdiff_t>(at + count_bytes));
    at += count_bytes;
    out.push_back(std::move(e));
  }
  return at == end;
}

namespace {

// Writes all of bytes at offset through the host's file system.
bool write_all(FileSystem& fs, FileHandle h, int64_t offset, const uint8_t* data, size_t n) {
  if (n == 0) return true;
  if (!fs.seek(h, offset)) return false;
  const int64_t r = fs.write(h, data, n);
  if (r >= 0 && static_cast<size_t>(r) == n) return true;
  if (r >= 0) fs.set_last_error(dos::kDiskFull);
  return false;
}

bool cut_at(FileSystem& fs, FileHandle h, int64_t length) {
  return fs.seek(h, length) && fs.write(h, nullptr, 0) == 0;
}

bool missing(int code) {
  return code == dos::kFileNotFound || code == dos::kPathNotFound;
}

// True when nothing is at path any more (a remove whose flush of the
// directory failed has still taken the name away).
bool gone(FileSystem& fs, const std::string& path) {
  const int before = fs.last_error();
  const FileHandle h = fs.open_read(path);
  if (h != kNoFile) {
    fs.close(h);
    fs.set_last_error(before);
    return false;
  }
  const bool is_gone = missing(fs.last_error());
  fs.set_last_error(before);
  return is_gone;
}

// Whether a journal's change is done by its commit record.
enum class Committed {
  kNo,       // no commit entry, or the file does not hold what it says
  kYes,      // the file holds the bytes the change leaves there
  kUnknown,  // the file could not be read
};

Committed commit_state(FileSystem& fs, const std::string& dir,
                       const std::vector<JournalEntry>& entries) {
  const auto it = std::find_if(entries.begin(), entries.end(), [](const JournalEntry& e) {
    return e.kind == JournalKind::kCommitRecord;
  });
  CommitRecord c;
  if (it == entries.end() || !decode_commit_record(it->bytes, c)) return Committed::kNo;
  const FileHandle h = fs.open_read(path_of_name(dir, it->name));
  if (h == kNoFile) return missing(fs.last_error()) ? Committed::kNo : Committed::kUnknown;
  const int64_t length = fs.length(h);
  Committed answer = length < 0             ? Committed::kUnknown
                     : length == it->offset ? Committed::kYes
                                            : Committed::kNo;
  uint32_t crc = 0;
  std::vector<uint8_t> buf;
  for (const auto& [off, len] : c.ranges) {
    if (answer != Committed::kYes) break;
    if (len > length - off) {
      answer = Committed::kNo;
      break;
    }
    buf.resize(static_cast<size_t>(len));
    if (len > 0 && (!fs.seek(h, off) || fs.read(h, buf.data(), buf.size()) != len)) {
      answer = Committed::kUnknown;
      break;
    }
    crc = crc32_more(crc, buf.data(), buf.size());
  }
  fs.close(h);
  if (answer == Committed::kYes && crc != c.crc) answer = Committed::kNo;
  return answer;
}

// Reads the whole open journal; false when it cannot be read.
bool read_journal(FileSystem& fs, FileHandle h, std::vector<uint8_t>& bytes) {
  const int64_t len = fs.length(h);
  if (len < 0) return false;
  bytes.resize(static_cast<size_t>(len));
  return fs.seek(h, 0) && (len == 0 || fs.read(h, bytes.data(), bytes.size()) == len);
}

// Clears the journal's head, so it is idle; flushed when asked.
bool clear_head(FileSystem& fs, const std::string& path, bool flush) {
  static constexpr uint8_t kCleared[kJournalHeadSize] = {};
  const FileHandle j = fs.open_rw(path);
  if (j == kNoFile) return false;
  const bool ok = write_all(fs, j, 0, kCleared, sizeof kCleared) && (!flush || fs.commit(j));
  fs.close(j);
  return ok;
}

}  // namespace

// Puts every file back as the entries say. Every step is tried even after
// one failed, so as much as possible is back; the first failure is kept.
bool JournalFiles::restore(const std::vector<JournalEntry>& entries, const std::string& dir,
                           FileFault& fault) {
  FileSystem& fs = base();
  bool ok = true;
  auto failed = [&](const std::string& name) {
    if (ok) fault = FileFault{name, fs.last_error()};
    ok = false;
  };
  std::map<std::string, FileHandle> handles;
  auto handle_of = [&](const std::string& name) -> FileHandle {
    const auto it = handles.find(name);
    if (it != handles.end()) return it->second;
    const FileHandle h = fs.open_rw(path_of_name(dir, name));
    if (h == kNoFile) failed(name);
    handles[name] = h;
    return h;
  };
  // Removed files come back whole (a created directory they lay in is
  // never one the change made).
  for (const JournalEntry& e : entries) {
    if (e.kind != JournalKind::kRemovedFile) continue;
    const FileHandle h = fs.create(path_of_name(dir, e.name));
    if (h == kNoFile) {
      failed(e.name);
      continue;
    }
    handles[e.name] = h;
    if (!write_all(fs, h, 0, e.bytes.data(), e.bytes.size())) failed(e.name);
  }
  for (const JournalEntry& e : entries) {
    if (e.kind != JournalKind::kRegion) continue;
    const FileHandle h = handle_of(e.name);
    if (h != kNoFile && !write_all(fs, h, e.offset, e.bytes.data(), e.bytes.size())) failed(e.name);
  }
  for (const JournalEntry& e : entries) {
    if (e.kind != JournalKind::kLength) continue;
    const FileHandle h = handle_of(e.name);
    if (h != kNoFile && !cut_at(fs, h, e.offset)) failed(e.name);
  }
  for (auto& [name, h] : handles) {
    if (h == kNoFile) continue;
    if (!fs.commit(h)) failed(name);
    fs.close(h);
  }
  for (const JournalEntry& e : entries) {
    if (e.kind != JournalKind::kCreatedFile) continue;
    if (!fs.remove(path_of_name(dir, e.name)) && !missing(fs.last_error())) failed(e.name);
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->kind != JournalKind::kMadeDir) continue;
    if (!fs.remove(path_of_name(dir, it->name)) && !missing(fs.last_error())) failed(it->name);
  }
  return ok;
}

Playback JournalFiles::play_back(const std::string& folder, FileFault& fault) {
  FileSystem& fs = base();
  const std::string dir = folder.empty() ? "." : folder;
  const std::string path = join_path(dir, kJournalName);
  // Opened without waiting: a pipe of that name is refused, not read.
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) {
    if (missing(fs.last_error())) return Playback::kNone;
    fault = FileFault{kJournalName, fs.last_error(), {}};
    return Playback::kFailed;
  }
  if (!fs.regular_file(h)) {
    fs.close(h);
    fault = FileFault{kJournalName, dos::kAccessDenied, "is not a plain file"};
    return Playback::kFailed;
  }
  std::vector<uint8_t> bytes;
  if (!read_journal(fs, h, bytes)) {
    fault = FileFault{kJournalName, fs.last_error()};
    fs.close(h);
    return Playback::kFailed;
  }
  fs.close(h);
  // The journal between changes: its head cleared, nothing to put back.
  if (journal_is_idle(bytes.data(), bytes.size())) {
    if (hot_ && hot_dir_ == dir) hot_ = false;
    return Playback::kNone;
  }
  std::vector<JournalEntry> entries;
  const bool complete = decode_journal(bytes, entries);
  // A journal that names anything but the folder's own files was not
  // written by a change: nothing is touched, and it stays to be looked at.
  for (const JournalEntry& e : entries) {
    std::string refusal = journal_entry_refusal(e);
    if (refusal.empty()) continue;
    fault = FileFault{kJournalName, dos::kAccessDenied, std::move(refusal)};
    return Playback::kFailed;
  }
  if (complete) {
    // A change whose commit record is on the disk is done: its journal is
    // only made idle.
    switch (commit_state(fs, dir, entries)) {
      case Committed::kUnknown:
        fault = FileFault{kHistoryName, fs.last_error(), {}};
        return Playback::kFailed;
      case Committed::kYes:
        if (!clear_head(fs, path, true)) {
          fault = FileFault{kJournalName, fs.last_error(), {}};
          return Playback::kFailed;
        }
        if (hot_ && hot_dir_ == dir) hot_ = false;
        return Playback::kNone;
      case Committed::kNo:
        break;
    }
    // Files went back (or may have, partly) under whatever memory mirrors them.
    ++rollbacks_;
    if (!restore(entries, dir, fault)) return Playback::kFailed;
  }
  if (!fs.remove(path) && !gone(fs, path)) {
    fault = FileFault{kJournalName, fs.last_error(), {}};
    return Playback::kFailed;
  }
  if (hot_ && hot_dir_ == dir) hot_ = false;
  return complete ? Playback::kRestored : Playback::kDiscarded;
}

ChangeResult JournalFiles::apply(FileFault& fault) {
  FileSystem& fs = base();
  const std::string dir = dir_;
  if (pending_.empty() && dirs_.empty()) return ChangeResult::kApplied;
  // A journal left by a failed rollback goes first.
  if (hot_) {
    if (play_back(hot_dir_, fault) == Playback::kFailed) return ChangeResult::kFailed;
  }

  // 1. What the change will overwrite, as it is now.
  std::vector<JournalEntry> entries;
  std::map<std::string, FileHandle> handles;
  auto close_all = [&] {
    for (auto& [p, h] : handles)
      if (h != kNoFile) fs.close(h);
    handles.clear();
  };
  auto fail_before = [&](const std::string& name) {
    fault = FileFault{name, fs.last_error()};
    close_all();
    return ChangeResult::kFailed;
  };
  for (const std::string& d : dirs_) {
    entries.push_back({JournalKind::kMadeDir, name_in(dir, d), 0, {}});
  }
  for (const auto& [path, p] : pending_) {
    if (p.wrote && p.exists && p.length > kLargestDataFile) {
      fault = FileFault{name_in(dir, path), dos::kAccessDenied,
                        "would grow " + name_in(dir, path) + " beyond the largest data file"};
      return ChangeResult::kFailed;
    }
  }
  for (auto& [path, p] : pending_) {
    const std::string name = name_in(dir, path);
    if (!p.wrote) continue;
    if (!p.existed) {
      if (p.exists) entries.push_back({JournalKind::kCreatedFile, name, 0, {}});
      continue;
    }
    const FileHandle h = p.exists ? fs.open_rw(path) : fs.open_read(path);
    if (h == kNoFile) return fail_before(name);
    handles[path] = h;
    auto before = [&](int64_t off, int64_t end) -> bool {
      JournalEntry e{JournalKind::kRegion, name, off, {}};
      e.bytes.resize(static_cast<size_t>(end - off));
      if (!fs.seek(h, off)) return false;
      const int64_t r = fs.read(h, e.bytes.data(), e.bytes.size());
      if (r < 0 || static_cast<size_t>(r) != e.bytes.size()) {
        if (r >= 0) fs.set_last_error(dos::kDiskFull);
        return false;
      }
      entries.push_back(std::move(e));
      return true;
    };
    if (!p.exists) {
      JournalEntry e{JournalKind::kRemovedFile, name, 0, {}};
      e.bytes.resize(static_cast<size_t>(p.base_length));
      if (p.base_length > 0 &&
          (!fs.seek(h, 0) || fs.read(h, e.bytes.data(), e.bytes.size()) != p.base_length)) {
        return fail_before(name);
      }
      entries.push_back(std::move(e));
      continue;
    }
    entries.push_back({JournalKind::kLength, name, p.base_length, {}});
    const int64_t cut = std::min(cut_of(p), p.base_length);
    for (const auto& [off, bytes] : p.writes) {
      const int64_t end = std::min(off + static_cast<int64_t>(bytes.size()), cut);
      if (off < end && !before(off, end)) return fail_before(name);
    }
    // What a cut took away (the writes above it are the change's own).
    if (cut < p.base_length && !before(cut, p.base_length)) return fail_before(name);
  }
  // With the history written in the change, KV.HST's new bytes are the
  // change's commit record: they go to the disk after every data file is
  // there, and a journal whose record KV.HST holds is done. Bytes that
  // KV.HST holds already could not tell a done change from one undone, and
  // leave the journal's cleared head as the record.
  const std::string commit_path = join_path(dir, kHistoryName);
  Pending* commit_file = nullptr;
  if (const auto it = pending_.find(commit_path); it != pending_.end()) {
    Pending& p = it->second;
    if (p.wrote && p.exists && !p.writes.empty()) {
      CommitRecord c;
      for (const auto& [off, bytes] : p.writes) {
        c.crc = crc32_more(c.crc, bytes.data(), bytes.size());
        c.ranges.emplace_back(off, static_cast<int64_t>(bytes.size()));
      }
      bool telling = !p.existed || p.base_length != p.length;
      if (!telling) {
        // The same length: the bytes in the ranges must differ.
        uint32_t now = 0;
        std::vector<uint8_t> buf;
        for (const auto& [off, len] : c.ranges) {
          buf.resize(static_cast<size_t>(len));
          const int64_t r = fs.seek(handles[commit_path], off)
                                ? fs.read(handles[commit_path], buf.data(), buf.size())
                                : -1;
          if (r != len) {
            if (r >= 0) fs.set_last_error(dos::kDiskFull);
            return fail_before(kHistoryName);
          }
          now = crc32_more(now, buf.data(), buf.size());
        }
        telling = now != c.crc;
      }
      if (telling) {
        entries.push_back(
            {JournalKind::kCommitRecord, kHistoryName, p.length, encode_commit_record(c)});
        commit_file = &p;
      }
    }
  }
  // A change writes only the folder's own files; its journal could never
  // be played back otherwise.
  for (const JournalEntry& e : entries) {
    std::string refusal = journal_entry_refusal(e);
    if (refusal.empty()) continue;
    fault = FileFault{e.name, dos::kAccessDenied, std::move(refusal)};
    close_all();
    return ChangeResult::kFailed;
  }
  const std::vector<uint8_t> journal = encode_journal(entries);
  const std::string journal_path = join_path(dir, kJournalName);
  {
    // The journal stays in place between changes: it is written over, and
    // made (with a flush of its folder) only when it is not there yet.
    FileHandle j = fs.open_rw(journal_path);
    if (j == kNoFile) {
      if (!missing(fs.last_error())) return fail_before(kJournalName);
      j = fs.create(journal_path);
    }
    if (j == kNoFile) return fail_before(kJournalName);
    const int64_t old_length = fs.length(j);
    const auto length = static_cast<int64_t>(journal.size());
    const bool ok = old_length >= 0 && write_all(fs, j, 0, journal.data(), journal.size()) &&
                    (old_length <= length || cut_at(fs, j, length)) && fs.commit(j);
    if (!ok) {
      fault = FileFault{kJournalName, fs.last_error()};
      fs.close(j);
      // No data file was touched; a torn or unsynced journal goes.
      (void)fs.remove(journal_path);
      close_all();
      return ChangeResult::kFailed;
    }
    fs.close(j);
  }

  // 2. The change itself.
  bool ok = true;
  auto failed = [&](const std::string& name) {
    if (ok) fault = FileFault{name, fs.last_error()};
    ok = false;
  };
  // Writes one file's collected bytes (it exists after the change); its
  // handle is left in handles.
  auto put = [&](const std::string& path, const Pending& p) -> FileHandle {
    const std::string name = name_in(dir, path);
    FileHandle h = kNoFile;
    int64_t reach = 0;
    if (p.existed) {
      h = handles[path];
      // Bytes the change cut away are gone before its writes go in.
      reach = std::min(cut_of(p), p.base_length);
      if (reach < p.base_length && !cut_at(fs, h, reach)) return failed(name), kNoFile;
    } else {
      h = fs.create(path);
      if (h == kNoFile) return failed(name), kNoFile;
      handles[path] = h;
    }
    for (const auto& [off, bytes] : p.writes) {
      if (!write_all(fs, h, off, bytes.data(), bytes.size())) return failed(name), kNoFile;
    }
    if (!p.writes.empty()) {
      const auto& last = *p.writes.rbegin();
      reach = std::max(reach, last.first + static_cast<int64_t>(last.second.size()));
    }
    if (reach != p.length && !cut_at(fs, h, p.length)) return failed(name), kNoFile;
    return h;
  };
  for (const std::string& d : dirs_) {
    if (!ok) break;
    if (!fs.make_dir(d)) failed(name_in(dir, d));
  }
  std::vector<FileHandle> written;
  std::vector<std::string> written_names;
  for (auto& [path, p] : pending_) {
    if (!ok) break;
    if (!p.wrote || !p.exists || &p == commit_file) continue;
    const FileHandle h = put(path, p);
    if (h == kNoFile) break;
    written.push_back(h);
    written_names.push_back(name_in(dir, path));
  }
  // Every data file written reaches the disk in one call.
  size_t which = 0;
  if (ok && !written.empty() && !fs.commit_files(written.data(), written.size(), which))
    failed(written_names[std::min(which, written_names.size() - 1)]);
  for (auto& [path, p] : pending_) {
    if (!ok) break;
    if (!p.wrote || p.exists || !p.existed) continue;
    const auto it = handles.find(path);
    if (it != handles.end()) {
      fs.close(it->second);
      handles.erase(it);
    }
    if (!fs.remove(path)) failed(name_in(dir, path));
  }
  // 3. The commit record: the history's bytes, once the data is on the disk.
  if (ok && commit_file != nullptr) {
    const FileHandle h = put(commit_path, *commit_file);
    if (h != kNoFile && !fs.commit(h)) failed(kHistoryName);
  }
  close_all();

  // The journal's head is cleared. With the history as the commit record the
  // change is done already, and the head needs no flush of its own (a head
  // that comes back names a change the history holds). Without it the
  // cleared head is the record: written but not flushed, it has still ended
  // the change; the flush is offered again, and the change stands either way.
  if (ok && commit_file != nullptr) {
    (void)clear_head(fs, journal_path, false);
  } else if (ok) {
    static constexpr uint8_t kCleared[kJournalHeadSize] = {};
    const FileHandle j = fs.open_rw(journal_path);
    if (j == kNoFile || !write_all(fs, j, 0, kCleared, sizeof kCleared)) {
      failed(kJournalName);
    } else if (!fs.commit(j)) {
      int code = fs.last_error();
      while (g_retry != nullptr && is_critical_error(code) &&
             g_retry(FileFault{kJournalName, code, {}})) {
        if (fs.commit(j)) break;
        code = fs.last_error();
      }
    }
    if (j != kNoFile) fs.close(j);
  }
  if (!ok) {
    FileFault ignored;
    bool back = restore(entries, dir, ignored);
    back = back && (fs.remove(journal_path) || gone(fs, journal_path));
    if (!back) {
      hot_ = true;
      hot_dir_ = dir;
      return ChangeResult::kRollbackFailed;
    }
    return ChangeResult::kFailed;
  }
  // Files created in the change and still open get their real handles.
  for (auto& [h, f] : open_) {
    if (f.base != kNoFile || f.dead) continue;
    f.base = fs.open_rw(f.path);
    if (f.base == kNoFile) f.dead = true;
  }
  return ChangeResult::kApplied;
}

FileSystem& journal_files() {
  return layer();
}

bool journal_is_idle(const uint8_t* head, size_t n) {
  if (n < kJournalHeadSize) return false;
  for (size_t i = 0; i < kJournalHeadSize; ++i)
    if (head[i] != 0) return false;
  return true;
}

bool journal_put_away(const std::string& dir) {
  if (layer().depth() != 0) return false;
  const std::string path = join_path(dir.empty() ? "." : dir, kJournalName);
  FileSystem& fs = base_files();
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) return true;
  uint8_t head[kJournalHeadSize] = {};
  const int64_t n = fs.read(h, head, sizeof head);
  fs.close(h);
  if (n < 0 || !journal_is_idle(head, static_cast<size_t>(n))) return false;
  return fs.remove(path);
}

bool journal_waits(const std::string& dir) {
  FileSystem& fs = base_files();
  const std::string folder = dir.empty() ? "." : dir;
  const FileHandle h = fs.open_read(join_path(folder, kJournalName));
  if (h == kNoFile) return false;
  uint8_t head[kJournalHeadSize] = {};
  const int64_t n = fs.read(h, head, sizeof head);
  if (n >= 0 && journal_is_idle(head, static_cast<size_t>(n))) {
    fs.close(h);
    return false;
  }
  // A journal whose commit record is on the disk waits for nothing: only
  // its head's clearing did not reach the disk.
  std::vector<uint8_t> bytes;
  std::vector<JournalEntry> entries;
  const bool whole =
      n >= 0 && fs.regular_file(h) && read_journal(fs, h, bytes) && decode_journal(bytes, entries);
  fs.close(h);
  if (!whole) return true;
  for (const JournalEntry& e : entries)
    if (!journal_entry_refusal(e).empty()) return true;
  return commit_state(fs, folder, entries) != Committed::kYes;
}

void begin_change(const std::string& dir) {
  layer().begin(dir);
}

int change_depth() {
  return layer().depth();
}

uint64_t change_mutations() {
  return layer().mutations();
}

uint64_t change_number() {
  return layer().changes();
}

uint64_t change_rollbacks() {
  return layer().rollbacks();
}

bool change_failed() {
  return layer().doomed();
}

ChangeResult commit_change(FileFault& fault) {
  return layer().commit(fault);
}

void abandon_change() {
  layer().abandon();
}

Playback play_back_journal(const std::string& dir, FileFault& fault) {
  if (layer().depth() != 0) {
    fault = FileFault{kJournalName, dos::kAccessDenied};
    return Playback::kFailed;
  }
  return layer().play_back(dir, fault);
}

void set_commit_hook(CommitHook hook) {
  g_commit_hook = hook;
}

CommitHook commit_hook() {
  return g_commit_hook;
}

std::vector<ChangedFile> change_files() {
  return layer().changed_files();
}

bool change_read_on_disk(const std::string& name, int64_t offset, std::vector<uint8_t>& out) {
  return layer().read_on_disk(name, offset, out);
}

bool is_critical_error(int code) {
  return code >= dos::kWriteProtected && code <= dos::kGeneralFailure;
}

void set_change_retry(ChangeRetry ask) {
  g_retry = ask;
}

ChangeRetry change_retry() {
  return g_retry;
}

}  // namespace kv
