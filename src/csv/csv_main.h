// The programs kvimport and kvexport (apps/kvimport.cpp, apps/kvexport.cpp).
//
//   kvimport players FILE [DIR] [--dry-run] [--update] [--map COLUMN=FIELD,...]
//   kvimport postcodes FILE [DIR] [--dry-run] [--update] [--map ...]
//   kvimport entries FILE [DIR] -t N -e M [--dry-run] [--map ...]
//   kvexport players|postcodes [DIR] [-o FILE]
//
// Both take the data folder's lock (a folder a kv works on is refused) and
// open the data files as kv does at start, putting back a change that did
// not finish. The import prints one line per refused row and a summary on
// out; messages go to err, with a progress bar there for a long file when
// err is a terminal, and plain lines when it is not. Exit status: 0 done,
// 1 rows or the file refused, 2 could not run (wrong arguments, a folder
// in use or without data files, a file that cannot be read, a change that
// could not be written).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kv {

int kvimport_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool terminal);
int kvexport_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv
