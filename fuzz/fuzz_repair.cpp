// Damages one file of a sound data folder (the demo data) as the input says
// and repairs the folder. The repair must never leave more problems than it
// found, must change nothing when it mends nothing, and must keep every file
// it changed in its backup as it was.
//
// Input: as the checker's fuzz target: byte 0 chooses the file, byte 1 the
// kind of damage (overwrite at an offset, cut at an offset, append, replace
// the whole file), bytes 2-3 the offset; the rest are the bytes written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "damage.h"
#include "data/check.h"
#include "data/file_error.h"
#include "data/repair.h"
#include "platform/memory_files.h"
#include "shell/demo_data.h"

namespace {

std::string g_dir;  // the folder, by its full name (the fuzzer keeps its own working directory)
std::map<std::string, std::string>* g_folder = nullptr;  // path -> bytes, "dir/" for a folder

const char* const kFiles[] = {
    "TOURN.DTA",   "PLAYER.DTA",  "PLAYER.NDX",  "POSTCODE.DTA", "POSTCODE.NDX", "T01/VENUE.DTA",
    "T01/E01.DTA", "T01/E02.DTA", "T01/E03.DTA", "T01/E04.DTA",  "T01/E05.DTA",
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

// Makes the folder and the folders above it in the memory file system.
bool make_dirs(kv::MemoryFileSystem& files, const std::string& dir) {
  std::string path;
  for (const auto& part : std::filesystem::path(dir).relative_path()) {
    path += "/" + part.string();
    if (path != dir) static_cast<void>(files.make_dir(path));
  }
  return files.make_dir(dir);
}

void set_up() {
  // The folder's lock is the host's: the folder exists there too, empty, in
  // a temporary directory of its own.
  static std::string work =
      (std::filesystem::temp_directory_path() / "kv_fuzz_repair_XXXXXX").string();
  if (::mkdtemp(work.data()) == nullptr) std::abort();
  g_dir = work + "/demo";
  if (::mkdir(g_dir.c_str(), 0700) != 0) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  });
  static kv::MemoryFileSystem files;
  kv::set_files(&files);
  kv::set_data_message_sink([](std::string_view) {});
  if (!make_dirs(files, g_dir) || !kv::make_demo_data(g_dir).ok) std::abort();
  g_folder = new std::map<std::string, std::string>;
  for (const std::string& path : files.list(g_dir))
    (*g_folder)[path] = files.get(path).value_or("");
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "fuzz_repair: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_folder == nullptr) set_up();
  if (size < kv::fuzz::kDamageHead) return 0;
  kv::MemoryFileSystem files;
  if (!make_dirs(files, g_dir)) std::abort();
  for (const auto& [path, bytes] : *g_folder) {
    if (path.back() == '/') {
      (void)files.make_dir(path.substr(0, path.size() - 1));
    } else {
      files.put(path, bytes);
    }
  }
  kv::set_files(&files);

  const std::string path = g_dir + "/" + kFiles[kv::fuzz::damaged_file(data, kFileCount)];
  const std::string b = kv::fuzz::damaged(files.get(path).value_or(""), data, size);
  files.put(path, b);
  std::map<std::string, std::string> damaged;
  for (const std::string& p : files.list(g_dir)) damaged[p] = files.get(p).value_or("");

  const kv::CheckResult before = kv::check_data_folder(g_dir);
  const kv::RepairResult r = kv::repair_data_folder(g_dir);
  if (!r.ran) fail(("could not run: " + r.failure).c_str());
  if (r.after.problems() > before.problems()) fail("more problems after the repair");
  std::map<std::string, std::string> after;
  for (const std::string& p : files.list(g_dir)) after[p] = files.get(p).value_or("");
  if (r.mended.empty() && after != damaged) fail("files changed, nothing mended");
  for (const std::string& name : r.backed_up) {
    const auto kept = files.get(g_dir + "/" + r.backup + "/" + name);
    if (!kept || *kept != damaged[g_dir + "/" + name]) fail("the backup differs");
  }
  kv::set_files(nullptr);
  return 0;
}
