// The one writer of the pages' HTML. Every text it is given is escaped
// (& < > " '), so a stored name like "<script>" shows as typed; stored
// text (code page 437) goes through stored() and becomes UTF-8. Tags and
// attribute names are the program's own literals; attribute values are
// escaped like any text. Nothing else writes markup.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

// Text escaped for HTML content and double-quoted attribute values.
std::string html_escape(std::string_view utf8);
// Stored text as UTF-8: code page 437 bytes turned into their glyphs, up
// to the first NUL, trailing blanks dropped, control characters blanked.
std::string stored_utf8(std::string_view cp437);
// The same for a fixed-size field of a record.
template <size_t N>
std::string stored_utf8(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return stored_utf8(std::string_view(field, n));
}

struct HtmlAttr {
  std::string_view name;
  std::string_view value;
};

class Html {
 public:
  // Starts a page: the doctype, html, head with the title and the style
  // sheet's link (relative to the page), a refresh when given, and body.
  void begin_page(std::string_view title, std::string_view style_href, int refresh_seconds = 0);
  // Ends body and html.
  void end_page();

  void open(std::string_view tag, std::initializer_list<HtmlAttr> attrs = {});
  void close(std::string_view tag);
  // An element holding one text: <tag attrs>text</tag>.
  void element(std::string_view tag, std::string_view text,
               std::initializer_list<HtmlAttr> attrs = {});
  // A link with its text.
  void link(std::string_view href, std::string_view text,
            std::initializer_list<HtmlAttr> attrs = {});
  // Text (UTF-8), escaped.
  void text(std::string_view utf8);
  // A line break within text.
  void br() { out_ += "<br>"; }

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }
  void reserve(size_t n) { out_.reserve(n); }

 private:
  void attrs(std::initializer_list<HtmlAttr> list);
  std::string out_;
};

}  // namespace kv
