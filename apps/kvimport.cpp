// kvimport: reads players, localities or an event's entries from a
// spreadsheet saved as CSV into the kv data files of a folder.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "csv/csv_main.h"
#include "platform/host.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  // The clock gives today's date (birth dates) and the files' stamps; no
  // terminal is used.
  kv::RealHost real;
  kv::Host host = real.host();
  host.terminal = nullptr;
  kv::set_host(host);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kv::kvimport_main(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  kv::set_host(kv::Host{});
  return status;
}
