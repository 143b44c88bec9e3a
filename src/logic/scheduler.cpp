#include "logic/scheduler.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <numeric>
#include <queue>
#include <string>
#include <tuple>

namespace kv {

int match_length(const ScheduleRequest& r, const ScheduleMatch& m) {
  return std::max(1, m.doubles ? r.doubles_length : r.singles_length);
}

namespace {

constexpr int kNever = INT_MAX / 4;

// How one match waits on another: `lag` minutes after the other's start
// (its length plus the rest for a match that feeds it, 0 for a match of the
// earlier round).
struct Edge {
  int other = 0;
  int lag = 0;
};

// A splitmix64 source: the search's only randomness.
class Mix {
 public:
  explicit Mix(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

struct Interval {
  int start = 0;
  int end = 0;
};

// The request worked out once: lengths, edges, the order the edges allow,
// deadlines and chain lengths.
class Problem {
 public:
  explicit Problem(const ScheduleRequest& r) : r_(r), n_(static_cast<int>(r.matches.size())) {
    start0_ = std::max(r.first_start, r.from_time);
    len_.resize(size_t(n_));
    for (int i = 0; i < n_; ++i) len_[size_t(i)] = match_length(r, r.matches[size_t(i)]);
    build_edges();
    build_order();
    build_players();
    build_times();
  }

  const ScheduleRequest& r_;
  int n_;
  int start0_ = 0;
  std::vector<int> len_;
  std::vector<std::vector<Edge>> preds_, succs_;
  std::vector<int> topo_;        // every match, each after the ones it waits on
  std::vector<char> dead_;       // can never be placed: blocked, or in a loop
  std::vector<int> candidates_;  // the matches to place, in topological order
  std::vector<int> deadline_;    // the latest start the rules allow
  std::vector<int> tail_;        // the longest chain from its start to the end of the last
  std::vector<int> earliest_;    // the earliest start the edges allow, resources aside
  std::vector<std::vector<int>> player_ids_;  // compact player numbers per match
  std::vector<std::vector<int>> shares_;      // the other matches with a player of its own
  std::vector<std::vector<int>> holds_;       // per player, the matches it may play
  int player_count_ = 0;
  // Per part: the rounds' matches, for the preferences.
  std::map<std::pair<int, int>, std::vector<int>> rounds_;
  std::map<int, int> last_round_;

  bool fixed(int i) const { return r_.matches[size_t(i)].fixed; }

 private:
  void build_edges() {
    preds_.assign(size_t(n_), {});
    succs_.assign(size_t(n_), {});
    auto add = [&](int from, int to, int lag) {
      if (from == to || from < 0 || from >= n_) return;
      preds_[size_t(to)].push_back({from, lag});
      succs_[size_t(from)].push_back({to, lag});
    };
    for (int i = 0; i < n_; ++i)
      for (int f : r_.matches[size_t(i)].feeds)
        if (f >= 0 && f < n_) add(f, i, len_[size_t(f)] + r_.rest);
    // The earlier round of a part: the highest round below a match's own
    // among the part's matches.
    std::map<int, std::map<int, std::vector<int>>> parts;
    for (int i = 0; i < n_; ++i) {
      const ScheduleMatch& m = r_.matches[size_t(i)];
      if (m.part > 0) parts[m.part][m.round].push_back(i);
    }
    for (const auto& [part, rounds] : parts) {
      const std::vector<int>* before = nullptr;
      for (const auto& [round, matches] : rounds) {
        rounds_[{part, round}] = matches;
        last_round_[part] = round;
        if (before != nullptr)
          for (int to : matches)
            for (int from : *before) add(from, to, 0);
        before = &matches;
      }
    }
  }

  void build_order() {
    std::vector<int> waiting(size_t(n_), 0);
    for (int i = 0; i < n_; ++i) waiting[size_t(i)] = static_cast<int>(preds_[size_t(i)].size());
    std::vector<int> ready;
    for (int i = n_ - 1; i >= 0; --i)
      if (waiting[size_t(i)] == 0) ready.push_back(i);
    std::vector<char> done(size_t(n_), 0);
    while (!ready.empty()) {
      const int i = ready.back();
      ready.pop_back();
      topo_.push_back(i);
      done[size_t(i)] = 1;
      for (const Edge& e : succs_[size_t(i)])
        if (--waiting[size_t(e.other)] == 0) ready.push_back(e.other);
    }
    dead_.assign(size_t(n_), 0);
    // Matches in a loop of waits (damaged draws) are never placed, nor is
    // anything that waits on them.
    for (int i = 0; i < n_; ++i)
      if (!done[size_t(i)]) {
        dead_[size_t(i)] = 1;
        topo_.push_back(i);
      }
    for (int i : topo_) {
      const ScheduleMatch& m = r_.matches[size_t(i)];
      if (m.fixed) continue;
      if (m.blocked) dead_[size_t(i)] = 1;
      for (const Edge& e : preds_[size_t(i)])
        if (dead_[size_t(e.other)]) dead_[size_t(i)] = 1;
    }
    for (int i : topo_)
      if (!fixed(i)) candidates_.push_back(i);
  }

  void build_players() {
    std::map<int, int> ids;
    player_ids_.assign(size_t(n_), {});
    for (int i = 0; i < n_; ++i) {
      for (int p : r_.matches[size_t(i)].players) {
        if (p <= 0) continue;
        const auto [it, added] = ids.emplace(p, static_cast<int>(ids.size()));
        std::vector<int>& v = player_ids_[size_t(i)];
        if (std::find(v.begin(), v.end(), it->second) == v.end()) v.push_back(it->second);
      }
    }
    player_count_ = static_cast<int>(ids.size());
    // The matches that share a player with each.
    holds_.assign(static_cast<size_t>(player_count_), {});
    for (int i = 0; i < n_; ++i)
      for (int q : player_ids_[size_t(i)]) holds_[size_t(q)].push_back(i);
    shares_.assign(size_t(n_), {});
    for (int i = 0; i < n_; ++i) {
      std::vector<int>& v = shares_[size_t(i)];
      for (int q : player_ids_[size_t(i)])
        for (int j : holds_[size_t(q)])
          if (j != i) v.push_back(j);
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
    }
  }

  void build_times() {
    earliest_.assign(size_t(n_), start0_);
    for (int i : topo_) {
      if (fixed(i)) {
        earliest_[size_t(i)] = r_.matches[size_t(i)].start;
        continue;
      }
      for (const Edge& e : preds_[size_t(i)])
        earliest_[size_t(i)] = std::max(earliest_[size_t(i)], earliest_[size_t(e.other)] + e.lag);
    }
    deadline_.assign(size_t(n_), r_.latest_start);
    tail_.assign(size_t(n_), 0);
    for (auto it = topo_.rbegin(); it != topo_.rend(); ++it) {
      const int i = *it;
      if (fixed(i)) {
        deadline_[size_t(i)] = r_.matches[size_t(i)].start;
        continue;
      }
      int tail = len_[size_t(i)];
      for (const Edge& e : succs_[size_t(i)]) {
        deadline_[size_t(i)] = std::min(deadline_[size_t(i)], deadline_[size_t(e.other)] - e.lag);
        if (!fixed(e.other)) tail = std::max(tail, e.lag + tail_[size_t(e.other)]);
      }
      tail_[size_t(i)] = tail;
    }
  }
};

// What one pass of list scheduling gives.
struct Decoded {
  std::vector<int> start;  // per match; -1 when not placed
  std::vector<int> court;
  std::vector<UnplacedReason> reason;
  int placed = 0;
  int day_end = 0;
  double soft = 0;  // the lesser preferences, weighed together
  // More matches placed first, then the earlier end, then the rest.
  bool no_worse_than(const Decoded& o) const {
    if (placed != o.placed) return placed > o.placed;
    if (day_end != o.day_end) return day_end < o.day_end;
    return soft <= o.soft;
  }
};

class Decoder {
 public:
  explicit Decoder(const Problem& p) : p_(p) {
    const ScheduleRequest& r = p.r_;
    base_courts_.assign(r.courts.size(), {});
    for (int i = 0; i < p.n_; ++i) {
      const ScheduleMatch& m = r.matches[size_t(i)];
      if (!m.fixed) continue;
      const Interval v{m.start, m.start + p.len_[size_t(i)]};
      if (m.court >= 0 && m.court < static_cast<int>(r.courts.size()))
        base_courts_[size_t(m.court)].push_back(v);
    }
    // Sorted, and fixed matches that overlap (a clash left by hand) made
    // one, so a court's intervals never overlap.
    for (auto& court : base_courts_) {
      std::sort(court.begin(), court.end(),
                [](const Interval& a, const Interval& b) { return a.start < b.start; });
      std::vector<Interval> merged;
      for (const Interval& v : court) {
        if (!merged.empty() && v.start < merged.back().end) {
          merged.back().end = std::max(merged.back().end, v.end);
        } else {
          merged.push_back(v);
        }
      }
      court = std::move(merged);
    }
  }

  // Places the candidates in the order given, each at its earliest start.
  Decoded decode(const std::vector<int>& order) {
    Decoded d = fresh();
    for (int i : order) place(i, d);
    evaluate(d);
    return d;
  }

  // The state of a decode before the match at a multiple of kMarkEvery in
  // its order: a move of the local search decodes again only from the
  // mark before the first place it changes.
  static constexpr int kMarkEvery = 16;
  struct Mark {
    std::vector<std::vector<Interval>> courts;
    std::vector<int> at;
    Decoded d;
  };

  // As decode, keeping the marks.
  Decoded decode_marked(const std::vector<int>& order, std::vector<Mark>& marks) {
    Decoded d = fresh();
    marks.resize(order.size() / kMarkEvery + 1);
    for (size_t k = 0; k < order.size(); ++k) {
      if (k % kMarkEvery == 0) save(marks[k / kMarkEvery], d);
      place(order[k], d);
    }
    evaluate(d);
    return d;
  }

  // As decode, for an order that agrees with the one of `marks` before
  // position `from`: resumed from the mark before it, the marks passed
  // after that one kept in `trial`.
  Decoded decode_resumed(const std::vector<int>& order, int from, const std::vector<Mark>& marks,
                         std::vector<Mark>& trial) {
    const size_t j = size_t(from / kMarkEvery);
    courts_ = marks[j].courts;
    at_ = marks[j].at;
    Decoded d = marks[j].d;
    trial.resize(marks.size());
    for (size_t k = j * kMarkEvery; k < order.size(); ++k) {
      if (k % kMarkEvery == 0 && k / kMarkEvery > j) save(trial[k / kMarkEvery], d);
      place(order[k], d);
    }
    evaluate(d);
    return d;
  }

  // Places the candidates one at a time, each time the one that can start
  // the earliest, of those the one of the highest priority: its own (per
  // match) and `still` times the time its busiest player still needs for
  // the matches not yet taken. The order they were taken in goes to
  // `order`, whose decode gives the same.
  Decoded decode_earliest(const std::vector<long>& priority, long still, long together,
                          std::vector<int>& order) {
    Decoded d = fresh();
    order.clear();
    std::vector<long> needs(size_t(p_.player_count_), 0);
    for (int i : p_.candidates_)
      if (!p_.dead_[size_t(i)])
        for (int q : p_.player_ids_[size_t(i)]) needs[size_t(q)] += p_.len_[size_t(i)] + p_.r_.rest;
    // Both parts of the key only ever fall as matches are taken.
    auto key_of = [&](int i) {
      long most = 0, all = 0;
      for (int q : p_.player_ids_[size_t(i)]) {
        most = std::max(most, needs[size_t(q)]);
        all += needs[size_t(q)];
      }
      return -(priority[size_t(i)] + still * most + together * all);
    };
    std::vector<int> waiting(size_t(p_.n_), 0);
    for (int i : p_.candidates_)
      for (const Edge& e : p_.preds_[size_t(i)])
        if (!p_.fixed(e.other)) ++waiting[size_t(i)];
    // (start, -priority, match), the least first; a start is a bound that
    // only grows, so an entry whose start still holds when it comes out is
    // the earliest of all.
    using Entry = std::tuple<int, long, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    std::vector<int> ready;
    auto release = [&](int i) {
      if (!p_.dead_[size_t(i)])
        for (int q : p_.player_ids_[size_t(i)]) needs[size_t(q)] -= p_.len_[size_t(i)] + p_.r_.rest;
      for (const Edge& e : p_.succs_[size_t(i)])
        if (!p_.fixed(e.other) && --waiting[size_t(e.other)] == 0) ready.push_back(e.other);
    };
    auto take = [&](int i) {
      int court = -1, start = 0;
      UnplacedReason why = UnplacedReason::kNoCourt;
      if (probe(i, d, court, start, why)) {
        heap.emplace(start, key_of(i), i);
        return;
      }
      d.reason[size_t(i)] = why;
      order.push_back(i);
      release(i);
    };
    for (int i : p_.candidates_)
      if (p_.dead_[size_t(i)]) {
        d.reason[size_t(i)] = UnplacedReason::kFeedNotPlaced;
        order.push_back(i);
        release(i);
      }
    for (int i : p_.candidates_)
      if (!p_.dead_[size_t(i)] && waiting[size_t(i)] == 0) ready.push_back(i);
    for (;;) {
      while (!ready.empty()) {
        const int i = ready.back();
        ready.pop_back();
        if (!p_.dead_[size_t(i)]) take(i);
      }
      if (heap.empty()) break;
      const auto [was, key, i] = heap.top();
      heap.pop();
      // A key gone stale goes back without a probe: its start still bounds.
      const long now = key_of(i);
      if (now != key) {
        heap.emplace(was, now, i);
        continue;
      }
      int court = -1, start = 0;
      UnplacedReason why = UnplacedReason::kNoCourt;
      if (!probe(i, d, court, start, why)) {
        d.reason[size_t(i)] = why;
      } else if (start != was) {
        heap.emplace(start, now, i);
        continue;
      } else {
        commit(i, court, start, d);
      }
      order.push_back(i);
      release(i);
    }
    evaluate(d);
    return d;
  }

  // Justification: every placed match of s moved as late as it can go
  // without the day ending later (the latest first), then taken again in
  // the order of those late starts. Decoding that order starts no match
  // later than s did (a match taken in the order of a proposal's starts
  // finds its old place free), and often earlier. False when some match
  // finds no later place (the order is then left as it was).
  bool justify(const Decoded& s, std::vector<int>& order) {
    courts_ = base_courts_;
    at_.assign(size_t(p_.n_), -1);
    for (int i = 0; i < p_.n_; ++i)
      if (p_.fixed(i)) at_[size_t(i)] = s.start[size_t(i)];
    std::vector<int> late(size_t(p_.n_), -1);
    std::vector<int> placed;
    std::vector<int> rank(size_t(p_.n_), 0);
    for (size_t k = 0; k < p_.topo_.size(); ++k) rank[size_t(p_.topo_[k])] = static_cast<int>(k);
    for (int i : p_.candidates_)
      if (s.start[size_t(i)] >= 0) placed.push_back(i);
    auto end_of = [&](int i) { return s.start[size_t(i)] + p_.len_[size_t(i)]; };
    std::sort(placed.begin(), placed.end(), [&](int a, int b) {
      return end_of(a) != end_of(b) ? end_of(a) > end_of(b) : rank[size_t(a)] > rank[size_t(b)];
    });
    for (int i : placed) {
      const int len = p_.len_[size_t(i)];
      int latest = std::min(p_.deadline_[size_t(i)], s.day_end - len);
      int earliest = p_.start0_;
      for (const Edge& e : p_.succs_[size_t(i)]) {
        const int b = e.other;
        const int at = p_.fixed(b) ? s.start[size_t(b)] : late[size_t(b)];
        if (p_.fixed(b) || s.start[size_t(b)] >= 0) {
          if (at < 0) return false;  // a match that waits on it is not moved yet
          latest = std::min(latest, at - e.lag);
        }
      }
      for (const Edge& e : p_.preds_[size_t(i)])
        if (p_.fixed(e.other)) earliest = std::max(earliest, s.start[size_t(e.other)] + e.lag);
      player_windows(i, earliest, latest);
      int best = -1, best_t = -kNever;
      const int count = static_cast<int>(courts_.size());
      for (int c = 0; c < count; ++c) {
        int t = court_free_until(c, latest, len);
        for (;;) {
          if (t < earliest || t < best_t) break;
          const int u = players_free_until(t);
          if (u == t) break;
          t = court_free_until(c, u, len);
        }
        if (t < earliest || t <= best_t) continue;
        best = c;
        best_t = t;
      }
      if (best < 0) return false;
      late[size_t(i)] = best_t;
      at_[size_t(i)] = best_t;
      const Interval v{best_t, best_t + len};
      insert(courts_[size_t(best)], v);
    }
    // The new order: placed matches by their late start, then the others
    // where they were.
    std::vector<int> next = placed;
    std::sort(next.begin(), next.end(), [&](int a, int b) {
      return late[size_t(a)] != late[size_t(b)] ? late[size_t(a)] < late[size_t(b)]
                                                : rank[size_t(a)] < rank[size_t(b)];
    });
    for (int i : order)
      if (s.start[size_t(i)] < 0) next.push_back(i);
    order = std::move(next);
    return true;
  }

 private:
  void save(Mark& m, const Decoded& d) const {
    m.courts = courts_;
    m.at = at_;
    m.d = d;
  }

  // No candidate placed yet: the fixed matches where they are.
  Decoded fresh() {
    const ScheduleRequest& r = p_.r_;
    courts_ = base_courts_;
    Decoded d;
    d.start.assign(size_t(p_.n_), -1);
    d.court.assign(size_t(p_.n_), -1);
    d.reason.assign(size_t(p_.n_), UnplacedReason::kNoCourt);
    for (int i = 0; i < p_.n_; ++i)
      if (p_.fixed(i)) {
        d.start[size_t(i)] = r.matches[size_t(i)].start;
        d.court[size_t(i)] = r.matches[size_t(i)].court;
      }
    at_ = d.start;
    return d;
  }

  // The starts that the players of match i rule out, given the matches
  // placed so far: for each placed match that shares a player, the starts
  // that would overlap it or its rest, before or after. Sorted and merged,
  // so that a start outside every window is free and the end of a window
  // is outside every other. Only the windows that reach into the starts
  // from lo to hi are kept.
  void player_windows(int i, int lo, int hi) {
    const int len = p_.len_[size_t(i)];
    const int rest = p_.r_.rest;
    windows_.clear();
    for (int j : p_.shares_[size_t(i)]) {
      const int s = at_[size_t(j)];
      if (s < 0) continue;
      const Interval v{s - len - rest + 1, s + p_.len_[size_t(j)] + rest};
      if (v.end > lo && v.start <= hi) windows_.push_back(v);
    }
    std::sort(windows_.begin(), windows_.end(),
              [](const Interval& a, const Interval& b) { return a.start < b.start; });
    size_t kept = 0;
    for (const Interval& v : windows_) {
      if (kept > 0 && v.start <= windows_[kept - 1].end) {
        windows_[kept - 1].end = std::max(windows_[kept - 1].end, v.end);
      } else {
        windows_[kept++] = v;
      }
    }
    windows_.resize(kept);
  }

  // The window of player_windows that holds start t, or none.
  const Interval* window_at(int t) const {
    auto it = std::upper_bound(windows_.begin(), windows_.end(), t,
                               [](int time, const Interval& x) { return time < x.end; });
    return it != windows_.end() && it->start <= t ? &*it : nullptr;
  }

  // The earliest start from t on at which no player of the match of the
  // last player_windows is busy (a match, or the rest after or before one).
  int players_free_from(int t) const {
    const Interval* w = window_at(t);
    return w == nullptr ? t : w->end;
  }

  // The earliest start from t on at which court c is free for len minutes;
  // `before` receives the end of the match before it (-1 for none).
  int court_free_from(int c, int t, int len, int& before) const {
    const std::vector<Interval>& v = courts_[size_t(c)];
    // The intervals are sorted and do not overlap; the first that ends
    // after t is the first that may be in the way.
    auto it = std::upper_bound(v.begin(), v.end(), t,
                               [](int time, const Interval& x) { return time < x.end; });
    before = it == v.begin() ? -1 : std::prev(it)->end;
    for (; it != v.end(); ++it) {
      if (t + len <= it->start) break;
      t = std::max(t, it->end);
      before = it->end;
    }
    return t;
  }

  // The latest start up to t at which no player of the match of the last
  // player_windows is busy.
  int players_free_until(int t) const {
    const Interval* w = window_at(t);
    return w == nullptr ? t : w->start - 1;
  }

  // The latest start up to t at which court c is free for len minutes.
  int court_free_until(int c, int t, int len) const {
    const std::vector<Interval>& v = courts_[size_t(c)];
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      if (it->start >= t + len) continue;
      if (it->end <= t) break;
      t = it->start - len;
    }
    return t;
  }

  static void insert(std::vector<Interval>& v, const Interval& x) {
    v.insert(
        std::upper_bound(v.begin(), v.end(), x,
                         [](const Interval& a, const Interval& b) { return a.start < b.start; }),
        x);
  }

  // Where match i would go now: true with the court and the start, or
  // false with the reason it cannot be placed. Placing more matches only
  // ever delays a match or makes it fail, never the other way.
  bool probe(int i, const Decoded& d, int& court, int& start, UnplacedReason& why) {
    if (p_.dead_[size_t(i)]) {
      why = UnplacedReason::kFeedNotPlaced;
      return false;
    }
    int est = p_.start0_;
    for (const Edge& e : p_.preds_[size_t(i)]) {
      if (d.start[size_t(e.other)] < 0) {
        why = UnplacedReason::kFeedNotPlaced;
        return false;
      }
      est = std::max(est, d.start[size_t(e.other)] + e.lag);
    }
    const int last = p_.deadline_[size_t(i)];
    const int len = p_.len_[size_t(i)];
    // On each court, the earliest start both the court and the players
    // allow; of those the earliest, then a court a match it waits on was
    // played on, then the court whose match before ends nearest to it.
    int best = -1, best_t = kNever, best_key = INT_MIN;
    bool court_seen = false;
    const int count = static_cast<int>(courts_.size());
    int before = -1;
    for (int c = 0; c < count && !court_seen; ++c)
      if (court_free_from(c, est, len, before) <= last) court_seen = true;
    // No court helps before the players are free.
    if (court_seen) player_windows(i, est, last);
    const int free = court_seen ? players_free_from(est) : kNever;
    for (int c = 0; c < count && free <= last; ++c) {
      int t = court_free_from(c, free, len, before);
      for (;;) {
        if (t > last || t > best_t || t == free) break;
        const int u = players_free_from(t);
        if (u == t) break;
        t = court_free_from(c, u, len, before);
      }
      if (t > last || t > best_t) continue;
      int key = before;
      for (const Edge& e : p_.preds_[size_t(i)])
        if (e.lag > 0 && d.court[size_t(e.other)] == c) key = kNever;
      if (t < best_t || key > best_key) {
        best = c;
        best_t = t;
        best_key = key;
      }
    }
    if (best < 0) {
      why = court_seen ? UnplacedReason::kPlayerRest : UnplacedReason::kNoCourt;
      return false;
    }
    court = best;
    start = best_t;
    return true;
  }

  void commit(int i, int court, int start, Decoded& d) {
    d.start[size_t(i)] = start;
    d.court[size_t(i)] = court;
    at_[size_t(i)] = start;
    const Interval v{start, start + p_.len_[size_t(i)]};
    insert(courts_[size_t(court)], v);
  }

  void place(int i, Decoded& d) {
    int court = -1, start = 0;
    UnplacedReason why = UnplacedReason::kNoCourt;
    if (probe(i, d, court, start, why)) {
      commit(i, court, start, d);
    } else {
      d.reason[size_t(i)] = why;
    }
  }

  void evaluate(Decoded& d) const {
    const ScheduleRequest& r = p_.r_;
    double cost = 0;
    int end = 0;
    for (int i : p_.candidates_) {
      if (d.start[size_t(i)] < 0) continue;
      ++d.placed;
      end = std::max(end, d.start[size_t(i)] + p_.len_[size_t(i)]);
    }
    d.day_end = end;
    // Gaps between the matches of each court.
    for (const auto& court : courts_) {
      if (court.size() < 2) continue;
      std::vector<Interval> v = court;
      std::sort(v.begin(), v.end(),
                [](const Interval& a, const Interval& b) { return a.start < b.start; });
      for (size_t k = 1; k < v.size(); ++k) cost += 2.0 * std::max(0, v[k].start - v[k - 1].end);
    }
    // Each round's matches together; the last two rounds of a part on as
    // few courts as may be.
    for (const auto& [key, matches] : p_.rounds_) {
      int lo = kNever, hi = -kNever;
      for (int i : matches) {
        const int s = d.start[size_t(i)];
        if (s < 0) continue;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
      if (hi >= lo) cost += 0.5 * (hi - lo);
    }
    for (const auto& [part, last] : p_.last_round_) {
      std::vector<int> used;
      for (int round : {last - 1, last}) {
        const auto it = p_.rounds_.find({part, round});
        if (it == p_.rounds_.end()) continue;
        for (int i : it->second) {
          const int c = d.court[size_t(i)];
          if (d.start[size_t(i)] >= 0 && c >= 0 &&
              std::find(used.begin(), used.end(), c) == used.end())
            used.push_back(c);
        }
      }
      if (used.size() > 1) cost += 30.0 * static_cast<double>(used.size() - 1);
    }
    // A player's matches spread: a short wait between two of them costs.
    std::vector<Interval> v;
    for (const std::vector<int>& holds : p_.holds_) {
      v.clear();
      for (int i : holds)
        if (d.start[size_t(i)] >= 0)
          v.push_back({d.start[size_t(i)], d.start[size_t(i)] + p_.len_[size_t(i)]});
      if (v.size() < 2) continue;
      std::sort(v.begin(), v.end(),
                [](const Interval& a, const Interval& b) { return a.start < b.start; });
      for (size_t k = 1; k < v.size(); ++k) {
        const int wanted = 2 * (v[k - 1].end - v[k - 1].start + r.rest);
        cost += 0.2 * std::max(0, wanted - (v[k].start - v[k - 1].start));
      }
    }
    d.soft = cost;
  }

  const Problem& p_;
  std::vector<std::vector<Interval>> base_courts_;
  std::vector<std::vector<Interval>> courts_;
  std::vector<int> at_;            // the start of each match placed so far, -1 for none
  std::vector<Interval> windows_;  // the starts the players rule out, for one match
};

// The first order: each time, of the matches whose waits are all taken,
// the one with the longest chain behind it (then the busiest player's
// load, the earliest it may start, the lowest round, then as given).
// Per match, the load of its busiest player: a player's matches are a chain
// too, the time they need with the rests.
std::vector<int> player_load(const Problem& p) {
  std::vector<int> load(size_t(p.player_count_), 0);
  for (int i : p.candidates_)
    for (int q : p.player_ids_[size_t(i)]) load[size_t(q)] += p.len_[size_t(i)] + p.r_.rest;
  std::vector<int> prio(size_t(p.n_), 0);
  for (int i : p.candidates_) {
    for (int q : p.player_ids_[size_t(i)])
      prio[size_t(i)] = std::max(prio[size_t(i)], load[size_t(q)]);
  }
  return prio;
}

std::vector<int> priority_order(const Problem& p) {
  const std::vector<int> prio = player_load(p);
  std::vector<int> waiting(size_t(p.n_), 0);
  for (int i : p.candidates_)
    for (const Edge& e : p.preds_[size_t(i)])
      if (!p.fixed(e.other)) ++waiting[size_t(i)];
  auto before = [&](int a, int b) {
    if (p.tail_[size_t(a)] != p.tail_[size_t(b)]) return p.tail_[size_t(a)] > p.tail_[size_t(b)];
    if (prio[size_t(a)] != prio[size_t(b)]) return prio[size_t(a)] > prio[size_t(b)];
    if (p.earliest_[size_t(a)] != p.earliest_[size_t(b)])
      return p.earliest_[size_t(a)] < p.earliest_[size_t(b)];
    const ScheduleMatch& ma = p.r_.matches[size_t(a)];
    const ScheduleMatch& mb = p.r_.matches[size_t(b)];
    if (ma.round != mb.round) return ma.round < mb.round;
    return a < b;
  };
  std::vector<int> ready;
  for (int i : p.candidates_)
    if (waiting[size_t(i)] == 0) ready.push_back(i);
  std::vector<int> order;
  order.reserve(p.candidates_.size());
  while (!ready.empty()) {
    auto it = std::min_element(ready.begin(), ready.end(), before);
    const int i = *it;
    ready.erase(it);
    order.push_back(i);
    for (const Edge& e : p.succs_[size_t(i)])
      if (!p.fixed(e.other) && --waiting[size_t(e.other)] == 0) ready.push_back(e.other);
  }
  // Loops of waits leave matches out; they go last, never to be placed.
  if (order.size() != p.candidates_.size())
    for (int i : p.candidates_)
      if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  return order;
}

// The day played backwards, for more orders: the last matches placed
// first, each as late as it may go, so the end of the day, where the
// players rather than the courts hold matches up, is packed first. Only for
// a day with nothing fixed and no "from" time. An order given back is of
// the matches by their start in that schedule.
class Backward {
 public:
  explicit Backward(const Problem& p) : p_(p), back_(mirror(p)), q_(back_), decoder_(q_) {
    load_ = player_load(q_);
    rank_.assign(size_t(p.n_), 0);
    for (size_t k = 0; k < p.topo_.size(); ++k) rank_[size_t(p.topo_[k])] = static_cast<int>(k);
  }

  static bool applies(const ScheduleRequest& r) {
    if (r.from_time >= 0) return false;
    for (const ScheduleMatch& m : r.matches)
      if (m.fixed) return false;
    return true;
  }

  // By the earliest start backwards, ties by the backward chain, the
  // load and the time still needed, weighed as given.
  std::vector<int> order(long chain, long busy, long still) {
    std::vector<long> priority(size_t(q_.n_), 0);
    for (int i : q_.candidates_)
      priority[size_t(i)] = chain * q_.tail_[size_t(i)] + busy * load_[size_t(i)];
    std::vector<int> taken;
    const Decoded d = decoder_.decode_earliest(priority, still, 0, taken);
    auto end_of = [&](int i) {
      return d.start[size_t(i)] < 0 ? -1 : d.start[size_t(i)] + q_.len_[size_t(i)];
    };
    std::vector<int> out = p_.candidates_;
    std::sort(out.begin(), out.end(), [&](int a, int b) {
      return end_of(a) != end_of(b) ? end_of(a) > end_of(b) : rank_[size_t(a)] < rank_[size_t(b)];
    });
    return out;
  }

 private:
  static ScheduleRequest mirror(const Problem& p) {
    ScheduleRequest back = p.r_;
    for (ScheduleMatch& m : back.matches) {
      m.feeds.clear();
      m.round = -m.round;
      m.blocked = false;
    }
    for (int i = 0; i < p.n_; ++i)
      for (const Edge& e : p.succs_[size_t(i)])
        if (e.lag > 0) back.matches[size_t(i)].feeds.push_back(e.other);
    back.first_start = 0;
    back.latest_start = kNever / 4;
    return back;
  }

  const Problem& p_;
  const ScheduleRequest back_;
  const Problem q_;
  Decoder decoder_;
  std::vector<int> load_;
  std::vector<int> rank_;
};

}  // namespace

ScheduleResult schedule_day(const ScheduleRequest& r) {
  ScheduleResult out;
  const Problem p(r);
  Decoder decoder(p);
  std::vector<int> order = priority_order(p);
  Decoded best = decoder.decode(order);
  // The matches taken by the earliest start instead, ties by the longest
  // chain behind, by the busiest player's load, by the time the busiest
  // player still needs, or by the time all its players still need.
  const std::vector<int> load = player_load(p);
  std::vector<long> priority(size_t(p.n_), 0);
  std::vector<int> tried;
  // Justified back and forth while the day gets shorter.
  auto justified = [&](Decoded& d, std::vector<int>& o) {
    for (int pass = 0; pass < 4; ++pass) {
      std::vector<int> next = o;
      if (!decoder.justify(d, next)) return;
      Decoded e = decoder.decode(next);
      if (!e.no_worse_than(d)) return;
      const bool shorter = e.day_end < d.day_end || e.placed > d.placed;
      d = std::move(e);
      o = std::move(next);
      if (!shorter) return;
    }
  };
  justified(best, order);
  auto keep = [&](Decoded d) {
    justified(d, tried);
    if (d.no_worse_than(best) && !(best.no_worse_than(d) && d.soft == best.soft)) {
      best = std::move(d);
      order = tried;
    }
  };
  for (int rule = 0; rule < 4; ++rule) {
    for (int i : p.candidates_) {
      const long tail = p.tail_[size_t(i)], busy = load[size_t(i)];
      priority[size_t(i)] = rule == 0 ? tail * 4096 + busy : rule == 1 ? busy * 4096 + tail : tail;
    }
    keep(decoder.decode_earliest(priority, rule == 2 ? 4096 : 0, rule == 3 ? 4096 : 0, tried));
  }
  if (Backward::applies(r)) {
    Backward backward(p);
    tried = backward.order(4096, 1, 0);
    keep(decoder.decode(tried));
    tried = backward.order(1, 0, 4096);
    keep(decoder.decode(tried));
  }
  // The search stops once every match that can be placed is, and the day
  // ends at the lower bound: no order ends it earlier.
  int live = 0;
  for (int i : p.candidates_)
    if (!p.dead_[size_t(i)]) ++live;
  const int bound = schedule_lower_bound(r);
  auto done = [&] { return best.placed == live && best.day_end <= bound; };
  Mix mix(r.seed);
  // An eighth of the tries start again from random priorities: the chain
  // and the load weighed at random, with a little noise.
  const int restarts = r.budget / 8;
  for (int t = 0; t < restarts && !done(); ++t) {
    ++out.tries;
    const long wt = 1 + mix.below(8), wl = mix.below(8), ws = mix.below(8), wa = mix.below(4);
    const int noise = 1 + mix.below(60);
    for (int i : p.candidates_)
      priority[size_t(i)] =
          64 * (wt * p.tail_[size_t(i)] + wl * load[size_t(i)]) + mix.below(64 * noise);
    keep(decoder.decode_earliest(priority, 64 * ws, 16 * wa, tried));
  }
  // Local search: a match moved to another place in the order, between the
  // last match it waits on and the first that waits on it; kept when the
  // proposal is no worse.
  const int count = static_cast<int>(order.size());
  std::vector<int> pos(size_t(p.n_), -1);
  std::vector<Decoder::Mark> marks, trial;
  if (restarts < r.budget && count > 1 && !done()) best = decoder.decode_marked(order, marks);
  for (int t = restarts; t < r.budget && count > 1 && !done(); ++t) {
    for (int k = 0; k < count; ++k) pos[size_t(order[size_t(k)])] = k;
    // Half the tries move one of the matches that end last, the others any.
    int from = mix.below(count);
    if ((t & 1) != 0) {
      int late = -1, late_end = -1;
      for (int k = 0; k < 4; ++k) {
        const int c = mix.below(count);
        const int m = order[size_t(c)];
        const int e =
            best.start[size_t(m)] < 0 ? kNever : best.start[size_t(m)] + p.len_[size_t(m)];
        if (e > late_end) {
          late_end = e;
          late = c;
        }
      }
      from = late;
    }
    const int i = order[size_t(from)];
    int lo = 0, hi = count - 1;
    for (const Edge& e : p.preds_[size_t(i)])
      if (pos[size_t(e.other)] >= 0) lo = std::max(lo, pos[size_t(e.other)] + 1);
    for (const Edge& e : p.succs_[size_t(i)])
      if (pos[size_t(e.other)] >= 0) hi = std::min(hi, pos[size_t(e.other)] - 1);
    ++out.tries;
    if (hi <= lo) continue;
    int to = lo + mix.below(hi - lo + 1);
    if (to == from) continue;
    std::vector<int> next = order;
    next.erase(next.begin() + from);
    next.insert(next.begin() + to, i);
    Decoded d = decoder.decode_resumed(next, std::min(from, to), marks, trial);
    if (d.no_worse_than(best)) {
      best = std::move(d);
      order = std::move(next);
      for (size_t k = size_t(std::min(from, to) / Decoder::kMarkEvery) + 1; k < marks.size(); ++k)
        std::swap(marks[k], trial[k]);
    }
  }
  justified(best, order);
  for (int i : p.candidates_) {
    if (best.start[size_t(i)] >= 0) {
      out.placed.push_back({i, best.court[size_t(i)], best.start[size_t(i)]});
    } else {
      out.unplaced.push_back({i, best.reason[size_t(i)]});
    }
  }
  std::sort(out.placed.begin(), out.placed.end(), [](const Placement& a, const Placement& b) {
    return a.start != b.start ? a.start < b.start : a.court < b.court;
  });
  std::sort(out.unplaced.begin(), out.unplaced.end(),
            [](const Unplaced& a, const Unplaced& b) { return a.match < b.match; });
  out.day_end = best.day_end;
  return out;
}

int schedule_lower_bound(const ScheduleRequest& r) {
  const Problem p(r);
  long total = 0;
  int chain = 0;
  for (int i : p.candidates_) {
    if (p.dead_[size_t(i)]) continue;
    total += p.len_[size_t(i)];
    chain = std::max(chain, p.earliest_[size_t(i)] - p.start0_ + p.tail_[size_t(i)]);
  }
  // A player's matches cannot overlap either: they form a chain of their
  // own, each match's length and the rests between them.
  std::vector<int> load(size_t(p.player_count_), 0), matches(size_t(p.player_count_), 0);
  for (int i : p.candidates_) {
    if (p.dead_[size_t(i)]) continue;
    for (int q : p.player_ids_[size_t(i)]) {
      load[size_t(q)] += p.len_[size_t(i)];
      ++matches[size_t(q)];
    }
  }
  std::vector<int> need(size_t(p.player_count_), 0);
  for (size_t q = 0; q < load.size(); ++q)
    if (matches[q] > 0) need[q] = load[q] + (matches[q] - 1) * r.rest;
  for (int c : need) chain = std::max(chain, c);
  const long courts = std::max<long>(1, static_cast<long>(r.courts.size()));
  const int shared = static_cast<int>((total + courts - 1) / courts);
  // Not every player can start at once: a player's first match is one that
  // no match it waits on (through the winners and losers that come to it)
  // holds the player in, and the k-th match of the day to start starts no
  // earlier than (k - 1) / courts shortest matches after the first start.
  // So of the j players who need the most, the last to start waits for
  // ceil(j / the most first matches one match holds) starts, and then
  // needs its own chain.
  std::vector<std::vector<int>> before(size_t(p.n_));  // players of the matches fed in
  int widest = 0, shortest = kNever;
  for (int i : p.topo_) {
    if (p.fixed(i) || p.dead_[size_t(i)]) continue;
    shortest = std::min(shortest, p.len_[size_t(i)]);
    std::vector<int>& held = before[size_t(i)];
    for (const Edge& e : p.preds_[size_t(i)]) {
      if (e.lag == 0 || p.fixed(e.other)) continue;
      const std::vector<int>& from = before[size_t(e.other)];
      held.insert(held.end(), from.begin(), from.end());
      held.insert(held.end(), p.player_ids_[size_t(e.other)].begin(),
                  p.player_ids_[size_t(e.other)].end());
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    int first = 0;
    for (int q : p.player_ids_[size_t(i)])
      if (!std::binary_search(held.begin(), held.end(), q)) ++first;
    widest = std::max(widest, first);
  }
  int staggered = 0;
  if (widest > 0) {
    std::sort(need.begin(), need.end(), std::greater<>());
    for (size_t j = 1; j <= need.size() && need[j - 1] > 0; ++j) {
      const long starts = (static_cast<long>(j) + widest - 1) / widest;
      const long wait = (starts - 1) / courts * shortest;
      staggered = std::max(staggered, static_cast<int>(wait) + need[j - 1]);
    }
  }
  // The last match to start, the same way, and then a match's length.
  int placed = 0;
  for (int i : p.candidates_)
    if (!p.dead_[size_t(i)]) ++placed;
  const int last = placed == 0 ? 0 : static_cast<int>((placed - 1) / courts * shortest) + shortest;
  return p.start0_ + std::max({shared, chain, staggered, last});
}

std::vector<std::string> schedule_faults(const ScheduleRequest& r, const ScheduleResult& s) {
  std::vector<std::string> out;
  const int n = static_cast<int>(r.matches.size());
  std::vector<int> start(size_t(n), -1), court(size_t(n), -1);
  std::vector<int> seen(size_t(n), 0);
  auto say = [&](const std::string& text) { out.push_back(text); };
  auto name = [&](int i) {
    const ScheduleMatch& m = r.matches[size_t(i)];
    char text[48];
    std::snprintf(text, sizeof text, "event %d%s match %d", m.event, m.fic ? " FIC" : "", m.number);
    return std::string(text);
  };
  for (int i = 0; i < n; ++i)
    if (r.matches[size_t(i)].fixed) {
      start[size_t(i)] = r.matches[size_t(i)].start;
      court[size_t(i)] = r.matches[size_t(i)].court;
    }
  const int first = std::max(r.first_start, r.from_time);
  for (const Placement& pl : s.placed) {
    if (pl.match < 0 || pl.match >= n || r.matches[size_t(pl.match)].fixed) {
      say("a placement names no match to place");
      continue;
    }
    ++seen[size_t(pl.match)];
    start[size_t(pl.match)] = pl.start;
    court[size_t(pl.match)] = pl.court;
    if (pl.court < 0 || pl.court >= static_cast<int>(r.courts.size()))
      say(name(pl.match) + " is on no court of the day");
    if (pl.start < first) say(name(pl.match) + " starts before the first start");
    if (pl.start > r.latest_start) say(name(pl.match) + " starts after the latest start");
    if (r.matches[size_t(pl.match)].blocked) say(name(pl.match) + " waits on another day");
  }
  for (const Unplaced& u : s.unplaced)
    if (u.match >= 0 && u.match < n) ++seen[size_t(u.match)];
  for (int i = 0; i < n; ++i)
    if (!r.matches[size_t(i)].fixed && seen[size_t(i)] != 1)
      say(name(i) + " is not given back exactly once");
  auto placed = [&](int i) { return !r.matches[size_t(i)].fixed && start[size_t(i)] >= 0; };
  for (int b = 0; b < n; ++b) {
    if (start[size_t(b)] < 0) continue;
    const ScheduleMatch& mb = r.matches[size_t(b)];
    const int lb = match_length(r, mb);
    for (int f : mb.feeds) {
      if (f < 0 || f >= n || (!placed(b) && !placed(f))) continue;
      if (start[size_t(f)] < 0) {
        if (placed(b)) say(name(b) + " is placed, but a match it waits on is not");
        continue;
      }
      if (start[size_t(b)] < start[size_t(f)] + match_length(r, r.matches[size_t(f)]) + r.rest)
        say(name(b) + " starts before " + name(f) + " that feeds it has ended and rested");
    }
    for (int a = 0; a < b; ++a) {
      if (start[size_t(a)] < 0 || (!placed(a) && !placed(b))) continue;
      const ScheduleMatch& ma = r.matches[size_t(a)];
      const int la = match_length(r, ma);
      const int sa = start[size_t(a)], sb = start[size_t(b)];
      if (court[size_t(a)] >= 0 && court[size_t(a)] == court[size_t(b)] && sa < sb + lb &&
          sb < sa + la)
        say(name(a) + " and " + name(b) + " share a court at one time");
      bool share = false;
      for (int q : ma.players)
        if (q > 0 && std::find(mb.players.begin(), mb.players.end(), q) != mb.players.end())
          share = true;
      if (share && sa < sb + lb + r.rest && sb < sa + la + r.rest)
        say(name(a) + " and " + name(b) + " share a player without the rest between them");
      if (ma.part > 0 && ma.part == mb.part && ma.round != mb.round) {
        const bool a_earlier = ma.round < mb.round;
        if ((a_earlier && sb < sa) || (!a_earlier && sa < sb))
          say(name(a_earlier ? b : a) + " starts ahead of " + name(a_earlier ? a : b) +
              " of an earlier round");
      }
    }
  }
  // A placed match whose earlier round is left out altogether.
  for (int b = 0; b < n; ++b) {
    if (!placed(b)) continue;
    const ScheduleMatch& mb = r.matches[size_t(b)];
    if (mb.part <= 0) continue;
    for (int a = 0; a < n; ++a) {
      const ScheduleMatch& ma = r.matches[size_t(a)];
      if (ma.part == mb.part && ma.round < mb.round && start[size_t(a)] < 0)
        say(name(b) + " is placed while " + name(a) + " of an earlier round is not");
    }
  }
  return out;
}

}  // namespace kv
