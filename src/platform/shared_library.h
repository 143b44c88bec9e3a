// A shared library opened at run time rather than linked in: the program
// starts without it (and without the libraries it brings), and loads it
// when a feature first needs it. Libraries are never closed again.
#pragma once

#include <string>

namespace kv {

class SharedLibrary {
 public:
  // Opens the library file (a name the dynamic loader looks up, such as
  // "libcairo.so.2"); false, with the loader's reason in error(), when it
  // cannot be loaded.
  [[nodiscard]] bool open(const std::string& file);
  bool is_open() const { return handle_ != nullptr; }

  // Points fn at the library's function of that name: false (and the name
  // in error()) when the library lacks it. The pointer's type is the one
  // the library's header declares, so calls through it are type-checked.
  template <typename Fn>
  [[nodiscard]] bool bind(Fn*& fn, const char* name) {
    fn = reinterpret_cast<Fn*>(symbol(name));
    return fn != nullptr;
  }

  const std::string& error() const { return error_; }

 private:
  void* symbol(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace kv
