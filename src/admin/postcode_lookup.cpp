// The postcode lookup list and the state picker.

#include "admin/postcode_lookup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "data/postcode_file.h"
#include "data/text_compare.h"
#include "data/values.h"
#include "platform/keys.h"
#include "ui/list.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// Shows the postcode index as a list narrowed by typed text and by an optional state, and answers
// a record number. Lookup owns the search text; its PagedList asks PostcodeSource for lines, and
// the source reads the text and the shared state filter afresh on each offer. A change of either
// is therefore stored first and the list filled afterwards, and it is taken back when nothing
// matches. The state picker is a second window with its own key loop. The filter outlives a
// lookup, even one left with Esc.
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
// The picker's entries: an empty one (no state filter), then the states.
constexpr size_t kStateEntries = kStateCodes.size() + 1;
std::string_view state_entry(size_t i) {
  // Entry 0 is the empty one, so entry 1 is kStateCodes[0]; i must be below kStateEntries.
  return i == 0 ? std::string_view() : kStateCodes[i - 1];
}
constexpr size_t kStateTyped = 3;

// The first entry that begins with the typed text; the empty entry for an
// empty text; -1 when none does.
int state_matching(const std::string& typed) {
  // Answered before the loop, because starts_with is true for an empty text and would give entry 1
  // instead of the empty entry.
  if (typed.empty()) return 0;
  for (size_t i = 1; i < kStateEntries; ++i)
    if (state_entry(i).starts_with(typed)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- lookup

constexpr BoxEntry kLookupBox{13, 10, 39, 12 | kFrame};
constexpr int kListColumn = kLookupBox.column + 2;
constexpr size_t kSearchMax = 25;
// Column 40: the search text starts at column 15 and has at most 25 characters, so it ends at 39,
// just before the bracket.
constexpr int kFilterColumn = kLookupBox.column + 27;

int number_at(int pos) {
  // The number field of an index entry also carries the kFreeNumber bit, which is masked off to
  // leave the plain record number. pos is not checked and must lie inside the index.
  return postcode_index()[static_cast<size_t>(pos)].number & ~kFreeNumber;
}

// The localities in index order that start with the search text, those of
// other states skipped while a state filter is set.
class PostcodeSource final : public ListSource {
 public:
  explicit PostcodeSource(const std::string& search) : search_(search) {}

  int size() const override { return static_cast<int>(postcode_index().size()); }
  int offer(int pos, std::string& text) override {
    const PostcodeRecord* r = postcode_get(number_at(pos));
    if (r == nullptr) return kLineSkipped;
    // In index order the localities with the same start stand together, so the first mismatch ends
    // the list. A record of another state only gets skipped, since matches may follow it.
    if (compare_prefix_folded(search_, r->locality) != 0) return kLineEnd;
    if (!state_filter().empty() && state_filter() != r->state) return kLineSkipped;
    char line[64];
    // The code is padded to four digits, so 800 shows as 0800; a negative code shows as 0000.
    std::snprintf(line, sizeof line, "%-25.25s %-3.3s %04u", r->locality, r->state,
                  static_cast<unsigned>(std::max<int>(r->postcode, 0)));
    text = line;
    return kLineShown;
  }
  void title(const BoxEntry& box) override {
    put_text(kListColumn, box.row, search_);
    if (!state_filter().empty()) {
      put_text(kFilterColumn, box.row, "<   >");
      put_text(kFilterColumn + 1, box.row, state_filter());
    }
  }

 private:
  // A reference to Lookup's text, so a retyped search takes effect without telling the source. The
  // string must outlive it.
  const std::string& search_;
};

class Lookup {
 public:
  explicit Lookup(const char* text)
      : search_(std::string(text ? text : "").substr(0, kSearchMax)),
        source_(search_),
        list_(kLookupBox, source_,
              PagedListStyle{.colour = fields_colour(), .esc = EscCheck::EveryWalked}) {}

  int run() {
    if (push_window(kLookupBox) == 0) return 0;
    draw_box(kLookupBox, fields_colour());
    draw_frame(kLookupBox);
    // With no filter set, an empty result means no locality starts with the text, and the lookup
    // ends with 0. With one set, the state may be the cause, so another is asked for until
    // something is found or the picker is left with Esc.
    while (!fill_first()) {
      std::optional<std::string> state;
      if (state_filter().empty() || !(state = pick_state(state_filter().c_str()))) {
        pop_window();
        return 0;
      }
      state_filter() = *state;
    }
    for (;;) {
      list_.paint_bar();
      int k = get_key();
      // Tab and Shift-Tab move the bar as Down and Up do.
      if (k == key::Tab) k = key::Down;
      if (k == key::ShiftTab) k = key::Up;
      // The list gets the key first; only keys it does not take reach the switch.
      if (list_.move(k)) continue;
      switch (k) {
        case key::Enter:
          pop_window();
          return number_at(list_.current());
        case key::Esc:
          pop_window();
          return 0;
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
  // The first page for the search text and filter; false (nothing changed)
  // when nothing is found.
  bool fill_first() { return list_.fill(postcode_find_prefix(search_)); }

  // The new text must be in place before the fill, which searches with it. If nothing is found,
  // the old text comes back and matches the list that is still there.
  void retype(const std::string& text) {
    const std::string old = search_;
    search_ = text;
    if (!fill_first()) {
      search_ = old;
      beep(50);
    }
  }

  // Esc in the picker keeps the filter, while its empty entry clears it. A state without matches
  // is dropped without a beep.
  void change_state() {
    const auto state = pick_state(state_filter().c_str());
    if (!state) return;
    const std::string old = state_filter();
    state_filter() = *state;
    if (!fill_first()) state_filter() = old;
  }

  // Declared in this order because members are built in it: the source binds to the text, and the
  // list to the source.
  std::string search_;
  PostcodeSource source_;
  PagedList list_;
};

}  // namespace

std::optional<std::string> pick_state(const char* current) {
  if (push_window(kStateBox) == 0) return std::nullopt;
  draw_box(kStateBox, fields_colour());
  draw_frame(kStateBox);
  const int col = kStateBox.column + 2;
  const int top = kStateBox.row + 1;
  const int bar_width = kStateBox.width - 2;
  for (size_t i = 0; i < kStateEntries; ++i)
    put_text(col, top + static_cast<int>(i), state_entry(i));
  std::string typed = std::string(current ? current : "").substr(0, kStateTyped);
  // A state that matches no entry gives -1, which is raised to 0 so the bar starts on the empty
  // entry.
  int bar = std::max(state_matching(typed), 0);
  for (;;) {
    char head[8];
    std::snprintf(head, sizeof head, "<%-3s>", typed.c_str());
    put_text(kStateBox.column + 1, kStateBox.row, head);
    fill_attr(kStateBox.column + 1, top + bar, bar_width, bar_colour());
    const int k = get_key();
    // Takes the bar off its old row before the key can move it or close the window.
    fill_attr(kStateBox.column + 1, top + bar, bar_width, fields_colour());
    std::string next = typed;
    switch (k) {
      case key::Tab:
      case key::Down:
        // The arrows move the bar but leave the typed text alone: after N and Down, typing S
        // searches for NS, not from the bar's entry.
        bar = std::min(bar + 1, static_cast<int>(kStateEntries) - 1);
        continue;
      case key::ShiftTab:
      case key::Up:
        bar = std::max(bar - 1, 0);
        continue;
      case key::Enter:
        pop_window();
        // The answer is the entry under the bar, not the typed text, so one letter can be enough.
        return std::string(state_entry(static_cast<size_t>(bar)));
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
          // Letters are matched as capitals: n is 110, less 32 gives 78, which is N.
          next += static_cast<char>(k >= 'a' ? k - ('a' - 'A') : k);
          break;
        }
        continue;
    }
    if (next == typed) continue;  // nothing changed: the bar stays
    // The longer or shorter text is kept only if some entry starts with it; otherwise text and bar
    // stay as they were.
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

// A reference to the live filter, so a caller that needs the value after a later lookup must copy
// it.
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
