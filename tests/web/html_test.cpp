#include "web/html.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Hostile texts as they may stand in a stored name: each must come out as
// text, never as markup.
TEST(HtmlEscape, HostileTextsShowAsTyped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"&'", "&quot;&amp;&#39;"},
      {"O'Brien & Sons", "O&#39;Brien &amp; Sons"},
      {"</title><h1>", "&lt;/title&gt;&lt;h1&gt;"},
      {"a\" onclick=\"x", "a&quot; onclick=&quot;x"},
      {"&amp;", "&amp;amp;"},
      {"<!-- -->", "&lt;!-- --&gt;"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(html_escape(c.in), c.out) << c.in;
    Html h;
    h.element("td", c.in, {{"title", c.in}});
    EXPECT_EQ(h.str(), "<td title=\"" + c.out + "\">" + c.out + "</td>") << c.in;
  }
}

TEST(HtmlEscape, StoredTextBecomesUtf8WithoutControls) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"M\x81LLER", "M\xC3\xBCLLER"},  // 0x81: u with diaeresis
      {"\x90LODIE", "\xC3\x89LODIE"},  // 0x90: capital E acute
      {"NU\xA5"
       "EZ",
       "NU\xC3\x91"
       "EZ"},                 // 0xA5: capital N tilde
      {"SMITH   ", "SMITH"},  // blanks padding a field
      {"AB\x07"
       "C\x1B[2J",
       "AB C [2J"},                      // control characters blanked
      {std::string("JO\0HN", 5), "JO"},  // a field ends at its NUL
      {"<B>\x82", "<B>\xC3\xA9"},        // markup stays for the writer to escape
  };
  for (const auto& c : cases) EXPECT_EQ(stored_utf8(c.in), c.out) << c.in;
  Html h;
  h.text(stored_utf8("<SCRIPT>\x81"));
  EXPECT_EQ(h.str(), "&lt;SCRIPT&gt;\xC3\xBC");
}

TEST(HtmlWriter, LinksAndPagesEscapeTheirValues) {
  Html h;
  h.link("a.html#x\"y", "<b>");
  EXPECT_EQ(h.str(), "<a href=\"a.html#x&quot;y\">&lt;b&gt;</a>");
  Html p;
  p.begin_page("A & <B>", "../style.css", 30);
  p.end_page();
  EXPECT_NE(p.str().find("<title>A &amp; &lt;B&gt;</title>"), std::string::npos);
  EXPECT_NE(p.str().find("http-equiv=\"refresh\" content=\"30\""), std::string::npos);
  EXPECT_EQ(p.str().rfind("<!DOCTYPE html>", 0), 0u);
}

}  // namespace
}  // namespace kv
