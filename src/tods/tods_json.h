// The JSON side of the exchange. A file is read by simdjson into a
// document of its own (TodsDocument: flat, read only, each container's
// members side by side) with limits on what hostile input may make the
// reader do; the problems of a document are named by JSON pointers. The
// export builds and writes its text with nlohmann's json.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The document the export builds.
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

class JsonBuilder;

enum class JsonType : uint8_t { kNull, kBoolean, kNumber, kString, kArray, kObject };

// One value of a read document. Texts and keys point into the document
// that holds it, and live as long as it does.
class JsonValue {
 public:
  JsonType type() const { return type_; }
  bool is_null() const { return type_ == JsonType::kNull; }
  bool is_boolean() const { return type_ == JsonType::kBoolean; }
  bool is_number() const { return type_ == JsonType::kNumber; }
  bool is_string() const { return type_ == JsonType::kString; }
  bool is_array() const { return type_ == JsonType::kArray; }
  bool is_object() const { return type_ == JsonType::kObject; }

  bool boolean() const { return flag_; }
  double number() const { return number_; }
  std::string_view text() const { return text_; }
  // The name of this value in the object that holds it ("" in an array).
  std::string_view key() const { return key_; }

  // An array's elements or an object's members, in the file's order.
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const JsonValue& operator[](size_t i) const { return members_[i]; }
  const JsonValue* begin() const { return members_; }
  const JsonValue* end() const { return members_ + count_; }
  // An object's first member of that name; nullptr when it has none (or
  // this is no object).
  const JsonValue* find(std::string_view name) const;
  // A member that is a string equal to text.
  bool has_text(std::string_view name, std::string_view text) const;

 private:
  friend class JsonBuilder;
  JsonType type_ = JsonType::kNull;
  bool flag_ = false;
  uint32_t count_ = 0;
  union {
    const JsonValue* members_;
    size_t first_;  // while the document is read: the index of the first member
  };
  std::string_view key_;
  std::string_view text_;
  double number_ = 0;

 public:
  JsonValue() : members_(nullptr) {}
};

// A file read for the import.
class TodsDocument {
 public:
  TodsDocument();
  ~TodsDocument();
  TodsDocument(const TodsDocument&) = delete;
  TodsDocument& operator=(const TodsDocument&) = delete;

  // Reads text. False with the problem when the text is no JSON, or goes
  // past one of the limits above. Numbers are taken as the record's rules
  // take them, any size a double holds (the factory writes tallies past
  // 2^64); a number past that is no JSON value and is refused. Where a
  // number goes into a field of kv, its reader checks the field's range
  // (whole_number).
  [[nodiscard]] bool read(std::string_view text, TodsProblem& problem);
  // The document's root (null before a read succeeds).
  const JsonValue& root() const;

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
  std::vector<JsonValue> values_;
  JsonValue empty_;
};

// The whole number of v when it lies in lo..hi; nullopt for anything else
// (no number, a fraction, a number past the range however large).
std::optional<int> whole_number(const JsonValue& v, int lo, int hi);

// "/events/0/drawDefinitions/1": a pointer with one more step.
std::string pointer_join(const std::string& base, std::string_view key);
std::string pointer_join(const std::string& base, size_t index);

}  // namespace kv
