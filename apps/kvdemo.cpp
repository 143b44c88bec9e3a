// kvdemo: fills empty kv data files with a sample to try the program on.
#include <iostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/real_host.h"
#include "shell/demo_data.h"

int main(int argc, char** argv) {
  // The stamps follow the system clock; no terminal is used.
  kv::RealHost real;
  kv::Host host = real.host();
  host.terminal = nullptr;
  kv::set_host(host);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kv::kvdemo_main(args, std::cout, std::cerr);
  kv::set_host(kv::Host{});
  return status;
}
