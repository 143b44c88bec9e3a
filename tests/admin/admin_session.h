// Sessions of the whole program over a data folder in a temporary
// directory, with every beep's message recorded and helpers to read the
// data files back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/bytes.h"
#include "platform/keys.h"
#include "support/session.h"
#include "ui/form_support.h"
#include "ui/screen.h"

namespace kv::test {

inline PackedDate packed(int d, int m, int y) {
  return static_cast<PackedDate>(((y % 100) << 9) | (m << 5) | d);
}

inline std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class AdminSession : public SessionTest {
 protected:
  AdminSession() { set_host(Host{&keys, &clock, &random}); }

  // The file's bytes (empty when it does not exist).
  static std::vector<uint8_t> bytes_of(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }
  static int16_t i16(const std::vector<uint8_t>& b, size_t off) { return get_i16le(b, off); }
  static uint16_t u16(const std::vector<uint8_t>& b, size_t off) { return get_u16le(b, off); }
  static uint32_t u32(const std::vector<uint8_t>& b, size_t off) { return get_u32le(b, off); }
  static std::string text(const std::vector<uint8_t>& b, size_t off, size_t n) {
    std::string s(reinterpret_cast<const char*>(b.data() + off), n);
    return s.substr(0, s.find('\0'));
  }
  // True when the field at col, row carries the highlight bar.
  static bool barred(int col, int row) { return attr_at(col, row) == settings().csrbar; }
  // Checks, when the program next waits, that a message was shown since the
  // last such check (each beep records the message standing at the time).
  void expect_message(const std::string& text) {
    keys.then([this, text] {
      bool seen = false;
      for (const auto& e : keys.events) seen = seen || e == text;
      EXPECT_TRUE(seen) << "no message \"" << text << "\"";
      keys.events.clear();
    });
  }
  void expect_on_screen(const std::string& text) {
    keys.then([text] { EXPECT_TRUE(screen_contains(text)) << text << "\n" << screen_dump(); });
  }

  // Main menu: leave the program from wherever the bar stands.
  void quit() { keys.key(key::End).key(key::Enter); }

  RecordingTerminal keys{clock};
};

// The slot of tournament n in TOURN.DTA.
constexpr size_t tourn_slot(int n) {
  return 16 + static_cast<size_t>(n - 1) * 384;
}

}  // namespace kv::test
