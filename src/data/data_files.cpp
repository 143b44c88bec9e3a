#include "data/data_files.h"

#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"

namespace kv {

namespace {
std::string& dir_value() {
  static std::string dir = ".";
  return dir;
}
}  // namespace

void set_data_dir(const std::string& dir) {
  dir_value() = dir.empty() ? "." : dir;
}
const std::string& data_dir() {
  return dir_value();
}

bool data_files_create() {
  return player_create() && tourn_create();
}

bool data_files_open() {
  return player_open() && tourn_open();
}

void data_files_close() {
  venue_close();
  event_forget_all();
  tourn_close();
  player_close();
}

}  // namespace kv
