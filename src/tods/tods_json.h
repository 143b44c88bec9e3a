// The JSON side of the exchange: text read into a document with limits on
// what hostile input may make the reader do, and the problems of a
// document named by JSON pointers. nlohmann's json does the parsing; this
// file adds the limits and the pointer texts.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Json = nlohmann::json;

// What a document may hold before it is refused unread.
constexpr size_t kTodsMaxBytes = 64u << 20;            // the file
constexpr int kTodsMaxDepth = 32;                      // nested objects and arrays
constexpr size_t kTodsMaxString = 4096;                // bytes of one string or key
constexpr size_t kTodsMaxValues = 8u << 20;            // values in the whole document
constexpr double kTodsMaxNumber = 9007199254740991.0;  // 2^53 - 1, either sign

// One problem of a document: where (a JSON pointer, "" for the whole) and why.
struct TodsProblem {
  std::string pointer;
  std::string reason;
};

// Parses text into doc. False with the problem when the text is no JSON,
// or goes past one of the limits above.
[[nodiscard]] bool tods_parse(std::string_view text, Json& doc, TodsProblem& problem);

// "/events/0/drawDefinitions/1": a pointer with one more step.
std::string pointer_join(const std::string& base, std::string_view key);
std::string pointer_join(const std::string& base, size_t index);

}  // namespace kv
