// Imports arbitrary bytes as a TODS file into a data folder that holds the
// demo tournament: the import must judge whatever it reads (refuse it,
// leave a draw out, or write a tournament the draws of which kv can play)
// without crashing, reading outside its buffers or throwing. Each input
// starts from the same folder.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "data/check.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "platform/memory_files.h"
#include "shell/demo_data.h"
#include "tods/tods_import.h"

namespace {

const std::string g_dir = "demo";
// The folder every input starts from: each path and its bytes (a directory
// with none).
std::map<std::string, std::optional<std::string>>* g_folder = nullptr;

void set_up() {
  kv::MemoryFileSystem base;
  kv::set_files(&base);
  kv::set_data_message_sink([](std::string_view) {});
  if (!base.make_dir(g_dir) || !kv::make_demo_data(g_dir).ok) std::abort();
  kv::data_reset();
  g_folder = new std::map<std::string, std::optional<std::string>>;
  for (const std::string& path : base.list(".")) (*g_folder)[path] = base.get(path);
  kv::set_files(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_folder == nullptr) set_up();
  kv::MemoryFileSystem files;
  for (const auto& [path, bytes] : *g_folder)
    if (bytes ? !files.put(path, *bytes) : !files.make_dir(path)) std::abort();
  kv::set_files(&files);
  kv::data_reset();
  kv::set_data_dir(g_dir);
  if (!kv::data_files_open()) std::abort();
  const kv::TodsImportReport r =
      kv::tods_import(std::string_view(reinterpret_cast<const char*>(data), size), false);
  // A file refused writes nothing; what is written, the checker finds sound.
  if (!r.problems.empty() && r.written) std::abort();
  kv::data_files_close();
  if (r.written && !kv::check_data_folder(g_dir).sound()) std::abort();
  kv::data_reset();
  kv::set_files(nullptr);
  return 0;
}
