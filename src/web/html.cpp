/*
 * Builds a page as one growing string: begin_page opens it, the element calls append markup in
 * call order, and end_page closes it. Text and attribute values go through html_escape on the way
 * in, while tag and attribute names are appended as given. No call checks nesting, so callers pair
 * each open with its close.
 */
#include "web/html.h"

#include "platform/cp437.h"

namespace kv {

// Works in one pass over the input, so an ampersand it writes is not escaped again: a less-than
// sign becomes &lt; and not &amp;lt;.
std::string html_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string stored_utf8(std::string_view cp437) {
  std::string bytes;
  bytes.reserve(cp437.size());
  for (const char c : cp437) {
    if (c == '\0') break;
    const auto u = static_cast<unsigned char>(c);
    // Blanked before the trimming below, so a control byte at either end is dropped like a blank:
    // tab, Anna, blank gives Anna.
    bytes += u < 32 || u == 127 ? ' ' : c;
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  // A field of blanks alone is already emptied by the trailing trim, so lead stays 0 and the
  // result is empty.
  size_t lead = 0;
  while (lead < bytes.size() && bytes[lead] == ' ') ++lead;
  return cp437_to_utf8(std::string_view(bytes).substr(lead));
}

void Html::attrs(std::initializer_list<HtmlAttr> list) {
  for (const HtmlAttr& a : list) {
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"";
    out_ += html_escape(a.value);
    out_ += '"';
  }
}

void Html::begin_page(std::string_view title, std::string_view style_href, int refresh_seconds) {
  out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // Zero or less leaves the refresh tag out.
  if (refresh_seconds > 0)
    out_ += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(refresh_seconds) + "\">\n";
  out_ += "<title>";
  out_ += html_escape(title);
  out_ += "</title>\n";
  out_ += "<link rel=\"stylesheet\" href=\"";
  out_ += html_escape(style_href);
  out_ += "\">\n</head>\n<body>\n";
}

void Html::end_page() {
  out_ += "\n</body>\n</html>\n";
}

void Html::open(std::string_view tag, std::initializer_list<HtmlAttr> list) {
  out_ += '<';
  out_ += tag;
  attrs(list);
  out_ += '>';
}

void Html::close(std::string_view tag) {
  out_ += "</";
  out_ += tag;
  out_ += '>';
}

void Html::element(std::string_view tag, std::string_view text_,
                   std::initializer_list<HtmlAttr> list) {
  open(tag, list);
  text(text_);
  close(tag);
}

void Html::link(std::string_view href, std::string_view text_,
                std::initializer_list<HtmlAttr> list) {
  out_ += "<a href=\"";
  out_ += html_escape(href);
  out_ += '"';
  attrs(list);
  out_ += '>';
  text(text_);
  out_ += "</a>";
}

void Html::text(std::string_view utf8) {
  out_ += html_escape(utf8);
}

}  // namespace kv
