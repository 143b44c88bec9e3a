// A terminal and a clock for running the program without a real terminal:
// keys come from a script, time is virtual and advances only when the
// program waits, and the cells are read straight from the screen image.
#pragma once

#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace kv {

class VirtualClock : public Clock {
 public:
  // Starts at the given wall time (seconds since 1970, UTC).
  explicit VirtualClock(int64_t start_wall_seconds = 915148800 /* 01-01-1999 */)
      : wall_ms_(start_wall_seconds * 1000) {}
  int64_t monotonic_ms() override { return mono_ms_; }
  int64_t wall_ms() override { return wall_ms_; }
  int32_t utc_offset(int64_t) override { return 0; }
  void sleep_ms(int ms) override;
  void advance(int64_t ms) {
    mono_ms_ += ms;
    wall_ms_ += ms;
  }
  // Called during every sleep (the headless terminal delivers keys typed
  // "during" a wait).
  std::function<void()> on_sleep;

 private:
  int64_t mono_ms_ = 1000000;
  int64_t wall_ms_;
};

class SeededRandom : public Random {
 public:
  explicit SeededRandom(uint32_t s = 1) : gen_(s) {}
  void seed(uint32_t s) override { gen_.seed(s); }
  int next() override { return static_cast<int>(gen_() & 0x7FFF); }

 private:
  std::mt19937 gen_;
};

// One step of a key script.
struct ScriptStep {
  enum Kind { Key, Wait, Check, Resize } kind = Key;
  int key = 0;
  int64_t ms = 0;
  TerminalSize size;   // Resize: the terminal's new size
  bool early = false;  // typed while the program is busy (e.g. a message shows)
  std::function<void()> check;
};

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(VirtualClock& clock);
  bool start() override { return started_ = true; }
  void stop() override { started_ = false; }
  void present(const ScreenImage& image) override;
  int peek_key() override;
  int take_key() override;
  void wait_key(int timeout_ms) override;
  void bell() override { ++bells_; }
  bool has_colour() override { return colour_; }
  bool hung_up() override { return exhausted_; }
  TerminalSize size() override { return size_; }
  // The size the terminal has from the start (80 x 24 unless set).
  void set_size(int cols, int rows) { size_ = {cols, rows}; }

  // Script building.
  HeadlessTerminal& key(int k);
  // Each character is a key ("\r" is Enter, "\x1b" Esc).
  HeadlessTerminal& type(const std::string& text);
  // What a UTF-8 terminal sends, all at once, through the key decoder of
  // the real terminal: accented letters, control sequences, Esc and a digit.
  HeadlessTerminal& send(std::string_view utf8);
  // Keys the user types while the program is busy: they reach the buffer
  // during the program's next timed wait (and are lost if it flushes them).
  HeadlessTerminal& type_early(const std::string& text);
  HeadlessTerminal& wait(int64_t ms);
  // Runs when the program next waits for a key after the steps before it.
  HeadlessTerminal& then(std::function<void()> check);
  // The user makes the terminal window cols x rows at this point of the
  // script: the program's wait ends as on a real terminal's resize.
  HeadlessTerminal& resize(int cols, int rows);

  // Called with every screen image the program presents.
  std::function<void(const ScreenImage&)> on_present;
  // The image last presented: what a user of a real terminal would see.
  const ScreenImage& presented() const { return presented_; }

  // Called when the script runs dry; may add steps. Returning false (or no
  // refill set) means the user has walked away.
  std::function<bool(HeadlessTerminal&)> refill;

  // Checks still waiting in the script (they never ran).
  int pending_checks() const {
    int n = 0;
    for (const auto& step : script_) n += step.kind == ScriptStep::Check ? 1 : 0;
    return n;
  }

  bool script_done() const { return script_.empty() && buffer_.empty(); }
  bool exhausted() const { return exhausted_; }
  bool started() const { return started_; }
  int bells() const { return bells_; }
  void set_colour(bool c) { colour_ = c; }
  // Keys taken by the program so far.
  long keys_taken() const { return taken_; }

 private:
  void deliver_early();
  VirtualClock& clock_;
  std::deque<ScriptStep> script_;
  std::deque<int> buffer_;
  bool started_ = false;
  bool colour_ = true;
  bool exhausted_ = false;
  TerminalSize size_;
  int bells_ = 0;
  long presents_ = 0;
  long taken_ = 0;
  ScreenImage presented_{};
};

}  // namespace kv
