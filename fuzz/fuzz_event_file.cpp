// Feeds arbitrary bytes to the tournament's event and venue file loaders as
// the contents of T01/E01.DTA and T01/VENUE.DTA, with the tournament's
// stamps set to whatever the bytes carry so the checks past the stamp are
// reached, then runs the operations that read those files.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/bytes.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/memory_files.h"

namespace {

// The data folder lives in memory: no disk, no flushes.
kv::MemoryFileSystem* g_files = nullptr;
const std::string g_dir = "data";
int g_players[3];

void write_file(const std::string& name, const uint8_t* data, size_t size) {
  g_files->put(g_dir + "/" + name, std::string_view(reinterpret_cast<const char*>(data), size));
}

uint32_t stamp_of(const uint8_t* data, size_t size) {
  return size >= 16 ? kv::get_u32le(kv::ConstBytes(data, size), 12) : 0;
}

void set_up() {
  g_files = new kv::MemoryFileSystem;
  kv::set_files(g_files);
  g_files->make_dir(g_dir);
  kv::set_data_message_sink([](std::string_view) {});
  kv::set_data_dir(g_dir);
  if (!kv::data_files_create() || !kv::data_files_open()) std::abort();
  kv::TournamentRecord t;
  t.number = 1;
  if (kv::tourn_add(t) != 1 || !kv::tourn_make_current(*kv::tourn_get(1))) std::abort();
  const char* names[] = {"Adams", "Brown", "Clark"};
  for (int i = 0; i < 3; ++i) {
    kv::PlayerRecord p;
    std::strcpy(p.sname, names[i]);
    p.sex[0] = i == 2 ? 'M' : 'F';
    g_players[i] = kv::player_add(p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_files == nullptr) set_up();
  kv::TournamentRecord& w = kv::tourn_working();
  w.event_set = kv::NumberSet{};
  w.event_set.bits[0] = 1;

  write_file("T01/VENUE.DTA", data, size);
  (void)kv::tourn_save(0, stamp_of(data, size), nullptr);
  if (kv::venue_open(1)) {
    kv::VenueRecord v;
    for (int n = 1; n <= kv::kVenueCount; ++n) {
      v.number = static_cast<int16_t>(n);
      (void)kv::venue_get(v);
    }
  }

  // With the first byte odd the fixed header fields are made right, so the
  // layout checks and the operations behind them get their share of inputs.
  std::vector<uint8_t> event(data, data + size);
  if (event.size() >= kv::kEventHeaderBlock && (event[0] & 1) != 0) {
    const kv::Bytes b(event);
    kv::put_u16le(b, 0, 0x1238);
    b[2] = 'E';
    b[3] = 'D';
    kv::put_u16le(b, 6, 240);
    kv::put_u16le(b, 10, 1);
    kv::put_u16le(b, 16, 1);
  }
  write_file("T01/E01.DTA", event.data(), event.size());
  (void)kv::tourn_save(1, stamp_of(event.data(), event.size()), nullptr);
  if (kv::event_load_all()) {
    kv::EventRecord e;
    e.number = 1;
    (void)kv::event_get(e);
    kv::DrawData d;
    (void)kv::event_load_draw(e, d);
    kv::event_find_partner(1, g_players[0]);
    (void)kv::event_check_entry(g_players[0], g_players[2], 1);
    (void)kv::event_replace_player(1, g_players[1], g_players[0], 0);
    (void)kv::event_withdraw_entry(1, g_players[1]);
    (void)kv::event_add_entry(1, g_players[2], 0);
    (void)kv::event_delete_fic(e);
  }
  return 0;
}
