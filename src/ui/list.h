// The paged pop-up list engine, and the scrolling list built on it.
//
// PagedList shows a page of lines in a framed box with a highlight bar and
// moves through a source of positions: Up and Down move the bar and turn the
// page at its ends, PgUp and PgDn turn whole pages. The source says for each
// position whether it fills a line, is skipped, or ends the list, so one
// engine serves a list held in memory and a type-ahead walk over a file's
// index alike. A screen runs its own key loop, hands the moving keys to the
// engine and handles the rest itself.
//
// run_list is the engine over items loaded into memory: what the items are
// and how a line reads is described by a ListDescriptor of callbacks, and
// extra keys are handed to a table of handlers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ui/field.h"

namespace kv {

struct DrawData;
struct ListDescriptor;

// Longest line a list can show (the screen width), plus its terminator.
constexpr int kListLineSize = 81;

// ---------------------------------------------------------------- engine

// What a source answers for one position.
constexpr int kLineShown = 0;
constexpr int kLineSkipped = 1;
constexpr int kLineEnd = -1;  // this position and all after it are not in the list

class ListSource {
 public:
  virtual ~ListSource() = default;
  // Positions run from 0 to size() - 1.
  virtual int size() const = 0;
  // Writes the line of a position into text; answers kLineShown, a value
  // above 0 to skip the position, or one below 0 to end the list there.
  virtual int offer(int pos, std::string& text) = 0;
  // Writes the title over the top frame row after the frame is drawn.
  virtual void title(const BoxEntry& box) = 0;
};

// When a long walk looks for a pressed Esc (which ends it with nothing).
enum class EscCheck : uint8_t {
  Never,
  EverySkipRun,  // after every 64 positions skipped in a row
  EveryWalked,   // before every 64th position walked
};

struct PagedListStyle {
  uint8_t colour = 0;          // the box and the lines off the bar
  bool cursor_on_bar = false;  // the cursor follows the bar
  EscCheck esc = EscCheck::Never;
};

// Lines from column + 2, rows + 1 .. + height - 2 of the box; the bar is
// width - 4 cells wide. Pages keep their alignment: going back from a page
// whose first line is not the first of the list fills a whole page before it,
// and a page that comes out short means the first page is reached, which is
// then shown as it was first filled.
class PagedList {
 public:
  PagedList(const BoxEntry& box, ListSource& source, PagedListStyle style);

  // Shows the page that starts at pos with the bar on row bar. floor is the
  // lowest position a walk back may reach; -1 makes it the first position
  // shown. False, with nothing changed, when the page would be empty.
  bool fill(int pos, int bar = 0, int floor = -1);
  // Up, Down, PgUp and PgDn; false for any other key.
  bool move(int key);
  void paint_bar();
  void unpaint_bar();
  // The position under the bar.
  int current() const;
  int rows() const { return static_cast<int>(page_.pos.size()); }
  int page_rows() const { return page_rows_; }

 private:
  struct Page {
    std::vector<int> pos;
    std::vector<std::string> text;
  };
  Page walk(int pos, int step, int stop) const;
  void show(Page&& page, int bar);
  void up();
  void down();
  void previous_page();
  void next_page();

  BoxEntry box_;
  ListSource& source_;
  PagedListStyle style_;
  int page_rows_;
  int width_;
  Page page_;
  int bar_ = 0;
  int floor_ = 0;
};

// ---------------------------------------------------------------- run_list

// Fills d.items with d.count items of d.item_size bytes; false when there
// is nothing to list.
using ListLoad = bool (*)(ListDescriptor& d);
// Writes one line for the item into line (kListLineSize bytes) and returns
// it; with a null item it writes the column heading.
using ListFormat = const char* (*)(ListDescriptor& d, char* line, const void* item);
// Orders two items (negative when a comes first).
using ListCompare = int (*)(const void* a, const void* b);
// The index of the item to start on, or -1.
using ListInitial = int (*)(ListDescriptor& d);
// Called with d.chosen set to the highlighted item. Answers Enter (13), Up
// (328) or Down (336) to have that key processed as if pressed, -1 to close
// the list (run_list then answers 2), anything else to go on.
using ListKeyHandler = int (*)(ListDescriptor& d, int key);

struct ListKeyEntry {
  int key = 0;  // 0 ends the table; -1 matches any key
  ListKeyHandler handler = nullptr;
};
constexpr int kAnyKey = -1;

struct ListDescriptor {
  uint8_t colour = 0;      // the box: Fields when choosing, Browse when looking
  BoxEntry box;            // lines from column + 2, rows + 1 .. + height - 2
  int kind = 0;            // line format of the event list
  void* record = nullptr;  // a record the callbacks work on
  DrawData* draw = nullptr;
  ListLoad load = nullptr;
  ListFormat format = nullptr;
  ListCompare compare = nullptr;
  ListInitial initial = nullptr;
  const ListKeyEntry* keys = nullptr;
  // Filled by load; owned by the descriptor, so released with it.
  std::vector<uint8_t> items;
  int count = 0;
  int item_size = 0;
  // The chosen item (points into items) once the list has closed.
  const void* chosen = nullptr;

  const void* item(int i) const { return items.data() + static_cast<size_t>(i) * item_size; }
  // Appends one item of the descriptor's item size.
  template <typename T>
  void add(const T& value) {
    item_size = sizeof(T);
    const size_t at = items.size();
    items.resize(at + sizeof(T));
    std::memcpy(items.data() + at, &value, sizeof(T));
    ++count;
  }
};

// Reads an item of type T from an item address.
template <typename T>
T list_item(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Runs the list: 0 on Esc or when there is nothing to show, 1 when Enter
// chose an item, 2 when a key handler closed it. d.chosen is set for 1 and 2.
int run_list(ListDescriptor& d);

}  // namespace kv
