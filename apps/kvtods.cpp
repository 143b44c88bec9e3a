// kvtods: exchanges tournaments in the open tournament data format.
#include "tods/kvtods.h"

#include <iostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/real_host.h"

int main(int argc, char** argv) {
  kv::RealHost real;
  kv::set_host(real.host());
  return kv::kvtods_main(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
