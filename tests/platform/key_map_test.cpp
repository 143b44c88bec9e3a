#include "platform/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace kv {
namespace {

// Everything the terminal sent at once, then the wait after it ran out.
std::vector<int> decode(KeyDecoder& d, const std::string& sent) {
  for (const unsigned char c : sent) d.feed(c);
  d.expire();
  std::vector<int> keys;
  while (const int k = d.take()) keys.push_back(k);
  return keys;
}

std::vector<int> decode(const std::string& sent) {
  KeyDecoder d;
  return decode(d, sent);
}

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
      // Letters of a UTF-8 terminal become their code page 437 codes.
      {0xE9, 130},  // é
      {0xEB, 137},  // ë
      {0xC7, 128},  // Ç
      {0xD1, 165},  // Ñ
      {0xFC, 129},  // ü
      {0x4E00, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_char(c.ch), c.code) << c.ch;
}

// What each family of terminals sends with its default settings.
TEST(KeyMap, SequencesOfEveryTerminalFamily) {
  struct Case {
    const char* family;
    const char* sent;
    int code;
  };
  const Case cases[] = {
      {"xterm", "\033[A", key::Up},
      {"xterm", "\033OB", key::Down},  // application cursor mode
      {"xterm", "\033[C", key::Right},
      {"xterm", "\033OD", key::Left},
      {"xterm", "\033[H", key::Home},
      {"xterm", "\033OF", key::End},
      {"xterm", "\033OP", key::F1},
      {"xterm", "\033OQ", key::F2},
      {"xterm", "\033OR", key::F3},
      {"xterm", "\033[21~", key::F10},
      {"xterm", "\033[24~", key::CtrlF10},  // F12 stands in
      {"xterm", "\033[21;5~", key::CtrlF10},
      {"xterm", "\033[1;5D", key::CtrlLeft},
      {"xterm", "\033[1;5C", key::CtrlRight},
      {"xterm", "\033[1;5H", key::CtrlHome},
      {"xterm", "\033[1;5F", key::CtrlEnd},
      {"xterm", "\033[Z", key::ShiftTab},
      {"xterm", "\033[2~", key::Ins},
      {"xterm", "\033[3~", key::Del},
      {"xterm", "\033[5~", key::PgUp},
      {"xterm", "\033[6~", key::PgDn},
      {"VT220", "\033[1~", key::Home},  // Find
      {"VT220", "\033[4~", key::End},   // Select
      {"rxvt", "\033[11~", key::F1},
      {"rxvt", "\033[7~", key::Home},
      {"rxvt", "\033[8~", key::End},
      {"rxvt", "\033Od", key::CtrlLeft},
      {"rxvt", "\033Oc", key::CtrlRight},
      {"rxvt", "\033[7^", key::CtrlHome},
      {"rxvt", "\033[8^", key::CtrlEnd},
      {"rxvt", "\033[21^", key::CtrlF10},
      {"PuTTY", "\033[11~", key::F1},
      {"PuTTY", "\033[12~", key::F2},
      {"PuTTY", "\033[13~", key::F3},
      {"PuTTY", "\033[14~", key::F4},
      {"PuTTY", "\033[1~", key::Home},
      {"PuTTY", "\033[4~", key::End},
      {"PuTTY", "\033[21~", key::F10},
      {"PuTTY", "\033[24~", key::CtrlF10},
      {"Linux console", "\033[[A", key::F1},
      {"Linux console", "\033[[B", key::F2},
      {"Linux console", "\033[[C", key::F3},
      {"Linux console", "\033[[D", key::F4},
      {"Linux console", "\033[[E", key::F5},
      {"Linux console", "\033[1~", key::Home},
      {"Linux console", "\033[4~", key::End},
      {"Linux console", "\033[3~", key::Del},
      {"Linux console", "\033[21~", key::F10},
      {"screen/tmux", "\033OP", key::F1},
      {"screen/tmux", "\033OS", key::F4},
      {"screen/tmux", "\033[1~", key::Home},
      {"screen/tmux", "\033[4~", key::End},
      {"screen/tmux", "\033[1;5D", key::CtrlLeft},
      {"screen/tmux", "\033[Z", key::ShiftTab},
      // Esc and a digit where a terminal keeps the function keys itself.
      {"any", "\0331", key::F1},
      {"any", "\0332", key::F2},
      {"any", "\0333", key::F3},
      {"any", "\0334", key::F4},
      {"any", "\033?", key::Help},
      {"any", "\0330", key::F10},
  };
  for (const auto& c : cases) {
    // A key typed after the sequence arrives on its own: the sequence was
    // taken whole.
    EXPECT_EQ(decode(std::string(c.sent) + "x"), (std::vector<int>{c.code, 'x'}))
        << c.family << " " << c.sent + 1;
  }
}

TEST(KeyMap, EscAloneAndEscBeforeOtherKeys) {
  struct Case {
    const char* sent;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"\033", {key::Esc}},
      {"\033\033", {key::Esc, key::Esc}},
      {"\033a", {key::Esc, 'a'}},              // Alt and a letter
      {"\0335", {key::Esc, '5'}},              // no stand-in for F5
      {"\033[", {key::Esc, '['}},              // Alt-[ when nothing follows
      {"\033\033[A", {key::Esc, key::Up}},     // Esc pressed just before Up
      {"\033[A\033[B", {key::Up, key::Down}},  // two keys in one read
      {"\033\r", {key::Esc, key::Enter}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.sent), c.keys) << c.sent + 1;
}

TEST(KeyMap, SequencesWithoutUseAreDroppedWhole) {
  const char* cases[] = {
      "\033[1;3D",   // Alt-Left
      "\033[1;5A",   // Ctrl-Up
      "\033[5;5~",   // Ctrl-Page Up
      "\033[3;6~",   // Ctrl-Shift-Delete
      "\033[2$",     // rxvt Shift-Insert
      "\033O2P",     // Shift-F1 of older terminals
      "\033[[Z",     // Linux console form, unknown letter
      "\033[?1;2c",  // a terminal's answer to a query
      "\033[1",      // cut short: the wait ran out
  };
  for (const char* c : cases) {
    EXPECT_EQ(decode(std::string(c)), std::vector<int>{}) << c + 1;
    // Enter after it arrives: it ends a sequence cut short and is no part
    // of a whole one.
    EXPECT_EQ(decode(std::string(c) + "\r"), std::vector<int>{key::Enter}) << c + 1;
  }
  // A sequence broken off by the next one loses only itself.
  EXPECT_EQ(decode("\033[1\033[B"), std::vector<int>{key::Down});
}

TEST(KeyMap, AnEscHoldsUntilTheWaitRunsOut) {
  KeyDecoder d;
  d.feed(27);
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.take(), 0);
  d.feed('[');
  d.feed('1');
  EXPECT_TRUE(d.pending());
  d.feed('~');
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.take(), key::Home);
  d.feed(27);
  d.expire();
  EXPECT_EQ(d.take(), key::Esc);
  EXPECT_EQ(d.take(), 0);
}

TEST(KeyMap, TheTerminalDescriptionAddsSequencesTheTableLacks) {
  KeyDecoder d;
  d.add_sequence("\033A", key::Up);     // VT52 cursor up
  d.add_sequence("\033[A", key::Down);  // the fixed table wins
  d.add_sequence("A", key::Left);       // not a sequence: ignored
  EXPECT_EQ(decode(d, "\033A\033[AA"), (std::vector<int>{key::Up, key::Up, 'A'}));
}

TEST(KeyMap, EveryStandInInTheTableIsDecoded) {
  int checked = 0;
  for (int i = 0; i < kKeyMapSize; ++i) {
    const KeyMapEntry& e = kKeyMap[i];
    if (e.ctrl) {
      EXPECT_EQ(key_from_char(static_cast<uint32_t>(e.ctrl - 64)), e.code) << e.name;
      ++checked;
    }
    if (e.esc) {
      EXPECT_EQ(decode(std::string("\033") + e.esc), std::vector<int>{e.code}) << e.name;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 15);
  // F12 is the spare key of Ctrl-F10.
  EXPECT_EQ(decode("\033[24~"), std::vector<int>{key::CtrlF10});
}

TEST(KeyMap, AlternativesAsTheReadmeNamesThem) {
  const auto alternatives = [](int code) {
    for (int i = 0; i < kKeyMapSize; ++i)
      if (kKeyMap[i].code == code) return key_alternatives(kKeyMap[i]);
    return std::string("?");
  };
  EXPECT_EQ(alternatives(key::F1), "Esc 1");
  EXPECT_EQ(alternatives(key::F10), "Esc 0");
  EXPECT_EQ(alternatives(key::CtrlF10), "F12 or Ctrl-X");
  EXPECT_EQ(alternatives(key::ShiftTab), "Ctrl-P");
  EXPECT_EQ(alternatives(key::Enter), "");
}

}  // namespace
}  // namespace kv
