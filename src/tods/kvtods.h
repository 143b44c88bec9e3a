// kvtods: a tournament out to a TODS file and a TODS file in as a new
// tournament.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kv {

// The program: args without the program name. Exit status 0 done, 1
// problems found (a file refused, a draw left out), 2 could not run.
int kvtods_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv
