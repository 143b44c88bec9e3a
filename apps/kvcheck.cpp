// kvcheck: judges the kv data files of a folder without changing them;
// `kvcheck --repair [DIR]` mends what the entries and draws determine;
// `--history`, `--undo` and `--redo` list and move through the changes kept;
// `--verify-draws` draws each recorded draw again from its seed.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "data/check.h"
#include "data/history_tool.h"
#include "data/repair.h"
#include "logic/draw_verify.h"
#include "platform/host.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto has = [&](const char* word) {
    return std::find(args.begin(), args.end(), word) != args.end();
  };
  // The system clock names the backup folder and shows the changes' times.
  if (has("--history") || has("--undo") || has("--redo")) {
    kv::RealHost real;
    kv::set_host(real.host());
    return kv::kvhistory_main(args, {std::cin, std::cout, std::cerr, ::isatty(0) == 1});
  }
  if (has("--verify-draws")) {
    kv::RealHost real;
    kv::set_host(real.host());
    return kv::kvverify_main(args, std::cout, std::cerr);
  }
  const auto repair = std::find(args.begin(), args.end(), "--repair");
  if (repair == args.end()) return kv::kvcheck_main(args, std::cout, std::cerr);
  args.erase(repair);
  if (args.size() > 1 || (args.size() == 1 && args[0].size() > 1 && args[0][0] == '-')) {
    std::cerr << "kvcheck: unexpected argument \"" << args.back()
              << "\"\nUsage: kvcheck [--repair] [DIR]\n";
    return 2;
  }
  kv::RealHost real;
  kv::set_host(real.host());
  return kv::kvrepair_main(args.empty() ? "." : args[0], std::cout, std::cerr);
}
