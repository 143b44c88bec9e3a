#include "query/select_players.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <string>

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

QueryRun run(const Query& query, const std::function<bool()>& stop) {
  QueryRun out;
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
  std::vector<FieldAt> needs;
  if (select) select->add_needs(needs);
  if (exclude) exclude->add_needs(needs);
  sort_key.add_needs(needs);

  // With conditions the records are judged a batch at a time. The kept
  // players' places in name order, in the order they were read, and with
  // SORT their sort keys, width bytes each, in the same order. Room for all
  // is reserved first, so that nothing is allocated during the pass.
  RecordBatch batch(needs);
  int32_t batch_pos[RecordBatch::kSize];
  std::vector<int32_t> kept;
  kept.reserve(index.size());
  const auto keys = std::make_unique_for_overwrite<uint8_t[]>(index.size() * width);
  auto keep = [&](ConstBytes rec, int32_t pos) {
    if (width > 0) sort_key.write(rec, keys.get() + kept.size() * width);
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

  out.players.reserve(kept.size());
  if (width == 0) {
    // Name order: mark the kept places, then take them in turn.
    std::vector<uint8_t> is_kept(index.size(), 0);
    for (int32_t pos : kept) is_kept[static_cast<size_t>(pos)] = 1;
    for (size_t i = 0; i < index.size(); ++i) {
      if (is_kept[i] != 0) out.players.push_back(index[i].number);
    }
    return out;
  }
  // By key, equal keys in name order: no two players are equal on both, so
  // any sort gives this one order. The first eight bytes of each key, read
  // as one number, decide most comparisons.
  struct Item {
    uint64_t head;
    int32_t pos;
    uint32_t at;  // of its key in keys
  };
  std::vector<Item> items(kept.size());
  const size_t head_bytes = std::min<size_t>(width, 8);
  for (size_t k = 0; k < kept.size(); ++k) {
    const uint8_t* key = keys.get() + k * width;
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < head_bytes ? key[i] : 0);
    items[k] = {head, kept[k], static_cast<uint32_t>(k * width)};
  }
  const size_t tail = width - head_bytes;
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    if (tail > 0) {
      const int d = std::memcmp(keys.get() + a.at + 8, keys.get() + b.at + 8, tail);
      if (d != 0) return d < 0;
    }
    return a.pos < b.pos;
  });
  for (const Item& item : items) out.players.push_back(index[static_cast<size_t>(item.pos)].number);
  return out;
}

}  // namespace

QueryRun run_query(const Query& query, const std::function<bool()>& stop) {
  try {
    return run(query, stop);
  } catch (const std::bad_alloc&) {
    QueryRun out;
    out.error = kNoMemory;
    return out;
  }
}

SelectResult select_players(std::span<const std::string> lines) {
  drop_selection();
  SelectResult r;
  Query query;
  if (!lines.empty()) {
    ParseResult parsed = parse_query(lines);
    if (parsed.error != kOk) {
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
  if (found.error != kOk) {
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
