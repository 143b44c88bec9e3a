#include "data/data_files.h"

#include <vector>

#include "data/change.h"
#include "data/event_file.h"
#include "data/file_judge.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/history.h"
#include "platform/journal.h"

namespace kv {

namespace {

std::string& dir_value() {
  static std::string dir = ".";
  return dir;
}

// Adding or deleting a player gives TOURN.DTA the player files' new stamp.
void player_stamp_changed(uint32_t stamp) {
  (void)tourn_set_header_stamp(stamp);
}

}  // namespace

void set_data_dir(const std::string& dir) {
  dir_value() = dir.empty() ? "." : dir;
}
const std::string& data_dir() {
  return dir_value();
}

bool data_files_create() {
  // New, empty files are no change to undo.
  const HistoryPause no_history;
  return player_create(data_dir()) && tourn_create() && postcode_create(data_dir());
}

bool data_files_open() {
  // A change that did not finish is undone first; then damage is refused
  // before any module takes the files in.
  if (!data_recover(data_dir())) return false;
  // The judging's pass over the player file gives the key cache its keys.
  std::vector<PlayerKeySlot> keys;
  if (!judge_permanent_files(data_dir(), &keys)) return false;
  if (!player_open(data_dir()) || !tourn_open() || !postcode_open(data_dir())) return false;
  if (!keys.empty()) (void)player_adopt_keys(std::move(keys));
  set_player_stamp_listener(player_stamp_changed);
  return true;
}

void data_files_close() {
  venue_close();
  event_forget_all();
  tourn_close();
  player_close();
  postcode_close();
  set_player_stamp_listener(nullptr);
  (void)journal_put_away(data_dir());
}

void data_reset() {
  venue_reset();
  event_reset();
  tourn_reset();
  player_reset();
  postcode_reset();
  judge_reset();
  history_reset();
}

}  // namespace kv
