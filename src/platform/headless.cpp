/*
 * Plays a scripted user against the program on virtual time. The builder methods append steps to a
 * queue; wait_key takes them from the front, turning them into buffered keys, clock advances,
 * checks or a new size, and take_key hands the buffered keys to the program. Keys marked early can
 * get in another way: the clock's sleep calls deliver_early. When the script and refill have
 * nothing left, the terminal reports itself hung up.
 */
#include "platform/headless.h"

#include "platform/key_map.h"

namespace kv {

void VirtualClock::sleep_ms(int ms) {
  if (ms > 0) advance(ms);
  if (on_sleep) on_sleep();
}

HeadlessTerminal::HeadlessTerminal(VirtualClock& clock) : clock_(clock) {
  // The hook holds this object's address, and another terminal made on the same clock takes the
  // hook over.
  clock_.on_sleep = [this] { deliver_early(); };
}

void HeadlessTerminal::present(const ScreenImage& image) {
  ++presents_;
  presented_ = image;
  if (on_present) on_present(image);
}

int HeadlessTerminal::peek_key() {
  return buffer_.empty() ? 0 : buffer_.front();
}

int HeadlessTerminal::take_key() {
  if (buffer_.empty()) return 0;
  const int k = buffer_.front();
  buffer_.pop_front();
  ++taken_;
  return k;
}

void HeadlessTerminal::deliver_early() {
  // Stops at the first step of another kind, so an early key behind a wait stays in the script
  // until that wait is used up.
  while (!script_.empty() && script_.front().kind == ScriptStep::Key && script_.front().early) {
    buffer_.push_back(script_.front().key);
    script_.pop_front();
  }
}

void HeadlessTerminal::wait_key(int timeout_ms) {
  if (!buffer_.empty()) return;
  while (!script_.empty() || (refill && refill(*this))) {
    ScriptStep& step = script_.front();
    switch (step.kind) {
      case ScriptStep::Key:
        buffer_.push_back(step.key);
        script_.pop_front();
        return;
      case ScriptStep::Wait: {
        // A wait of 250 ms met by timeouts of 100 ms is used up in slices of 100, 100 and 50.
        const int64_t slice = step.ms < timeout_ms ? step.ms : timeout_ms;
        clock_.advance(slice);
        step.ms -= slice;
        if (step.ms <= 0) script_.pop_front();
        return;  // the program may redraw its clock before waiting again
      }
      case ScriptStep::Check: {
        // Moved out before the pop, which destroys the step; the check may then add steps itself.
        auto check = std::move(step.check);
        script_.pop_front();
        if (check) check();
        break;
      }
      case ScriptStep::Resize:
        size_ = step.size;
        script_.pop_front();
        return;  // the wait ends, as SIGWINCH ends a real one
    }
  }
  // Nothing left to type: the user has walked away; the program shuts down.
  exhausted_ = true;
  clock_.advance(timeout_ms);
}

HeadlessTerminal& HeadlessTerminal::key(int k) {
  if (k == 0) return *this;  // 0 means "no key" to the program
  ScriptStep s;
  s.kind = ScriptStep::Key;
  s.key = k;
  script_.push_back(std::move(s));
  return *this;
}

HeadlessTerminal& HeadlessTerminal::type(const std::string& text) {
  for (unsigned char c : text) key(c);
  return *this;
}

namespace {

// The code points of a UTF-8 text; a malformed byte stands for itself.
std::u32string utf8_code_points(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The shift leaves the lead byte's own bits: for 0xC3 0xA9 extra is 1, 0xC3 & 0x1F is 3, and 3
    // << 6 | 0x29 gives 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out += b;
      ++i;
    } else {
      out += cp;
      i += extra + 1;
    }
  }
  return out;
}

}  // namespace

HeadlessTerminal& HeadlessTerminal::send(std::string_view utf8) {
  KeyDecoder decoder;
  for (const char32_t cp : utf8_code_points(utf8)) decoder.feed(cp);
  decoder.expire();
  while (const int k = decoder.take()) key(k);
  return *this;
}

HeadlessTerminal& HeadlessTerminal::type_early(const std::string& text) {
  for (unsigned char c : text) {
    ScriptStep s;
    s.kind = ScriptStep::Key;
    s.key = c;
    s.early = true;
    script_.push_back(std::move(s));
  }
  return *this;
}

HeadlessTerminal& HeadlessTerminal::wait(int64_t ms) {
  ScriptStep s;
  s.kind = ScriptStep::Wait;
  s.ms = ms;
  script_.push_back(std::move(s));
  return *this;
}

HeadlessTerminal& HeadlessTerminal::resize(int cols, int rows) {
  ScriptStep s;
  s.kind = ScriptStep::Resize;
  s.size = {cols, rows};
  script_.push_back(std::move(s));
  return *this;
}

HeadlessTerminal& HeadlessTerminal::then(std::function<void()> check) {
  ScriptStep s;
  s.kind = ScriptStep::Check;
  s.check = std::move(check);
  script_.push_back(std::move(s));
  return *this;
}

}  // namespace kv
