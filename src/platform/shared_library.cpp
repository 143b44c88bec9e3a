/*
 * Loads a shared library once through the dynamic loader and looks up functions in it by name,
 * keeping a text for a failure.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace kv {

bool SharedLibrary::open(const std::string& file) {
  // A repeated call keeps the library already loaded, whatever file it names.
  if (handle_ != nullptr) return true;
  dlerror();
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : file + ": cannot be loaded";
    return false;
  }
  error_.clear();
  return true;
}

void* SharedLibrary::symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* p = dlsym(handle_, name);
  if (p == nullptr) error_ = std::string(name) + " missing";
  return p;
}

}  // namespace kv
