#include "query/select_players.h"

#include <algorithm>
#include <new>
#include <string>

#include "data/player_file.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr size_t kRecordSize = kPlayerRecordSize;
// How often the run looks for Esc, in players.
constexpr int kCheckEvery = 20;
// Looking for a key is a system call on a real terminal: between two looks
// at least this much time passes, so a short run makes one look only.
constexpr int64_t kCheckGapMs = 40;

constexpr int kNotLive = -1;
constexpr int kUnread = -2;
constexpr int kDropped = -3;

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

  // where[number]: kNotLive, kUnread (live, not read yet), kDropped, or the
  // position of the kept record in kept.
  int top = 0;
  for (const IndexEntry& e : index) top = std::max<int>(top, e.number);
  std::vector<int> where(static_cast<size_t>(top) + 1, kNotLive);
  for (const IndexEntry& e : index) where[e.number] = kUnread;

  // With SORT, each kept player's sort key (a fixed width of bytes that
  // compare as the keys do) is made once during the pass. Room for all is
  // reserved first, so that nothing is allocated during the pass.
  const bool sorting = !query.sort.empty();
  std::string key;
  const std::vector<uint8_t> blank(kRecordSize, 0);
  query_sort_key(query.sort, blank, key);
  const size_t width = key.size();
  std::string keys;
  if (sorting) keys.reserve(index.size() * width);
  int seen = 0;
  int kept_count = 0;
  const bool finished = player_scan(top, [&](int number, ConstBytes rec) {
    int& at = where[static_cast<size_t>(number)];
    if (at != kUnread) return true;
    if (seen++ % kCheckEvery == 0 && stop()) return false;
    const bool keep = (!query.has_select || query_matches(query.select, rec)) &&
                      !(query.has_exclude && query_matches(query.exclude, rec));
    if (!keep) {
      at = kDropped;
      return true;
    }
    at = kept_count++;
    if (sorting) {
      query_sort_key(query.sort, rec, key);
      keys += key;
    }
    return true;
  });
  if (!finished) {
    out.cancelled = true;
    return out;
  }

  out.players.reserve(static_cast<size_t>(kept_count));
  for (const IndexEntry& e : index) {
    if (where[e.number] >= 0) out.players.push_back(e.number);
  }
  if (sorting && width > 0) {
    auto key_of = [&](int number) {
      return keys.data() + static_cast<size_t>(where[static_cast<size_t>(number)]) * width;
    };
    // Keys are a few bytes: a plain loop beats a call of memcmp.
    std::stable_sort(out.players.begin(), out.players.end(), [&](int a, int b) {
      const auto* ka = reinterpret_cast<const unsigned char*>(key_of(a));
      const auto* kb = reinterpret_cast<const unsigned char*>(key_of(b));
      for (size_t i = 0; i < width; ++i) {
        if (ka[i] != kb[i]) return ka[i] < kb[i];
      }
      return false;
    });
  }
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
