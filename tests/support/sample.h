// Test support: the sample folder dated as its texts were written, whatever
// clock the test runs on (kvdemo dates its tournament from the day it runs).
#pragma once

#include <string>

#include "platform/headless.h"
#include "platform/host.h"
#include "shell/demo_data.h"

namespace kv::test {

// The sample in dir, its tournament starting on 10-01-2026.
inline DemoResult make_sample(const std::string& dir) {
  VirtualClock day(1768003200);  // 10-01-2026 00:00 UTC
  const Host saved = host();
  Host dated = saved;
  dated.clock = &day;
  set_host(dated);
  DemoResult r = make_demo_data(dir);
  set_host(saved);
  return r;
}

}  // namespace kv::test
