#include "platform/key_map.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace kv {
namespace {

TEST(KeyMap, CharactersFromTheTerminal) {
  struct Case {
    uint32_t ch;
    int code;
  };
  const Case cases[] = {
      {'a', 'a'},
      {'~', '~'},
      {'\r', key::Enter},
      {'\n', key::CtrlEnter},
      {127, key::Backspace},
      {8, key::Backspace},
      {3, key::CtrlC},
      {0, key::CtrlC},
      {9, key::Tab},
      {27, key::Esc},
      {'X' - 64, key::CtrlF10},
      {'T' - 64, key::CtrlHome},
      {'E' - 64, key::CtrlEnd},
      {'B' - 64, key::CtrlLeft},
      {'F' - 64, key::CtrlRight},
      {'P' - 64, key::ShiftTab},
      {'A' - 64, 0},
      {0xE9, 130},
      {0x4E00, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_char(c.ch), c.code) << c.ch;
}

TEST(KeyMap, EveryAlternativeInTheTableIsDecoded) {
  // The README's key table comes from kKeyMap: each Ctrl-letter named as an
  // alternative must really produce its key.
  for (int i = 0; i < kKeyMapSize; ++i) {
    const std::string alt = kKeyMap[i].alternative;
    const auto pos = alt.find("Ctrl-");
    if (pos == std::string::npos) continue;
    const char letter = alt[pos + 5];
    EXPECT_EQ(key_from_char(static_cast<uint32_t>(letter - 64)), kKeyMap[i].code) << alt;
  }
}

}  // namespace
}  // namespace kv
