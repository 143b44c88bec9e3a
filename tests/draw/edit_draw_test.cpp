/*
 * Checks how a draw is turned into editable grid rows and written back, at two levels. The first
 * tests call the row functions directly on small trees and groups built in memory and compare
 * figures, flags and bytes. The session tests queue keystrokes and callbacks first and then start
 * the program with run_kv, so the checks inside keys.then run between keystrokes while the program
 * is running. They take the event file's bytes as a baseline after drawing and compare the file
 * with it after each edit, which shows both what moved and that the rest stayed put.
 */
#include "draw/edit_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/group_record.h"
#include "data/match_counts.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/progression.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "support/session.h"
#include "ui/form_support.h"
#include "ui/screen.h"

namespace kv {
namespace {

// A text written with the terminal's glyphs, in the code page.
std::string cp(const std::u32string& glyphs) {
  // One byte comes out for each glyph, so lengths counted in bytes by tail and text_at are also
  // screen columns.
  std::string out;
  for (const char32_t g : glyphs) out += static_cast<char>(unicode_to_cp437(g));
  return out;
}

// The last n characters of a row's text.
std::string tail(const Grid& grid, int index, size_t n) {
  // The row must have at least n characters: with a shorter one the unsigned subtraction wraps and
  // substr throws.
  const std::string text = grid_row_text(grid, index, false);
  return text.substr(text.size() - n);
}

// A tree node that holds an entry. Fields not set here keep their defaults, so a test adds
// results, partners or venues itself.
DrawNode placed(int16_t player, uint8_t seed = 0) {
  DrawNode n;
  n.player = player;
  n.seed = seed;
  n.state = kNodeEntryPlaced;
  return n;
}

EventRecord event_of(int kind, int draw_size) {
  EventRecord e;
  e.number = 1;
  e.draw_kind = static_cast<uint8_t>(kind);
  e.draw_size = static_cast<int16_t>(draw_size);
  return e;
}

// Packs the nodes into the byte form of a stored draw, kDrawNodeSize bytes a node. The kind is
// given again here because the row functions compare it with the event's.
DrawData draw_of(int kind, const std::vector<DrawNode>& nodes) {
  DrawData d;
  d.draw_kind = kind;
  d.main_count = static_cast<int>(nodes.size());
  d.main.resize(nodes.size() * kDrawNodeSize);
  EXPECT_TRUE(draw_nodes_encode(nodes, d.main));
  return d;
}

// Reduces rows to the index of the tree node or slot each was read from, so that one comparison
// checks both which rows appear and their order.
std::vector<int> sources(const std::vector<GridRow>& rows) {
  std::vector<int> out;
  for (const GridRow& r : rows) out.push_back(r.source);
  return out;
}

// ---------------------------------------------------------------- rows

TEST(KnockoutGridRows, AFullDrawOfFourReadsAsItsBracket) {
  // Trees are stored level by level: the root is node 0 and node i has its feeders at 2i+1 and
  // 2i+2. Four lines therefore need 7 nodes, with the lines themselves at 3 to 6.
  std::vector<DrawNode> tree(7);
  for (int i = 3; i < 7; ++i) tree[size_t(i)] = placed(static_cast<int16_t>(i));
  Grid grid;
  grid.rows = knockout_grid_rows(tree);
  EXPECT_EQ(sources(grid.rows), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(tail(grid, 0, 4), cp(U"─┐  "));
  EXPECT_EQ(tail(grid, 1, 4), cp(U"─┴┐ "));
  EXPECT_EQ(tail(grid, 2, 4), cp(U"─┬┘ "));
  EXPECT_EQ(tail(grid, 3, 4), cp(U"─┘  "));
  // The two rows on either side of the middle, where the halves of the draw meet, carry the upper
  // and lower flags.
  EXPECT_EQ(grid.rows[1].flags, kGridUpper);
  EXPECT_EQ(grid.rows[2].flags, kGridLower);
}

TEST(KnockoutGridRows, EntriesMovedUpByByesAreSingleRows) {
  // Five entries in eight lines: seeds 1 and 2 and one more entry stand a
  // round on; lines 3 and 4 play the first round.
  std::vector<DrawNode> tree(15);
  // Node 3 would be fed by 7 and 8, node 5 by 11 and 12, and node 6 by 13 and 14. Those stay
  // empty, so only node 4 has its two feeders, 9 and 10, filled.
  tree[3] = placed(1, 1);
  tree[9] = placed(3);
  tree[10] = placed(4);
  tree[5] = placed(5);
  tree[6] = placed(2, 2);
  // The bit is added to the state rather than assigned, since the node must still count as a
  // placed entry.
  tree[10].state |= kNodeWon;
  Grid grid;
  grid.rows = knockout_grid_rows(tree);
  EXPECT_EQ(sources(grid.rows), (std::vector<int>{3, 9, 10, 5, 6}));
  const char32_t* want[] = {U"──┐  ", U"─┐│  ", U"─┴┴┐ ", U"──┬┘ ", U"──┘  "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tail(grid, i, 5), cp(want[i])) << i;
  // The entry that has won a match is locked; seeds are copied.
  EXPECT_EQ(grid.rows[2].flags, kGridUpper | kGridLocked);
  EXPECT_EQ(grid.rows[0].seed, 1);
  EXPECT_EQ(grid.rows[4].seed, 2);
  EXPECT_EQ(grid.rows[3].home_player, 5);
}

TEST(KnockoutGridRows, SixteenLinesCarryEachWinnerDownToItsNextMatch) {
  // Sixteen lines make 31 nodes, with the lines at 15 to 30. This is the smallest draw here in
  // which a connector has to pass rows belonging to other matches.
  std::vector<DrawNode> tree(31);
  for (int i = 15; i < 31; ++i) tree[size_t(i)] = placed(static_cast<int16_t>(i));
  Grid grid;
  grid.rows = knockout_grid_rows(tree);
  ASSERT_EQ(grid.rows.size(), 16u);
  const char32_t* want[] = {
      U"┐    ", U"┴┐   ", U"┐│   ", U"┴┴┐  ", U"┐ │  ", U"┴┐│  ", U"┐││  ", U"┴┴┴┐ ",
      U"┬┬┬┘ ", U"┘││  ", U"┬┘│  ", U"┘ │  ", U"┬┬┘  ", U"┘│   ", U"┬┘   ", U"┘    ",
  };
  for (int i = 0; i < 16; ++i) EXPECT_EQ(tail(grid, i, 5), cp(want[i])) << i;
}

TEST(KnockoutGridRows, AnEntryAtTheRootOrInALaterRoundStopsTheWalk) {
  // In a draw of one the root is also the only line, so the row has no half to belong to and its
  // figure ends in the winner's mark.
  std::vector<DrawNode> single(1);
  single[0] = placed(7);
  Grid one;
  one.rows = knockout_grid_rows(single);
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].flags, 0);
  EXPECT_EQ(tail(one, 0, 2), cp(U"─*"));

  // A seed placed straight into the upper semi-final; nothing below it counts.
  std::vector<DrawNode> tree(15);
  tree[1] = placed(1, 1);
  tree[7] = placed(9);  // under the seed: not walked
  for (int i = 11; i < 15; ++i) tree[size_t(i)] = placed(static_cast<int16_t>(i));
  EXPECT_EQ(sources(knockout_grid_rows(tree)), (std::vector<int>{1, 11, 12, 13, 14}));

  // A tree cut short: the walk stays inside it.
  std::vector<DrawNode> cut(tree.begin(), tree.begin() + 12);
  EXPECT_EQ(sources(knockout_grid_rows(cut)), (std::vector<int>{1, 11}));
  EXPECT_TRUE(knockout_grid_rows({}).empty());
}

// Builds a group whose slots are filled from the first one on, with the other two fields of each
// slot at zero. The list must not be longer than the slots array, as nothing here checks it.
GroupRecord group(uint16_t number, std::vector<int16_t> players) {
  GroupRecord g;
  g.number = number;
  g.players = static_cast<int16_t>(players.size());
  for (size_t k = 0; k < players.size(); ++k) g.slots[k] = {players[k], 0, 0};
  return g;
}

TEST(GroupGridRows, EachGroupIsFramedAndPlayedSlotsAreLocked) {
  std::vector<GroupRecord> groups = {group(1, {11, 12, 13, 14}), group(2, {21})};
  groups[0].slots[0].seed = 1;
  groups[0].matches = 2;
  // Match slots count from 1, while the slots array and the rows count from 0. Only the second
  // match is played, so slots 2 and 3, which are rows 1 and 2, are locked; slots 1 and 4 have a
  // match but no result and stay free.
  groups[0].match[0] = {.slot_a = 1, .slot_b = 4, .number = 1};
  groups[0].match[1] = {.slot_a = 2, .slot_b = 3, .number = 2, .winner = 3, .flags = kMatchPlayed};
  Grid grid;
  grid.rows = group_grid_rows(groups);
  ASSERT_EQ(grid.rows.size(), 5u);
  EXPECT_EQ(tail(grid, 0, 10), cp(U" 1 ─┐ G  1"));
  EXPECT_EQ(tail(grid, 1, 10), cp(U" 2 ─┤     "));
  EXPECT_EQ(tail(grid, 2, 10), cp(U" 3 ─┤     "));
  EXPECT_EQ(tail(grid, 3, 10), cp(U" 4 ─┘     "));
  EXPECT_EQ(tail(grid, 4, 10), cp(U" 1 ─┐ G  2"));  // a group of one counts as first
  const uint8_t want[] = {kGridGroup | kGridFirstSlot, kGridGroup | kGridLocked,
                          kGridGroup | kGridLocked, kGridGroup | kGridLastSlot,
                          kGridGroup | kGridFirstSlot};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(grid.rows[i].flags, want[i]) << i;
  EXPECT_EQ(grid.rows[0].seed, 1);
  // The row number restarts in each group: the fifth row is number 1 of group 2.
  EXPECT_EQ(grid.rows[4].number, 1u);
  EXPECT_EQ(grid.rows[4].group, 2u);
}

TEST(StoreGridRows, ExchangedEntriesGoBackIntoTheirPlacesAndNothingElseChanges) {
  // Knockout: the entries of lines 2 and 3 of a draw of four trade places.
  std::vector<DrawNode> tree(7);
  for (int i = 3; i < 7; ++i) tree[size_t(i)] = placed(static_cast<int16_t>(i), 0);
  // A partner has to travel with its player, while the venue and the match number belong to the
  // place in the draw and must stay where they are.
  tree[4].partner = 40;
  tree[4].venue = 2;
  tree[1].match = 3;
  DrawData ko = draw_of(1, tree);
  const std::vector<uint8_t> before = ko.main;
  std::vector<GridRow> rows = draw_grid_rows(event_of(1, 4), ko);
  ASSERT_EQ(rows.size(), 4u);
  std::swap(rows[1].player, rows[2].player);
  std::swap(rows[1].partner, rows[2].partner);
  store_grid_rows(rows, ko);
  // Every byte of the area is compared except the first four of nodes 4 and 5, which hold the
  // player and the partner, two bytes each.
  for (size_t i = 0; i < ko.main.size(); ++i) {
    const size_t node = i / kDrawNodeSize;
    const size_t off = i % kDrawNodeSize;
    if ((node == 4 || node == 5) && off < 4) continue;
    EXPECT_EQ(ko.main[i], before[i]) << "node " << node << " byte " << off;
  }
  EXPECT_EQ(get_i16le(ko.main, 4 * 32), 5);
  EXPECT_EQ(get_i16le(ko.main, 4 * 32 + 2), 0);
  EXPECT_EQ(get_i16le(ko.main, 5 * 32), 4);
  EXPECT_EQ(get_i16le(ko.main, 5 * 32 + 2), 40);

  // Round robin: a player of group 1 and one of group 2 trade places.
  std::vector<GroupRecord> groups = {group(1, {11, 12, 13}), group(2, {21, 22})};
  // A match with a venue is put in so that the comparison of whole records below would show if
  // storing the rows lost it.
  groups[0].match[0] = {.slot_a = 1, .slot_b = 2, .number = 1, .venue = 3};
  DrawData rr;
  rr.draw_kind = 5;
  rr.main_count = 2;
  rr.main.resize(2 * kGroupRecordSize);
  for (size_t g = 0; g < 2; ++g)
    group_record_encode(groups[g],
                        Bytes(rr.main).subspan(g * kGroupRecordSize).first<kGroupRecordSize>());
  rows = draw_grid_rows(event_of(5, 2), rr);
  ASSERT_EQ(rows.size(), 5u);
  // Group 1 gives rows 0 to 2 and group 2 rows 3 and 4, so this exchanges player 13 with player 21
  // across the border between the groups.
  std::swap(rows[2].player, rows[3].player);
  store_grid_rows(rows, rr);
  std::vector<GroupRecord> want = groups;
  want[0].slots[2].player = 21;
  want[1].slots[0].player = 13;
  for (size_t g = 0; g < 2; ++g)
    EXPECT_EQ(group_record_decode(
                  ConstBytes(rr.main).subspan(g * kGroupRecordSize).first<kGroupRecordSize>()),
              want[g])
        << g;
}

TEST(DrawGridRows, EachKindShowsItsTreeOrGroups) {
  // A main section of four lines and a section of two fed by its losers.
  std::vector<DrawNode> nodes(10);
  for (int i = 3; i < 7; ++i) nodes[size_t(i)] = placed(static_cast<int16_t>(i));
  nodes[8] = placed(loser_placeholder(4));
  nodes[9] = placed(loser_placeholder(5));
  // Compass and KEL: the main section alone.
  for (const int kind : {4, 6})
    EXPECT_EQ(sources(draw_grid_rows(event_of(kind, 4), draw_of(kind, nodes))),
              (std::vector<int>{3, 4, 5, 6}))
        << kind;
  // TA and Masters: the whole tree.
  std::vector<DrawNode> masters(15);
  masters[1] = placed(1, 1);
  for (int i = 11; i < 15; ++i) masters[size_t(i)] = placed(static_cast<int16_t>(i));
  for (const int kind : {1, 3})
    EXPECT_EQ(sources(draw_grid_rows(event_of(kind, 8), draw_of(kind, masters))),
              (std::vector<int>{1, 11, 12, 13, 14}))
        << kind;
}

TEST(DrawGridRows, KindsWithoutRowsGiveNone) {
  DrawData d = draw_of(2, std::vector<DrawNode>(1, placed(1)));
  EXPECT_TRUE(draw_grid_rows(event_of(2, 1), d).empty());
  d.draw_kind = 9;
  EXPECT_TRUE(draw_grid_rows(event_of(9, 1), d).empty());
  // A draw area of another kind than its event's.
  d.draw_kind = 1;
  // The same draw area gives no rows for an event of kind 5 and one row for an event of kind 1, so
  // it is the mismatch of kinds that empties the grid, not the data.
  EXPECT_TRUE(draw_grid_rows(event_of(5, 1), d).empty());
  EXPECT_EQ(draw_grid_rows(event_of(1, 1), d).size(), 1u);
  // A section draw without a draw size has no main section to show.
  d.draw_kind = 4;
  EXPECT_TRUE(draw_grid_rows(event_of(4, 0), d).empty());
  // Fewer bytes than the count says: only whole records are read.
  d.draw_kind = 5;
  d.main_count = 2;
  // The count promises two groups but the bytes hold one and ten bytes more. The two rows expected
  // below are the two players of group 1.
  d.main.assign(kGroupRecordSize + 10, 0);
  group_record_encode(group(1, {11, 12}), Bytes(d.main).first<kGroupRecordSize>());
  EXPECT_EQ(draw_grid_rows(event_of(5, 2), d).size(), 2u);
}

// ---------------------------------------------------------------- sessions

constexpr int kTaItem = 0, kMastersItem = 1, kCompassItem = 2, kRrobinItem = 3, kKelItem = 4,
              kEditItem = 8;

// Reads a whole file relative to the working directory. A file that can't be opened gives an empty
// vector, so callers check the size before they index into it.
std::vector<uint8_t> file_bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class EditDrawSession : public test::SessionTest {
 protected:
  // The host keeps a pointer to keys, a member of this class. Members are built before this body
  // runs and destroyed after the destructor's body, so keys is alive at both calls.
  EditDrawSession() { set_host(Host{&keys, &clock, &random}); }
  ~EditDrawSession() override { reset_program_state(); }

  // Inside the session: tournament 1 current with event 1 of `entries`
  // singles players PLAYERA, PLAYERB ...; with seeds the first two entries
  // are seeded.
  void make_event(int entries, bool seeds) {
    // This must run from a keys.then callback. A failed ASSERT here returns from this function
    // only; the keys already queued are still played.
    keys.events.clear();  // the start-up's message
    TournamentRecord t;
    t.number = 1;
    std::strcpy(t.title, "Club Championships");
    // The order matters: the tournament is added and made current before its venues and events are
    // opened, and the event must exist before entries are added to it.
    ASSERT_EQ(tourn_add(t), 1);
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_TRUE(venue_open(1));
    ASSERT_TRUE(event_load_all());
    EventRecord e;
    e.number = 1;
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::strcpy(e.name1, "Open Singles");
    ASSERT_TRUE(event_add(e));
    for (int i = 0; i < entries; ++i) {
      PlayerRecord p;
      // Player i+1 gets the letter 'A' + i, so a test can turn a stored number back into a name:
      // player 3 is PLAYERC. This holds for up to 26 entries.
      std::snprintf(p.sname, sizeof p.sname, "PLAYER%c", 'A' + i);
      std::strcpy(p.gname, "Sam");
      std::strcpy(p.state, "NSW");
      std::memcpy(p.sex, "M", 1);
      ASSERT_EQ(player_add(p), i + 1);
      ASSERT_EQ(event_add_entry(1, i + 1, 0), AppError::kOk);
    }
    if (!seeds) return;
    // The record is read again because entries have been added since e was filled in; saving e
    // itself would write back old values.
    EventRecord ev = event();
    DrawData d;
    ASSERT_TRUE(event_load_draw(ev, d));
    // Before the draw is made the area holds entries of six bytes with the seed at offset 4, so
    // the second entry's seed is at 6 + 4. The event's own count of seeds has to agree and is
    // saved with them.
    put_i16le(d.main, 4, 1);
    put_i16le(d.main, 6 + 4, 2);
    ev.seeds = 2;
    ASSERT_TRUE(event_save_draw(ev, d));
  }

  static EventRecord event() {
    EventRecord e;
    e.number = 1;
    EXPECT_TRUE(event_get(e));
    return e;
  }

  void open_draw_screen() { keys.key(key::Right).key(key::Down).key(key::Enter); }
  // Home comes first so that the index counts from the top of the menu, wherever the bar was left
  // by the item chosen before.
  void item(int index) {
    keys.key(key::Home);
    for (int i = 0; i < index; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  void leave_and_quit() { keys.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }
  // Requires that exactly this one message has appeared since the events were last cleared, then
  // clears them for the next check. The text is captured by value because the callback runs long
  // after this call has returned.
  void expect_message(const std::string& text) {
    keys.then([this, text] {
      EXPECT_EQ(keys.events, std::vector<std::string>{text});
      keys.events.clear();
    });
  }

  // The name on grid row r (0 = the first row shown).
  static std::string name_on(int r) {
    // Grid rows start at screen row 9 and the name at column 22. The name is cut at its first
    // blank, or kept whole if the 12 columns have none.
    std::string s = test::text_at(22, 9 + r, 12);
    return s.substr(0, s.find(' '));
  }
  static int16_t player_at(const std::vector<uint8_t>& file, size_t record, size_t size,
                           size_t off) {
    // An event file has 256 bytes of header and then records of equal size. Node 8 of a knockout,
    // for example, starts at 256 + 8 * 32 = 512.
    return get_i16le(file, 256 + record * size + off);
  }

  test::RecordingTerminal keys{clock};
};

TEST_F(EditDrawSession, AKnockoutEntryIsMovedSavedAndAbandonChangesNoByte) {
  // The callbacks hold this by reference, which works because run_kv is called before the test
  // returns.
  std::vector<uint8_t> drawn;
  keys.then([this] { make_event(8, true); });
  open_draw_screen();
  keys.type("1").key(key::Enter);
  item(kTaItem);
  keys.then([&] { drawn = file_bytes("T01/E01.DTA"); });
  item(kEditItem);
  // Eight lines, no byes: rows 1 to 8 are the lines, the seeds on 1 and 8.
  keys.then([&] {
    EXPECT_EQ(test::text_at(14, 17, 35), "< Line   1 of   8  F1 for Details >");
    EXPECT_EQ(test::text_at(14, 9, 16), "S 1 NSW PLAYERA ");
    EXPECT_EQ(test::text_at(14, 16, 16), "S 2 NSW PLAYERB ");
    for (int r = 0; r < 8; ++r) {
      // The lines of an eight-line draw are nodes 7 to 14, so row r shows node 7 + r. The expected
      // names come from the file, so the test doesn't depend on how the draw fell.
      const int16_t p = player_at(drawn, size_t(7 + r), 32, 0);
      EXPECT_EQ(name_on(r), std::string("PLAYER") + char('A' + p - 1)) << r;
    }
  });
  keys.key(key::Enter);
  expect_message("Can't move seeds");
  // Line 2 carried to line 5 and exchanged; the displaced entry put down on line 2.
  keys.key(key::Down).key(key::Enter).key(key::Down).key(key::Down).key(key::Down);
  keys.key(key::Enter).key(key::Esc).then([] {
    // Row 10 is the second grid row. Its colour shows that Esc, pressed with the displaced entry
    // in hand, took the bar back to where the carrying began.
    EXPECT_EQ(attr_at(14, 10), palette().browse);  // back on line 2
  });
  keys.key(key::Esc).then(
      [] { EXPECT_NE(test::row_text(13).find("Save or Abandon (S/A) ?"), std::string::npos); });
  keys.type("s").then([&] {
    const std::vector<uint8_t> saved = file_bytes("T01/E01.DTA");
    ASSERT_EQ(saved.size(), drawn.size());
    // The status byte is at offset 16 + 4 of the header. A saved change by hand adds its own bit
    // and keeps the drawn one.
    EXPECT_EQ(saved[16 + 4], kStatusDrawn | kStatusHandEdited);
    EXPECT_EQ(player_at(saved, 8, 32, 0), player_at(drawn, 11, 32, 0));
    EXPECT_EQ(player_at(saved, 11, 32, 0), player_at(drawn, 8, 32, 0));
    // Nothing else in the draw moved.
    for (size_t i = 256; i < saved.size(); ++i) {
      const size_t node = (i - 256) / 32;
      if ((node == 8 || node == 11) && (i - 256) % 32 < 2) continue;
      EXPECT_EQ(saved[i], drawn[i]) << "node " << node << " byte " << (i - 256) % 32;
    }
    // The saved file becomes the baseline for the two edits that follow, which must both leave it
    // as it is.
    drawn = saved;
  });
  // Changed and abandoned: the file is as it was, byte for byte.
  item(kEditItem);
  keys.key(key::Down).key(key::Enter).key(key::Down).key(key::Enter).key(key::Esc);
  keys.key(key::Esc).type("a").then([&] {
    EXPECT_EQ(file_bytes("T01/E01.DTA"), drawn);
    keys.events.clear();
  });
  // Nothing changed: no question, nothing written.
  item(kEditItem);
  // The entry is picked up and put down on its own line. That counts as no change, so one more Esc
  // closes the editor without the question about saving.
  keys.key(key::Down).key(key::Enter).key(key::Enter).key(key::Esc).then([&] {
    EXPECT_TRUE(keys.events.empty());
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(file_bytes("T01/E01.DTA"), drawn);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(EditDrawSession, AnEntryWithAResultStaysInItsPlace) {
  keys.then([this] { make_event(8, true); });
  open_draw_screen();
  keys.type("1").key(key::Enter);
  item(kTaItem);
  // The first match of the draw (lines 1 and 2, node 3: match 7) played:
  // line 1 won, stored as the results screen stores it.
  keys.then([] {
    // The result is stored from inside the callback, after the draw exists and before the editor
    // is opened, so the editor finds it when it builds its rows.
    EventRecord ev = event();
    DrawData d;
    ASSERT_TRUE(event_load_draw(ev, d));
    const ResultWrite w = store_result(ev, d, MatchKey{false, 7}, 0, MatchResult{6, 4, 6, 3});
    ASSERT_EQ(w.answer, ResultAnswer::kStored);
    ASSERT_TRUE(w.written);
  });
  item(kEditItem);
  keys.key(key::Down).key(key::Enter);
  expect_message("Results already exists");
  // Nor can another entry be exchanged with it.
  keys.key(key::Down).key(key::Enter).key(key::Up).key(key::Enter);
  expect_message("Results already exists");
  keys.key(key::Esc).key(key::Esc).then([] { EXPECT_EQ(event().status & kStatusHandEdited, 0); });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(EditDrawSession, ARoundRobinPlayerMovesToAnotherGroup) {
  std::vector<uint8_t> drawn;
  keys.then([this] { make_event(8, false); });
  open_draw_screen();
  keys.type("1").key(key::Enter);
  item(kRrobinItem);
  keys.type("2").key(key::Enter);  // two groups of four
  keys.then([&] {
    drawn = file_bytes("T01/E01.DTA");
    // The size confirms that the answer 2 gave two group records; the offsets used below depend on
    // it.
    ASSERT_EQ(drawn.size(), 256u + 2 * kGroupRecordSize);
  });
  item(kEditItem);
  keys.then([&] {
    EXPECT_EQ(test::text_at(14, 17, 35), "< Line   1 of   8  F1 for Details >");
    const std::string figures[] = {cp(U" 1 ─┐ G  1"), cp(U" 2 ─┤     "), cp(U" 3 ─┤     "),
                                   cp(U" 4 ─┘     "), cp(U" 1 ─┐ G  2"), cp(U" 2 ─┤     "),
                                   cp(U" 3 ─┤     "), cp(U" 4 ─┘     ")};
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(test::text_at(54, 9 + r, 10), figures[r]) << r;
      // Slots start at offset 10 of a group record and take six bytes each. Row 5 is thus record
      // 1, slot index 1, at offset 10 + 6 = 16.
      const int16_t p = player_at(drawn, size_t(r / 4), kGroupRecordSize, 10 + 6 * size_t(r % 4));
      EXPECT_EQ(name_on(r), std::string("PLAYER") + char('A' + p - 1)) << r;
    }
  });
  // The second player of group 1 exchanged with the last of group 2.
  keys.key(key::Down).key(key::Enter).key(key::End).key(key::Enter).key(key::Esc);
  // The answer is a capital here and a small letter in the knockout test, so between them both
  // forms are tried.
  keys.key(key::Esc).type("S").then([&] {
    const std::vector<uint8_t> saved = file_bytes("T01/E01.DTA");
    ASSERT_EQ(saved.size(), drawn.size());
    const size_t a = 256 + 10 + 6;                         // group 1, slot 2
    const size_t b = 256 + kGroupRecordSize + 10 + 6 * 3;  // group 2, slot 4
    EXPECT_EQ(get_i16le(saved, a), get_i16le(drawn, b));
    EXPECT_EQ(get_i16le(saved, b), get_i16le(drawn, a));
    EXPECT_EQ(saved[16 + 4], kStatusDrawn | kStatusHandEdited);
    for (size_t i = 256; i < saved.size(); ++i) {
      // Each player number takes two bytes, so four bytes in all are left out and every other byte
      // after the header must match, matches included.
      if (i == a || i == a + 1 || i == b || i == b + 1) continue;
      EXPECT_EQ(saved[i], drawn[i]) << i;
    }
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

// The knockout nodes of a stored event file that differ between two of its
// versions of one size.
std::vector<size_t> changed_nodes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Only whole nodes are compared. The length of a sets the limit, so b must be at least as long;
  // the caller checks that the sizes are equal first.
  std::vector<size_t> out;
  for (size_t n = 0; 256 + (n + 1) * 32 <= a.size(); ++n)
    if (!std::equal(a.begin() + 256 + n * 32, a.begin() + 256 + (n + 1) * 32,
                    b.begin() + 256 + n * 32))
      out.push_back(n);
  return out;
}

TEST_F(EditDrawSession, MastersCompassAndKelDrawsChangeInTheirFirstTree) {
  struct Kind {
    int event;
    int entries;
    int item;
    const char* answer;  // to the engine's or the menu's question
    int rows;
    size_t first_tree;  // nodes of the tree the editor shows
  };
  // The size of the first tree is twice its lines less one: 33 entries need 64 lines and so 127
  // nodes, while 8 or 6 entries need 8 lines and so 15 nodes.
  const Kind kinds[] = {
      {1, 33, kMastersItem, "y", 33, 127},  // no seeds: the question about them
      {2, 8, kCompassItem, "", 8, 15},      // eight lines, then seven more sections
      {3, 6, kKelItem, "\r", 6, 15},        // no limit on the sections
  };
  keys.then([&] {
    keys.events.clear();
    TournamentRecord t;
    t.number = 1;
    std::strcpy(t.title, "Club Championships");
    ASSERT_EQ(tourn_add(t), 1);
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_TRUE(venue_open(1));
    ASSERT_TRUE(event_load_all());
    // All three events are made in one callback before any is drawn. Player numbers run on from
    // one event to the next, so the number returned by player_add is used instead of one worked
    // out from i.
    for (const Kind& k : kinds) {
      EventRecord e;
      e.number = static_cast<int16_t>(k.event);
      std::memcpy(e.type, "S", 1);
      std::memcpy(e.sex, "M", 1);
      std::snprintf(e.name1, sizeof e.name1, "Singles %d", k.event);
      ASSERT_TRUE(event_add(e));
      for (int i = 0; i < k.entries; ++i) {
        PlayerRecord p;
        std::snprintf(p.sname, sizeof p.sname, "E%dPLAYER%02d", k.event, i);
        std::strcpy(p.gname, "Sam");
        std::memcpy(p.sex, "M", 1);
        const int number = player_add(p);
        ASSERT_GT(number, 0);
        ASSERT_EQ(event_add_entry(k.event, number, 0), AppError::kOk);
      }
    }
  });
  open_draw_screen();
  for (const Kind& k : kinds) {
    // The loop only queues keys, and the callbacks run later in run_kv when this pass is long
    // over. They therefore share ownership of the bytes and copy k and the file name. The file
    // name has room for event numbers of one digit.
    auto drawn = std::make_shared<std::vector<uint8_t>>();
    const std::string file = "T01/E0" + std::to_string(k.event) + ".DTA";
    keys.type(std::to_string(k.event)).key(key::Enter);
    item(k.item);
    keys.type(k.answer).then([k, drawn, file] {
      EventRecord e;
      e.number = static_cast<int16_t>(k.event);
      ASSERT_TRUE(event_get(e));
      EXPECT_NE(e.status & kStatusDrawn, 0) << k.event;
      *drawn = file_bytes(file.c_str());
    });
    item(kEditItem);
    keys.then([k] {
      char footer[40];
      std::snprintf(footer, sizeof footer, "of %3d  F1 for Details >", k.rows);
      EXPECT_NE(test::screen_dump().find(footer), std::string::npos) << k.event;
    });
    // The first two rows exchanged and saved: two nodes of the first tree
    // trade their players, nothing else in the draw changes.
    keys.key(key::Enter).key(key::Down).key(key::Enter).key(key::Esc).key(key::Esc).type("s");
    keys.then([k, drawn, file] {
      const std::vector<uint8_t> saved = file_bytes(file.c_str());
      ASSERT_EQ(saved.size(), drawn->size());
      EXPECT_EQ(saved[16 + 4] & kStatusHandEdited, kStatusHandEdited);
      // Byes can lift an entry to a later round, so the nodes behind the first two rows aren't
      // known beforehand. They are found by comparing the files, and must be exactly two, both
      // inside the first tree.
      const std::vector<size_t> nodes = changed_nodes(*drawn, saved);
      ASSERT_EQ(nodes.size(), 2u) << k.event;
      for (const size_t n : nodes) {
        EXPECT_LT(n, k.first_tree) << k.event;
        // Everything from offset 2 on must be unchanged in both nodes; the player number in the
        // first two bytes is checked crosswise below.
        for (size_t off = 2; off < 32; ++off)
          EXPECT_EQ(saved[256 + n * 32 + off], (*drawn)[256 + n * 32 + off]) << n << " " << off;
      }
      EXPECT_EQ(player_at(saved, nodes[0], 32, 0), player_at(*drawn, nodes[1], 32, 0));
      EXPECT_EQ(player_at(saved, nodes[1], 32, 0), player_at(*drawn, nodes[0], 32, 0));
    });
    // Leaves this event so that the next pass can type another event number. After the last pass
    // it is the first of the two Escs that lead back to the main menu.
    keys.key(key::Esc);
  }
  keys.key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
}

}  // namespace
}  // namespace kv
