// kvcheck: judges the kv data files of a folder without changing them.
#include <iostream>
#include <string>
#include <vector>

#include "data/check.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kv::kvcheck_main(args, std::cout, std::cerr);
}
