// The README's key table is the key map's: one row per key, its stand-ins
// as the decoder knows them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_map.h"

namespace kv {
namespace {

// Collects the rows between the header row under "## Keys" and the first line that does not begin
// with a bar. An unreadable README gives no rows, which fails the comparison as long as the key
// map has entries.
std::vector<std::string> readme_key_rows() {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/README.md");
  std::vector<std::string> rows;
  std::string line;
  bool in_keys = false, in_table = false;
  while (std::getline(in, line)) {
    // rfind from position 0 is a prefix test. Any other second-level heading switches the section
    // off again.
    if (line.rfind("## ", 0) == 0) in_keys = line == "## Keys";
    if (!in_keys) continue;
    if (line == "| key | alternative |") {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.rfind("|", 0) != 0) break;
    if (line != "|---|---|") rows.push_back(line);
  }
  return rows;
}

TEST(ReadmeKeys, TheTableListsEveryKeyOfTheKeyMapWithItsAlternatives) {
  std::vector<std::string> expected;
  std::string table = "| key | alternative |\n|---|---|\n";
  for (int i = 0; i < kKeyMapSize; ++i) {
    const std::string alt = key_alternatives(kKeyMap[i]);
    expected.push_back("| " + std::string(kKeyMap[i].name) + " | " + alt +
                       (alt.empty() ? "|" : " |"));
    table += expected.back() + "\n";
  }
  EXPECT_EQ(readme_key_rows(), expected) << "the key table for README.md:\n" << table;
}

}  // namespace
}  // namespace kv
