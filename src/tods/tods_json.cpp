#include "tods/tods_json.h"

#include <cmath>
#include <cstdio>

namespace kv {

namespace {

using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the document as nlohmann's own reader does, and stops at the first
// value past a limit.
class LimitedSax {
 public:
  explicit LimitedSax(Json& doc) : dom_(doc, false) {}

  bool null() { return count() && dom_.null(); }
  bool boolean(bool v) { return count() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return count() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return count() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return count() && finite(v) && dom_.number_float(v, s);
  }
  bool string(Json::string_t& v) { return count() && text(v) && dom_.string(v); }
  bool binary(Json::binary_t& v) { return count() && dom_.binary(v); }
  bool start_object(size_t n) { return count() && enter() && dom_.start_object(n); }
  bool key(Json::string_t& v) { return text(v) && dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(size_t n) { return count() && enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // nlohmann's message names the place; the byte offset is what a reader needs.
    std::string what = e.what();
    const size_t colon = what.rfind(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    reason_ = "not valid JSON at byte " + std::to_string(position) + ": " + what;
    return false;
  }

  const std::string& reason() const { return reason_; }

 private:
  bool count() {
    if (++values_ <= kTodsMaxValues) return true;
    reason_ = "more than " + std::to_string(kTodsMaxValues) + " values";
    return false;
  }
  bool enter() {
    if (++depth_ <= kTodsMaxDepth) return true;
    reason_ = "nested deeper than " + std::to_string(kTodsMaxDepth) + " levels";
    return false;
  }
  // nlohmann refuses a number past a double's range itself; this stays
  // the guard should a reader let one through.
  bool finite(double v) {
    if (std::isfinite(v)) return true;
    reason_ = "a number beyond what a double holds";
    return false;
  }
  bool text(const Json::string_t& v) {
    if (v.size() <= kTodsMaxString) return true;
    reason_ = "a text of more than " + std::to_string(kTodsMaxString) + " bytes";
    return false;
  }

  DomParser dom_;
  std::string reason_;
  size_t values_ = 0;
  int depth_ = 0;
};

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

bool tods_parse(std::string_view text, Json& doc, TodsProblem& problem) {
  doc = Json();
  problem = {};
  if (text.size() > kTodsMaxBytes) {
    problem.reason = "larger than " + std::to_string(kTodsMaxBytes >> 20) + " MiB";
    return false;
  }
  LimitedSax sax(doc);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json,
                         true, false);
  } catch (const std::exception& e) {
    // The reader's own refusals (a text that is no UTF-8, say) end here.
    problem.reason = std::string("not valid JSON: ") + e.what();
    doc = Json();
    return false;
  }
  if (!ok) {
    problem.reason = sax.reason().empty() ? "not valid JSON" : sax.reason();
    doc = Json();
    return false;
  }
  return true;
}

std::optional<int> whole_number(const Json& v, int lo, int hi) {
  if (!v.is_number()) return std::nullopt;
  // Compared as a double first: no conversion of a number past the range.
  const double d = v.get<double>();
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
