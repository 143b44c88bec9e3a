// The paged list engine and run_list, the list of loaded items.

#include "ui/list.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "platform/keys.h"
#include "ui/help.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

// ---------------------------------------------------------------- engine

namespace {
// Must be above 0, as it is the divisor in both Esc tests of walk.
constexpr int kEscEvery = 64;
}  // namespace

// A box 12 high and 47 wide gives 10 rows of 43 characters. page_rows_ is at least 1, so it can be
// used as a divisor. The source is held by reference and must outlive the list.
PagedList::PagedList(const BoxEntry& box, ListSource& source, PagedListStyle style)
    : box_(box),
      source_(source),
      style_(style),
      page_rows_(std::max(1, box.height() - 2)),
      width_(std::max(0, box.width - 4)) {}

// Gives -1 only before a page has been shown, since show is never handed an empty page.
int PagedList::current() const {
  return page_.pos.empty() ? -1 : page_.pos[static_cast<size_t>(bar_)];
}

void PagedList::paint_bar() {
  fill_attr(box_.column + 2, box_.row + 1 + bar_, width_, palette().csrbar);
  if (style_.cursor_on_bar) set_cursor(box_.column + 2, box_.row + 1 + bar_);
}

void PagedList::unpaint_bar() {
  fill_attr(box_.column + 2, box_.row + 1 + bar_, width_, style_.colour);
}

// Walks from pos in steps of step (+1 or -1) while pos stays between stop
// (a lower bound going back) and the end, until a page is full. Going back
// the lines come bottom row first.
PagedList::Page PagedList::walk(int pos, int step, int stop) const {
  Page page;
  const int size = source_.size();
  int walked = 0;
  int skipped = 0;
  for (; pos >= stop && pos < size && static_cast<int>(page.pos.size()) < page_rows_; pos += step) {
    ++walked;
    // The Esc is only peeked at, so it stays waiting for the key loop that called.
    if (style_.esc == EscCheck::EveryWalked && walked % kEscEvery == 0 && peek_key() == key::Esc)
      return {};
    std::string text;
    const int r = source_.offer(pos, text);
    if (r < 0) break;
    if (r > 0) {
      ++skipped;
      if (style_.esc == EscCheck::EverySkipRun && skipped % kEscEvery == 0 &&
          peek_key() == key::Esc)
        return {};
      continue;
    }
    // Only an unbroken run of skipped positions counts towards EverySkipRun; a line shown starts
    // the count again.
    skipped = 0;
    page.pos.push_back(pos);
    page.text.push_back(text.substr(0, static_cast<size_t>(width_)));
  }
  // Lines gathered going back are turned round, so pos[0] is the top row whichever way the walk
  // went.
  if (step < 0) {
    std::reverse(page.pos.begin(), page.pos.end());
    std::reverse(page.text.begin(), page.text.end());
  }
  return page;
}

void PagedList::show(Page&& page, int bar) {
  // Comes before bar_ changes, because the frame and the text write characters only and would
  // leave the old row in the bar's colour.
  unpaint_bar();
  page_ = std::move(page);
  draw_frame(box_);
  source_.title(box_);
  for (size_t i = 0; i < page_.text.size(); ++i)
    put_text(box_.column + 2, box_.row + 1 + static_cast<int>(i), page_.text[i]);
  // A bar past a short page lands on its last line: asking for row 9 with 4 lines gives 3. The
  // page must hold at least one line, or the upper bound would be -1.
  bar_ = std::clamp(bar, 0, rows() - 1);
}

bool PagedList::fill(int pos, int bar, int floor) {
  if (pos < 0) return false;
  Page page = walk(pos, 1, 0);
  if (page.pos.empty()) return false;
  // With no floor given, skipped positions count: if pos is 5 and the first line shown is 6, the
  // floor is 6.
  floor_ = floor >= 0 ? floor : page.pos[0];
  show(std::move(page), bar);
  return true;
}

void PagedList::next_page() {
  // A page that is not full has already met the end of the list.
  if (rows() < page_rows_) return;
  Page page = walk(page_.pos.back() + 1, 1, 0);
  if (!page.pos.empty()) show(std::move(page), 0);
}

void PagedList::previous_page() {
  if (page_.pos.empty() || page_.pos[0] <= floor_) return;
  Page page = walk(page_.pos[0] - 1, -1, floor_);
  if (page.pos.empty()) return;
  // With 10 rows, floor 0 and a page starting at 5, the walk back finds only 5 lines, so the page
  // is filled forward from 0 instead.
  if (static_cast<int>(page.pos.size()) < page_rows_) page = walk(floor_, 1, 0);
  if (!page.pos.empty()) show(std::move(page), page_rows_ - 1);
}

void PagedList::up() {
  if (bar_ > 0) {
    unpaint_bar();
    --bar_;
  } else {
    previous_page();
  }
}

void PagedList::down() {
  if (bar_ + 1 < rows()) {
    unpaint_bar();
    ++bar_;
  } else {
    next_page();
  }
}

// Leaves the bar unpainted after a move; the caller calls paint_bar before it waits for the next
// key.
bool PagedList::move(int key) {
  switch (key) {
    case key::Up:
      up();
      return true;
    case key::Down:
      down();
      return true;
    case key::PgUp:
      previous_page();
      return true;
    case key::PgDn:
      next_page();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- run_list

namespace {

// The loaded items of a descriptor, every one a line.
class ItemSource final : public ListSource {
 public:
  explicit ItemSource(ListDescriptor& d) : d_(d) {}
  int size() const override { return d_.count; }
  int offer(int pos, std::string& text) override {
    char line[kListLineSize] = {};
    const char* s = d_.format(d_, line, d_.item(pos));
    // An item whose format answers null still takes up a line, a blank one.
    text = s != nullptr ? s : "";
    return kLineShown;
  }
  void title(const BoxEntry& box) override { heading(d_, box); }

  // The column heading on the top frame row, cut to the line width.
  static void heading(ListDescriptor& d, const BoxEntry& box) {
    char line[kListLineSize] = {};
    const char* text = d.format(d, line, nullptr);
    if (text == nullptr) return;
    put_text(box.column + 2, box.row,
             std::string_view(text).substr(0, static_cast<size_t>(std::max(0, box.width - 4))));
  }

 private:
  ListDescriptor& d_;
};

// Items are raw bytes of a size known only at run time, so an index is sorted and the bytes are
// then copied in that order. Items that compare equal keep the order they were loaded in.
void sort_items(ListDescriptor& d) {
  if (d.compare == nullptr || d.count < 2 || d.item_size <= 0) return;
  std::vector<int> order(static_cast<size_t>(d.count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&d](int a, int b) { return d.compare(d.item(a), d.item(b)) < 0; });
  std::vector<uint8_t> sorted(d.items.size());
  const auto size = static_cast<size_t>(d.item_size);
  for (size_t i = 0; i < order.size(); ++i)
    std::memcpy(sorted.data() + i * size, d.item(order[i]), size);
  d.items = std::move(sorted);
}

// The first match wins, so an entry for kAnyKey hides those after it.
const ListKeyEntry* find_key(const ListKeyEntry* table, int key) {
  if (table == nullptr) return nullptr;
  for (const ListKeyEntry* e = table; e->key != 0; ++e)
    if (e->key == key || e->key == kAnyKey) return e;
  return nullptr;
}

}  // namespace

int run_list(ListDescriptor& d) {
  d.chosen = nullptr;
  if (d.format == nullptr || d.load == nullptr) return 0;
  // A list that cannot save the screen below it is not shown at all.
  if (push_window(d.box) == 0) return 0;
  draw_box(d.box, d.colour);
  draw_frame(d.box);
  ItemSource::heading(d, d.box);

  // Emptied first because add appends, so a descriptor can be run again without its earlier items.
  d.items.clear();
  d.count = 0;
  d.item_size = 0;
  const bool loaded = d.load(d);
  // Never trust a count beyond what the array holds.
  if (d.item_size > 0)
    d.count = std::min<int>(d.count, static_cast<int>(d.items.size() / d.item_size));
  if (!loaded || d.count <= 0 || d.item_size <= 0) {
    pop_window();
    return 0;
  }
  sort_items(d);

  ItemSource source(d);
  PagedList list(d.box, source, PagedListStyle{.colour = d.colour, .cursor_on_bar = true});
  const int p = list.page_rows();
  int first = 0;
  int bar = 0;
  // Asked after sorting, so the index refers to the sorted order. With 10 rows, index 23 gives a
  // page from 20 with the bar on row 3. An index out of range starts at the top.
  if (d.initial != nullptr) {
    const int i = d.initial(d);
    if (i >= 0 && i < d.count) {
      first = i - i % p;
      bar = i % p;
    }
  }
  // Floor 0 lets PgUp reach the items before a page that starts further down.
  if (!list.fill(first, bar, 0)) {
    pop_window();
    return 0;
  }

  for (;;) {
    list.paint_bar();
    int key = get_key();
    // A key handler may hand a key back to be processed as if pressed.
    for (bool again = true; again;) {
      again = false;
      // Moving keys, Enter, Esc and Help are taken before the key table is searched, so no handler
      // sees them, not even one for kAnyKey.
      if (list.move(key)) break;
      switch (key) {
        case key::Enter:
          // Points into d.items, so it holds only while that array is left unchanged.
          d.chosen = d.item(list.current());
          pop_window();
          return 1;
        case key::Esc:
          pop_window();
          return 0;
        case key::Help:
          list.unpaint_bar();
          show_help(kListKeys, nullptr);
          break;
        default: {
          const ListKeyEntry* entry = find_key(d.keys, key);
          if (entry == nullptr || entry->handler == nullptr) break;
          list.unpaint_bar();
          d.chosen = d.item(list.current());
          const int r = entry->handler(d, key);
          if (r == -1) {
            pop_window();
            return 2;
          }
          // Only these three go round again without a new key being read; an Enter handed back
          // chooses the item under the bar.
          if (r == key::Enter || r == key::Up || r == key::Down) {
            key = r;
            again = true;
          }
          break;
        }
      }
    }
  }
}

}  // namespace kv
