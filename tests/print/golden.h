// Golden files of tests/print/golden: the text printed must equal the file
// byte for byte. With KV_UPDATE_GOLDEN set the file is written instead (to
// be checked by eye before it is committed).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace kv::test {

inline void expect_golden_file(const std::string& name, const std::string& text) {
  const std::string path = std::string(KV_SOURCE_DIR) + "/tests/print/golden/" + name;
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  const std::string want(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text, want) << name;
}

}  // namespace kv::test
