// The postcode lookup list and the state picker.

#include "admin/postcode_lookup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "data/postcode_file.h"
#include "data/text_compare.h"
#include "platform/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

std::string& state_filter() {
  static std::string filter;
  return filter;
}

uint8_t fields_colour() {
  return palette().fields;
}
uint8_t bar_colour() {
  return palette().csrbar;
}

// ---------------------------------------------------------------- state picker

constexpr BoxEntry kStateBox{13, 10, 7, 11 | kFrame};
constexpr std::array<const char*, 9> kStates = {"",   "ACT", "NSW", "NT", "QLD",
                                                "SA", "TAS", "VIC", "WA"};
constexpr size_t kStateTyped = 3;

// The first entry that begins with the typed text; the empty entry for an
// empty text; -1 when none does.
int state_matching(const std::string& typed) {
  if (typed.empty()) return 0;
  for (size_t i = 1; i < kStates.size(); ++i)
    if (std::strncmp(kStates[i], typed.c_str(), typed.size()) == 0) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- lookup

constexpr BoxEntry kLookupBox{13, 10, 39, 12 | kFrame};
constexpr int kRows = 10;
constexpr int kListColumn = kLookupBox.column + 2;
constexpr int kListRow = kLookupBox.row + 1;
constexpr int kListWidth = 35;
constexpr size_t kSearchMax = 25;
constexpr int kFilterColumn = kLookupBox.column + 27;
// How many index entries are walked between looks for an Esc.
constexpr int kEscCheck = 64;

struct Page {
  int pos[kRows] = {};
  int rows = 0;
};

class Lookup {
 public:
  explicit Lookup(const char* text)
      : search_(std::string(text ? text : "").substr(0, kSearchMax)) {}

  int run() {
    if (push_window(kLookupBox) == 0) return 0;
    draw_box(kLookupBox, fields_colour());
    draw_frame(kLookupBox);
    while (!fill_first()) {
      std::optional<std::string> state;
      if (state_filter().empty() || !(state = pick_state(state_filter().c_str()))) {
        pop_window();
        return 0;
      }
      state_filter() = *state;
    }
    for (;;) {
      paint(bar_colour());
      const int k = get_key();
      switch (k) {
        case key::Enter:
          pop_window();
          return number_at(page_.pos[bar_]);
        case key::Esc:
          pop_window();
          return 0;
        case key::Tab:
        case key::Down:
          if (bar_ + 1 < page_.rows) {
            move_bar(bar_ + 1);
          } else {
            next_page();
          }
          break;
        case key::PgDn:
          next_page();
          break;
        case key::ShiftTab:
        case key::Up:
          if (bar_ > 0) {
            move_bar(bar_ - 1);
          } else {
            previous_page();
          }
          break;
        case key::PgUp:
          previous_page();
          break;
        case key::F2:
          change_state();
          break;
        case key::Backspace:
          if (!search_.empty()) retype(search_.substr(0, search_.size() - 1));
          break;
        default:
          // Any printable character, code page 437 letters included.
          if (k >= 32 && k < 256 && k != 127 && search_.size() < kSearchMax)
            retype(search_ + static_cast<char>(k));
          break;
      }
    }
  }

 private:
  static int number_at(int pos) {
    return postcode_index()[static_cast<size_t>(pos)].number & ~kFreeNumber;
  }

  void paint(uint8_t colour) { fill_attr(kListColumn, kListRow + bar_, kListWidth, colour); }
  void move_bar(int row) {
    paint(fields_colour());
    bar_ = row;
  }

  // What a record at index position pos means for the walk: 0 it fills a
  // row, 1 it is skipped (another state, or unreadable), -1 it lies beyond
  // the search text.
  int classify(int pos) const {
    const PostcodeRecord* r = postcode_get(number_at(pos));
    if (r == nullptr) return 1;
    if (compare_prefix_folded(search_, r->locality) != 0) return -1;
    if (!state_filter().empty() && state_filter() != r->state) return 1;
    return 0;
  }

  // A pressed Esc ends a walk with no rows.
  static bool esc_pressed(int walked) { return walked % kEscCheck == 0 && peek_key() == key::Esc; }

  Page walk_forward(int pos) const {
    Page page;
    const int live = static_cast<int>(postcode_index().size());
    for (int walked = 1; pos >= 0 && pos < live && page.rows < kRows; ++pos, ++walked) {
      if (esc_pressed(walked)) return {};
      const int c = classify(pos);
      if (c < 0) break;
      if (c == 0) page.pos[page.rows++] = pos;
    }
    return page;
  }

  // Fills from the bottom up, never before the first match.
  Page walk_back(int pos) const {
    Page back;
    for (int walked = 1; pos >= first_match_ && back.rows < kRows; --pos, ++walked) {
      if (esc_pressed(walked)) return {};
      const int c = classify(pos);
      if (c < 0) break;
      if (c == 0) back.pos[back.rows++] = pos;
    }
    Page page;
    page.rows = back.rows;
    for (int i = 0; i < back.rows; ++i) page.pos[i] = back.pos[back.rows - 1 - i];
    return page;
  }

  void show(const Page& page, int bar) {
    paint(fields_colour());
    page_ = page;
    draw_frame(kLookupBox);
    put_text(kListColumn, kLookupBox.row, search_);
    if (!state_filter().empty()) {
      put_text(kFilterColumn, kLookupBox.row, "<   >");
      put_text(kFilterColumn + 1, kLookupBox.row, state_filter());
    }
    for (int i = 0; i < page_.rows; ++i) {
      const PostcodeRecord* r = postcode_get(number_at(page_.pos[i]));
      if (r == nullptr) continue;
      char line[64];
      std::snprintf(line, sizeof line, "%-25.25s %-3.3s %04u", r->locality, r->state,
                    static_cast<unsigned>(std::max<int>(r->postcode, 0)));
      put_text(kListColumn, kListRow + i, std::string_view(line).substr(0, kListWidth));
    }
    bar_ = std::clamp(bar, 0, page_.rows - 1);
  }

  // The first page for the search text and filter; false (nothing changed)
  // when nothing is found.
  bool fill_first() {
    const int pos = postcode_find_prefix(search_);
    if (pos < 0) return false;
    const int old_match = first_match_;
    first_match_ = pos;
    const Page page = walk_forward(pos);
    if (page.rows == 0) {
      first_match_ = old_match;
      return false;
    }
    first_shown_ = page.pos[0];
    show(page, 0);
    return true;
  }

  void next_page() {
    if (page_.rows < kRows) return;
    const Page page = walk_forward(page_.pos[page_.rows - 1] + 1);
    if (page.rows > 0) show(page, 0);
  }

  void previous_page() {
    if (page_.pos[0] == first_shown_) return;
    Page page = walk_back(page_.pos[0] - 1);
    if (page.rows == 0) return;
    // A short page going back has reached the first page: show it as first filled.
    if (page.rows < kRows) page = walk_forward(first_shown_);
    if (page.rows > 0) show(page, kRows - 1);
  }

  void retype(const std::string& text) {
    const std::string old = search_;
    search_ = text;
    if (!fill_first()) {
      search_ = old;
      beep(50);
    }
  }

  void change_state() {
    const auto state = pick_state(state_filter().c_str());
    if (!state) return;
    const std::string old = state_filter();
    state_filter() = *state;
    if (!fill_first()) state_filter() = old;
    bar_ = std::clamp(bar_, 0, page_.rows - 1);
  }

  std::string search_;
  Page page_;
  int bar_ = 0;
  int first_match_ = 0;
  int first_shown_ = 0;
};

}  // namespace

std::optional<std::string> pick_state(const char* current) {
  if (push_window(kStateBox) == 0) return std::nullopt;
  draw_box(kStateBox, fields_colour());
  draw_frame(kStateBox);
  const int col = kStateBox.column + 2;
  const int top = kStateBox.row + 1;
  const int bar_width = kStateBox.width - 2;
  for (size_t i = 0; i < kStates.size(); ++i) put_text(col, top + static_cast<int>(i), kStates[i]);
  std::string typed = std::string(current ? current : "").substr(0, kStateTyped);
  int bar = std::max(state_matching(typed), 0);
  for (;;) {
    char head[8];
    std::snprintf(head, sizeof head, "<%-3s>", typed.c_str());
    put_text(kStateBox.column + 1, kStateBox.row, head);
    fill_attr(kStateBox.column + 1, top + bar, bar_width, bar_colour());
    const int k = get_key();
    fill_attr(kStateBox.column + 1, top + bar, bar_width, fields_colour());
    std::string next = typed;
    switch (k) {
      case key::Tab:
      case key::Down:
        bar = std::min(bar + 1, static_cast<int>(kStates.size()) - 1);
        continue;
      case key::ShiftTab:
      case key::Up:
        bar = std::max(bar - 1, 0);
        continue;
      case key::Enter:
        pop_window();
        return std::string(kStates[static_cast<size_t>(bar)]);
      case key::Esc:
        pop_window();
        return std::nullopt;
      case key::Space:
        next.clear();
        break;
      case key::Backspace:
        if (!next.empty()) next.pop_back();
        break;
      default:
        if (((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) && next.size() < kStateTyped) {
          next += static_cast<char>(k >= 'a' ? k - ('a' - 'A') : k);
          break;
        }
        continue;
    }
    if (next == typed) continue;  // nothing changed: the bar stays
    const int m = state_matching(next);
    if (m < 0) {
      beep(50);
      continue;
    }
    typed = next;
    bar = m;
  }
}

int postcode_lookup(const char* text) {
  return Lookup(text).run();
}

const std::string& postcode_state_filter() {
  return state_filter();
}
void set_postcode_state_filter(const std::string& state) {
  state_filter() = state;
}
void postcode_lookup_reset() {
  state_filter().clear();
}

}  // namespace kv
