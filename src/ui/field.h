// The static tables every screen, menu and form is described by.
#pragma once

#include <cstdint>

namespace kv {

struct FieldEntry;
// A field or menu item handler: receives its entry and the key code.
using FieldHandler = int (*)(const FieldEntry& entry, int key);

namespace ff {
constexpr uint16_t Upper = 0x0001;
constexpr uint16_t Lower = 0x0002;
constexpr uint16_t Digits = 0x0004;
constexpr uint16_t Space = 0x0008;
constexpr uint16_t AnyChar = 0x0010;
constexpr uint16_t Punct = 0x0020;
constexpr uint16_t YesNo = 0x0040;
constexpr uint16_t Set = 0x0080;
constexpr uint16_t Date = 0x0100;
constexpr uint16_t Time = 0x0200;
constexpr uint16_t U16 = 0x0400;
constexpr uint16_t U8 = 0x0800;
constexpr uint16_t U32 = 0x1000;
constexpr uint16_t Action = 0x2000;
constexpr uint16_t Required = 0x4000;
constexpr uint16_t TypeMask = Set | Date | Time | U16 | U8 | U32;
}  // namespace ff

using FieldFlags = uint16_t;

struct FieldEntry {
  FieldHandler handler = nullptr;
  void* data = nullptr;
  uint8_t column = 0;
  uint8_t row = 0;
  int16_t width = 0;
  FieldFlags flags = 0;
  // What the field takes (a menu item: what it does), for the help pop-up.
  // Every entry with a handler has one.
  const char* help = nullptr;
};

// One key a screen handles itself, with what it does there; a table of
// them ends at key 0. The screen's key callback runs the entry of the key
// pressed (run_screen_key), and the help pop-up names them all, so what
// the help says and what the key does come from the same table.
using ScreenKeyRun = int (*)(const FieldEntry& entry, int key);
struct ScreenKey {
  int key = 0;
  ScreenKeyRun run = nullptr;
  const char* help = nullptr;
};

// A box: column, row, width, and the height in the low 6 bits of hf with
// 0x40 asking for a double-line frame.
struct BoxEntry {
  uint8_t column = 0;
  uint8_t row = 0;
  uint8_t width = 0;
  uint8_t hf = 0;
  int height() const { return hf & 0x3F; }
  bool framed() const { return (hf & 0x40) != 0; }
};
constexpr uint8_t kFrame = 0x40;

struct LabelEntry {
  uint8_t column = 0;
  uint8_t row = 0;
  const char* text = nullptr;  // the list ends at a missing text
};

struct ScreenLayout {
  const LabelEntry* labels = nullptr;  // ends at text == nullptr
  const BoxEntry* boxes = nullptr;     // ends at width == 0
};

}  // namespace kv
