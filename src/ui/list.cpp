// run_list: the generic pop-up list.

#include "ui/list.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "platform/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

class ListView {
 public:
  explicit ListView(ListDescriptor& d)
      : d_(d), page_size_(std::max(1, d.box.height() - 2)), width_(std::max(0, d.box.width - 4)) {}

  int page_size() const { return page_size_; }
  int start() const { return start_; }
  int bar() const { return bar_; }
  int current() const { return start_ + bar_; }
  int lines() const { return std::min(page_size_, d_.count - start_); }

  void heading() {
    char line[kListLineSize] = {};
    const char* text = d_.format(d_, line, nullptr);
    put_line(d_.box.row, text);
  }

  // Shows the page starting at item `start` with the bar on row `bar`;
  // false when the page would be empty.
  bool show_page(int start, int bar) {
    if (start < 0 || start >= d_.count) return false;
    unpaint();
    start_ = start;
    draw_frame(d_.box);
    heading();
    for (int i = 0; i < lines(); ++i) {
      char line[kListLineSize] = {};
      put_line(d_.box.row + 1 + i, d_.format(d_, line, d_.item(start_ + i)));
    }
    bar_ = std::clamp(bar, 0, lines() - 1);
    return true;
  }

  void paint() {
    fill_attr(d_.box.column + 2, d_.box.row + 1 + bar_, width_, palette().csrbar);
    set_cursor(d_.box.column + 2, d_.box.row + 1 + bar_);
  }
  void unpaint() { fill_attr(d_.box.column + 2, d_.box.row + 1 + bar_, width_, d_.colour); }

  void move_bar(int row) {
    unpaint();
    bar_ = row;
  }

  void page_up() {
    if (start_ > 0) show_page(std::max(0, start_ - page_size_), page_size_ - 1);
  }
  void page_down() {
    if (lines() == page_size_ && start_ + page_size_ < d_.count) show_page(start_ + page_size_, 0);
  }
  void up() {
    if (bar_ > 0) {
      move_bar(bar_ - 1);
    } else {
      page_up();
    }
  }
  void down() {
    if (bar_ + 1 < lines()) {
      move_bar(bar_ + 1);
    } else {
      page_down();
    }
  }

 private:
  void put_line(int row, const char* text) {
    if (text == nullptr) return;
    std::string_view s(text);
    put_text(d_.box.column + 2, row, s.substr(0, static_cast<size_t>(width_)));
  }

  ListDescriptor& d_;
  int page_size_;
  int width_;
  int start_ = 0;
  int bar_ = 0;
};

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
  ListView view(d);
  view.heading();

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

  const int p = view.page_size();
  int first = 0;
  int bar = 0;
  if (d.initial != nullptr) {
    const int i = d.initial(d);
    if (i >= 0 && i < d.count) {
      first = i - i % p;
      bar = i % p;
    }
  }
  if (!view.show_page(first, bar)) {
    pop_window();
    return 0;
  }

  for (;;) {
    view.paint();
    int key = get_key();
    // A key handler may hand a key back to be processed as if pressed.
    for (bool again = true; again;) {
      again = false;
      switch (key) {
        case key::Enter:
          d.chosen = d.item(view.current());
          pop_window();
          return 1;
        case key::Esc:
          pop_window();
          return 0;
        case key::Up:
          view.up();
          break;
        case key::PgUp:
          view.page_up();
          break;
        case key::Down:
          view.down();
          break;
        case key::PgDn:
          view.page_down();
          break;
        default: {
          const ListKeyEntry* entry = find_key(d.keys, key);
          if (entry == nullptr || entry->handler == nullptr) break;
          view.unpaint();
          d.chosen = d.item(view.current());
          const int r = entry->handler(d, key);
          if (r == -1) {
            pop_window();
            return 2;
          }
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
