/*
 * Keeps files and directories in a sorted map from normalised path to node, and open handles in a
 * second map with their position and write permission. A file's bytes are shared between its node
 * and its handles, so a change made through one shows in the others, and the bytes outlive the
 * name until the last handle closes. Path arguments go through normalise() before any lookup.
 * Errors are recorded in last_ by fail(), which put(), get() and list() do not use.
 */
#include "platform/memory_files.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv {

namespace {

// "." parts and empty parts dropped; "/" or "." for a root. Empty for an
// empty path, which names nothing.
// True when the path is written as normalise() would write it.
bool plain(const std::string& path) {
  // The two roots are tested first because the checks below would reject them.
  if (path == "." || path == "/") return true;
  char before = '/';
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // A slash ends a part that is empty or just ".". In "a./b" the character before the dot is
    // 'a', so the part stays; in "a/./b" it is a slash, so the path is not plain.
    if (c == '/' && i > 0 && (before == '/' || (before == '.' && (i == 1 || path[i - 2] == '/'))))
      return false;
    before = c;
  }
  // The last part has no slash after it and is checked here: "a/" and "a/." both fail.
  return before != '/' && !(before == '.' && (path.size() == 1 || path[path.size() - 2] == '/'));
}

// Rebuilds the path from its parts: "/a/./b/" gives "/a/b". A ".." part is kept like an ordinary
// name and does not climb.
std::string normalise(const std::string& path) {
  if (path.empty()) return {};
  if (plain(path)) return path;
  const bool absolute = path.front() == '/';
  std::string out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    if (!part.empty() && part != ".") {
      if (!out.empty() || absolute) out += '/';
      out += part;
    }
    i = j + 1;
  }
  if (out.empty()) return absolute ? "/" : ".";
  return out;
}

// Needs a normalised path: "a/b" gives "a", "b" gives "." and "/b" gives "/".
std::string parent_of(const std::string& normalised) {
  const size_t slash = normalised.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return normalised.substr(0, slash);
}

bool is_root(const std::string& normalised) {
  return normalised == "." || normalised == "/";
}

}  // namespace

const MemoryFileSystem::Node* MemoryFileSystem::find(const std::string& path) const {
  // The roots have no entry in nodes_, so this node stands for both.
  static const Node kRoot{true, nullptr};
  if (is_root(path)) return &kRoot;
  const auto it = nodes_.find(path);
  return it == nodes_.end() ? nullptr : &it->second;
}

int MemoryFileSystem::parent_error(const std::string& path) const {
  const Node* parent = find(parent_of(path));
  return parent != nullptr && parent->dir ? 0 : dos::kPathNotFound;
}

// Returns -1 so that callers can pass it straight on. Successful calls do not reset last_, so an
// old code stays until something replaces it.
int64_t MemoryFileSystem::fail(int code) {
  last_ = code;
  return -1;
}

FileHandle MemoryFileSystem::add_handle(std::shared_ptr<std::string> bytes, bool writable) {
  // Numbers only go up, so a closed handle is not mistaken for a newer one.
  const FileHandle h = next_handle_++;
  open_[h] = Open{std::move(bytes), 0, writable};
  return h;
}

MemoryFileSystem::Open* MemoryFileSystem::handle(FileHandle h) {
  const auto it = open_.find(h);
  return it == open_.end() ? nullptr : &it->second;
}

FileHandle MemoryFileSystem::open_file(const std::string& raw, bool writable) {
  const std::string path = normalise(raw);
  if (path.empty()) return fail(dos::kFileNotFound), kNoFile;
  const Node* n = find(path);
  if (n == nullptr) {
    // A missing directory and a missing file in an existing one give different codes.
    const int parent = parent_error(path);
    return fail(parent != 0 ? parent : dos::kFileNotFound), kNoFile;
  }
  // A directory opens for reading only, as on the host.
  if (n->dir) return writable ? (fail(dos::kAccessDenied), kNoFile) : add_handle(nullptr, false);
  return add_handle(n->bytes, writable);
}

FileHandle MemoryFileSystem::open_read(const std::string& path) {
  return open_file(path, false);
}

FileHandle MemoryFileSystem::open_rw(const std::string& path) {
  return open_file(path, true);
}

FileHandle MemoryFileSystem::create(const std::string& raw) {
  const std::string path = normalise(raw);
  if (path.empty()) return fail(dos::kFileNotFound), kNoFile;
  if (const Node* n = find(path)) {
    if (n->dir) return fail(dos::kAccessDenied), kNoFile;
    // Emptied in place and not replaced, so handles already open on the file see it cut to
    // nothing.
    n->bytes->clear();
    return add_handle(n->bytes, true);
  }
  // Has to come before nodes_[path], which would add the entry even under a missing directory.
  if (const int e = parent_error(path)) return fail(e), kNoFile;
  Node& made = nodes_[path];
  made.bytes = std::make_shared<std::string>();
  return add_handle(made.bytes, true);
}

FileHandle MemoryFileSystem::create_new(const std::string& raw) {
  const std::string path = normalise(raw);
  if (path.empty()) return fail(dos::kFileNotFound), kNoFile;
  if (find(path) != nullptr) return fail(dos::kFileExists), kNoFile;
  return create(raw);
}

int64_t MemoryFileSystem::read(FileHandle h, void* buf, size_t n) {
  Open* o = handle(h);
  if (o == nullptr) return fail(dos::kInvalidHandle);
  if (o->bytes == nullptr) return fail(dos::kAccessDenied);
  const int64_t size = static_cast<int64_t>(o->bytes->size());
  // seek() may have left the position past the end, which reads as 0 bytes. With 10 bytes,
  // position 8 and n = 4, done is 2.
  const size_t done = o->pos >= size ? 0 : std::min(n, static_cast<size_t>(size - o->pos));
  if (done > 0) std::memcpy(buf, o->bytes->data() + o->pos, done);
  o->pos += static_cast<int64_t>(done);
  // A short read still returns its count and not -1; only last_ tells of it.
  if (done < n) last_ = dos::kDiskFull;
  return static_cast<int64_t>(done);
}

int64_t MemoryFileSystem::write(FileHandle h, const void* buf, size_t n) {
  Open* o = handle(h);
  if (o == nullptr) return fail(dos::kInvalidHandle);
  // The host refuses to cut a file not open for writing as a bad argument,
  // and to write to it as a bad handle. Directories never open for writing.
  if (!o->writable) return fail(n == 0 ? dos::kInvalidParameter : dos::kInvalidHandle);
  std::string& b = *o->bytes;
  const size_t pos = static_cast<size_t>(o->pos);
  // Writing 0 bytes sets the file's length to the position: 10 bytes at position 4 become 4, and
  // at position 12 they become 12, the added ones zero.
  if (n == 0) {
    b.resize(pos);
    return 0;
  }
  // A gap left by seek() is filled with zeros: 3 bytes, position 5 and n = 2 give 7 bytes, of
  // which the fourth and fifth are zero.
  if (b.size() < pos + n) b.resize(pos + n);
  std::memcpy(b.data() + pos, buf, n);
  o->pos += static_cast<int64_t>(n);
  return static_cast<int64_t>(n);
}

bool MemoryFileSystem::seek(FileHandle h, int64_t offset) {
  // Only negative offsets are refused; a position past the end is allowed and does not lengthen
  // the file by itself.
  if (offset < 0) return fail(dos::kSeekError), false;
  Open* o = handle(h);
  if (o == nullptr) return fail(dos::kInvalidHandle), false;
  o->pos = offset;
  return true;
}

int64_t MemoryFileSystem::tell(FileHandle h) {
  Open* o = handle(h);
  if (o == nullptr) return fail(dos::kInvalidHandle);
  return o->pos;
}

bool MemoryFileSystem::commit(FileHandle h) {
  if (handle(h) == nullptr) return fail(dos::kInvalidHandle), false;
  return true;
}

bool MemoryFileSystem::close(FileHandle h) {
  if (open_.erase(h) == 0) return fail(dos::kInvalidHandle), false;
  return true;
}

bool MemoryFileSystem::remove(const std::string& raw) {
  const std::string path = normalise(raw);
  if (path.empty()) return fail(dos::kFileNotFound), false;
  const Node* n = find(path);
  if (n == nullptr) {
    const int parent = parent_error(path);
    return fail(parent != 0 ? parent : dos::kFileNotFound), false;
  }
  if (n->dir) {
    // As on the host: an empty directory goes, one with entries stays.
    const std::string inside = path + "/";
    // In sorted order, the first key not below "T01/" is an entry of T01 if there is one. A
    // sibling such as "T01-A" sorts before it, as '-' comes before '/'.
    const auto next = nodes_.lower_bound(inside);
    if (next != nodes_.end() && next->first.compare(0, inside.size(), inside) == 0)
      return fail(dos::kAccessDenied), false;
  }
  nodes_.erase(path);
  return true;
}

bool MemoryFileSystem::make_dir(const std::string& raw) {
  const std::string path = normalise(raw);
  if (path.empty()) return fail(dos::kPathNotFound), false;
  if (find(path) != nullptr) return fail(dos::kFileExists), false;
  if (const int e = parent_error(path)) return fail(e), false;
  // bytes stays null, which is how handles tell a directory from a file.
  nodes_[path].dir = true;
  return true;
}

int64_t MemoryFileSystem::length(FileHandle h) {
  Open* o = handle(h);
  if (o == nullptr) return fail(dos::kInvalidHandle);
  return o->bytes == nullptr ? 0 : static_cast<int64_t>(o->bytes->size());
}

bool MemoryFileSystem::regular_file(FileHandle h) {
  const Open* o = handle(h);
  return o != nullptr && o->bytes != nullptr;
}

bool MemoryFileSystem::put(const std::string& raw, std::string_view bytes) {
  const std::string path = normalise(raw);
  if (path.empty() || parent_error(path) != 0) return false;
  if (const Node* n = find(path)) {
    if (n->dir) return false;
    // Assigned in place, so open handles see the new bytes while keeping their positions.
    n->bytes->assign(bytes);
    return true;
  }
  Node& made = nodes_[path];
  made.bytes = std::make_shared<std::string>(bytes);
  return true;
}

std::optional<std::string> MemoryFileSystem::get(const std::string& raw) const {
  const Node* n = find(normalise(raw));
  if (n == nullptr || n->dir) return std::nullopt;
  return *n->bytes;
}

std::vector<std::string> MemoryFileSystem::list(const std::string& raw) const {
  const std::string dir = normalise(raw);
  std::vector<std::string> out;
  for (const auto& [path, node] : nodes_) {
    // Takes in entries at any depth. The slash test after the prefix keeps "T010/A" out of the
    // list for "T01".
    const bool under = dir == "." ? path.front() != '/'
                       : dir == "/"
                           ? path.front() == '/'
                           : path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                                 path[dir.size()] == '/';
    if (under) out.push_back(node.dir ? path + "/" : path);
  }
  return out;
}

}  // namespace kv
