// kvcheck: judges the kv data files of a folder without changing them;
// `kvcheck --repair [DIR]` mends what the entries and draws determine.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "data/check.h"
#include "data/repair.h"
#include "platform/host.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto repair = std::find(args.begin(), args.end(), "--repair");
  if (repair == args.end()) return kv::kvcheck_main(args, std::cout, std::cerr);
  args.erase(repair);
  if (args.size() > 1 || (args.size() == 1 && args[0].size() > 1 && args[0][0] == '-')) {
    std::cerr << "kvcheck: unexpected argument \"" << args.back()
              << "\"\nUsage: kvcheck [--repair] [DIR]\n";
    return 2;
  }
  // The system clock names the backup folder.
  kv::RealHost real;
  kv::set_host(real.host());
  return kv::kvrepair_main(args.empty() ? "." : args[0], std::cout, std::cerr);
}
