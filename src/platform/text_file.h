// Reads a whole option file into memory.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

enum class TextFileResult {
  Ok,
  CannotOpen,  // missing, unreadable, or not a regular file
  TooLarge,    // more than the limit given
};

// Reads the file's bytes unchanged into text (line ends are left to the
// caller). Nothing is read from a file larger than max_bytes. When no file
// has the exact name, a file in the same folder whose name differs only in
// letter case is taken, as option files name each other in any case.
// A file that cannot be opened leaves the DOS extended error code of the
// reason in *error (2 file not found, 5 access denied, ...) when given.
TextFileResult read_text_file(const std::string& path, std::string& text, size_t max_bytes,
                              int* error = nullptr);

}  // namespace kv
