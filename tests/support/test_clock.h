// A clock for tests whose wall time is set by hand; put in place for the
// life of the object.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace kv::test {

class TestClock final : public Clock {
 public:
  explicit TestClock(int64_t wall_seconds = 1700000000) : wall_ms_(wall_seconds * 1000) {
    saved_ = host();
    Host h = saved_;
    h.clock = this;
    set_host(h);
  }
  ~TestClock() override { set_host(saved_); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void set_seconds(int64_t s) { wall_ms_ = s * 1000; }
  void advance_seconds(int64_t s) { wall_ms_ += s * 1000; }

  int64_t monotonic_ms() override { return wall_ms_; }
  int64_t wall_ms() override { return wall_ms_; }
  int32_t utc_offset(int64_t) override { return 0; }
  void sleep_ms(int ms) override { wall_ms_ += ms; }

 private:
  int64_t wall_ms_;
  Host saved_;
};

}  // namespace kv::test
