/*
 * Builds a FIC, the draw fed by losers of the main draw, from fixed tables that name the FIC node
 * for the loser of each main match. feed_choice selects a table and a starting size, and build_fic
 * places losers or placeholders, lets collapse remove the empty places, trims an unused last level
 * and has number_fic number the matches. Main and FIC nodes link to each other, so the main nodes
 * are changed as well. fic_engine wraps this for the draw menu: it works on a copy of the stored
 * main draw and fills in the event record and match counts.
 */
#include "logic/fic.h"

#include <algorithm>
#include <initializer_list>
#include <new>

namespace kv {

namespace {

// A table is written as lines, each the main matches of one level of the
// main tree and the FIC nodes their losers go to, in the same order.
struct TableBuilder {
  FeedTable table;
  // Cleared when a line's two lists differ in length or a main node falls outside the table. The
  // builders run at compile time, so the static_assert below turns such a slip into a build error.
  bool sound = true;

  constexpr explicit TableBuilder(int k) { table.k = k; }
  constexpr void feed(std::initializer_list<int> mains, std::initializer_list<int> fics) {
    if (mains.size() != fics.size()) sound = false;
    const int* f = fics.begin();
    for (int p : mains) {
      if (p < 0 || p >= kFeedMatches || f == fics.end()) {
        sound = false;
        return;
      }
      table.fic_node[p] = static_cast<int16_t>(*f++);
    }
  }
  constexpr void feed_range(int first, int last, std::initializer_list<int> fics) {
    if (last - first + 1 != static_cast<int>(fics.size())) sound = false;
    int p = first;
    for (int f : fics) {
      if (p >= kFeedMatches) {
        sound = false;
        return;
      }
      table.fic_node[p++] = static_cast<int16_t>(f);
    }
  }
};

// clang-format off
constexpr TableBuilder ta32() {
  // Nodes are heap indexes, with children 2n+1 and 2n+2. The losers of main matches 15 and 16 go
  // to FIC nodes 31 and 32 and meet at node 15; the winner then plays at node 7 against the
  // arrival at node 16, which is the loser of main match 14. The reversed order in the first line
  // thus brings in someone from the other half of the main draw.
  TableBuilder t(32);
  t.feed_range(7, 14, {30, 28, 26, 24, 22, 20, 18, 16});
  t.feed_range(15, 30, {31, 32, 35, 36, 39, 40, 43, 44, 47, 48, 51, 52, 55, 56, 59, 60});
  return t;
}

constexpr TableBuilder ta64() {
  TableBuilder t(64);
  t.feed_range(7, 14, {22, 20, 18, 16, 30, 28, 26, 24});
  t.feed_range(15, 30, {122, 120, 114, 112, 106, 104, 98, 96, 90, 88, 82, 80, 74, 72, 66, 64});
  t.feed_range(31, 62, {127, 128, 131, 132, 143, 144, 147, 148, 159, 160, 163, 164, 175, 176,
                        179, 180, 191, 192, 195, 196, 207, 208, 211, 212, 223, 224, 227, 228,
                        239, 240, 243, 244});
  return t;
}

constexpr TableBuilder ta128() {
  TableBuilder t(128);
  t.feed_range(7, 14, {24, 26, 28, 30, 16, 18, 20, 22});
  t.feed_range(15, 30, {90, 88, 82, 80, 74, 72, 66, 64, 122, 120, 114, 112, 106, 104, 98, 96});
  t.feed_range(31, 62, {490, 488, 482, 480, 458, 456, 450, 448, 426, 424, 418, 416, 394, 392,
                        386, 384, 362, 360, 354, 352, 330, 328, 322, 320, 298, 296, 290, 288,
                        266, 264, 258, 256});
  // Blocks of eight main nodes 63 + 8b ... 70 + 8b.
  for (int b = 0; b < 8; ++b) {
    // The FIC has 64 leaves per block, from 511 on: block 0 feeds nodes 511 to 532, and block 7
    // takes main nodes 119 to 126 to nodes 959 to 980.
    const int f = 64 * b;
    t.feed_range(63 + 8 * b, 70 + 8 * b, {511 + f, 512 + f, 515 + f, 516 + f,
                                          527 + f, 528 + f, 531 + f, 532 + f});
  }
  return t;
}

constexpr TableBuilder masters64_doubles() {
  TableBuilder t(64);
  t.feed_range(7, 14, {22, 20, 24, 26, 28, 30, 16, 18});
  // Main matches not named on a line feed nobody: their entry is not set here, and build_fic skips
  // a target of 0 or less.
  t.feed({16, 17, 20, 21, 24, 25, 28, 29}, {60, 56, 52, 48, 44, 40, 36, 32});
  t.feed({33, 34, 35, 36, 41, 42, 43, 44, 49, 50, 51, 52, 57, 58, 59, 60},
         {63, 64, 71, 72, 79, 80, 87, 88, 95, 96, 103, 104, 111, 112, 119, 120});
  return t;
}

constexpr TableBuilder masters64_singles() {
  TableBuilder t(64);
  t.feed_range(7, 14, {24, 26, 28, 30, 16, 18, 20, 22});
  t.feed_range(15, 30, {122, 120, 114, 112, 106, 104, 98, 96, 90, 88, 82, 80, 74, 72, 66, 64});
  t.feed({32, 33, 36, 37, 40, 41, 44, 45, 48, 49, 52, 53, 56, 57, 60, 61},
         {63, 65, 71, 73, 79, 81, 87, 89, 95, 97, 103, 105, 111, 113, 119, 121});
  return t;
}

constexpr TableBuilder masters128() {
  TableBuilder t(128);
  t.feed_range(7, 14, {26, 24, 22, 20, 18, 16, 30, 28});
  t.feed_range(15, 30, {90, 88, 82, 80, 96, 98, 104, 106, 112, 114, 120, 122, 64, 66, 72, 74});
  t.feed({32, 33, 36, 37, 40, 41, 44, 45, 48, 49, 52, 53, 56, 57, 60, 61},
         {244, 240, 228, 224, 212, 208, 196, 192, 180, 176, 164, 160, 148, 144, 132, 128});
  t.feed({65, 66, 67, 68, 73, 74, 75, 76, 81, 82, 83, 84, 89, 90, 91, 92,
          97, 98, 99, 100, 105, 106, 107, 108, 113, 114, 115, 116, 121, 122, 123, 124},
         {255, 256, 263, 264, 287, 288, 295, 296, 319, 320, 327, 328, 351, 352, 359, 360,
          383, 384, 391, 392, 415, 416, 423, 424, 447, 448, 455, 456, 479, 480, 487, 488});
  return t;
}
// clang-format on

constexpr TableBuilder kTa32 = ta32();
constexpr TableBuilder kTa64 = ta64();
constexpr TableBuilder kTa128 = ta128();
constexpr TableBuilder kMasters64Doubles = masters64_doubles();
constexpr TableBuilder kMasters64Singles = masters64_singles();
constexpr TableBuilder kMasters128 = masters128();
static_assert(kTa32.sound && kTa64.sound && kTa128.sound && kMasters64Doubles.sound &&
                  kMasters64Singles.sound && kMasters128.sound,
              "every feed line pairs each main match with one FIC node");

// Which table a main draw uses, and the FIC size it starts from.
struct FeedRow {
  DrawKind kind;
  int smallest;  // draw sizes smallest .. largest
  int largest;
  int doubles;  // 1 doubles only, 0 singles only, -1 either
  const FeedTable* table;
  int fic_size;
};

// clang-format off
constexpr FeedRow kFeedRows[] = {
    {DrawKind::kTa,      32,  32,  -1, &kTa32.table,             32},
    {DrawKind::kTa,      64,  64,  -1, &kTa64.table,             128},
    {DrawKind::kTa,      128, 512, -1, &kTa128.table,            512},
    {DrawKind::kMasters, 32,  32,  -1, &kTa32.table,             64},
    {DrawKind::kMasters, 64,  64,  1,  &kMasters64Doubles.table, 64},
    {DrawKind::kMasters, 64,  64,  0,  &kMasters64Singles.table, 64},
    {DrawKind::kMasters, 128, 128, -1, &kMasters128.table,       256},
};
// clang-format on

// The kinds that take a FIC are those with feed rows.
constexpr bool feed_rows_follow_the_kinds() {
  // Compares the rows with the takes_fic flag of each kind in both directions, so a new kind with
  // a FIC does not build without a row, nor a row without the flag.
  for (const DrawKindFacts& k : kDrawKinds) {
    bool fed = false;
    for (const FeedRow& r : kFeedRows) fed = fed || r.kind == k.kind;
    if (fed != k.takes_fic) return false;
  }
  return true;
}
static_assert(feed_rows_follow_the_kinds(),
              "feed rows for each kind that takes a FIC, and no other");

// The largest l with 2 to the power l not above n: 63 gives 5 and 64 gives 6. Values below 2 give
// 0.
int floor_log2(int n) {
  int l = 0;
  while ((2 << l) <= n) ++l;
  return l;
}

// First children have odd indexes and second children even ones. Node 0 has no sibling and must
// not be passed.
int sibling(int node) {
  return (node & 1) ? node + 1 : node - 1;
}

// Collapses the FIC from its last node up: two empty places make their
// parent empty, a lone arrival beside an empty place moves up into the
// parent, and anything else makes the parent a match.
void collapse(std::vector<DrawNode>& fic, std::span<DrawNode> main) {
  // Going from the last node up settles children before their parent, so an arrival can rise
  // several levels in one pass. Each pair is met twice, even node first.
  for (int x = static_cast<int>(fic.size()) - 1; x >= 1; --x) {
    DrawNode& xn = fic[x];
    DrawNode& s = fic[sibling(x)];
    DrawNode& p = fic[(x - 1) / 2];
    if (xn.state == kNodeByePair) {
      if (s.state == kNodeByePair) {
        if (p.state == 0) p.state = kNodeByePair;
      } else if (s.state != 0) {
        p.player = s.player;
        p.partner = s.partner;
        p.link = s.link;
        p.state = kNodeHeld;
        // The main match that fed this arrival must point to its new node. An arrival at 60 beside
        // an empty 59 moves to 29, and its main match's link becomes 29.
        if (s.link > 0 && s.link < static_cast<int>(main.size()))
          main[s.link].link = static_cast<int16_t>((x - 1) / 2);
      }
      // Clearing both nodes sets their state to 0, so the second visit to the pair does nothing.
      xn = DrawNode{};
      s = DrawNode{};
    } else if (xn.state != 0) {
      // Marks the parent as a match for now. If the sibling turns out to be empty on the next
      // step, the parent is overwritten with the arrival.
      p.state = kNodeHeld;
    }
  }
}

// Numbers the FIC's matches from its final: a node that is a match (a state,
// no player) gets the next number, an empty one is cleared.
int number_fic(std::vector<DrawNode>& fic) {
  const int size = static_cast<int>(fic.size());
  const int top_round = floor_log2(size);
  int next = 1;
  for (int level = 0; (1 << level) - 1 < size; ++level) {
    const int start = (1 << level) - 1;
    const int end = std::min(2 * start + 1, size);
    // Each level is numbered from its last node to its first, so the final is 1, node 2 comes
    // before node 1, and empty nodes use up no number.
    for (int i = end - 1; i >= start; --i) {
      DrawNode& n = fic[i];
      if (n.player != 0) continue;
      if (n.state == 0) {
        n = DrawNode{};
        continue;
      }
      // The state has served as the mark of a match and is reset. With 63 nodes top_round is 5, so
      // the final gets round 5 and the matches just above the leaves round 1.
      n.state = 0;
      n.round = static_cast<uint8_t>(std::max(top_round - level, 0));
      n.match = static_cast<int16_t>(next++);
    }
  }
  return next - 1;
}

}  // namespace

FeedChoice feed_choice(int draw_kind, int draw_size, bool doubles) {
  // The first fitting row wins, and a draw without one gets a null table. A TA draw of 256 uses
  // the table for 128, so losers enter from the top 255 main nodes and earlier rounds feed nobody.
  for (const FeedRow& r : kFeedRows) {
    if (to_int(r.kind) != draw_kind || draw_size < r.smallest || draw_size > r.largest) continue;
    if (r.doubles >= 0 && (r.doubles == 1) != doubles) continue;
    return {r.table, r.fic_size};
  }
  return {};
}

// Changes main too, setting the links of the feeding matches. Without a table, or with too few
// main nodes for it, the result comes back without kBuilt and main is untouched.
FicDraw build_fic(std::span<DrawNode> main, int draw_kind, int draw_size, bool doubles) {
  FicDraw f;
  const FeedChoice choice = feed_choice(draw_kind, draw_size, doubles);
  const FeedTable* table = choice.table;
  // The table reads the main draw down to its level of k nodes.
  if (table == nullptr || static_cast<int>(main.size()) < 2 * table->k - 1) return f;
  int lines = choice.fic_size;
  try {
    f.nodes.assign(static_cast<size_t>(2 * lines - 1), DrawNode{});
  } catch (const std::bad_alloc&) {
    f.status = FicStatus::kNoMemory;
    return f;
  }
  for (int i = 0; i < static_cast<int>(f.nodes.size()); ++i) {
    f.nodes[i].position = static_cast<int16_t>(i);
    // Leaves start as empty places and become held when a loser is fed in; collapse works upward
    // from those left over.
    if (i >= lines - 1) f.nodes[i].state = kNodeByePair;
  }
  for (int i = 1; i <= 2 * table->k - 2; ++i) {
    const DrawNode& from = main[i];
    // A winner does not go to the FIC, so of a decided match the losing side alone is carried
    // over.
    if (from.position == 0 || (from.state & kNodeWon)) continue;
    const int p = (i - 1) / 2;
    const int t = p < kFeedMatches ? table->fic_node[p] : 0;
    // Only a numbered match has a loser to feed.
    if (t <= 0 || t >= static_cast<int>(f.nodes.size()) || main[p].match == 0) continue;
    DrawNode& to = f.nodes[t];
    // Both sides of an undecided match get this far: the first writes the placeholder and the
    // second finds it here, so the match is counted once in fed.
    if (to.player != 0) continue;  // the other side of the match came first
    if (from.state & kNodeLost) {
      to.player = from.player;
      to.partner = from.partner;
    } else {
      to.player = loser_placeholder(main[p].match);
    }
    main[p].link = static_cast<int16_t>(t);
    to.state = kNodeHeld;
    to.link = static_cast<int16_t>(p);
    ++f.fed;
  }
  // Collapsing has to wait until all losers are placed, since a leaf still marked empty would
  // otherwise be removed before its arrival.
  collapse(f.nodes, main);

  bool leaves_empty = true;
  for (int i = lines - 1; i < 2 * lines - 1 && leaves_empty; ++i)
    leaves_empty = f.nodes[i].state == 0;
  // A Masters draw of 32 starts from 64 lines, or 127 nodes, but its table goes no deeper than
  // node 60. Leaves 63 to 126 end up empty, so 63 nodes and 32 lines remain. Numbering follows the
  // trim because the rounds come from the node count.
  if (leaves_empty && lines > 1) {
    f.nodes.resize(static_cast<size_t>(lines - 1));
    lines /= 2;
  }
  f.matches = number_fic(f.nodes);
  f.draw_size = lines;
  f.status = FicStatus::kBuilt;
  return f;
}

DrawOutcome fic_engine(const DrawInput& in) {
  DrawOutcome out;
  const EventRecord& ev = in.event;
  Draw stored;
  if (in.stored == nullptr || main_record_size(in.stored->draw_kind) != kDrawNodeSize ||
      !draw_decode_stored(*in.stored, stored))
    return out;
  const size_t count = ev.main_count;
  if (stored.main.size() < count) return out;
  // build_fic writes links into the main nodes, so it gets a copy, which becomes the main draw of
  // the outcome.
  std::vector<DrawNode> main(stored.main.begin(), stored.main.begin() + std::ptrdiff_t(count));
  const FicDraw f = build_fic(main, ev.draw_kind, ev.draw_size, ev.type[0] == 'D');
  if (f.status == FicStatus::kNoMemory) {
    out.status = DrawStatus::kNoMemory;
    out.messages.push_back(kFicAllocMessage);
    return out;
  }
  if (f.status != FicStatus::kBuilt) return out;

  Draw& d = out.draw;
  d.draw_kind = in.stored->draw_kind;
  d.sections = stored.sections;
  d.main = std::move(main);
  d.fic = f.nodes;

  EventRecord& e = out.event;
  e = ev;
  // The old FIC fields are cleared before the new ones are set; in the other order the new values
  // would be at risk.
  event_clear_fic(e);
  e.status = static_cast<uint8_t>(e.status | kStatusFic);
  e.fic_count = static_cast<uint16_t>(f.nodes.size());
  e.fic_size = kDrawNodeSize;
  e.fic_entries = static_cast<uint16_t>(f.fed);
  e.fic_draw_size = static_cast<int16_t>(f.draw_size);
  e.fic_kind = to_int(DrawKind::kFic);
  // The counts of the old event are taken from ev, not from e, whose FIC is already replaced. The
  // main figures are zeroed because the main draw stays; just a former FIC's matches go, and the
  // new ones come in unplayed.
  out.change.gone = event_match_counts(ev);
  out.change.gone.main_matches = 0;
  out.change.gone.main_unplayed = 0;
  out.change.come.fic_matches = f.matches;
  out.change.come.fic_unplayed = f.matches;
  out.status = DrawStatus::kDrawn;
  return out;
}

}  // namespace kv
