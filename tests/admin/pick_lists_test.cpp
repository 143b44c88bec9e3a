/*
 * Plays scripted keys against a headless screen and reads back its cells to test the pop-up lists
 * of events, entries, players and venues, and the player details box. The fixture makes a data
 * folder with a current tournament, and its save helpers lay out draws byte by byte, so the lists
 * read them through the real data files. A test queues its keys and checks first and then calls
 * the pick function, which works through that script in order. The returned number and the count
 * of windows still open are looked at after the call.
 */
#include "admin/pick_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/tourn_fixture.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "ui/form_support.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

// Where the event lists show their heading and lines.
constexpr int kCol = kEventListBox.column + 2;
// The heading stands in the top frame row of the box, so the first list line is one row below it.
constexpr int kHead = kEventListBox.row;
constexpr int kRow = kEventListBox.row + 1;

// On an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
// is erased and an empty list row compares equal to "".
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
// Leading blanks are kept because the column a number or letter stands in is part of what the
// tests check.
std::string event_line(int i) {
  return trimmed(text_at(kCol, kRow + i, 48));
}

// One knockout node of a stored draw.
struct Node {
  int16_t player = 0;
  int16_t partner = 0;
  uint8_t seed = 0;
  // Flag bits. A node is listed as an entry when 0x20 is set, as the knockout test below shows.
  uint16_t state = 0;
};

// One round robin group: its players (player, partner, seed).
using Group = std::vector<EntryRecord>;

// The headless screen over a data folder with tournament 1 current.
class PickListTest : public test::FormTest {
 protected:
  // The folder is set before any file is made, and the tournament is current before its venues and
  // events are loaded. The checks are EXPECT because a gtest ASSERT returns from the function,
  // which a constructor does not allow.
  PickListTest() {
    set_data_dir(dir.str());
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    TournamentRecord t;
    t.number = 1;
    std::strcpy(t.title, "Club Champs");
    EXPECT_EQ(tourn_add(t), 1);
    EXPECT_TRUE(tourn_make_current(*tourn_get(1)));
    EXPECT_TRUE(venue_open(1));
    EXPECT_TRUE(event_load_all());
  }
  // The data layer keeps its state outside the fixture, so it is reset here for the next test.
  // This body runs before the member dir is destroyed, so the folder still exists during the
  // reset.
  ~PickListTest() override { reset_program_state(); }

  int16_t add_player(const char* sname, const char* gname, const char* sex = "M") {
    PlayerRecord p;
    std::strcpy(p.sname, sname);
    std::strcpy(p.gname, gname);
    std::strcpy(p.sex, sex);
    const int n = player_add(p);
    EXPECT_GT(n, 0) << sname << " " << gname;
    // Narrowed to 16 bits because entries, nodes and groups hold player numbers in that width.
    return static_cast<int16_t>(n);
  }

  // Returns the record so that a test can fill in more fields and hand it to a save helper, which
  // stores it again together with its draw. The texts are copied with strcpy and must fit their
  // fields.
  EventRecord add_event(int n, const char* type, const char* sex, const char* name,
                        int max_age = 0) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::strcpy(e.type, type);
    std::strcpy(e.sex, sex);
    std::strcpy(e.name1, name);
    e.max_age = static_cast<uint8_t>(max_age);
    EXPECT_TRUE(event_add(e));
    return e;
  }

  // Stores an undrawn entry list.
  void save_entries(EventRecord& e, const std::vector<EntryRecord>& entries) {
    // Status and draw kind are left as they are in the record, which is what keeps the event
    // undrawn; the main part then holds plain entries instead of nodes.
    DrawData d;
    d.main.resize(entries.size() * kEntryRecordSize);
    // Entries lie back to back, 6 bytes long: entry 2 fills bytes 12 to 17. The 6 has to agree
    // with kEntryRecordSize, which sizes the buffer.
    for (size_t i = 0; i < entries.size(); ++i)
      encode_entry(entries[i], Bytes(d.main).subspan(i * 6).first<6>());
    d.main_count = static_cast<int>(entries.size());
    e.main_count = static_cast<uint16_t>(entries.size());
    e.main_size = kEntryRecordSize;
    e.entries = static_cast<uint16_t>(entries.size());
    ASSERT_TRUE(event_save_draw(e, d));
  }

  // Stores a knockout draw (and a FIC of fic_nodes nodes when not 0).
  void save_knockout(EventRecord& e, const std::vector<Node>& nodes, int fic_nodes = 0) {
    DrawData d;
    // The bytes that the loop below does not write stay zero, since resize clears what it adds.
    d.main.resize(nodes.size() * kDrawNodeSize);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Bytes b = Bytes(d.main).subspan(i * kDrawNodeSize);
      put_i16le(b, 0, nodes[i].player);
      put_i16le(b, 2, nodes[i].partner);
      b[4] = nodes[i].seed;
      put_i16le(b, 6, static_cast<int16_t>(i));
      put_u16le(b, 20, nodes[i].state);
    }
    d.main_count = static_cast<int>(nodes.size());
    d.draw_kind = 1;
    // Assigned, not or-ed, so earlier flags are dropped. It must come before the FIC block, which
    // adds its own flag to this value.
    e.status = kStatusDrawn;
    e.draw_kind = 1;
    e.main_count = static_cast<uint16_t>(nodes.size());
    e.main_size = kDrawNodeSize;
    // The FIC nodes stay all zero: the event lists need the flag, kind and counts but no players
    // in them. The FIC name and figures are set by the caller beforehand.
    if (fic_nodes > 0) {
      d.fic.resize(static_cast<size_t>(fic_nodes) * kDrawNodeSize);
      d.fic_count = fic_nodes;
      d.fic_kind = 2;
      e.status |= kStatusFic;
      e.fic_count = static_cast<uint16_t>(fic_nodes);
      e.fic_size = kDrawNodeSize;
      e.fic_kind = 2;
    }
    ASSERT_TRUE(event_save_draw(e, d));
  }

  // Stores a round robin draw. A group record has its number, counted from 1, at byte 0, the
  // number of players at byte 4, and from byte 10 on 6 bytes for a player: the third one (k = 2)
  // has player, partner and seed at 22, 24 and 26. A group must be small enough for its last
  // triple to end inside kGroupRecordSize.
  void save_groups(EventRecord& e, const std::vector<Group>& groups) {
    DrawData d;
    d.main.resize(groups.size() * kGroupRecordSize);
    for (size_t g = 0; g < groups.size(); ++g) {
      const Bytes b = Bytes(d.main).subspan(g * kGroupRecordSize);
      put_u16le(b, 0, static_cast<uint16_t>(g + 1));
      put_i16le(b, 4, static_cast<int16_t>(groups[g].size()));
      for (size_t k = 0; k < groups[g].size(); ++k) {
        put_i16le(b, 10 + k * 6, groups[g][k].player);
        put_i16le(b, 12 + k * 6, groups[g][k].partner);
        put_i16le(b, 14 + k * 6, groups[g][k].seed);
      }
    }
    // Counts groups, not players; a test sets e.entries itself.
    d.main_count = static_cast<int>(groups.size());
    d.draw_kind = 5;
    e.status = kStatusDrawn;
    e.draw_kind = 5;
    e.main_count = static_cast<uint16_t>(groups.size());
    e.main_size = kGroupRecordSize;
    ASSERT_TRUE(event_save_draw(e, d));
  }

  // Events 3 (boys' singles, 3 entries), 12 (mixed doubles, drawn, with a
  // FIC) and 20 (girls' singles, drawn, with a FIC).
  void three_events() {
    // Stays as event_add stored it, without a draw, so its line of kind 5 ends in two zeros.
    add_event(3, "S", "M", "Boys Singles", 12);
    EventRecord e12 = add_event(12, "D", "X", "Mixed Doubles");
    // Names and figures are set before save_knockout because that call writes the record. The
    // figures differ within the main draw and within the FIC, so a column showing the wrong one is
    // noticed.
    std::strcpy(e12.fic_name1, "Mixed Plate");
    e12.seeds = 2;
    e12.entries = 8;
    e12.main_matches = 7;
    e12.fic_entries = 4;
    e12.fic_matches = 3;
    // 15 nodes make a knockout of 8 (8 + 4 + 2 + 1), and 7 nodes make a FIC of 4.
    save_knockout(e12, std::vector<Node>(15), 7);
    EventRecord e20 = add_event(20, "S", "F", "Girls Singles");
    std::strcpy(e20.fic_name1, "Girls Plate");
    save_knockout(e20, std::vector<Node>(7), 3);
  }

  test::TempDir dir;
};

// ---------------------------------------------------------------- draw kinds

TEST(DrawKindNames, Table) {
  // Kinds 7 and -1 lie just outside the known range 0 to 6, one on either side.
  const struct {
    int kind;
    const char* name;
    char letter;
  } cases[] = {
      {0, "Not Drawn", ' '}, {1, "TA", 'A'},           {2, "FEED IN", 'F'},
      {3, "MASTERS", 'M'},   {4, "COMPASS", 'C'},      {5, "ROUND ROBIN", 'R'},
      {6, "KELVARIN", 'K'},  {7, "Unknown Draw", '?'}, {-1, "Unknown Draw", '?'},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(draw_kind_name(c.kind), c.name) << c.kind;
    EXPECT_EQ(draw_kind_letter(c.kind), c.letter) << c.kind;
  }
}

// ---------------------------------------------------------------- event list

TEST_F(PickListTest, TypedTextChoosesTheFirstEventAndTheKindOfLines) {
  three_events();
  // A number starts the list at the first event not below it, so "15" begins with 20; a leading F
  // leaves just the FIC lines. A chosen FIC comes back as its event number plus kFicItem: from ""
  // two Downs go from 3 over 12 to F12, giving 12 + kFicItem.
  const struct {
    const char* typed;
    std::vector<std::string> starts;  // the first three characters of each line
    int downs;
    int want;
  } cases[] = {
      {"", {"  3", " 12", "F12", " 20", "F20"}, 2, 12 + kFicItem},
      {"F12", {"F12", "F20"}, 1, 20 + kFicItem},
      {"F", {"F12", "F20"}, 0, 12 + kFicItem},
      {"15", {" 20", "F20"}, 0, 20},
      {"0", {"  3", " 12", "F12", " 20", "F20"}, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    keys.then([&c] {
      // Six rows are read although the longest list has five, so a line too many is caught as
      // well.
      for (size_t i = 0; i < 6; ++i) {
        const std::string want = i < c.starts.size() ? c.starts[i] : "   ";
        EXPECT_EQ(text_at(kCol, kRow + static_cast<int>(i), 3), want) << i;
      }
      // Choosing lists stand in the Fields colour.
      EXPECT_EQ(attr_at(kCol, kRow + 1), palette().fields);
    });
    for (int i = 0; i < c.downs; ++i) keys.key(key::Down);
    keys.key(key::Enter);
    EXPECT_EQ(pick_event(c.typed, nullptr, 5), c.want);
  }
}

// Null instead of a typed text makes a list for looking: Enter closes it and the result is 0. The
// colour is read on the second line because the bar covers the first.
TEST_F(PickListTest, BrowsingListChoosesNothing) {
  three_events();
  keys.then([] {
    EXPECT_EQ(attr_at(kCol, kRow + 1), palette().browse);
    EXPECT_EQ(text_at(kCol, kHead, 24), " #         Event Name   ");
  });
  keys.key(key::Enter);
  EXPECT_EQ(pick_event(nullptr, nullptr, 0), 0);
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(PickListTest, NoEventsSaysSo) {
  EXPECT_EQ(pick_event("", nullptr, 5), 0);
  EXPECT_EQ(keys.events, (std::vector<std::string>{"No Events Available"}));
  add_event(5, "S", "M", "Open");
  // The messages pile up in keys.events, so without this the second comparison would find two.
  keys.events.clear();
  EXPECT_EQ(pick_event("6", nullptr, 5), 0);  // nothing from 6 on
  EXPECT_EQ(keys.events, (std::vector<std::string>{"No Events Available"}));
}

TEST_F(PickListTest, FilterSeesEventsAndTheirFics) {
  three_events();
  // Doubles only, and no FIC lines.
  auto doubles = [](const EventRecord& e, int fic) { return e.type[0] == 'D' && fic == 0 ? 1 : 0; };
  // The filter is asked about a FIC separately from its event, with fic not 0. Returning 0 drops
  // the line, so of the five lines only event 12 is left.
  keys.then([] {
    EXPECT_EQ(event_line(0).substr(0, 3), " 12");
    EXPECT_EQ(event_line(1), "");
  });
  keys.key(key::Enter);
  EXPECT_EQ(pick_event("", doubles, 5), 12);
}

TEST_F(PickListTest, LineFormatsOfEveryKind) {
  three_events();
  const struct {
    int kind;
    const char* heading;
    const char* main;
    const char* fic;
  } cases[] = {
      {2, " #         Event Name         Seeds Entries",
       "12 Mixed Doubles                 2      8", "12 Mixed Plate                   2      4"},
      {3, "  #       Event Name           Ent.  Status ", " 12  Mixed Doubles               8  TA",
       "F12  Mixed Plate                 4  FEED IN"},
      {4, " # Type  Event Name              Matches ", " 12 A  Mixed Doubles                7",
       "F12 F  Mixed Plate                  3"},
      {5, " #  Type Age    Event Name         Seeds Ent",
       " 12 X D     Mixed Doubles              2   8",
       "F12         Mixed Plate                    4"},
      {0, " #         Event Name   ", "12 X D    Mixed Doubles", "   FIC    Mixed Plate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    keys.then([&c] {
      EXPECT_EQ(text_at(kCol, kHead, static_cast<int>(std::strlen(c.heading))), c.heading);
      EXPECT_EQ(event_line(0), c.main);
      EXPECT_EQ(event_line(1), c.fic);
    });
    keys.key(key::Esc);
    pick_event("12", nullptr, c.kind);
  }
  // Kind 5 with an age limit.
  keys.then([] { EXPECT_EQ(event_line(0), "  3 M S 12  Boys Singles               0   0"); });
  keys.key(key::Esc);
  pick_event("3", nullptr, 5);
}

// ---------------------------------------------------------------- entries list

TEST_F(PickListTest, EntriesOfAnUndrawnEventSeededFirstThenByName) {
  const auto clark = add_player("Clark", "Sam");
  const auto adams = add_player("Adams", "Lee");
  const auto brown = add_player("Brown", "Kim");
  EventRecord e = add_event(3, "S", "M", "Boys Singles");
  // Neither the player numbers nor the stored order match the expected one, so it can come only
  // from sorting: Brown with seed 1, then Adams and Clark by name.
  save_entries(e, {{clark, 0, 0}, {brown, 0, 1}, {adams, 0, 0}});

  keys.key(key::F1).then([] {
    EXPECT_EQ(window_depth(), 2);
    EXPECT_EQ(text_at(kCol, kHead, 32), " Seed   Event:  3  Boys Singles ");
    EXPECT_EQ(event_line(0), "   1  Brown Kim");
    EXPECT_EQ(event_line(1), "      Adams Lee");
    EXPECT_EQ(event_line(2), "      Clark Sam");
    EXPECT_EQ(attr_at(kCol, kRow + 1), palette().browse);
  });
  // Esc closes just the top window, so a second one is needed to leave the event list.
  keys.key(key::Esc).then([] {
    EXPECT_EQ(window_depth(), 1);
    EXPECT_EQ(event_line(0).substr(0, 3), "  3");  // the event list is back
  });
  keys.key(key::Esc);
  EXPECT_EQ(pick_event(nullptr, nullptr, 5), 0);
}

TEST_F(PickListTest, EntriesOfAKnockoutDrawAreThePlacedNodesOnly) {
  const auto a = add_player("Adams", "Lee", "F");
  const auto b = add_player("Brown", "Kim", "M");
  const auto c = add_player("Clark", "Sam", "F");
  const auto d = add_player("Dunn", "Max", "M");
  EventRecord e = add_event(12, "D", "X", "Mixed Doubles");
  e.entries = 2;
  // Two of the four nodes carry 0x20 and are listed. Clark and Dunn also stand in the final, node
  // 0, and would appear twice if that bit were ignored. Adams and Brown come last in the draw but
  // first in the list because of their seed 2.
  save_knockout(e, {
                       {c, d, 0, 0x02},         // a winner copied into the final
                       {c, d, 0, 0x20 | 0x02},  // placed
                       {static_cast<int16_t>(0x8000 | 1), 0, 0, 0x04},  // waits for a loser
                       {a, b, 2, 0x20},                                 // placed, seeded
                   });
  keys.key(key::F1).then([] {
    EXPECT_EQ(event_line(0), "   2  Adams                 Brown");
    EXPECT_EQ(event_line(1), "      Clark                 Dunn");
    EXPECT_EQ(event_line(2), "");
  });
  keys.key(key::Esc).key(key::Esc);
  pick_event(nullptr, nullptr, 5);
}

TEST_F(PickListTest, EntriesOfARoundRobinAreEveryPlayerOfEveryGroup) {
  std::vector<int> p;
  for (const char* name : {"Ames", "Bell", "Cole", "Dow", "Eyre"})
    p.push_back(add_player(name, "Jo"));
  // The casts are needed because brace initialisation refuses to narrow int to int16_t.
  auto entry = [](int player, int seed = 0) {
    return EntryRecord{static_cast<int16_t>(player), 0, static_cast<int16_t>(seed)};
  };
  EventRecord e = add_event(7, "S", "M", "Round Robin");
  e.entries = 5;
  // The seeds are in different groups and the names are mixed across both, so the expected list
  // shows one sort over the joined groups: Eyre 1, Dow 2, then Ames, Bell and Cole.
  save_groups(e, {{entry(p[4], 1), entry(p[2]), entry(p[0])}, {entry(p[3], 2), entry(p[1])}});
  keys.key(key::F1).then([] {
    EXPECT_EQ(event_line(0), "   1  Eyre Jo");
    EXPECT_EQ(event_line(1), "   2  Dow Jo");
    EXPECT_EQ(event_line(2), "      Ames Jo");
    EXPECT_EQ(event_line(3), "      Bell Jo");
    EXPECT_EQ(event_line(4), "      Cole Jo");
    EXPECT_EQ(event_line(5), "");
  });
  keys.key(key::Esc).key(key::Esc);
  pick_event(nullptr, nullptr, 5);
}

TEST_F(PickListTest, PlayerDetailsFromTheEntriesListUseTheThirdWindow) {
  const auto adams = add_player("Adams", "Lee");
  const auto brown = add_player("Brown", "Kim");
  EventRecord e = add_event(3, "S", "M", "Boys Singles");
  save_entries(e, {{adams, 0, 0}, {brown, 0, 0}});
  keys.key(key::F1).key(key::F1).then([] {
    EXPECT_EQ(window_depth(), 3);
    EXPECT_EQ(trimmed(text_at(15, 11, 35)), "Adams Lee");
  });
  // Down closes the details and moves the bar of the entries list at once.
  keys.key(key::Down).then([] {
    EXPECT_EQ(window_depth(), 2);
    EXPECT_EQ(attr_at(kCol, kRow + 1), palette().csrbar);
  });
  keys.key(key::F1).then([] { EXPECT_EQ(trimmed(text_at(15, 11, 35)), "Brown Kim"); });
  // Any key closes the details; x means nothing to the list below, so the two Esc are left for the
  // entries list and the event list.
  keys.key('x').key(key::Esc).key(key::Esc);
  pick_event(nullptr, nullptr, 5);
  EXPECT_EQ(window_depth(), 0);
}

// ---------------------------------------------------------------- details pop-up

TEST_F(PickListTest, PlayerDetailsLayout) {
  PlayerRecord p;
  std::strcpy(p.sname, "Nguyen");
  std::strcpy(p.gname, "Anh");
  std::strcpy(p.sex, "F");
  std::strcpy(p.addr1, "12 High St");
  std::strcpy(p.addr2, "Flat 3");
  std::strcpy(p.addr3, "Carlton");
  std::strcpy(p.state, "VIC");
  p.pcode = 3053;
  std::strcpy(p.phone_ah, "9555 1234");
  std::strcpy(p.phone_bh, "9555 9999");
  const int with_three = player_add(p);
  // The same record is reused for a second player, so whatever is not changed here, such as the
  // first two address lines, stays the same.
  std::strcpy(p.sname, "Olsen");
  std::memset(p.addr3, 0, sizeof p.addr3);
  p.pcode = 0;
  const int with_two = player_add(p);
  ASSERT_GT(with_three, 0);
  ASSERT_GT(with_two, 0);

  keys.then([] {
    // 201 is the top left corner of a double frame in code page 437, which fixes where the box
    // begins.
    EXPECT_EQ(char_at(13, 10), 201);
    EXPECT_EQ(attr_at(20, 15), 0x30);
    EXPECT_EQ(trimmed(text_at(15, 11, 35)), "Nguyen Anh");
    EXPECT_EQ(trimmed(text_at(15, 12, 35)), "12 High St");
    EXPECT_EQ(trimmed(text_at(15, 13, 35)), "Flat 3");
    EXPECT_EQ(trimmed(text_at(15, 14, 35)), "Carlton  VIC  3053");
    EXPECT_EQ(trimmed(text_at(15, 15, 35)), "AH  9555 1234");
    EXPECT_EQ(trimmed(text_at(15, 16, 35)), "BH  9555 9999");
  });
  keys.key('q');
  // The key that closes the box is handed back to the caller, which lets a list act on it, as when
  // Down closes the details and moves the bar.
  EXPECT_EQ(show_player_details(with_three, 0, 0x30), 'q');
  EXPECT_EQ(window_depth(), 0);

  // Two address lines and no postcode; a partner instead of the phones.
  keys.then([] {
    // The state goes behind the last address line in use, here the second, and a postcode of 0 is
    // not printed. The partner's block starts at row 17, so its third address line is on row 20.
    EXPECT_EQ(trimmed(text_at(15, 13, 35)), "Flat 3  VIC");
    EXPECT_EQ(trimmed(text_at(15, 14, 35)), "");
    EXPECT_EQ(trimmed(text_at(15, 15, 35)), "");
    EXPECT_EQ(trimmed(text_at(15, 17, 35)), "Nguyen Anh");
    EXPECT_EQ(trimmed(text_at(15, 20, 35)), "Carlton  VIC  3053");
  });
  keys.key(key::Enter);
  EXPECT_EQ(show_player_details(with_two, with_three, 0x30), key::Enter);
}

// ---------------------------------------------------------------- venue list

TEST_F(PickListTest, VenueListShowsVenuesAndChoosesOne) {
  EXPECT_EQ(pick_venue(), 0);  // none yet: nothing shown
  EXPECT_EQ(window_depth(), 0);
  // Added in falling order but listed by number, so one Down reaches venue 5.
  for (int16_t n : {5, 2}) {
    VenueRecord v;
    v.number = n;
    std::snprintf(v.name, sizeof v.name, "Court %d", n);
    v.matches = static_cast<uint16_t>(n * 10);
    ASSERT_EQ(venue_add(v), n);
  }
  keys.then([] {
    EXPECT_EQ(text_at(14, 9, 26), " #  Matches    Venue Name ");
    EXPECT_EQ(trimmed(text_at(14, 10, 44)), " 2     20   Court 2");
    EXPECT_EQ(trimmed(text_at(14, 11, 44)), " 5     50   Court 5");
  });
  keys.key(key::Down).key(key::Enter);
  EXPECT_EQ(pick_venue(), 5);
}

// ---------------------------------------------------------------- player list

class PlayerListTest : public PickListTest {
 protected:
  // The 25 Taylors fill pages of 10, 10 and 5 lines. Two digits in the given name make name order
  // equal number order, and taylor[i] is the player A(i + 1), so taylor[9] is A10.
  PlayerListTest() {
    for (int i = 1; i <= 25; ++i) {
      char given[8];
      std::snprintf(given, sizeof given, "A%02d", i);
      taylor.push_back(add_player("Taylor", given));
    }
    adams = add_player("Adams", "Lee");
    sanders = add_player("Sanders", "Jo");
    smith = add_player("Smith", "Al");
    add_player("Smyth", "Bo");
  }
  // The given name shown on a row of the player list.
  static std::string given_at(int row) { return trimmed(text_at(36, 11 + row, 12)); }
  // The prefix is written over the frame row; cells it does not fill keep the line character 0xCD,
  // which is 205.
  static std::string prefix_shown() { return text_at(18, 10, 8); }
  // Finds the bar by its colour and gives its row from 0 to 9, or -1 when no row has it.
  static int bar_row() {
    for (int r = 0; r < 10; ++r)
      if (attr_at(15, 11 + r) == palette().csrbar) return r;
    return -1;
  }
  // Queues a check for this point in the script instead of checking now. The pointer is kept, not
  // the text, so first must live until the script has run; a literal does.
  void expect(const char* first, int bar) {
    keys.then([first, bar] {
      EXPECT_EQ(given_at(0), first) << test::screen_dump();
      EXPECT_EQ(bar_row(), bar);
    });
  }

  std::vector<int> taylor;
  int adams = 0;
  int sanders = 0;
  int smith = 0;
};

TEST_F(PlayerListTest, PrefixTypingNarrowsAndBeepsWhenNothingContinues) {
  keys.then([] {
    EXPECT_EQ(trimmed(text_at(15, 11, 30)), "Adams                Lee");
    EXPECT_EQ(char_at(18, 10), 205);  // empty prefix: the frame line
  });
  keys.type("s").then([] {
    EXPECT_EQ(prefix_shown(), "S\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(trimmed(text_at(15, 11, 20)), "Sanders");
    EXPECT_EQ(trimmed(text_at(15, 13, 20)), "Smyth");
    EXPECT_EQ(trimmed(text_at(15, 14, 20)), "");  // the page ends at the prefix
  });
  // Noted when the script gets there and compared after the next key, so earlier bells do not
  // matter. It is captured by reference and must outlive the pick_player call below.
  int bells = 0;
  keys.type("m").then([&bells, this] {
    EXPECT_EQ(trimmed(text_at(15, 11, 20)), "Smith");
    bells = keys.bells();
  });
  // No name starts with SMQ, so the key is refused with one bell and the prefix stays SM.
  keys.type("q").then([&bells, this] {
    EXPECT_EQ(keys.bells(), bells + 1);
    EXPECT_EQ(prefix_shown().substr(0, 3), "SM\xCD");
    EXPECT_EQ(trimmed(text_at(15, 11, 20)), "Smith");
  });
  keys.key(key::Backspace).then([] { EXPECT_EQ(trimmed(text_at(15, 11, 20)), "Sanders"); });
  keys.key(key::Enter);
  EXPECT_EQ(pick_player("", nullptr), sanders);
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(PlayerListTest, PagesInBothDirections) {
  keys.then([] { EXPECT_EQ(prefix_shown().substr(0, 6), "TAYLOR"); });
  expect("A01", 0);
  keys.key(key::Up).key(key::PgUp);  // nothing before the first page
  expect("A01", 0);
  keys.key(key::PgDn);
  expect("A11", 0);
  // Nine Downs reach the last row, A20, and the tenth turns the page and puts the bar on A21.
  for (int i = 0; i < 10; ++i) keys.key(key::Down);
  keys.then([] {
    EXPECT_EQ(given_at(0), "A21");
    EXPECT_EQ(given_at(4), "A25");
    EXPECT_EQ(given_at(5), "");  // the next name does not start with the prefix
  });
  keys.key(key::PgDn);  // a page that is not full has nothing after it
  expect("A21", 0);
  // Up from the first row goes back a page with the bar on its last row, A20. PgUp then also
  // leaves the bar on the last row, so Enter takes A10.
  keys.key(key::Up);
  expect("A11", 9);
  keys.key(key::PgUp);
  expect("A01", 9);
  keys.key(key::Enter);
  EXPECT_EQ(pick_player("TAYLOR", nullptr), taylor[9]);
}

// A line callback that returns 1 for a player to leave out and -1 for another surname. The
// character at index 2 is the units digit: A14 gives 4 and is skipped, A15 gives 5 and is shown.
int odd_taylors(const char* prefix, char* line, const PlayerRecord& p, int number) {
  if (std::strcmp(p.sname, "Taylor") != 0) return -1;
  if ((p.gname[2] - '0') % 2 == 0) return 1;
  return player_line_by_name(prefix, line, p, number);
}

// Skipped players take up no rows, so a page still has ten lines: A01 to A19, then A21, A23 and
// A25.
TEST_F(PlayerListTest, LineCallbackSkipsPlayers) {
  keys.then([] {
    EXPECT_EQ(given_at(0), "A01");
    EXPECT_EQ(given_at(1), "A03");
    EXPECT_EQ(given_at(9), "A19");
  });
  keys.key(key::PgDn).then([] {
    EXPECT_EQ(given_at(0), "A21");
    EXPECT_EQ(given_at(2), "A25");
    EXPECT_EQ(given_at(3), "");
  });
  keys.key(key::PgUp).then([] { EXPECT_EQ(given_at(0), "A01"); });
  // From the last row, A19, Up moves to row 8, which holds A17, and that is taylor[16].
  keys.key(key::Up).key(key::Enter);  // the bar came back on the last row
  EXPECT_EQ(pick_player("TAYLOR", odd_taylors), taylor[16]);
}

TEST_F(PlayerListTest, BrowsingShowsDetailsOnEnter) {
  keys.key(key::Enter).then([] {
    EXPECT_EQ(window_depth(), 2);
    EXPECT_EQ(trimmed(text_at(15, 11, 35)), "Adams Lee");
  });
  // Enter closes the details again; Down closing them moves the bar.
  keys.key(key::Enter).then([] { EXPECT_EQ(window_depth(), 1); });
  // F1 opens the details just as Enter does. Down then closes them and moves the bar to row 1
  // while Adams Lee stays on the top row.
  keys.key(key::F1).key(key::Down);
  expect("Lee", 1);
  keys.key(key::Esc);
  EXPECT_EQ(pick_player(nullptr, nullptr), 0);
}

// No keys are queued, because with no name to show the call has to return without opening a window
// or waiting.
TEST_F(PlayerListTest, NoMatchReturnsAtOnce) {
  EXPECT_EQ(pick_player("ZZ", nullptr), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_TRUE(keys.script_done());
}

}  // namespace
}  // namespace kv
