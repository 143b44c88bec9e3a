/*
 * Loads a file's bytes into a string under a size limit, falling back on a name that differs in
 * letter case. read_text_file tries the exact name first, and find_without_case scans the folder
 * when that open fails with ENOENT. On failure text comes back empty, and the paths that answer
 * CannotOpen also set the DOS code.
 */
#include "platform/text_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/files.h"

namespace kv {

namespace {

// Folds a to z alone, so bytes of 0x80 and above must match exactly.
bool same_without_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    if (up(static_cast<unsigned char>(a[i])) != up(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The first name (in sorted order) in the file's folder that matches it
// without regard to case; empty when there is none.
std::string find_without_case(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  const std::string wanted = p.filename().string();
  if (wanted.empty()) return {};
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::vector<std::string> found;
  std::error_code ec;
  // With the error_code forms a folder that cannot be read ends the loop instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (same_without_case(name, wanted)) found.push_back(name);
  }
  if (found.empty()) return {};
  std::sort(found.begin(), found.end());
  return (p.has_parent_path() ? (p.parent_path() / found.front()) : fs::path(found.front()))
      .string();
}

}  // namespace

TextFileResult read_text_file(const std::string& path, std::string& text, size_t max_bytes,
                              int* error) {
  text.clear();
  int ignored = 0;
  int& reason = error != nullptr ? *error : ignored;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f && errno == ENOENT) {
    const std::string other = find_without_case(path);
    if (!other.empty()) f = std::fopen(other.c_str(), "rb");
    // The folder scan may have changed errno, so it is set back; when a match was found but would
    // not open, that second fopen's reason stays.
    if (!f && other.empty()) errno = ENOENT;
  }
  if (!f) {
    reason = dos_open_error(errno, path);
    return TextFileResult::CannotOpen;
  }
  struct stat st {};
  // On POSIX systems fopen can open a folder for reading, so the type is checked here.
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    reason = dos::kAccessDenied;
    return TextFileResult::CannotOpen;
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    std::fclose(f);
    return TextFileResult::TooLarge;
  }
  // The size is only a hint: read to the end, still within the limit.
  char chunk[8192];
  bool failed = false;
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n > 0) {
      // Tested before the append, so text never holds more than max_bytes even when the file
      // grows.
      if (text.size() + n > max_bytes) {
        std::fclose(f);
        text.clear();
        return TextFileResult::TooLarge;
      }
      text.append(chunk, n);
    }
    if (n < sizeof chunk) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  std::fclose(f);
  if (failed) {
    text.clear();
    reason = dos::kReadFault;
    return TextFileResult::CannotOpen;
  }
  return TextFileResult::Ok;
}

}  // namespace kv
