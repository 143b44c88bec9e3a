// The example configuration (KV.PRM) and printer definitions (*.PDF) the
// program carries inside it, and their installation into a data folder
// that lacks them (kv -i).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kv {

struct ExampleFile {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

// Every example file, as the build found it in examples/.
std::span<const ExampleFile> example_files();

// Writes each example file into the current folder unless a file of that
// name (in any letter case) is there already; an existing file is never
// touched. A file that cannot be written is shown as "NAME: reason" and the
// rest are still written. Answers the names written.
std::vector<std::string> install_example_files();

}  // namespace kv
