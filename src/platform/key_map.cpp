#include "platform/key_map.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace kv {

// clang-format off
const KeyMapEntry kKeyMap[] = {
    {key::CtrlC,     "Ctrl-C / Ctrl-Break", ""},
    {key::Backspace, "Backspace",  ""},
    {key::Tab,       "Tab",        ""},
    {key::ShiftTab,  "Shift-Tab",  "Ctrl-P"},
    {key::Enter,     "Enter",      ""},
    {key::CtrlEnter, "Ctrl-Enter", "Ctrl-J"},
    {key::Esc,       "Esc",        ""},
    {key::F1,        "F1",         ""},
    {key::F2,        "F2",         ""},
    {key::F3,        "F3",         ""},
    {key::F10,       "F10",        ""},
    {key::CtrlF10,   "Ctrl-F10",   "F12 or Ctrl-X"},
    {key::Home,      "Home",       ""},
    {key::End,       "End",        ""},
    {key::CtrlHome,  "Ctrl-Home",  "Ctrl-T"},
    {key::CtrlEnd,   "Ctrl-End",   "Ctrl-E"},
    {key::Up,        "Up",         ""},
    {key::Down,      "Down",       ""},
    {key::Left,      "Left",       ""},
    {key::Right,     "Right",      ""},
    {key::CtrlLeft,  "Ctrl-Left",  "Ctrl-B"},
    {key::CtrlRight, "Ctrl-Right", "Ctrl-F"},
    {key::PgUp,      "Page Up",    ""},
    {key::PgDn,      "Page Down",  ""},
    {key::Ins,       "Insert",     ""},
    {key::Del,       "Delete",     ""},
};
// clang-format on
const int kKeyMapSize = sizeof kKeyMap / sizeof kKeyMap[0];

int alternative_key(int ch) {
  switch (ch) {
    case 'P' - 64:
      return key::ShiftTab;
    case 'X' - 64:
      return key::CtrlF10;
    case 'T' - 64:
      return key::CtrlHome;
    case 'E' - 64:
      return key::CtrlEnd;
    case 'B' - 64:
      return key::CtrlLeft;
    case 'F' - 64:
      return key::CtrlRight;
    default:
      return 0;
  }
}

int key_from_char(uint32_t ch) {
  if (ch == 127 || ch == 8) return key::Backspace;
  if (ch == '\r') return key::Enter;
  if (ch == '\n') return key::CtrlEnter;
  if (ch == 0) return key::CtrlC;  // the all-zero word of Ctrl-Break
  if (ch < 32) {
    if (ch == 3 || ch == 9 || ch == 27) return static_cast<int>(ch);
    return alternative_key(static_cast<int>(ch));
  }
  if (ch < 127) return static_cast<int>(ch);
  return unicode_to_cp437(static_cast<char32_t>(ch));
}

}  // namespace kv
