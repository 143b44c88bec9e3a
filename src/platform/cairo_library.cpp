/*
 * Fills one table with the cairo and fontconfig functions at run time and remembers the outcome in
 * a single static record. The first cairo_library call does the loading, later ones repeat its
 * answer, and a failure leaves its reason in the same record until set_cairo_library_files resets
 * it.
 */
#include "platform/cairo_library.h"

#include "platform/shared_library.h"

namespace kv {

namespace {

struct Loaded {
  std::string cairo_file = kCairoFile;
  std::string fontconfig_file = kFontconfigFile;
  bool tried = false;
  bool ok = false;
  CairoLibrary table;
  std::string error;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

// Opens one library and binds its functions; the reason for the user when
// that fails.
template <typename Bind>
bool load(const std::string& file, const char* package, Bind bind, std::string& error) {
  SharedLibrary lib;
  if (!lib.open(file)) {
    error = std::string("PDF output needs ") + package + ": cannot load " + file;
    return false;
  }
  if (!bind(lib)) {
    error = std::string("PDF output needs a newer ") + package + ": " + lib.error();
    return false;
  }
  return true;
}

}  // namespace

const CairoLibrary* cairo_library() {
  Loaded& l = loaded();
  if (!l.tried) {
    l.tried = true;
    // Functions are bound into a local table first, so the shared one is replaced only when both
    // libraries are complete.
    CairoLibrary t;
    const auto bind_cairo = [&t](SharedLibrary& lib) {
#define KV_BIND(name) \
  if (!lib.bind(t.name, #name)) return false;
      KV_CAIRO_FUNCTIONS(KV_BIND)
      return true;
    };
    const auto bind_fontconfig = [&t](SharedLibrary& lib) {
      KV_FONTCONFIG_FUNCTIONS(KV_BIND)
#undef KV_BIND
      return true;
    };
    // Fontconfig comes first; if it fails cairo is not tried, and the error names fontconfig.
    l.ok = load(l.fontconfig_file, kFontconfigPackage, bind_fontconfig, l.error) &&
           load(l.cairo_file, kCairoPackage, bind_cairo, l.error);
    if (l.ok) {
      l.table = t;
      l.error.clear();
    }
  }
  return l.ok ? &l.table : nullptr;
}

const std::string& cairo_library_error() {
  return loaded().error;
}

void set_cairo_library_files(std::string cairo, std::string fontconfig) {
  Loaded& l = loaded();
  l.cairo_file = cairo.empty() ? kCairoFile : std::move(cairo);
  l.fontconfig_file = fontconfig.empty() ? kFontconfigFile : std::move(fontconfig);
  // Makes the next call load again, into the same table that pointers handed out earlier refer to.
  l.tried = false;
  l.ok = false;
  l.error.clear();
}

}  // namespace kv
