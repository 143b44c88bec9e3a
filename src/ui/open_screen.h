// A screen's state: one object, made when the screen opens and gone when it
// closes, holding what its handlers work on (the edit copy, the flags, the
// field tables that point into it). The form engine calls handlers through
// plain function pointers with the field entry alone, so a handler reaches
// the object of the screen that is open through OpenScreen<State>::state().
// A screen opened again inside itself (the player screen in pick mode over
// the entries) has an object of its own; the outer one is back when the
// inner closes, with nothing saved and restored by hand.
#pragma once

#include <cassert>

namespace kv {

template <class State>
class OpenScreen {
 public:
  explicit OpenScreen(State& s) : outer_(current_) { current_ = &s; }
  ~OpenScreen() { current_ = outer_; }
  OpenScreen(const OpenScreen&) = delete;
  OpenScreen& operator=(const OpenScreen&) = delete;

  // The innermost open screen's state; only while one is open.
  static State& state() {
    assert(current_ != nullptr);
    return *current_;
  }
  static bool is_open() { return current_ != nullptr; }

 private:
  static inline State* current_ = nullptr;
  State* outer_;
};

}  // namespace kv
