// Any text as a query: the bytes up to the first NUL are the query lines
// (split at line feeds), the bytes after it fill up to three player records.
// Parsing must answer a result or an error with a place inside the text;
// evaluating and sorting must stay inside the records, and the prepared
// forms must agree with the plain ones; a whole selection
// runs over a small player file with a headless terminal, once from the
// player columns and once record by record, with the same answer.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/file_error.h"
#include "data/player_file.h"
#include "platform/headless.h"
#include "query/query.h"
#include "query/select_players.h"
#include "ui/screen.h"

namespace {

struct World {
  kv::VirtualClock clock;
  kv::HeadlessTerminal term{clock};
  kv::SeededRandom random{1};
  std::string dir;
};

// Made once: a player file of a few players in a temporary folder, removed
// at exit; kept on the heap so it outlives the exit handler.
World& world() {
  static World* w = [] {
    auto* made = new World;
    kv::set_data_message_sink([](std::string_view) {});
    kv::set_host(kv::Host{&made->term, &made->clock, &made->random});
    kv::screen_start();
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv_fuzzq_XXXXXX").string();
    const char* d = ::mkdtemp(tmpl.data());
    made->dir = d != nullptr ? d : ".";
    std::atexit([] {
      kv::player_close();
      std::error_code ec;
      if (world().dir != ".") std::filesystem::remove_all(world().dir, ec);
    });
    if (kv::player_create(made->dir) && kv::player_open(made->dir)) {
      const char* names[] = {"Smith", "smith", "Van Der Berg", "Abbott", "Zhang"};
      int k = 0;
      for (const char* n : names) {
        kv::PlayerRecord p;
        kv::set_text(p.sname, n);
        kv::set_text(p.gname, "Pat");
        kv::set_text(p.sex, k % 2 == 0 ? "F" : "M");
        kv::set_text(p.addr1, "1 High St");
        kv::set_text(p.state, k % 2 == 0 ? "NSW" : "VIC");
        p.pcode = static_cast<int16_t>(2000 + 500 * k);
        p.born = kv::make_date(60 + k, 1 + k, 1 + k);
        p.player_id = static_cast<uint32_t>(k * 1000);
        if (kv::player_add(p) > 0) {
          kv::set_add(p.tourns, 1 + k);
          (void)kv::player_update(p);
        }
        ++k;
      }
    }
    return made;
  }();
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world();
  const auto* text = reinterpret_cast<const char*>(data);
  const size_t text_size = strnlen(text, size);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text_size; ++i) {
    if (i == text_size || text[i] == '\n') {
      lines.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }

  const kv::ParseResult r = kv::parse_query(lines);
  if (r.error != kv::AppError::kOk) {
    // The place lies in the text: on a line, at most just after its end.
    if (!r.position.known() || r.position.line >= static_cast<int>(lines.size()) ||
        r.position.offset < 0 ||
        static_cast<size_t>(r.position.offset) >
            lines[static_cast<size_t>(r.position.line)].size()) {
      std::abort();
    }
    return 0;
  }

  // Records from the rest of the input, each exactly one record long.
  std::vector<std::vector<uint8_t>> records;
  for (size_t at = text_size + 1; at < size && records.size() < 3; at += kv::kPlayerRecordSize) {
    const size_t n = std::min<size_t>(kv::kPlayerRecordSize, size - at);
    std::vector<uint8_t> rec(kv::kPlayerRecordSize, 0);
    std::memcpy(rec.data(), data + at, n);
    records.push_back(std::move(rec));
  }
  // The prepared forms answer as the plain ones do, record by record and
  // over a batch holding only the bytes they ask for.
  const kv::PreparedConditions select(r.query.select);
  const kv::PreparedConditions exclude(r.query.exclude);
  const kv::PreparedSortKey sort_key(r.query.sort);
  std::vector<kv::FieldAt> needs;
  select.add_needs(needs);
  exclude.add_needs(needs);
  sort_key.add_needs(needs);
  kv::RecordBatch batch(needs);
  for (const auto& a : records) batch.add(a);
  const uint64_t selected = select.matches(batch);
  const uint64_t excluded = exclude.matches(batch);
  for (size_t j = 0; j < records.size(); ++j) {
    const auto& a = records[j];
    const bool s = kv::query_matches(r.query.select, a);
    const bool e = kv::query_matches(r.query.exclude, a);
    if (select.matches(a) != s || exclude.matches(a) != e) std::abort();
    if (((selected >> j) & 1) != s || ((excluded >> j) & 1) != e) std::abort();
    std::string key;
    kv::query_sort_key(r.query.sort, a, key);
    std::vector<uint8_t> prepared(sort_key.width());
    sort_key.write(batch.record(static_cast<int>(j)), prepared.data());
    if (key.size() != prepared.size()) std::abort();
    if (!key.empty() && std::memcmp(key.data(), prepared.data(), key.size()) != 0) std::abort();
  }
  if ((selected | excluded) >> records.size() != 0) std::abort();  // no bits past the batch

  for (const auto& a : records) {
    for (const auto& b : records) {
      const int ab = kv::query_sort_compare(r.query.sort, a, b);
      const int ba = kv::query_sort_compare(r.query.sort, b, a);
      if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();  // not an order
      // The byte keys order the records as the comparison does.
      std::string ka;
      std::string kb;
      kv::query_sort_key(r.query.sort, a, ka);
      kv::query_sort_key(r.query.sort, b, kb);
      if (ka.size() != kb.size()) std::abort();
      const int km = std::memcmp(ka.data(), kb.data(), ka.size());
      if ((km < 0) != (ab < 0) || (km == 0) != (ab == 0)) std::abort();
    }
  }

  if (kv::player_is_open()) {
    // The selection answered from the player columns is the one the record
    // pass gives, player for player and in the same order.
    std::vector<int> chosen[2];
    for (int pass = 0; pass < 2; ++pass) {
      kv::player_use_columns(pass == 0);
      const kv::SelectResult s = kv::select_players(lines);
      if (s.status != 0 || s.cancelled) std::abort();  // parsed above, and no key is typed
      const auto picked = kv::selected_players();
      if (picked.size() > kv::player_index().size()) std::abort();
      chosen[pass].assign(picked.begin(), picked.end());
      kv::drop_selection();
    }
    kv::player_use_columns(true);
    if (chosen[0] != chosen[1]) std::abort();
  }
  return 0;
}
