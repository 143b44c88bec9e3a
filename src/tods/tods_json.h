// The JSON side of the exchange: text read into a document with limits on
// what hostile input may make the reader do, and the problems of a
// document named by JSON pointers. nlohmann's json does the parsing; this
// file adds the limits and the pointer texts.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Json = nlohmann::json;

// What a document may hold before it is refused unread.
constexpr size_t kTodsMaxBytes = 64u << 20;  // the file
constexpr int kTodsMaxDepth = 32;            // nested objects and arrays
constexpr size_t kTodsMaxString = 4096;      // bytes of one string or key
constexpr size_t kTodsMaxValues = 8u << 20;  // values in the whole document

// One problem of a document: where (a JSON pointer, "" for the whole) and why.
struct TodsProblem {
  std::string pointer;
  std::string reason;
};

// Parses text into doc. False with the problem when the text is no JSON,
// or goes past one of the limits above. Numbers are taken as the record's
// rules take them, any size a double holds (the factory writes tallies
// past 2^64); a number past that is no JSON value and is refused. Where a
// number goes into a field of kv, its reader checks the field's range
// (whole_number).
[[nodiscard]] bool tods_parse(std::string_view text, Json& doc, TodsProblem& problem);

// The whole number of v when it lies in lo..hi; nullopt for anything else
// (no number, a fraction, a number past the range however large).
std::optional<int> whole_number(const Json& v, int lo, int hi);

// "/events/0/drawDefinitions/1": a pointer with one more step.
std::string pointer_join(const std::string& base, std::string_view key);
std::string pointer_join(const std::string& base, size_t index);

}  // namespace kv
