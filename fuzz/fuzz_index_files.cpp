// Damaged player and postcode files: the first byte picks the pair, the next
// two give the length of the index part, the rest is the data file. Opening
// must refuse or accept without a fault, and every operation on an accepted
// pair must stay inside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/file_error.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "platform/memory_files.h"

namespace {

// The files live in memory: no disk, no flushes.
kv::MemoryFileSystem& memory_files() {
  static kv::MemoryFileSystem* fs = [] {
    auto* made = new kv::MemoryFileSystem;
    kv::set_files(made);
    kv::set_data_message_sink([](std::string_view) {});
    return made;
  }();
  return *fs;
}

const std::string kDir = ".";

void put_file(const std::string& path, const uint8_t* data, size_t n) {
  memory_files().put(path, std::string_view(reinterpret_cast<const char*>(data), n));
}

void exercise_players() {
  if (!kv::player_open(kDir)) return;
  for (const kv::IndexEntry& e : kv::player_index()) kv::player_get(e.number);
  kv::PlayerRecord key;
  kv::set_text(key.sname, "M");
  kv::player_find(key);
  kv::player_find_prefix("m");
  kv::player_order(1, 2);
  (void)kv::player_add(key);
  if (const kv::PlayerRecord* p = kv::player_get(1)) {
    kv::PlayerRecord q = *p;
    kv::set_text(q.sname, "ZZ");
    (void)kv::player_rekey(q);
    (void)kv::player_update(q);
  }
  (void)kv::player_remove_tournament(1);
  kv::PlayerRecord gone;
  gone.rec_no = 1;
  (void)kv::player_delete(gone);
  kv::player_reset();
}

void exercise_postcodes() {
  if (!kv::postcode_open(kDir)) return;
  for (const kv::IndexEntry& e : kv::postcode_index()) kv::postcode_get(e.number);
  kv::postcode_state(2600);
  kv::PostcodeRecord key;
  kv::set_text(key.locality, "M");
  key.postcode = 3000;
  kv::postcode_find(key);
  kv::postcode_find_prefix("m");
  (void)kv::postcode_add(key);
  if (const kv::PostcodeRecord* p = kv::postcode_get(1)) {
    kv::PostcodeRecord q = *p;
    q.postcode = 4000;
    (void)kv::postcode_rekey(q);
  }
  kv::PostcodeRecord gone;
  gone.number = 2;
  (void)kv::postcode_delete(gone);
  kv::postcode_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool players = (data[0] & 1) == 0;
  size_t split = static_cast<size_t>(data[1] | (data[2] << 8));
  data += 3;
  size -= 3;
  if (split > size) split = size;
  memory_files();
  const std::string& dir = kDir;
  put_file(dir + (players ? "/PLAYER.NDX" : "/POSTCODE.NDX"), data, split);
  put_file(dir + (players ? "/PLAYER.DTA" : "/POSTCODE.DTA"), data + split, size - split);
  if (players) {
    exercise_players();
  } else {
    exercise_postcodes();
  }
  return 0;
}
