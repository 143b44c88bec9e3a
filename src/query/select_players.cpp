#include "query/select_players.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <string>

#include "data/player_columns.h"
#include "data/player_file.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

// How often the run looks for Esc, in players.
constexpr int kCheckEvery = 20;
// Looking for a key is a system call on a real terminal: between two looks
// at least this much time passes, so a short run makes one look only.
constexpr int64_t kCheckGapMs = 40;

struct SelectionState {
  std::vector<int> players;
};

SelectionState& selection() {
  static SelectionState s;
  return s;
}

// Orders the entries by their keys (width bytes each, at keys + k * width)
// as memcmp orders them: a stable counting sort on each byte, from the last
// byte to the first (a radix sort). A byte that is the same in every key
// changes nothing.
void sort_by_keys(std::vector<uint32_t>& order, const uint8_t* keys, size_t width) {
  if (order.size() < 2) return;
  std::vector<uint32_t> sorted(order.size());
  for (size_t b = width; b-- > 0;) {
    std::array<size_t, 257> start{};  // start[c + 1]: how many have byte c
    for (uint32_t k : order) ++start[keys[k * width + b] + 1u];
    if (start[keys[order[0] * width + b] + 1u] == order.size()) continue;
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    for (uint32_t k : order) sorted[start[keys[k * width + b]]++] = k;
    order.swap(sorted);
  }
}

// The kept players' places in name order, in the order they were found,
// and with SORT their keys, key_width bytes each, in the same order, put
// into result order.
void put_in_order(std::span<const IndexEntry> index, std::vector<int32_t>& kept,
                  const uint8_t* keys, size_t key_width, QueryRun& out) {
  out.players.reserve(kept.size());
  if (key_width == 0 && kept.size() < index.size() / 32) {
    // A few players: their places sorted.
    std::sort(kept.begin(), kept.end());
    for (int32_t pos : kept) out.players.push_back(index[static_cast<size_t>(pos)].number);
    return;
  }
  if (key_width == 0) {
    // Name order: mark the kept places, then take them in turn.
    std::vector<uint8_t> is_kept(index.size(), 0);
    for (int32_t pos : kept) is_kept[static_cast<size_t>(pos)] = 1;
    for (size_t i = 0; i < index.size(); ++i) {
      if (is_kept[i] != 0) out.players.push_back(index[i].number);
    }
    return;
  }
  std::vector<uint32_t> order(kept.size());
  std::iota(order.begin(), order.end(), 0u);
  sort_by_keys(order, keys, key_width);
  for (uint32_t k : order) out.players.push_back(index[static_cast<size_t>(kept[k])].number);
}

// Puts a player's place in name order behind its sort key (4 bytes, most
// significant first), so that equal keys keep name order.
void put_place(uint8_t* at, int32_t pos) {
  for (size_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(pos >> (24 - 8 * i));
}

// The run over the player columns, when the conditions and the sort keys
// read only fields they hold: a block of slots at a time, only the slots
// that pass looked at one by one. stop is asked once, before the run.
// False when the columns cannot answer the query (nothing was done).
bool run_on_columns(const Query& query, const std::function<bool()>& stop, QueryRun& out) {
  if (!query.has_select && !query.has_exclude) return false;
  std::optional<PreparedConditions> select;
  std::optional<PreparedConditions> exclude;
  if (query.has_select) select.emplace(query.select);
  if (query.has_exclude) exclude.emplace(query.exclude);
  const PreparedSortKey sort_key(query.sort);
  // The columns are read only for a query they can answer.
  if ((select && !select->on_columns()) || (exclude && !exclude->on_columns()) ||
      !sort_key.on_columns(nullptr)) {
    return false;
  }
  const PlayerColumns* columns = player_columns();
  if (columns == nullptr) return false;
  if (select && !select->bind_columns(*columns)) return false;
  if (exclude && !exclude->bind_columns(*columns)) return false;
  if (!sort_key.on_columns(columns)) return false;
  out.on_columns = true;
  const std::span<const IndexEntry> index = player_index();
  if (index.empty()) return true;
  if (stop()) {
    out.cancelled = true;
    return true;
  }
  const size_t width = query.sort.empty() ? 0 : sort_key.width();
  const size_t key_width = width > 0 ? width + 4 : 0;
  std::vector<int32_t> kept;
  std::vector<uint8_t> keys;
  std::array<uint8_t, kPlayerRecordSize> record{};
  auto keep = [&](size_t number) {
    const int pos = player_position(static_cast<int>(number));
    if (pos < 0) return;
    kept.push_back(pos);
    if (width == 0) return;
    columns->put_into(number, record);
    keys.resize(keys.size() + key_width);
    uint8_t* key = keys.data() + keys.size() - key_width;
    sort_key.write(record, key);
    put_place(key + width, pos);
  };
  // A span of slots at a time: long enough that the steps cost little
  // beside the slots, short enough to stay in the nearest cache.
  constexpr size_t kSpan = 16 * kColumnBlock;
  std::vector<uint8_t> pass(kSpan);
  std::vector<uint8_t> drop(exclude ? kSpan : 0);
  for (size_t first = 0; first < columns->size(); first += kSpan) {
    const size_t count = std::min(kSpan, columns->size() - first);
    if (select) {
      select->matches(*columns, first, count, pass.data());
    } else {
      std::memset(pass.data(), 0xFF, count);
    }
    if (exclude) {
      exclude->matches(*columns, first, count, drop.data());
      for (size_t j = 0; j < count; ++j) pass[j] &= static_cast<uint8_t>(~drop[j]);
    }
    // Eight slots at a time: most words of a narrow selection are zero.
    const uint64_t* own = columns->own() + first / 64;
    for (size_t w = 0; w < count; w += 8) {
      uint64_t word;
      std::memcpy(&word, pass.data() + w, sizeof word);
      if (word == 0) continue;
      for (size_t j = w; j < w + 8; ++j) {
        if (pass[j] != 0 && ((own[j / 64] >> (j % 64)) & 1u) != 0) keep(first + j);
      }
    }
  }
  put_in_order(index, kept, keys.data(), key_width, out);
  return true;
}

QueryRun run(const Query& query, const std::function<bool()>& stop) {
  QueryRun out;
  if (run_on_columns(query, stop, out)) return out;
  const std::span<const IndexEntry> index = player_index();

  // name_pos[number]: the live player's place in name order, or -1.
  int top = 0;
  for (const IndexEntry& e : index) top = std::max<int>(top, e.number);
  std::vector<int32_t> name_pos(static_cast<size_t>(top) + 1, -1);
  for (size_t i = 0; i < index.size(); ++i) name_pos[index[i].number] = static_cast<int32_t>(i);

  std::optional<PreparedConditions> select;
  std::optional<PreparedConditions> exclude;
  if (query.has_select) select.emplace(query.select);
  if (query.has_exclude) exclude.emplace(query.exclude);
  const PreparedSortKey sort_key(query.sort);
  const size_t width = query.sort.empty() ? 0 : sort_key.width();
  // Each sort key ends in the player's place in name order (4 bytes, most
  // significant first), so that equal keys keep name order.
  const size_t key_width = width > 0 ? width + 4 : 0;
  std::vector<FieldAt> needs;
  if (select) select->add_needs(needs);
  if (exclude) exclude->add_needs(needs);
  sort_key.add_needs(needs);

  // With conditions the records are judged a batch at a time. The kept
  // players' places in name order, in the order they were read, and with
  // SORT their keys, key_width bytes each, in the same order. Room for all
  // is reserved first, so that nothing is allocated during the pass.
  RecordBatch batch(needs);
  int32_t batch_pos[RecordBatch::kSize];
  std::vector<int32_t> kept;
  kept.reserve(index.size());
  const auto keys = std::make_unique_for_overwrite<uint8_t[]>(index.size() * key_width);
  auto keep = [&](ConstBytes rec, int32_t pos) {
    if (width > 0) {
      uint8_t* key = keys.get() + kept.size() * key_width;
      sort_key.write(rec, key);
      put_place(key + width, pos);
    }
    kept.push_back(pos);
  };
  auto judge = [&] {
    uint64_t pass = batch.count() == RecordBatch::kSize ? ~0ull : (1ull << batch.count()) - 1;
    if (select) pass &= select->matches(batch);
    if (exclude) pass &= ~exclude->matches(batch);
    for (; pass != 0; pass &= pass - 1) {
      const int j = std::countr_zero(pass);
      keep(batch.record(j), batch_pos[j]);
    }
    batch.clear();
  };
  const bool testing = select || exclude;
  int until_look = 0;
  const bool finished = player_scan(top, [&](int number, ConstBytes rec) {
    const int32_t pos = name_pos[static_cast<size_t>(number)];
    if (pos < 0) return true;
    name_pos[static_cast<size_t>(number)] = -1;  // each player once
    if (--until_look < 0) {
      if (stop()) return false;
      until_look = kCheckEvery - 1;
    }
    if (!testing) {
      keep(rec, pos);
      return true;
    }
    batch_pos[batch.count()] = pos;
    batch.add(rec);
    if (batch.full()) judge();
    return true;
  });
  if (!finished) {
    out.cancelled = true;
    return out;
  }
  if (testing) judge();
  put_in_order(index, kept, keys.get(), key_width, out);
  return out;
}

}  // namespace

QueryRun run_query(const Query& query, const std::function<bool()>& stop) {
  try {
    return run(query, stop);
  } catch (const std::bad_alloc&) {
    QueryRun out;
    out.error = AppError::kNoMemory;
    return out;
  }
}

SelectResult select_players(std::span<const std::string> lines) {
  drop_selection();
  SelectResult r;
  Query query;
  if (!lines.empty()) {
    ParseResult parsed = parse_query(lines);
    if (parsed.error != AppError::kOk) {
      r.status = -1;
      r.error = parsed.error;
      r.position = parsed.position;
      return r;
    }
    query = std::move(parsed.query);
  }

  if (status_box("", 1) == key::Esc) {
    status_box(nullptr, -1);
    r.cancelled = true;
    return r;
  }
  Clock* clock = host().clock;
  bool shown = false;
  int64_t last_look = 0;
  // At the first player the text shows; later the keyboard is looked at
  // when enough time has passed, and a waiting key is taken by the box.
  auto stop = [&] {
    const int64_t now = clock != nullptr ? clock->monotonic_ms() : 0;
    if (shown && (now - last_look < kCheckGapMs || peek_key() == 0)) {
      if (now - last_look >= kCheckGapMs) last_look = now;
      return false;
    }
    shown = true;
    last_look = now;
    return status_box("Selecting and Sorting....", 0) == key::Esc;
  };
  QueryRun found = run_query(query, stop);
  const bool esc_at_close = status_box(nullptr, -1) == key::Esc;
  if (found.error != AppError::kOk) {
    r.status = -1;
    r.error = found.error;
    return r;
  }
  if (found.cancelled || esc_at_close) {
    r.cancelled = true;
    return r;
  }
  selection().players = std::move(found.players);
  return r;
}

std::span<const int> selected_players() {
  return selection().players;
}

void drop_selection() {
  std::vector<int>().swap(selection().players);
}

}  // namespace kv
