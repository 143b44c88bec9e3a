#include "tods/tods_json.h"

#include <simdjson.h>

#include <cmath>
#include <cstdio>

namespace kv {

namespace od = simdjson::ondemand;

// Walks the file once with simdjson's on-demand reader and lays its values
// out: the members of each container side by side, appended as the
// container closes (so a member's own members lie before it).
class JsonBuilder {
 public:
  explicit JsonBuilder(std::vector<JsonValue>& out) : out_(out), members_(kTodsMaxDepth + 1) {}

  simdjson::error_code value(od::value v, int depth, JsonValue& into) {
    od::json_type type;
    if (auto e = v.type().get(type)) return e;
    if (!count()) return simdjson::UNINITIALIZED;
    switch (type) {
      case od::json_type::object: {
        od::object object;
        if (auto e = v.get_object().get(object)) return e;
        if (!enter(depth)) return simdjson::DEPTH_ERROR;
        members_[size_t(depth)].clear();
        for (auto field : object) {
          std::string_view key;
          if (auto e = field.unescaped_key().get(key)) return e;
          if (!text(key)) return simdjson::STRING_ERROR;
          od::value inner;
          if (auto e = field.value().get(inner)) return e;
          JsonValue member;
          if (auto e = value(inner, depth + 1, member)) return e;
          member.key_ = key;
          members_[size_t(depth)].push_back(member);
        }
        close(JsonType::kObject, depth, into);
        return simdjson::SUCCESS;
      }
      case od::json_type::array: {
        od::array array;
        if (auto e = v.get_array().get(array)) return e;
        if (!enter(depth)) return simdjson::DEPTH_ERROR;
        members_[size_t(depth)].clear();
        for (auto element : array) {
          od::value inner;
          if (auto e = element.get(inner)) return e;
          JsonValue member;
          if (auto e = value(inner, depth + 1, member)) return e;
          members_[size_t(depth)].push_back(member);
        }
        close(JsonType::kArray, depth, into);
        return simdjson::SUCCESS;
      }
      default:
        return scalar(v, type, into);
    }
  }

  // A number, text, true, false or null: of a value, or of a document
  // that is nothing else.
  template <typename Source>
  simdjson::error_code scalar(Source& v, od::json_type type, JsonValue& into) {
    switch (type) {
      case od::json_type::number:
        into.type_ = JsonType::kNumber;
        // A double takes every number the record's rules allow; one past
        // its range is refused by the reader.
        return v.get_double().get(into.number_);
      case od::json_type::string:
        into.type_ = JsonType::kString;
        if (auto e = v.get_string().get(into.text_)) return e;
        return text(into.text_) ? simdjson::SUCCESS : simdjson::STRING_ERROR;
      case od::json_type::boolean:
        into.type_ = JsonType::kBoolean;
        return v.get_bool().get(into.flag_);
      default: {
        bool null = false;
        if (auto e = v.is_null().get(null)) return e;
        into.type_ = JsonType::kNull;
        return null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
      }
    }
  }

  // Points every container at its members, once all of them are laid out.
  void finish(JsonValue& root) {
    for (JsonValue& v : out_)
      if (v.type_ == JsonType::kArray || v.type_ == JsonType::kObject)
        v.members_ = out_.data() + v.first_;
    if (root.type_ == JsonType::kArray || root.type_ == JsonType::kObject)
      root.members_ = out_.data() + root.first_;
  }

  bool count() {
    if (++values_ <= kTodsMaxValues) return true;
    reason_ = "more than " + std::to_string(kTodsMaxValues) + " values";
    return false;
  }

  const std::string& reason() const { return reason_; }

 private:
  bool enter(int depth) {
    if (depth < kTodsMaxDepth) return true;
    reason_ = "nested deeper than " + std::to_string(kTodsMaxDepth) + " levels";
    return false;
  }
  bool text(std::string_view v) {
    if (v.size() <= kTodsMaxString) return true;
    reason_ = "a text of more than " + std::to_string(kTodsMaxString) + " bytes";
    return false;
  }
  void close(JsonType type, int depth, JsonValue& into) {
    std::vector<JsonValue>& members = members_[size_t(depth)];
    into.type_ = type;
    into.first_ = out_.size();
    into.count_ = static_cast<uint32_t>(members.size());
    out_.insert(out_.end(), members.begin(), members.end());
    members.clear();
  }

  std::vector<JsonValue>& out_;
  // The members of the open container of each depth.
  std::vector<std::vector<JsonValue>> members_;
  std::string reason_;
  size_t values_ = 0;
};

namespace {

std::string escape_step(std::string_view key) {
  std::string out;
  for (const char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

}  // namespace

struct TodsDocument::Parser {
  od::parser reader;
  simdjson::padded_string text;
  JsonValue root;
};

TodsDocument::TodsDocument() : parser_(std::make_unique<Parser>()) {}
TodsDocument::~TodsDocument() = default;

const JsonValue& TodsDocument::root() const {
  return parser_->root;
}

bool TodsDocument::read(std::string_view text, TodsProblem& problem) {
  problem = {};
  values_.clear();
  parser_->root = JsonValue();
  if (text.size() > kTodsMaxBytes) {
    problem.reason = "larger than " + std::to_string(kTodsMaxBytes >> 20) + " MiB";
    return false;
  }
  parser_->text = simdjson::padded_string(text);
  // About one value in every eight bytes of a file as kvtods writes it.
  values_.reserve(text.size() / 8);
  JsonBuilder build(values_);
  od::document doc;
  simdjson::error_code error = parser_->reader.iterate(parser_->text).get(doc);
  // A text refused before its values are walked (no UTF-8, a string left
  // open) has no place to name.
  const bool walked = !error;
  JsonValue root;
  if (!error) {
    od::json_type type;
    error = doc.type().get(type);
    if (!error && (type == od::json_type::object || type == od::json_type::array)) {
      od::value v;
      error = doc.get_value().get(v);
      if (!error) error = build.value(v, 0, root);
    } else if (!error) {
      error = build.count() ? build.scalar(doc, type, root) : simdjson::UNINITIALIZED;
    }
  }
  // Where the reader stopped: on an error its place, after a whole value
  // whatever follows it.
  long at = -1;
  if (walked) {
    const char* where = nullptr;
    if (!doc.current_location().get(where) && where != nullptr)
      at = static_cast<long>(where - parser_->text.data());
  } else if (error == simdjson::UNCLOSED_STRING) {
    at = static_cast<long>(text.size());  // the text ends inside a string
  }
  if (!error && at >= 0) {
    std::string_view rest = text.substr(size_t(at));
    while (!rest.empty() &&
           (rest[0] == ' ' || rest[0] == '\n' || rest[0] == '\r' || rest[0] == '\t'))
      rest.remove_prefix(1);
    if (!rest.empty()) error = simdjson::TRAILING_CONTENT;
  }
  if (error) {
    values_.clear();
    if (!build.reason().empty()) {
      problem.reason = build.reason();
    } else {
      problem.reason = "not valid JSON";
      if (at >= 0) problem.reason += " at byte " + std::to_string(at);
      problem.reason += std::string(": ") + simdjson::error_message(error);
    }
    return false;
  }
  build.finish(root);
  parser_->root = root;
  return true;
}

const JsonValue* JsonValue::find(std::string_view name) const {
  if (type_ != JsonType::kObject) return nullptr;
  for (const JsonValue& m : *this)
    if (m.key_ == name) return &m;
  return nullptr;
}

bool JsonValue::has_text(std::string_view name, std::string_view text) const {
  const JsonValue* m = find(name);
  return m != nullptr && m->is_string() && m->text_ == text;
}

std::optional<int> whole_number(const JsonValue& v, int lo, int hi) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.number();
  if (!(d >= lo && d <= hi) || d != std::floor(d)) return std::nullopt;
  return static_cast<int>(d);
}

std::string pointer_join(const std::string& base, std::string_view key) {
  return base + "/" + escape_step(key);
}

std::string pointer_join(const std::string& base, size_t index) {
  return base + "/" + std::to_string(index);
}

}  // namespace kv
