// The scrolling pop-up list: a framed box of lines, one per item, with a
// highlight bar, paging, and extra keys handed to a table of handlers. What
// the items are and how a line reads is described by a ListDescriptor of
// callbacks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/field.h"

namespace kv {

struct DrawData;
struct ListDescriptor;

// Longest line a list can show (the screen width), plus its terminator.
constexpr int kListLineSize = 81;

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
