/*
 * Tests the Draw Events screen, first through the functions under it and then through whole runs
 * of the program. The pure tests hand encoded entries, draw nodes and group records to the list
 * building and venue counting functions. In the session tests the body only queues keys and
 * checks; nothing happens until run_kv plays the queue, so the lambdas given to then() run inside
 * the program, between two keys. The first of them usually makes the tournament and its events.
 * Later ones compare the screen with the event records, the tournament totals and the venue
 * counts, which have to change together when a draw is made or taken out.
 */
#include "draw/draw_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/bytes.h"
#include "data/data_files.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/group_record.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/section_list.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "support/draws.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

// ---------------------------------------------------------------- pure parts

std::vector<uint8_t> entry_bytes(const std::vector<EntryRecord>& entries) {
  // Entries lie back to back, 6 bytes each, so the third starts at byte 12.
  std::vector<uint8_t> b(entries.size() * kEntryRecordSize);
  for (size_t i = 0; i < entries.size(); ++i)
    encode_entry(entries[i], std::span<uint8_t>(b).subspan(i * kEntryRecordSize).first<6>());
  return b;
}

// Also used for an absent FIC: an empty list gives an empty vector. A refused encoding fails the
// test but still returns the buffer.
std::vector<uint8_t> node_bytes(const std::vector<DrawNode>& nodes) {
  std::vector<uint8_t> b(nodes.size() * kDrawNodeSize);
  EXPECT_TRUE(draw_nodes_encode(nodes, b));
  return b;
}

DrawNode placed(int16_t player, uint8_t seed = 0) {
  DrawNode n;
  n.player = player;
  n.seed = seed;
  // This mark, together with a real player number, is what makes build_entry_list take the node as
  // an entry.
  n.state = kNodeEntryPlaced;
  return n;
}

// A winner makes the match a played one; without it the match counts as waiting.
DrawNode match_node(int16_t number, int16_t venue, int16_t winner = 0) {
  DrawNode n;
  n.match = number;
  n.venue = venue;
  n.player = winner;
  if (winner != 0) n.state = kNodeWon;
  return n;
}

// A round robin group record: its players and the venue and winner slot of
// each of its matches.
struct GroupMatch {
  int16_t venue;
  // 0 while the match is unplayed.
  uint8_t winner;
};
// Players start at byte 10 in steps of 6 and matches at byte 58 in steps of 26. That leaves room
// for 8 players, 10 + 48 = 58, and for the 8 * 7 / 2 = 28 matches between them, 58 + 728 = 786.
// The record has the same size however few are filled in.
std::vector<uint8_t> group_bytes(const std::vector<EntryRecord>& players,
                                 const std::vector<GroupMatch>& matches) {
  std::vector<uint8_t> g(786, 0);
  put_i16le(g, 4, static_cast<int16_t>(players.size()));
  put_i16le(g, 6, static_cast<int16_t>(matches.size()));
  for (size_t k = 0; k < players.size(); ++k) {
    put_i16le(g, 10 + 6 * k, players[k].player);
    put_i16le(g, 12 + 6 * k, players[k].partner);
    put_i16le(g, 14 + 6 * k, players[k].seed);
  }
  for (size_t m = 0; m < matches.size(); ++m) {
    // Within a match the winner is byte 3 and the venue is the two bytes from 6 on.
    g[58 + 26 * m + 3] = matches[m].winner;
    put_i16le(g, 58 + 26 * m + 6, matches[m].venue);
  }
  return g;
}

// Fills in the draw kind and the entry count; the status stays as a new record has it, and the
// tests that need one set it.
EventRecord event_of(int kind, int entries) {
  EventRecord e;
  e.number = 1;
  e.draw_kind = static_cast<uint8_t>(kind);
  e.entries = static_cast<uint16_t>(entries);
  return e;
}

DrawData data_of(int kind, std::vector<uint8_t> main, int count) {
  DrawData d;
  d.main = std::move(main);
  d.main_count = count;
  d.draw_kind = kind;
  return d;
}

TEST(EntryListBuild, TakesEntriesGroupPlayersOrPlacedNodes) {
  const std::vector<EntryRecord> three = {{4, 0, 0}, {9, 0, 2}, {7, 0, 1}};
  // Placed entries, a loser's place, a played match holding its winner (not
  // placed by the draw) and an empty node: only the placed ones count.
  DrawNode loser_place = placed(static_cast<int16_t>(0x8000 + 3));
  const std::vector<DrawNode> tree = {match_node(1, 0, 9), placed(9, 2), loser_place,
                                      placed(4),           DrawNode{},   placed(7, 1)};
  // The three entries are spread over two groups; the list has to run on from the first record
  // into the second.
  std::vector<uint8_t> groups = group_bytes({{4, 0, 0}, {9, 0, 2}}, {});
  const std::vector<uint8_t> second = group_bytes({{7, 0, 1}}, {});
  groups.insert(groups.end(), second.begin(), second.end());

  struct Case {
    const char* name;
    EventRecord event;
    DrawData draw;
    std::vector<EntryRecord> want;
  };
  const Case cases[] = {
      {"undrawn", event_of(0, 3), data_of(0, entry_bytes(three), 3), three},
      {"knockout",
       event_of(1, 3),
       data_of(1, node_bytes(tree), 6),
       {{9, 0, 2}, {4, 0, 0}, {7, 0, 1}}},
      {"round robin", event_of(5, 3), data_of(5, groups, 2), three},
  };
  for (const Case& c : cases) {
    const EntryListBuild b = build_entry_list(c.event, c.draw);
    EXPECT_TRUE(b.ok) << c.name;
    EXPECT_EQ(b.list, c.want) << c.name;
    // The list has one place more than the event has entries. With 3 entries and 3 found, one
    // place is left, which is the sign of a right count.
    EXPECT_EQ(b.places_left, 1) << c.name;
    EXPECT_EQ(b.unexamined, 0) << c.name;
  }
}

TEST(EntryListBuild, ReportsWhatIsLeftWhenTheCountsDisagree) {
  const std::vector<EntryRecord> six = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                        {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  struct Case {
    // The places are entries + 1. For 4 entries and 6 records, 5 places are filled and one record
    // is not examined; for 6 entries and 4 records, 7 - 4 = 3 places are left.
    int entries;
    int stored;
    int places_left;
    int unexamined;
  };
  const Case cases[] = {
      {4, 6, 0, 1},  // five copied into the five places, one record never read
      {5, 6, 0, 0},  // every record fits, one too many
      {6, 4, 3, 0},  // two entries missing
  };
  for (const Case& c : cases) {
    const std::vector<EntryRecord> stored(six.begin(), six.begin() + c.stored);
    const EntryListBuild b =
        build_entry_list(event_of(0, c.entries), data_of(0, entry_bytes(stored), c.stored));
    // One place left and nothing unexamined is the good result; these cases each miss it in a
    // different way. The menu shows the same two numbers in its "Bad list build" message.
    EXPECT_FALSE(b.ok) << c.entries << "/" << c.stored;
    EXPECT_EQ(b.places_left, c.places_left) << c.entries << "/" << c.stored;
    EXPECT_EQ(b.unexamined, c.unexamined) << c.entries << "/" << c.stored;
  }
}

TEST(VenueMatchCounts, CountsAllocatedMatchesAndTheUnplayedOnes) {
  // Knockout: match 1 unplayed at venue 2, match 2 won at venue 2, match 3
  // without a venue; the FIC's match at venue 40 and one at a bad venue.
  DrawData ko = data_of(
      1, node_bytes({match_node(1, 2), match_node(2, 2, 5), match_node(3, 0), placed(5)}), 4);
  // The FIC is counted along with the main draw. Its second match names venue 41, one past the
  // last slot, and must not be counted anywhere.
  ko.fic = node_bytes({match_node(1, 40), match_node(2, 41)});
  ko.fic_count = 2;
  const VenueMatchCounts k = count_venue_matches(event_of(1, 2), ko);
  EXPECT_EQ(k.matches[2], 2);
  EXPECT_EQ(k.unplayed[2], 1);
  EXPECT_EQ(k.matches[40], 1);
  EXPECT_EQ(k.unplayed[40], 1);
  // Venue 0 means that no venue is allocated, so match 3 is left out.
  EXPECT_EQ(k.matches[0], 0);

  // Round robin: a match is played once it has a winner.
  std::vector<uint8_t> groups =
      group_bytes({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{7, 0}, {7, 2}, {3, 0}});
  const std::vector<uint8_t> second = group_bytes({{4, 0, 0}, {5, 0, 0}}, {{7, 1}});
  groups.insert(groups.end(), second.begin(), second.end());
  const VenueMatchCounts r = count_venue_matches(event_of(5, 5), data_of(5, groups, 2));
  // Venue 7 has two matches in the first group and one in the second. Two of the three have a
  // winner, which leaves one unplayed.
  EXPECT_EQ(r.matches[7], 3);
  EXPECT_EQ(r.unplayed[7], 1);
  EXPECT_EQ(r.matches[3], 1);
  EXPECT_EQ(r.unplayed[3], 1);
}

TEST(DrawMenuEventList, ListsDrawableEventsAndOnEnterOnlyUndrawnOnes) {
  struct Case {
    int entries;
    uint8_t status;
    int which;
    int drawable;
    int undrawn;
  };
  const Case cases[] = {
      {2, 0, 0, 1, 1},
      {1, 0, 0, 0, 0},
      {5, kStatusDrawn, 0, 1, 0},
      {20, kStatusDrawn | kStatusFic, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EventRecord e = event_of(0, c.entries);
    e.status = c.status;
    // The list functions return an int of which only zero or not zero matters here.
    EXPECT_EQ(list_drawable_event(e, c.which) != 0, c.drawable != 0) << c.entries;
    EXPECT_EQ(list_undrawn_event(e, c.which) != 0, c.undrawn != 0) << c.entries;
  }
}

// ---------------------------------------------------------------- sessions

// Records, at every beep, the text of the row where messages and questions
// stand, so timed messages can be checked after they have gone.
class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  // A check left in the script never ran: the program stopped before it.
  ~RecordingTerminal() override {
    EXPECT_EQ(pending_checks(), 0) << "screen checks in the key script never ran";
  }
  void bell() override {
    HeadlessTerminal::bell();
    // Row 13 is also a row of the draw menu, so it is read only while a window is open; otherwise
    // a menu line would be recorded as a message.
    if (window_depth() > 0) rows.push_back(test::row_text(13));
  }
  // Grows until a test clears it. A check that a message did or did not appear in one step needs a
  // clear just before that step.
  std::vector<std::string> rows;
};

// The number of Down keys from the first menu item, which stands on row 10. Item i is therefore on
// row 10 + i: kUndraw is on row 17.
constexpr int kTa = 0, kMasters = 1, kCompass = 2, kRrobin = 3, kKel = 4, kAddFic = 5,
              kDeleteFic = 6, kUndraw = 7, kEditDraw = 8;

class DrawMenuTest : public test::SessionTest {
 protected:
  DrawMenuTest() {
    // The clock and the random source come from the base class; keys becomes the terminal, so that
    // its bell() sees the messages.
    set_host(Host{&keys, &clock, &random});
    reset_program_state();
  }
  ~DrawMenuTest() override { reset_program_state(); }

  // Called inside the session: the data files open (made here when start-up
  // has not), tournament 1 current as the tournament screen leaves it.
  static void open_tournament() {
    if (!tourn_is_open()) {
      ASSERT_TRUE(data_files_create());
      ASSERT_TRUE(data_files_open());
    }
    TournamentRecord r;
    r.number = 1;
    std::strcpy(r.title, "Club Championships");
    ASSERT_EQ(tourn_add(r), 1);
    // The tournament has to be current before its venue file and its events are opened.
    ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
    ASSERT_TRUE(venue_open(1));
    ASSERT_TRUE(event_load_all());
  }

  // Event n of singles players; seeds[i] is the seed typed for entry i.
  void add_event(int n, int entries, const std::vector<int16_t>& seeds = {}) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::memcpy(e.type, "S", 1);
    std::memcpy(e.sex, "M", 1);
    std::snprintf(e.name1, sizeof e.name1, "Open Singles %d", n);
    std::strcpy(e.name2, "Second line");
    ASSERT_TRUE(event_add(e));
    for (int i = 0; i < entries; ++i) {
      PlayerRecord p;
      // The letters keep the surnames apart: the first entry of event 1 is PlayerBAA, its 28th
      // PlayerBBB.
      std::snprintf(p.sname, sizeof p.sname, "Player%c%c%c", 'A' + n, 'A' + i / 26, 'A' + i % 26);
      std::strcpy(p.gname, "Sam");
      std::memcpy(p.sex, "M", 1);
      const int number = player_add(p);
      ASSERT_GT(number, 0);
      ASSERT_EQ(event_add_entry(n, number, 0), AppError::kOk);
    }
    if (seeds.empty()) return;
    EventRecord ev = event(n);
    DrawData d;
    ASSERT_TRUE(event_load_draw(ev, d));
    // The seed is written straight into bytes 4 and 5 of each stored entry, past any check on
    // entry, so a test can store gaps and duplicates.
    for (size_t i = 0; i < seeds.size(); ++i) put_i16le(d.main, 6 * i + 4, seeds[i]);
    // The event record keeps its own count of seeds, which must match the entries changed above.
    ev.seeds = static_cast<int16_t>(
        std::count_if(seeds.begin(), seeds.end(), [](int16_t s) { return s != 0; }));
    ASSERT_TRUE(event_save_draw(ev, d));
  }

  static EventRecord event(int n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(e)) << "event " << n;
    return e;
  }

  static DrawData stored(int n) {
    DrawData d;
    EXPECT_TRUE(event_load_draw(event(n), d)) << "event " << n;
    return d;
  }

  static std::vector<EntryRecord> stored_entries(int n) {
    const DrawData d = stored(n);
    std::vector<EntryRecord> list;
    for (int i = 0; i < d.main_count; ++i)
      list.push_back(decode_entry(ConstBytes(d.main).subspan(6 * size_t(i)).first<6>()));
    // Undrawing may give the entries back in another order, so they are compared by player number.
    std::sort(list.begin(), list.end(),
              [](const EntryRecord& a, const EntryRecord& b) { return a.player < b.player; });
    return list;
  }

  static std::vector<DrawNode> stored_nodes(int n) {
    const DrawData d = stored(n);
    std::vector<DrawNode> nodes(size_t(d.main_count));
    EXPECT_TRUE(draw_nodes_decode(d.main, nodes));
    return nodes;
  }

  // Writes the draw as given. The counters in ev and the totals of the tournament are not worked
  // out from the nodes; the caller sets them to match.
  static void store_nodes(const EventRecord& ev, const std::vector<DrawNode>& nodes,
                          const std::vector<DrawNode>& fic = {}) {
    DrawData d;
    d.main = node_bytes(nodes);
    d.main_count = static_cast<int>(nodes.size());
    d.draw_kind = ev.draw_kind;
    d.fic = node_bytes(fic);
    d.fic_count = static_cast<int>(fic.size());
    d.fic_kind = fic.empty() ? 0 : 2;
    ASSERT_TRUE(event_save_draw(ev, d));
  }

  // The counts are set by hand, so they must agree with the matches a test has put at this venue,
  // or giving them back would not come out even.
  static void add_venue(int n, uint16_t matches, uint16_t remaining) {
    VenueRecord v;
    v.number = static_cast<int16_t>(n);
    std::snprintf(v.name, sizeof v.name, "Courts %d", n);
    v.matches = matches;
    v.remaining = remaining;
    ASSERT_EQ(venue_add(v), n);
  }

  static VenueRecord venue(int n) {
    VenueRecord v;
    v.number = static_cast<int16_t>(n);
    EXPECT_EQ(venue_get(v), n);
    return v;
  }

  // Key scripts.
  void open_draw_screen() { keys.key(key::Right).key(key::Down).key(key::Enter); }
  void choose(int n) { keys.type(std::to_string(n)).key(key::Enter); }
  void item(int index) {
    // Home first, so the number of Downs does not depend on where the bar was left.
    keys.key(key::Home);
    for (int i = 0; i < index; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  // Chooses the event, draws it TA and goes back to the event field.
  void ta_draw(int n) {
    choose(n);
    item(kTa);
    keys.key(key::Esc);
  }
  // From the menu the first Esc goes back to the event field and the second to the main menu,
  // where End and Enter quit. It is also used from the event field.
  void leave_and_quit() { keys.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }

  bool saw(const std::string& text) const {
    return std::any_of(keys.rows.begin(), keys.rows.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  }
  // Reads one number of the status column without its leading blanks; a blank field gives an empty
  // string. Row 10 is the draw size, 12 the entries, 13 the seeds, 14 the matches, and 15 and 16
  // the size and matches of the FIC.
  static std::string status(int row) {
    std::string s = test::text_at(42, row, 5);
    // find_first_not_of gives npos for a field of blanks, and then the whole string is erased.
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
  }
  static bool bar_on(int col, int row) { return attr_at(col, row) == settings().csrbar; }

  RecordingTerminal keys{clock};
};

TEST_F(DrawMenuTest, TaDrawAndUndrawKeepTheTotalsInStep) {
  // Filled when the script runs, not here; it is declared in the test body so that the later
  // lambda can still read it.
  std::vector<EntryRecord> before;
  keys.then([&] {
    open_tournament();
    add_event(1, 5, {3, 0, 7, 0, 0});  // typed seeds 3 and 7 become 1 and 2
    add_event(2, 3);
    before = stored_entries(1);
  });
  open_draw_screen();
  keys.then([] {
    EXPECT_EQ(test::text_at(6, 1, 11), "Draw Events");
    EXPECT_EQ(test::text_at(4, 5, 7), "Event #");
    EXPECT_EQ(test::text_at(15, 17, 16), "Undraw     Event");
    EXPECT_EQ(test::text_at(15, 19, 15), "View       Draw");
    EXPECT_EQ(char_at(13, 20), 200);  // the box's lower frame below it
    EXPECT_EQ(test::text_at(50, 10, 16), "Main Draw/Groups");
    EXPECT_TRUE(bar_on(13, 5));
  });
  ta_draw(2);  // 3 entries: a draw of 4 with one bye, 2 matches
  choose(1);
  keys.then([] {
    EXPECT_EQ(test::text_at(20, 5, 15), "Open Singles 1 ");
    EXPECT_EQ(test::text_at(20, 6, 11), "Second line");
    EXPECT_EQ(status(12), "5");
    EXPECT_EQ(status(13), "2");
    EXPECT_EQ(status(10), "");
    EXPECT_TRUE(bar_on(15, 10));
    // Event 2's two matches. Event 1 is chosen but not yet drawn and adds nothing.
    EXPECT_EQ(tourn_working().matches, 2);
  });
  item(kTa);
  keys.then([] {
    // 5 entries: a draw of 8, 3 byes, 4 matches.
    EXPECT_EQ(status(10), "8");
    EXPECT_EQ(status(11), "");
    EXPECT_EQ(status(12), "5");
    EXPECT_EQ(status(13), "2");
    EXPECT_EQ(status(14), "4");
    EXPECT_EQ(status(15), "");
    EXPECT_EQ(status(16), "");
    EXPECT_TRUE(bar_on(15, 10));  // the menu stays on the item
    // The 4 matches of this draw and the 2 of event 2.
    EXPECT_EQ(tourn_working().matches, 6);
    EXPECT_EQ(tourn_working().unplayed, 6);
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn);
    EXPECT_EQ(e.draw_kind, 1);
    // A draw of 8 is a tree of 2 * 8 - 1 = 15 nodes. main_size is the size of one record: 32 bytes
    // for a node here, 6 for an entry after the undraw.
    EXPECT_EQ(e.main_count, 15);
    EXPECT_EQ(e.main_size, 32);
    EXPECT_EQ(e.main_matches, 4);
    EXPECT_EQ(e.main_unplayed, 4);
  });
  item(kUndraw);
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Confirm UNDRAW Event (Y/N)"), std::string::npos); });
  keys.type("y");
  keys.then([&] {
    // No results were entered, so the first of the two possible questions is not asked.
    EXPECT_FALSE(saw("Results Exist!"));
    EXPECT_EQ(status(10), "");
    EXPECT_EQ(status(12), "5");
    EXPECT_EQ(status(13), "2");
    EXPECT_EQ(status(14), "");
    EXPECT_TRUE(bar_on(15, 17));
    EXPECT_EQ(tourn_working().matches, 2);
    EXPECT_EQ(tourn_working().unplayed, 2);
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.draw_kind, 0);
    EXPECT_EQ(e.draw_size, 0);
    EXPECT_EQ(e.main_count, 5);
    EXPECT_EQ(e.main_size, 6);
    EXPECT_EQ(e.main_matches, 0);
    EXPECT_EQ(e.main_unplayed, 0);
    EXPECT_EQ(e.entries, 5);
    EXPECT_EQ(e.seeds, 2);
    // The same entries, with the seeds the draw gave them.
    std::vector<EntryRecord> want = before;
    // The draw renumbered the typed seeds without gaps, 3 to 1 and 7 to 2, and the undraw does not
    // bring the typed ones back.
    for (EntryRecord& en : want) en.seed = en.seed == 3 ? 1 : en.seed == 7 ? 2 : 0;
    EXPECT_EQ(stored_entries(1), want);
  });
  keys.key(key::Esc).key(key::Esc);
  keys.then([] { EXPECT_EQ(test::text_at(8, 1, 10), "Main Menu "); });
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);

  // On disk: TOURN.DTA holds event 2's matches only, event 1 is its entry list again.
  std::ifstream in("TOURN.DTA", std::ios::binary);
  const std::vector<uint8_t> tourn(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(tourn.size(), 6160u);
  // Tournament 1 is the first record after the 16 byte header. Its match total and its unplayed
  // total must have reached the disk, not just the working copy.
  EXPECT_EQ(get_u16le(tourn, 16 + 78), 2);
  EXPECT_EQ(get_u16le(tourn, 16 + 80), 2);
  // An undrawn event is a header of 256 bytes and its entries: 256 + 30 = 286.
  EXPECT_EQ(std::filesystem::file_size("T01/E01.DTA"), 256u + 5 * 6);
}

TEST_F(DrawMenuTest, TheTooManySeedsWarningShowsWhole) {
  keys.then([&] {
    open_tournament();
    // 17 seeded entries (seed 16 typed twice) for the 16 places of a draw of 32.
    std::vector<int16_t> seeds(17, 16);
    // Fills 1 to 16 and stops before the last element, which keeps its 16.
    std::iota(seeds.begin(), seeds.end() - 1, int16_t{1});
    add_event(1, 17, seeds);
  });
  open_draw_screen();
  ta_draw(1);
  keys.then([] {
    // 17 seeds were typed; the stored count is brought down to the 16 the draw can take.
    EXPECT_EQ(event(1).seeds, 16);
    EXPECT_EQ(event(1).draw_size, 32);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_TRUE(saw("WARNING: Event has too many seeds, adjusting"));
}

TEST_F(DrawMenuTest, EventChoiceRefusesBadNumbersAndSmallEvents) {
  keys.then([&] {
    open_tournament();
    add_event(1, 2);
    add_event(3, 1);
  });
  open_draw_screen();
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"0", "Invalid event number (1 - 64)"},
      {"65", "Invalid event number (1 - 64)"},
      {"9", "No such Event"},
      {"3", "Event has less than 2 entries"},
  };
  for (const auto& c : cases) {
    keys.type(c.typed).key(key::Enter);
    // This runs long after the loop has ended, when run_kv plays the script. c still refers to an
    // element of cases, which lives until the end of the test.
    keys.then([&] {
      EXPECT_TRUE(saw(c.message)) << c.typed;
      // Cleared so that the next case cannot pass on the message of this one.
      keys.rows.clear();
      EXPECT_EQ(test::text_at(13, 5, 3), "   ") << c.typed;
      EXPECT_EQ(test::text_at(20, 5, 6), "      ") << c.typed;
      EXPECT_TRUE(bar_on(13, 5)) << c.typed;
    });
  }
  choose(1);  // exactly 2 entries is enough
  keys.then([] {
    EXPECT_EQ(test::text_at(13, 5, 3), "  1");
    EXPECT_TRUE(bar_on(15, 10));
  });
  keys.key(key::Esc);
  keys.then([] {
    // Leaving the menu clears the event.
    EXPECT_EQ(test::text_at(13, 5, 3), "   ");
    EXPECT_EQ(status(12), "");
    EXPECT_TRUE(bar_on(13, 5));
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(DrawMenuTest, ScreenRefusesToOpenWithoutATournament) {
  open_draw_screen();
  keys.then([&] {
    EXPECT_TRUE(saw("No Tournament selected"));
    EXPECT_EQ(test::text_at(8, 1, 10), "Main Menu ");
    // The main menu stays on the item that was chosen.
    EXPECT_TRUE(bar_on(42, 10));
  });
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(DrawMenuTest, OperationsAreRefusedWithTheirMessages) {
  keys.then([&] {
    open_tournament();
    add_event(1, 5);   // not drawn
    add_event(2, 5);   // drawn below
    add_event(3, 3);   // too small for KEL
    add_event(4, 65);  // too large for KEL
    add_event(5, 17);  // drawn below, a FIC added by hand
  });
  open_draw_screen();
  ta_draw(2);
  ta_draw(5);
  // Gives event 5 a FIC of a single empty node, just enough for Add FIC to be refused. It has no
  // matches, so the totals stay as they are.
  keys.then([] {
    EventRecord e = event(5);
    std::vector<DrawNode> nodes = stored_nodes(5);
    e.status |= kStatusFic;
    e.fic_count = 1;
    e.fic_size = 32;
    e.fic_draw_size = 1;
    e.fic_kind = 2;
    store_nodes(e, nodes, {DrawNode{}});
  });
  const struct {
    int event;
    int item;
    const char* message;
  } cases[] = {
      {2, kTa, "Event has been drawn"},
      {2, kMasters, "Event has been drawn"},
      {2, kCompass, "Event has been drawn"},
      {2, kRrobin, "Event has been drawn"},
      {2, kKel, "Event has been drawn"},
      {1, kAddFic, "Event has not been drawn"},
      {1, kDeleteFic, "Event has no FIC"},
      {1, kUndraw, "Event has not been drawn"},
      {1, kEditDraw, "Event has not been drawn"},
      {2, kAddFic, "Event too small for FIC"},
      {2, kDeleteFic, "Event has no FIC"},
      {5, kAddFic, "Event has FIC"},
      {3, kKel, "Too few entries"},
      {4, kKel, "Too may entries in event"},
  };
  for (const auto& c : cases) {
    choose(c.event);
    // Queued rather than called directly: a plain clear() here would run before the script and not
    // between its steps.
    keys.then([&] { keys.rows.clear(); });
    item(c.item);
    keys.then([&] {
      EXPECT_TRUE(saw(c.message)) << c.event << " item " << c.item;
      // After a refusal the bar is still on the item that was tried.
      EXPECT_TRUE(bar_on(15, 10 + c.item)) << c.event << " item " << c.item;
    });
    keys.key(key::Esc);
  }
  keys.then([] {
    EXPECT_EQ(event(1).status, 0);
    EXPECT_EQ(event(2).status, kStatusDrawn);
    // 4 matches for event 2's 5 entries and 16 for event 5's 17. None of the refused operations
    // has changed the total.
    EXPECT_EQ(tourn_working().matches, 4 + 16);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(DrawMenuTest, SectionAndGroupAnswersAreCheckedAndAskedAgain) {
  keys.then([&] {
    open_tournament();
    add_event(1, 9);
    add_event(2, 5);
    add_event(3, 20);
    add_event(4, 10);
    add_event(5, 9);
    add_event(6, 9);
  });
  open_draw_screen();
  auto prompt_shows = [](const char* prompt) {
    // The question stands on the same row as the messages, so finding its text there means that it
    // is waiting for an answer.
    return test::row_text(13).find(prompt) != std::string::npos;
  };
  // Each answer, what it must show, and whether the question comes again.
  struct Answer {
    std::vector<int> keys;
    const char* message;  // nullptr: no message
    bool asked_again;
  };
  struct Case {
    int event;
    int item;
    const char* prompt;
    std::vector<Answer> answers;
  };
  // The group limits follow from the sizes: 20 entries in 2 groups would make 10 each, more than
  // the 8 places of a group record, and 5 entries in 3 groups would leave one player alone. For
  // KEL an empty answer is accepted, while a round robin asks again without a message.
  const std::vector<Case> cases = {
      {1,
       kKel,
       "Number of Sections: ",
       {{{'1', key::Enter}, "Number of Sections too Low", true},
        {{'5', key::Enter}, "Number of Sections too High", true},
        {{'4', key::Enter}, nullptr, false}}},
      {5, kKel, "Number of Sections: ", {{{key::Enter}, nullptr, false}}},
      {6, kKel, "Number of Sections: ", {{{key::Esc}, nullptr, false}}},
      {2,
       kRrobin,
       "Number of Groups: ",
       {{{'3', key::Enter}, "Number of Groups too High", true},
        {{'0', key::Enter}, nullptr, true},
        {{key::Enter}, nullptr, true},
        {{key::Esc}, nullptr, false}}},
      {3,
       kRrobin,
       "Number of Groups: ",
       {{{'2', key::Enter}, "Number of Groups too Low", true}, {{key::Esc}, nullptr, false}}},
      {4, kRrobin, "Number of Groups: ", {{{'3', key::Enter}, nullptr, false}}},
  };
  for (const Case& c : cases) {
    choose(c.event);
    item(c.item);
    keys.then([&] {
      EXPECT_TRUE(prompt_shows(c.prompt)) << c.event;
      // Drops whatever was recorded up to the question, so each answer is judged by its own
      // message.
      keys.rows.clear();
    });
    for (const Answer& a : c.answers) {
      for (int k : a.keys) keys.key(k);
      keys.then([&] {
        const std::string what = std::to_string(c.event) + " after " + std::to_string(a.keys[0]);
        if (a.message != nullptr) {
          EXPECT_TRUE(saw(a.message)) << what;
        } else {
          EXPECT_TRUE(keys.rows.empty()) << what;
        }
        EXPECT_EQ(prompt_shows(c.prompt), a.asked_again) << what;
        // Once the question is settled, by a draw or by Esc, the menu has the bar again on the
        // same item.
        if (!a.asked_again) {
          EXPECT_TRUE(bar_on(15, 10 + c.item)) << what;
        }
        keys.rows.clear();
      });
    }
    keys.key(key::Esc);
  }
  keys.then([] {
    // Four sections and no limit draw; Esc leaves the event as it was.
    EXPECT_EQ(event(1).draw_kind, to_int(DrawKind::kKel));
    EXPECT_EQ(event(5).draw_kind, to_int(DrawKind::kKel));
    EXPECT_EQ(event(6).status, 0);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(DrawMenuTest, UndrawWithResultsAsksTwiceAndGivesBackVenuesAndFic) {
  keys.then([&] {
    open_tournament();
    add_event(1, 8);
    // Event 2: 4 entries, its 3 matches waiting at venue 1.
    add_event(2, 4);
    std::vector<DrawNode> other = test::draw_event_ta(2);
    // All three matches get venue 1, so that venue 1 is shared by both events and must keep this
    // part when event 1 is undrawn.
    for (DrawNode& n : other)
      if (n.match != 0) n.venue = 1;
    store_nodes(event(2), other);
  });
  open_draw_screen();
  ta_draw(1);  // 8 entries: 7 matches, nodes 0-6, first round 3-6
  keys.then([] {
    EventRecord e = event(1);
    ASSERT_EQ(e.main_matches, 7);
    std::vector<DrawNode> nodes = stored_nodes(1);
    // Match at node 6 played at venue 1 (its upper entry won), node 5
    // waiting at venue 1, node 4 waiting at venue 2.
    nodes[6].venue = 1;
    nodes[6].state |= kNodePlayed;
    // The two sides of the match at node n come from nodes 2n + 1 and 2n + 2, so match 6 is
    // between nodes 13 and 14. The winner is copied up, and both sides are marked.
    nodes[6].player = nodes[13].player;
    nodes[13].state |= kNodeWon;
    nodes[14].state |= kNodeLost;
    nodes[5].venue = 1;
    nodes[4].venue = 2;
    // A FIC of two places with its one match waiting at venue 2.
    DrawNode fic_final;
    fic_final.match = 1;
    fic_final.round = 1;
    fic_final.venue = 2;
    // The results flag is what brings up the extra question before the confirmation.
    e.status |= kStatusMainResults | kStatusFic;
    e.main_unplayed = 6;
    e.fic_count = 3;
    e.fic_size = 32;
    e.fic_entries = 2;
    e.fic_draw_size = 2;
    e.fic_matches = 1;
    e.fic_unplayed = 1;
    e.fic_kind = 2;
    // Both events' 10 matches, one of them played, and the FIC's.
    ASSERT_EQ(tourn_working().matches, 10);
    ASSERT_EQ(tourn_working().unplayed, 10);
    // The FIC adds one match, 10 + 1 = 11. The unplayed total stays at 10, because the FIC's match
    // is waiting while one main match has been played.
    tourn_working().matches = 11;
    store_nodes(e, nodes, {fic_final, DrawNode{}, DrawNode{}});
    // Nodes 5 and 6 and event 2's 3 matches make 5, of which the one at node 6 is played. Venue 2
    // has node 4 and the FIC's match, both waiting.
    add_venue(1, 5, 4);  // with event 2's 3 matches
    add_venue(2, 2, 2);
  });
  choose(1);
  keys.then([] {
    EXPECT_EQ(status(15), "2");
    EXPECT_EQ(status(16), "1");
  });
  item(kUndraw);
  keys.then([] {
    EXPECT_NE(test::row_text(13).find("Results Exist! Continue (Y/N)"), std::string::npos);
  });
  keys.type("n");
  keys.then([&] {
    // Answering N to the first question ends the operation; the second one is not asked.
    EXPECT_FALSE(saw("Confirm UNDRAW"));
    EXPECT_EQ(event(1).status, kStatusDrawn | kStatusMainResults | kStatusFic);
  });
  item(kUndraw);
  keys.type("y");
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Confirm UNDRAW Event (Y/N)"), std::string::npos); });
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.draw_kind, 0);
    EXPECT_EQ(e.main_count, 8);
    EXPECT_EQ(e.fic_count, 0);
    EXPECT_EQ(e.fic_size, 0);
    EXPECT_EQ(e.fic_entries, 0);
    EXPECT_EQ(e.fic_draw_size, 0);
    EXPECT_EQ(e.fic_matches, 0);
    EXPECT_EQ(e.fic_unplayed, 0);
    EXPECT_EQ(e.fic_kind, 0);
    EXPECT_EQ(status(15), "");
    EXPECT_EQ(status(16), "");
    EXPECT_EQ(stored_entries(1).size(), 8u);
    // 11 less the 7 main matches and the FIC's one. The unplayed total falls by 6 + 1, also to 3.
    EXPECT_EQ(tourn_working().matches, 3);  // event 2's
    EXPECT_EQ(tourn_working().unplayed, 3);
    // Venue 1 gives back two matches, one of them still waiting: 5 - 2 = 3 and 4 - 1 = 3. Counts
    // for a played match go back too, but only in the total.
    EXPECT_EQ(venue(1).matches, 3);
    EXPECT_EQ(venue(1).remaining, 3);
    EXPECT_EQ(venue(2).matches, 0);
    EXPECT_EQ(venue(2).remaining, 0);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_EQ(std::filesystem::file_size("T01/E01.DTA"), 256u + 8 * 6);
}

TEST_F(DrawMenuTest, ADamagedListEndsTheOperationWithoutChange) {
  check_data_at_end = false;  // both events are damaged on purpose; the end checks the findings
  keys.then([&] {
    open_tournament();
    add_event(1, 5);
    add_event(2, 6);
    // Event 2 claims 4 entries while 6 are stored.
    EventRecord e = event(2);
    DrawData d = stored(2);
    // Saved with the six stored entries unchanged, so the count and the list disagree.
    e.entries = 4;
    ASSERT_TRUE(event_save_draw(e, d));
  });
  open_draw_screen();
  ta_draw(1);
  keys.then([] {
    // One placed entry of event 1 loses its mark.
    std::vector<DrawNode> nodes = stored_nodes(1);
    for (DrawNode& n : nodes) {
      if (n.state & kNodePlaced) {
        // The player stays in the node, but without the mark it is no longer seen as an entry: 4
        // are found where the record says 5.
        n.state = 0;
        break;
      }
    }
    store_nodes(event(1), nodes);
  });
  choose(1);
  item(kUndraw);
  keys.type("y");
  keys.then([&] {
    // 5 entries give 6 places; 4 are filled, so 2 are left, and no node is unexamined. The
    // operation stops before anything is written.
    EXPECT_TRUE(saw("ERROR Bad list build 2,0"));
    EXPECT_EQ(event(1).status, kStatusDrawn);
    EXPECT_EQ(event(1).draw_kind, 1);
    EXPECT_EQ(status(10), "8");
    EXPECT_EQ(tourn_working().matches, 4);
    keys.rows.clear();
  });
  keys.key(key::Esc);
  choose(2);
  item(kTa);
  keys.then([&] {
    // 4 entries give 5 places; 5 of the 6 records fill them and one is not examined.
    EXPECT_TRUE(saw("ERROR Bad list build 0,1"));
    EXPECT_EQ(event(2).status, 0);
    EXPECT_EQ(event(2).main_count, 6);
    EXPECT_EQ(status(10), "");
    EXPECT_EQ(tourn_working().matches, 4);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  // The checker finds the damage done here, and nothing else.
  EXPECT_EQ(test::data_folder_problems("."),
            (std::vector<std::string>{
                "T01/E01.DTA event record: entries 5, the draw places 4",
                "T01/E02.DTA event record: entries 4, the entry list holds 6",
                "TOURN.DTA tournament 1: entries 11, its events add up to 9",
            }));
}

TEST_F(DrawMenuTest, DeleteFicAsksAndTakesTheFicOut) {
  keys.then([&] {
    open_tournament();
    add_event(1, 17);
  });
  open_draw_screen();
  ta_draw(1);  // 17 entries: a draw of 32, 16 matches
  keys.then([] {
    EventRecord e = event(1);
    DrawNode fic_final;
    fic_final.match = 1;
    fic_final.venue = 1;
    e.status |= kStatusFic | kStatusFicResults;
    e.fic_count = 3;
    e.fic_size = 32;
    e.fic_entries = 2;
    e.fic_draw_size = 2;
    e.fic_matches = 1;
    e.fic_unplayed = 1;
    e.fic_kind = 2;
    // The 16 main matches and the FIC's one, since store_nodes leaves the totals alone.
    tourn_working().matches = 17;
    tourn_working().unplayed = 17;
    store_nodes(e, stored_nodes(1), {fic_final, DrawNode{}, DrawNode{}});
    add_venue(1, 1, 1);
  });
  choose(1);
  item(kDeleteFic);
  keys.then([] { EXPECT_NE(test::row_text(13).find("Delete FIC (Y/N) ?"), std::string::npos); });
  keys.type("y");
  keys.then([&] {
    // Results in the FIC keep it.
    EXPECT_TRUE(saw("Results exist, can't delete Event"));
    EXPECT_EQ(status(15), "2");
    EventRecord e = event(1);
    // Clears the one flag and keeps the others; the header is saved alone, as the nodes do not
    // change.
    e.status &= static_cast<uint8_t>(~kStatusFicResults);
    ASSERT_TRUE(event_save_header(e));
  });
  keys.key(key::Esc);
  choose(1);
  item(kDeleteFic);
  keys.type("n");
  keys.then([] { EXPECT_EQ(event(1).status & kStatusFic, kStatusFic); });
  item(kDeleteFic);
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn);
    EXPECT_EQ(e.fic_count, 0);
    EXPECT_EQ(e.fic_matches, 0);
    EXPECT_EQ(status(15), "");
    EXPECT_EQ(status(16), "");
    EXPECT_EQ(status(14), "16");
    EXPECT_EQ(tourn_working().matches, 16);
    EXPECT_EQ(tourn_working().unplayed, 16);
    // The FIC's match was the only one at this venue, so both of its counts fall to 0.
    EXPECT_EQ(venue(1).matches, 0);
    EXPECT_EQ(venue(1).remaining, 0);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

// An event whose draw kind is set while its drawn flag is clear holds a draw
// all the same: a new draw would replace it without giving its venues their
// counts back, so it is refused, and undraw takes the draw out.
TEST_F(DrawMenuTest, AnEventWithADrawKindButNoDrawnFlagCountsAsDrawn) {
  // Kept from the moment the draw is changed by hand, to show later that the refused draw left
  // every node alone.
  std::vector<DrawNode> drawn_nodes;
  keys.then([&] {
    open_tournament();
    add_event(1, 5);
  });
  open_draw_screen();
  ta_draw(1);
  keys.then([&] {
    EventRecord e = event(1);
    std::vector<DrawNode> nodes = stored_nodes(1);
    ASSERT_NE(nodes[1].match, 0);
    nodes[1].venue = 1;
    // draw_kind keeps its value, which is what should still mark the event as drawn.
    e.status = 0;
    store_nodes(e, nodes);
    add_venue(1, 1, 1);
    drawn_nodes = nodes;
    EventRecord listed = event(1);
    // The list behind Enter leaves the event out as well, so it cannot be offered for a new draw.
    EXPECT_EQ(list_undrawn_event(listed, 0), 0);
  });
  choose(1);
  keys.then([&] { keys.rows.clear(); });
  item(kTa);
  keys.then([&] {
    EXPECT_TRUE(saw("Event has been drawn"));
    // A new draw would have replaced these nodes and lost the match at venue 1 while the venue
    // still counted it.
    EXPECT_EQ(stored_nodes(1), drawn_nodes);
    EXPECT_EQ(venue(1).matches, 1);
  });
  item(kUndraw);
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Confirm UNDRAW Event (Y/N)"), std::string::npos); });
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.draw_kind, 0);
    EXPECT_EQ(e.main_count, 5);
    EXPECT_EQ(tourn_working().matches, 0);
    EXPECT_EQ(venue(1).matches, 0);
    EXPECT_EQ(venue(1).remaining, 0);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

// Add FIC asks the event's draw kind: Compass and round robin draws refuse
// with their own messages, a KEL draw builds nothing and says nothing.
TEST_F(DrawMenuTest, AddFicAnswersByTheDrawKind) {
  check_data_at_end = false;  // the draws are relabelled by hand
  keys.then([&] {
    open_tournament();
    add_event(1, 17);
    add_event(2, 17);
    add_event(3, 3);
  });
  open_draw_screen();
  ta_draw(1);
  ta_draw(2);
  keys.then([] {
    EventRecord compass = event(1);
    // Only the label changes, the nodes are still those of the TA draw: Add FIC is to answer by
    // the kind before it looks at the draw.
    compass.draw_kind = to_int(DrawKind::kCompass);
    store_nodes(compass, stored_nodes(1));
    EventRecord kel = event(2);
    kel.draw_kind = to_int(DrawKind::kKel);
    store_nodes(kel, stored_nodes(2));
    // Event 3 as one round robin group of its three entries.
    EventRecord rr = event(3);
    const std::vector<EntryRecord> entries = stored_entries(3);
    GroupRecord g;
    g.number = 1;
    g.players = 3;
    for (size_t k = 0; k < entries.size(); ++k) g.slots[k] = entries[k];
    DrawData d;
    d.main.resize(kGroupRecordSize);
    group_record_encode(g, std::span<uint8_t, kGroupRecordSize>(d.main.data(), kGroupRecordSize));
    d.main_count = 1;
    d.draw_kind = to_int(DrawKind::kRoundRobin);
    rr.status = kStatusDrawn;
    rr.draw_kind = to_int(DrawKind::kRoundRobin);
    // For a round robin the main part counts groups, not nodes, and main_size is the size of one
    // group record.
    rr.main_count = 1;
    rr.main_size = kGroupRecordSize;
    rr.draw_size = 1;
    rr.group_size = 3;
    ASSERT_TRUE(event_save_draw(rr, d));
  });
  const struct {
    int event;
    const char* message;  // null: no message at all
  } cases[] = {
      {1, "Can't add FIC to Compass Draw"},
      {3, "Can't add FIC to RR Draw"},
      {2, nullptr},
  };
  for (const auto& c : cases) {
    choose(c.event);
    keys.then([&] { keys.rows.clear(); });
    item(kAddFic);
    keys.then([&] {
      if (c.message != nullptr) {
        EXPECT_TRUE(saw(c.message)) << c.event;
      } else {
        // No beep at all with a window open, so no message was shown.
        EXPECT_TRUE(keys.rows.empty()) << c.event;
      }
      EXPECT_EQ(event(c.event).status & kStatusFic, 0) << c.event;
    });
    keys.key(key::Esc);
  }
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST_F(DrawMenuTest, EventListsOfferDrawableAndOnEnterUndrawnEvents) {
  keys.then([&] {
    open_tournament();
    add_event(1, 5);
    add_event(2, 1);
    add_event(3, 3);
  });
  open_draw_screen();
  ta_draw(1);
  // On an empty field F2 lists what can be drawn, with event 1 although it already has a draw.
  // Event 2 is left out for its single entry.
  keys.key(key::F2);
  keys.then([] {
    EXPECT_TRUE(test::screen_contains("Open Singles 1"));
    EXPECT_FALSE(test::screen_contains("Open Singles 2"));
    EXPECT_TRUE(test::screen_contains("Open Singles 3"));
  });
  // The bar starts on event 1, and one Down leads to event 3, since event 2 is not in the list.
  keys.key(key::Down).key(key::Enter);
  keys.then([] {
    EXPECT_EQ(test::text_at(20, 5, 14), "Open Singles 3");
    EXPECT_EQ(status(12), "3");
    EXPECT_TRUE(bar_on(15, 10));
  });
  keys.key(key::Esc).key(key::Enter);  // Enter on the empty field
  keys.then([] {
    // Enter lists undrawn events, so event 1 is gone from the list this time.
    EXPECT_FALSE(test::screen_contains("Open Singles 1"));
    EXPECT_TRUE(test::screen_contains("Open Singles 3"));
  });
  keys.key(key::Esc);
  keys.then([] {
    // Nothing chosen: the field waits again.
    EXPECT_TRUE(bar_on(13, 5));
    EXPECT_EQ(test::text_at(20, 5, 6), "      ");
  });
  // F2 while typing lists from the typed number on.
  keys.type("3").key(key::F2);
  keys.then([] {
    // F2 would list the drawn event 1 too; it is absent here because the list starts at the typed
    // number 3.
    EXPECT_FALSE(test::screen_contains("Open Singles 1"));
    EXPECT_TRUE(test::screen_contains("Open Singles 3"));
  });
  keys.key(key::Enter);
  keys.then([] {
    EXPECT_EQ(test::text_at(20, 5, 14), "Open Singles 3");
    EXPECT_TRUE(bar_on(15, 10));
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

// Masters: the size rule's message, then the seed question; N leaves the
// event as it was, Y draws it; a FIC is added to it.
TEST_F(DrawMenuTest, MastersAsksAboutTheSeedsAndDraws) {
  std::vector<int16_t> ten(10);
  for (int i = 0; i < 10; ++i) ten[size_t(i)] = static_cast<int16_t>(i + 1);
  keys.then([&] {
    open_tournament();
    add_event(1, 40, ten);
    add_event(2, 20);
  });
  open_draw_screen();
  choose(2);
  item(kMasters);
  keys.then([&] {
    // The message box holds 43 characters of it.
    EXPECT_TRUE(saw("Masters Must have 33 to 80 entries for Sing"));
    EXPECT_EQ(event(2).status, 0);
  });
  keys.key(key::Esc);
  choose(1);
  item(kMasters);
  keys.then([] {
    // 40 entries pass the size rule, but ten seeds are not the number wanted, which is a question
    // and not a refusal.
    EXPECT_NE(test::row_text(13).find("Incorrect Number of Seeds! Continue (Y/N)"),
              std::string::npos);
  });
  keys.type("n");
  keys.then([] {
    EXPECT_EQ(event(1).status, 0);
    // N is answered before anything is drawn, so no matches have been added.
    EXPECT_EQ(tourn_working().matches, 0);
  });
  item(kMasters);
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn);
    EXPECT_EQ(e.draw_kind, to_int(DrawKind::kMasters));
    EXPECT_EQ(e.draw_size, 64);
    // 64 lines make 2 * 64 - 1 = 127 nodes. The 40 entries need 39 matches, as each match puts one
    // player out.
    EXPECT_EQ(e.main_count, 127);
    EXPECT_EQ(e.seeds, 10);
    EXPECT_EQ(e.main_matches, 39);
    EXPECT_EQ(status(10), "64");
    EXPECT_EQ(status(14), "39");
    EXPECT_EQ(tourn_working().matches, 39);
    EXPECT_EQ(tourn_working().unplayed, 39);
  });
  // Its FIC takes the 8 qualifying losers (8 of the 16 qualifying matches
  // are byes), the 16 losers against the seeds and the 8 of the next round.
  item(kAddFic);
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn | kStatusFic);
    EXPECT_EQ(e.fic_draw_size, 64);
    EXPECT_EQ(e.fic_count, 127);
    // 8 + 16 + 8 = 32 entries, and so 31 matches, although the FIC has 64 lines.
    EXPECT_EQ(e.fic_entries, 32);
    EXPECT_EQ(e.fic_matches, 31);
    EXPECT_EQ(tourn_working().matches, 39 + 31);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  // Both trees are stored whole, empty nodes included: 254 nodes of 32 bytes after the 256 byte
  // header.
  EXPECT_EQ(std::filesystem::file_size("T01/E01.DTA"), 256u + (127 + 127) * 32);
}

// Compass: a wrong entry count is refused; 32 entries make eight sections;
// undraw gives the entries and every counter back.
TEST_F(DrawMenuTest, CompassDrawsItsSectionsAndUndrawsThemAll) {
  keys.then([&] {
    open_tournament();
    add_event(1, 32, {4, 3, 2, 1});
    add_event(2, 20);
  });
  open_draw_screen();
  choose(2);
  item(kCompass);
  keys.then([&] {
    EXPECT_TRUE(saw("Entries must be 16, 24, 32, 48, 64..."));
    EXPECT_EQ(event(2).status, 0);
  });
  keys.key(key::Esc);
  choose(1);
  item(kCompass);
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.draw_kind, to_int(DrawKind::kCompass));
    EXPECT_EQ(e.draw_size, 32);
    // A section of s lines has 2s - 1 nodes and, without byes, s - 1 matches. 152 nodes in 8
    // sections mean (152 + 8) / 2 = 80 lines and 80 - 8 = 72 matches.
    EXPECT_EQ(e.main_count, 152);
    EXPECT_EQ(e.main_matches, 72);
    EXPECT_EQ(e.seeds, 4);
    EXPECT_EQ(status(14), "72");
    EXPECT_EQ(tourn_working().matches, 72);
    const std::vector<SectionInfo> sections = section_list(stored_nodes(1));
    ASSERT_EQ(sections.size(), 8u);
    // 31 nodes are a tree of 16 lines.
    EXPECT_EQ(sections[4].nodes, 31);
    EXPECT_EQ(sections[4].parent, 1);
  });
  item(kAddFic);
  keys.then([&] { EXPECT_TRUE(saw("Can't add FIC to Compass Draw")); });
  item(kUndraw);
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.main_count, 32);
    // The typed seeds 4, 3, 2 and 1 had no gaps or duplicates, so the count is the same before and
    // after.
    EXPECT_EQ(e.seeds, 4);
    EXPECT_EQ(stored_entries(1).size(), 32u);
    EXPECT_EQ(tourn_working().matches, 0);
    EXPECT_EQ(tourn_working().unplayed, 0);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
}

// KEL with 20 entries and 3 sections: the main section, one for the
// quarter-final losers and one for the first and second rounds' losers. A
// FIC is not built on it and no message says so.
TEST_F(DrawMenuTest, KelDrawsTheSectionsAskedForAndTakesNoFic) {
  keys.then([&] {
    open_tournament();
    add_event(1, 20);
  });
  open_draw_screen();
  choose(1);
  item(kKel);
  keys.type("3").key(key::Enter);
  keys.then([&] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.draw_kind, to_int(DrawKind::kKel));
    EXPECT_EQ(section_list(stored_nodes(1)).size(), 3u);
    // The main section has 32 lines, 63 nodes. The 4 quarter-final losers need 4 lines, 7 nodes.
    // The first round has 4 real matches and the second 8, so their 12 losers need 16 lines, 31
    // nodes.
    EXPECT_EQ(e.main_count, 63 + 7 + 31);
    // This is the tournament's only event, so its matches, over all sections, are the whole total.
    EXPECT_EQ(e.main_matches, tourn_working().matches);
    keys.rows.clear();
  });
  // Filled by the last check of the script and compared after the run, so they have to live
  // outside the lambdas.
  EventRecord at_quit;
  DrawData draw_at_quit;
  item(kAddFic);
  keys.then([&] {
    EXPECT_TRUE(keys.rows.empty());
    EXPECT_EQ(event(1).fic_count, 0);
    EXPECT_EQ(event(1).status, kStatusDrawn);
    at_quit = event(1);
    draw_at_quit = stored(1);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);

  // Opened again from disk, the event and its sections are as they were.
  reset_program_state();
  ASSERT_TRUE(data_files_open());
  ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
  ASSERT_TRUE(event_load_all());
  EXPECT_EQ(event(1), at_quit);
  const DrawData again = stored(1);
  EXPECT_EQ(again.main, draw_at_quit.main);
  EXPECT_EQ(again.main_count, draw_at_quit.main_count);
  EXPECT_EQ(tourn_working().matches, at_quit.main_matches);
  data_files_close();
}

// Add FIC to a TA draw of 32 lines with 20 entries: the FIC collapses to 16
// lines and 11 matches; Delete FIC asks, then takes it away again with its
// matches and the main draw's links; undraw takes a FIC with the draw.
TEST_F(DrawMenuTest, AddAndDeleteFicKeepTheCountersInStep) {
  keys.then([&] {
    open_tournament();
    add_event(1, 20);
  });
  open_draw_screen();
  ta_draw(1);
  choose(1);
  item(kAddFic);
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn | kStatusFic);
    EXPECT_EQ(e.fic_count, 31);
    EXPECT_EQ(e.fic_size, 32);
    // 20 entries in 32 lines leave 12 byes, so the first round has 4 losers and the second 8.
    // These 12 need 16 lines, which gives 31 nodes and 11 matches.
    EXPECT_EQ(e.fic_entries, 12);
    EXPECT_EQ(e.fic_draw_size, 16);
    EXPECT_EQ(e.fic_matches, 11);
    EXPECT_EQ(e.fic_unplayed, 11);
    EXPECT_EQ(e.fic_kind, 2);
    EXPECT_EQ(status(15), "16");
    EXPECT_EQ(status(16), "11");
    EXPECT_EQ(tourn_working().matches, 19 + 11);
    EXPECT_EQ(tourn_working().unplayed, 19 + 11);
    const DrawData d = stored(1);
    EXPECT_EQ(d.fic_count, 31);
    int links = 0;
    // The comparison adds 1 for each linked node. There is one link for each of the 12 losers the
    // FIC takes.
    for (const DrawNode& n : stored_nodes(1)) links += n.link != 0;
    EXPECT_EQ(links, 12);
  });
  item(kAddFic);
  keys.then([&] { EXPECT_TRUE(saw("Event has FIC")); });
  item(kDeleteFic);
  keys.then([] { EXPECT_NE(test::row_text(13).find("Delete FIC (Y/N) ?"), std::string::npos); });
  keys.type("n");
  keys.then([] { EXPECT_EQ(event(1).fic_count, 31); });
  item(kDeleteFic);
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, kStatusDrawn);
    EXPECT_EQ(e.fic_count, 0);
    EXPECT_EQ(e.fic_draw_size, 0);
    EXPECT_EQ(e.fic_matches, 0);
    EXPECT_EQ(status(15), "");
    EXPECT_EQ(tourn_working().matches, 19);
    EXPECT_EQ(tourn_working().unplayed, 19);
    // The links have to go with the FIC, or main matches would still point to places that no
    // longer exist.
    for (const DrawNode& n : stored_nodes(1)) EXPECT_EQ(n.link, 0);
  });
  // Added again, then undrawn with the main draw: every counter goes.
  item(kAddFic);
  keys.then([] {
    // Deleting has left nothing behind that would stop or change a second FIC.
    EXPECT_EQ(event(1).fic_count, 31);
    EXPECT_EQ(stored(1).fic_count, 31);
    EXPECT_EQ(tourn_working().matches, 19 + 11);
  });
  item(kUndraw);
  keys.type("y");
  keys.then([] {
    const EventRecord e = event(1);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.fic_count, 0);
    EXPECT_EQ(e.fic_kind, 0);
    EXPECT_EQ(stored_entries(1).size(), 20u);
    // Both the 19 main matches and the 11 of the FIC are taken off by the one undraw.
    EXPECT_EQ(tourn_working().matches, 0);
    EXPECT_EQ(tourn_working().unplayed, 0);
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_EQ(std::filesystem::file_size("T01/E01.DTA"), 256u + 20 * 6);
}

}  // namespace
}  // namespace kv
