// kvpublish: writes the tournaments of a kv data folder as a static web site.
#include <iostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/real_host.h"
#include "web/publish.h"

int main(int argc, char** argv) {
  // The system clock dates the pages; no terminal is used.
  kv::RealHost real;
  kv::Host host = real.host();
  host.terminal = nullptr;
  kv::set_host(host);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kv::kvpublish_main(args, std::cout, std::cerr);
  kv::set_host(kv::Host{});
  return status;
}
