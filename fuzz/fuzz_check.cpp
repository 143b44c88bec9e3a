// Damages one file of a sound data folder (the demo data) as the input says
// and runs the data checker over the folder; it must judge whatever it finds
// without crashing or reading outside the files.
//
// Input: byte 0 chooses the file, byte 1 the kind of damage (overwrite at an
// offset, cut at an offset, append, replace the whole file), bytes 2-3 the
// offset; the rest are the bytes written.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/check.h"
#include "data/file_error.h"
#include "shell/demo_data.h"

namespace {

std::string g_dir;

const char* const kFiles[] = {
    "TOURN.DTA",   "PLAYER.DTA",  "PLAYER.NDX",  "POSTCODE.DTA", "POSTCODE.NDX", "T01/VENUE.DTA",
    "T01/E01.DTA", "T01/E02.DTA", "T01/E03.DTA", "T01/E04.DTA",  "T01/E05.DTA",
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];
std::vector<uint8_t> g_original[kFileCount];

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void set_up() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv_fuzz_XXXXXX").string();
  g_dir = ::mkdtemp(tmpl.data());
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  kv::set_data_message_sink([](std::string_view) {});
  if (!kv::make_demo_data(g_dir).ok) std::abort();
  for (size_t i = 0; i < kFileCount; ++i) g_original[i] = read_file(g_dir + "/" + kFiles[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) set_up();
  if (size < 4) return 0;
  const size_t which = data[0] % kFileCount;
  const std::string path = g_dir + "/" + kFiles[which];
  std::vector<uint8_t> b = g_original[which];
  const size_t offset = b.empty() ? 0 : ((size_t{data[2]} << 8 | data[3]) * 7) % (b.size() + 1);
  const std::vector<uint8_t> bytes(data + 4, data + size);
  switch (data[1] % 4) {
    case 0:
      for (size_t i = 0; i < bytes.size() && offset + i < b.size(); ++i) b[offset + i] = bytes[i];
      break;
    case 1:
      b.resize(offset);
      break;
    case 2:
      b.insert(b.end(), bytes.begin(), bytes.end());
      break;
    default:
      b = bytes;
      break;
  }
  write_file(path, b);
  kv::check_data_folder(g_dir);
  write_file(path, g_original[which]);
  return 0;
}
