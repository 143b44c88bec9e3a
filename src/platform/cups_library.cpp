/*
 * Loads libcups on the first cups_library call and keeps the function table, or the reason for
 * failing, in one static record. A failure is remembered too and not retried until
 * set_cups_library_file clears the record.
 */
#include "platform/cups_library.h"

#include "platform/shared_library.h"

namespace kv {

namespace {

struct Loaded {
  std::string file = kCupsFile;
  bool tried = false;
  bool ok = false;
#if KV_HAVE_CUPS
  CupsLibrary table;
#endif
  std::string error;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

}  // namespace

#if KV_HAVE_CUPS
const CupsLibrary* cups_library() {
  Loaded& l = loaded();
  if (!l.tried) {
    l.tried = true;
    SharedLibrary lib;
    // Filled on the side and copied only when every function was found, so a partly bound table is
    // never kept.
    CupsLibrary t;
    const auto bind = [&t, &lib] {
#define KV_BIND(name) \
  if (!lib.bind(t.name, #name)) return false;
      KV_CUPS_FUNCTIONS(KV_BIND)
#undef KV_BIND
      return true;
    };
    if (!lib.open(l.file)) {
      l.error =
          std::string("Print spooler queues need ") + kCupsPackage + ": cannot load " + l.file;
    } else if (!bind()) {
      l.error =
          std::string("Print spooler queues need a newer ") + kCupsPackage + ": " + lib.error();
    } else {
      l.ok = true;
      l.table = t;
      l.error.clear();
    }
  }
  return l.ok ? &l.table : nullptr;
}
#endif

// Also built without CUPS support, where nothing sets the text and it stays empty.
const std::string& cups_library_error() {
  return loaded().error;
}

void set_cups_library_file(std::string file) {
  Loaded& l = loaded();
  l.file = file.empty() ? kCupsFile : std::move(file);
  l.tried = false;
  l.ok = false;
  l.error.clear();
}

}  // namespace kv
