// kvexport: writes the players or the localities of a kv data folder as a
// CSV spreadsheet.
#include <iostream>
#include <string>
#include <vector>

#include "csv/csv_main.h"
#include "platform/host.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  // The clock gives today's date (for the centuries of birth years).
  kv::RealHost real;
  kv::Host host = real.host();
  host.terminal = nullptr;
  kv::set_host(host);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kv::kvexport_main(args, std::cout, std::cerr);
  kv::set_host(kv::Host{});
  return status;
}
