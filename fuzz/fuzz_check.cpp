// Damages one file of a sound data folder (the demo data) as the input says
// and runs the data checker over the folder; it must judge whatever it finds
// without crashing or reading outside the files.
//
// Input: byte 0 chooses the file, byte 1 the kind of damage (overwrite at an
// offset, cut at an offset, append, replace the whole file), bytes 2-3 the
// offset; the rest are the bytes written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "damage.h"
#include "data/check.h"
#include "data/file_error.h"
#include "platform/memory_files.h"
#include "shell/demo_data.h"

namespace {

// The folder lives in memory: no disk, no flushes, so inputs run fast.
kv::MemoryFileSystem* g_files = nullptr;
const std::string g_dir = "demo";

const char* const kFiles[] = {
    "TOURN.DTA",   "PLAYER.DTA",  "PLAYER.NDX",  "POSTCODE.DTA", "POSTCODE.NDX", "T01/VENUE.DTA",
    "T01/E01.DTA", "T01/E02.DTA", "T01/E03.DTA", "T01/E04.DTA",  "T01/E05.DTA",
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];
std::string g_original[kFileCount];

void set_up() {
  g_files = new kv::MemoryFileSystem;
  kv::set_files(g_files);
  kv::set_data_message_sink([](std::string_view) {});
  if (!g_files->make_dir(g_dir) || !kv::make_demo_data(g_dir).ok) std::abort();
  for (size_t i = 0; i < kFileCount; ++i) {
    const auto bytes = g_files->get(g_dir + "/" + kFiles[i]);
    if (!bytes) std::abort();
    g_original[i] = *bytes;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_files == nullptr) set_up();
  if (size < kv::fuzz::kDamageHead) return 0;
  const size_t which = kv::fuzz::damaged_file(data, kFileCount);
  const std::string path = g_dir + "/" + kFiles[which];
  const std::string b = kv::fuzz::damaged(g_original[which], data, size);
  g_files->put(path, b);
  kv::check_data_folder(g_dir);
  g_files->put(path, g_original[which]);
  return 0;
}
