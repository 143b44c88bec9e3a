#include "shell/example_files.h"

#include "data/file_error.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace kv {

namespace {

// True when a file answers to the name (the option files are found in any
// letter case, so a kv.prm stands for KV.PRM).
bool present(const std::string& name) {
  std::string text;
  return read_text_file(name, text, 0) != TextFileResult::CannotOpen;
}

bool write_new(const ExampleFile& file) {
  FileSystem& fs = files();
  const FileHandle h = fs.create_new(file.name);
  if (h == kNoFile) return false;
  bool ok = fs.write(h, file.bytes, file.size) == static_cast<int64_t>(file.size) && fs.commit(h);
  int error = ok ? 0 : fs.last_error();
  if (!fs.close(h) && ok) {
    ok = false;
    error = fs.last_error();
  }
  if (!ok) {
    // Half an example is worse than none.
    (void)fs.remove(file.name);
    fs.set_last_error(error);
  }
  return ok;
}

}  // namespace

std::vector<std::string> install_example_files() {
  std::vector<std::string> written;
  for (const ExampleFile& file : example_files()) {
    if (present(file.name)) continue;
    if (write_new(file)) {
      written.emplace_back(file.name);
    } else {
      report_file_error(file.name);
    }
  }
  return written;
}

}  // namespace kv
