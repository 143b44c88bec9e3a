// Plays back the input as the KV.JNL of a small data folder held in memory,
// beside a folder that is not the program's. Playback must never open for
// writing, create, remove or make anything but a name inside the data
// folder (no ".." part, no NUL); a journal naming anything but the data
// folder's own files must leave every file as it was, the journal too;
// and a journal played back is gone afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal.h"
#include "platform/memory_files.h"

namespace {

const std::string kRoot = "/tmp";
const std::string kData = "/tmp/data";
const std::string kOutside = "/tmp/kv-outside";  // the seeds' absolute names point here

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_journal: %s\n", why.c_str());
  std::abort();
}

bool has_part(std::string_view path, std::string_view part) {
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(at, slash - at) == part) return true;
    at = slash + 1;
  }
  return false;
}

// Passes every call on, and stops the run at the first call that would
// change a name outside the data folder.
class Guard final : public kv::FileSystem {
 public:
  explicit Guard(kv::FileSystem& base) : base_(base) {}

  kv::FileHandle open_read(const std::string& p) override { return base_.open_read(p); }
  kv::FileHandle open_rw(const std::string& p) override { return base_.open_rw(inside(p)); }
  kv::FileHandle create(const std::string& p) override { return base_.create(inside(p)); }
  kv::FileHandle create_new(const std::string& p) override { return base_.create_new(inside(p)); }
  int64_t read(kv::FileHandle h, void* b, size_t n) override { return base_.read(h, b, n); }
  int64_t write(kv::FileHandle h, const void* b, size_t n) override { return base_.write(h, b, n); }
  bool seek(kv::FileHandle h, int64_t o) override { return base_.seek(h, o); }
  int64_t tell(kv::FileHandle h) override { return base_.tell(h); }
  bool commit(kv::FileHandle h) override { return base_.commit(h); }
  bool close(kv::FileHandle h) override { return base_.close(h); }
  bool remove(const std::string& p) override { return base_.remove(inside(p)); }
  bool make_dir(const std::string& p) override { return base_.make_dir(inside(p)); }
  bool rename(const std::string& f, const std::string& t) override {
    return base_.rename(inside(f), inside(t));
  }
  int64_t length(kv::FileHandle h) override {
    const int64_t n = base_.length(h);
    if (n > kv::kLargestDataFile) fail("a file grew beyond the largest data file");
    return n;
  }
  bool regular_file(kv::FileHandle h) override { return base_.regular_file(h); }
  int last_error() override { return base_.last_error(); }
  void set_last_error(int code) override { base_.set_last_error(code); }

 private:
  static const std::string& inside(const std::string& path) {
    const std::string prefix = kData + "/";
    if (path.compare(0, prefix.size(), prefix) != 0 || path.find('\0') != std::string::npos ||
        has_part(path, ".."))
      fail("playback reached outside the data folder: " + path);
    return path;
  }
  kv::FileSystem& base_;
};

void put_folder(kv::MemoryFileSystem& files) {
  for (const std::string& d : {kData, kData + "/T01", kData + "/T02", kOutside, kOutside + "/dir"})
    if (!files.make_dir(d)) std::abort();
  files.put(kData + "/PLAYER.DTA", std::string(100, '\x11'));
  files.put(kData + "/T01/E01.DTA", std::string(64, '\x22'));
  files.put(kData + "/T01/VENUE.DTA", std::string(32, '\x33'));
  files.put(kData + "/KV.PRM", "[Colours]\n");
  files.put(kOutside + "/x", "victim bytes");
}

std::map<std::string, std::string> image(const kv::MemoryFileSystem& files) {
  std::map<std::string, std::string> out;
  for (const std::string& p : files.list(kRoot)) out[p] = files.get(p).value_or("");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A journal holds no more than a change of the folder could: bounded, so
  // the memory file system stays small.
  if (size > (1u << 16)) return 0;
  kv::MemoryFileSystem memory;
  if (!memory.make_dir(kRoot)) std::abort();
  put_folder(memory);
  const std::vector<uint8_t> journal(data, data + size);
  memory.put(kData + "/" + kv::kJournalName, std::string(journal.begin(), journal.end()));
  Guard guard(memory);
  kv::set_files(&guard);
  const auto before = image(memory);

  std::vector<kv::JournalEntry> entries;
  const bool complete = kv::decode_journal(journal, entries);
  bool refused = false;
  for (const kv::JournalEntry& e : entries)
    refused = refused || !kv::journal_entry_refusal(e).empty();

  kv::FileFault fault;
  const kv::Playback result = kv::play_back_journal(kData, fault);
  kv::set_files(nullptr);
  const auto after = image(memory);
  if (refused) {
    if (result != kv::Playback::kFailed) fail("a refused journal was played back");
    if (fault.reason.empty()) fail("a refused journal gave no reason");
    if (after != before) fail("a refused journal changed the files");
  }
  if (result == kv::Playback::kRestored || result == kv::Playback::kDiscarded) {
    if (!complete && result == kv::Playback::kRestored) fail("a torn journal was played back");
    if (after.count(kData + "/" + kv::kJournalName) != 0) fail("the journal stayed");
  }
  // Nothing outside the data folder ever changes.
  for (const auto& [path, bytes] : before) {
    if (path.compare(0, kData.size() + 1, kData + "/") == 0) continue;
    const auto it = after.find(path);
    if (it == after.end() || it->second != bytes) fail("changed outside: " + path);
  }
  for (const auto& [path, bytes] : after)
    if (path.compare(0, kData.size() + 1, kData + "/") != 0 && before.count(path) == 0)
      fail("made outside: " + path);
  return 0;
}
