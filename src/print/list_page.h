// The paged list frame of the printed lists (entries, events, results):
// each page opens with the group's Init code, Marg blank lines and the
// list's head, and ends with the program's footer line and the group's Feed
// code. Lines are counted as they go out, so a list can ask whether its
// next item still fits the page.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "data/values.h"

namespace kv {

// How a report starts its print job: 0 when printing has started, as
// printer_start answers (tests start jobs on a device of their own).
using PrintJobStart = int (*)();

// A text field of a record as it may be printed: up to its first NUL (or
// the whole field), every control character made a blank (data_text).
std::string stored_text(const char* field, size_t size);
template <size_t N>
std::string stored_text(const char (&field)[N]) {
  return stored_text(field, N);
}

// The footer line every list page ends with.
inline constexpr std::string_view kListFooter = "KELVARIN  Tournament Management";

class ListPages {
 public:
  using Head = void (*)(ListPages& pages, const void* context);
  // How each new line of a page advances the paper: by the line height of
  // the group's Init code, or by one line feed whatever that code says (so
  // that the lines counted are the line feeds sent).
  enum class Feeds { kInitCode, kSingle };
  // head prints the list's head lines through text(); context is handed to it.
  ListPages(const ListSection& group, Head head, const void* context,
            Feeds feeds = Feeds::kInitCode)
      : group_(group), head_(head), context_(context), feeds_(feeds) {}

  // Prints text through the print job, counting its new lines.
  void text(std::string_view t);
  // Prints one line: a new line, then the text without its trailing blanks.
  void line(std::string_view t);
  // The lines a page (a form of Join pages) holds; 0 when Papl or Join is 0,
  // which is taken as endless paper: pages never fill by length.
  int capacity() const;
  // True when `more` lines on top of those printed would reach the end of
  // the page: lines + more >= capacity (never on endless paper).
  bool full(int more) const;
  // True when `more` lines on top of those printed would go past the end
  // of the page: lines + more > capacity (never on endless paper).
  bool exceeds(int more) const;

  // Before an item: begins the first page, or, when the item does not fit
  // (too_long), ends the page and begins the next.
  void before_item(bool too_long);
  void begin_page();
  void end_page();
  // Ends the page in progress, if one was begun.
  void finish();

  bool begun() const { return begun_; }
  int lines() const { return lines_; }
  int page() const { return page_; }

 private:
  const ListSection& group_;
  Head head_;
  const void* context_;
  Feeds feeds_;
  bool begun_ = false;
  int lines_ = 0;
  int page_ = 0;
};

}  // namespace kv
