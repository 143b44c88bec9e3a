/*
 * Counts the new lines sent through text() and uses that count both to tell whether an item fits
 * and to fill a page up to its footer. Output that bypasses text() is not counted.
 */
#include "print/list_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "print/printer.h"

namespace kv {

std::string stored_text(const char* field, size_t size) {
  return data_text(std::string_view(field, strnlen(field, size)));
}

void ListPages::text(std::string_view t) {
  printer_text(t);
  lines_ += static_cast<int>(std::count(t.begin(), t.end(), '\n'));
}

void ListPages::line(std::string_view t) {
  const size_t end = t.find_last_not_of(' ');
  // The new line comes first, so the last line printed stays open until more text follows.
  std::string out = "\n";
  out += t.substr(0, end == std::string_view::npos ? 0 : end + 1);
  text(out);
}

int ListPages::capacity() const {
  return static_cast<int>(std::min<uint32_t>(group_.papl * group_.join, 1u << 20));
}

bool ListPages::full(int more) const {
  const int cap = capacity();
  return cap != 0 && lines_ + more >= cap;
}

bool ListPages::exceeds(int more) const {
  const int cap = capacity();
  return cap != 0 && lines_ + more > cap;
}

void ListPages::before_item(bool too_long) {
  if (!begun_) {
    begin_page();
  } else if (too_long) {
    end_page();
    begin_page();
  }
}

void ListPages::begin_page() {
  printer_code(group_.init);
  if (feeds_ == Feeds::kSingle) settings().line_height = 1;
  lines_ = 0;
  for (uint32_t i = 0; i < group_.marg; ++i) text("\n");
  ++page_;
  begun_ = true;
  if (head_ != nullptr) head_(*this, context_);
}

void ListPages::end_page() {
  const int papl = static_cast<int>(group_.papl);
  if (papl > 0) {
    // Leaves room for the footer's two new lines and the margin sent when there is no feed code.
    // With papl 66, marg 3 and 50 lines printed, 16 remain: 11 blank here, 2 and 3 after.
    int r = lines_ % papl;
    if (r != 0) r = papl - r;
    for (; r > static_cast<int>(group_.marg) + 2; --r) text("\n");
  }
  text(text_printf("\n\n%s\r", kListFooter.data()));
  if (printer_code(group_.feed) <= 0)
    for (uint32_t i = 0; i < group_.marg; ++i) text("\n");
  lines_ = 0;
  begun_ = false;
}

void ListPages::finish() {
  if (begun_) end_page();
}

}  // namespace kv
