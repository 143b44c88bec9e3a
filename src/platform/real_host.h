// The host of the real program: the terminal through ncursesw, the system
// clock and the standard random generator.
#pragma once

#include <memory>

#include "platform/host.h"

namespace kv {

class RealHost {
 public:
  RealHost();
  ~RealHost();
  Host host();

 private:
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Random> random_;
};

// Puts the terminal back from a crash signal.
void real_host_crash_restore();

}  // namespace kv
