/*
 * Builds one data folder with the program's own data operations, damages it or copies of it, and
 * compares the checker's findings and the repair's results with what the damage must give.
 * damage_cases() is the shared table: one test runs it for the exact lines, and the repair test
 * runs it again, with kMendable saying which cases must come back sound. The cases use raw file
 * offsets, and their helpers write under root_, which those two tests point at a copy and then
 * back. Other tests cover block edges, journals, the folder lock, backups and the command line
 * entry points.
 */
#include "data/check.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "data/app_error.h"
#include "data/file_header.h"
#include "data/file_judge.h"
#include "data/repair.h"
#include "logic/knockout.h"
#include "platform/folder_lock.h"
#include "platform/journal.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Players of the sound folder, by the number the player file gives them.
enum Player : int16_t {
  // Numbers follow the order of adding: SetUp's names array lists the players in this order and
  // asserts that add i gives number i + 1. The names also rise alphabetically up to JONES, so live
  // player n sits at index position n - 1; IRWIN, who would break that, is deleted.
  kAdams = 1,  // F
  kBrown,      // M
  kClark,      // F
  kDavis,      // M
  kEvans,      // F
  kFord,       // M
  kGrant,      // M
  kHill,       // F
  kJones,      // M, entered nowhere
  kIrwin,      // M, deleted: number 10 is on the free list
};

// A 16-byte header comes first, then 16 slots of 384 bytes, which makes the 6160 bytes the cases
// expect. A slot is the 124-byte record followed by 4-byte stamps: the venue file's at 124 and
// event n's at 124 + 4n.
constexpr int64_t kTournSlot1 = 16;  // tournament 1's slot in TOURN.DTA
// Offsets the cases add to this: status at 4, main_count at 72, main_size at 74, entries at 76,
// draw size at 78, main_matches at 80, main_unplayed at 82, group_size at 84, draw kind at 85; the
// FIC's fields start at 146.
constexpr int64_t kEv = 16;          // the event record in an event file
// What lies here depends on the event: entries of 6 bytes before a draw, nodes of 32 bytes after a
// knockout draw, group records after a round robin one. FIC nodes follow the main block.
constexpr int64_t kList = 256;       // the first block of an event file
// Slots count from 1, so player_at(kCount + 1) further down is also the length of a file of kCount
// records. The scope player_at, used as player_at::kSex, is another thing: a name before "::" is
// never looked up as a function, so the two can share it.
int64_t player_at(int n) {
  return slot_offset(n, kPlayerRecordSize);
}

std::vector<std::string> lines_of(const CheckResult& r) {
  std::vector<std::string> lines;
  for (const CheckFinding& f : r.findings) lines.push_back(check_finding_line(f));
  return lines;
}

// Used in failure messages and to compare two lists of lines as one text.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "  " + l + "\n";
  return s;
}

// A data folder made with the data operations, holding every kind of thing
// the checker judges: a freed player and postcode, a deleted tournament, an
// entry list that a withdrawal left longer than its entries, a doubles
// entry list, a knockout draw with a result and allocated matches, and a
// round robin group.
class CheckTest : public test::TournFixture {
 protected:
  // The totals the cases rely on come from here. Entries: 3 + 2 + 4 + 3 = 12 over the four events;
  // different players: 8, since JONES enters nothing and IRWIN is gone; matches: 3 in event 3 and
  // 3 in event 4, so 6, with 2 unplayed in each. A change to these steps changes the numbers in
  // the table.
  void SetUp() override {
    open_data();
    const char* names[] = {"ADAMS", "BROWN", "CLARK", "DAVIS", "EVANS",
                           "FORD",  "GRANT", "HILL",  "JONES", "IRWIN"};
    const char* sexes = "FMFMFMMFMM";
    for (int i = 0; i < 10; ++i) {
      tick();
      ASSERT_EQ(add_player(names[i], std::string(1, sexes[i]).c_str(), test::date(3, 4, 90)),
                i + 1);
    }
    tick();
    PlayerRecord irwin = player(kIrwin);
    ASSERT_EQ(player_delete(irwin), kIrwin);

    for (auto [name, state, code] :
         {std::tuple{"CANBERRA", "ACT", 2600}, std::tuple{"DICKSON", "ACT", 2602},
          std::tuple{"QUEANBEYAN", "NSW", 2620}}) {
      tick();
      PostcodeRecord r;
      std::strcpy(r.locality, name);
      std::strcpy(r.state, state);
      r.postcode = static_cast<int16_t>(code);
      ASSERT_GT(postcode_add(r), 0);
    }
    tick();
    // Freeing number 2 leaves live records 1 and 3 around a free one, so in the postcode cases
    // record number and index position differ: QUEANBEYAN is record 3 at index entry 1.
    PostcodeRecord dickson = *postcode_get(2);
    ASSERT_EQ(postcode_delete(dickson), 2);

    // Tournament 2 comes and goes, leaving its empty folder.
    tick();
    add_current(2);
    tick();
    TournamentRecord two = tourn_working();
    // The empty T02 folder is what lets a later case copy a file into it without making it first.
    ASSERT_TRUE(tourn_delete(two));

    TournamentRecord base;
    base.start_date = test::date(10, 1, 99);
    tick();
    add_current(1, base);
    for (int v : {1, 2}) {
      VenueRecord r;
      r.number = static_cast<int16_t>(v);
      std::strcpy(r.name, v == 1 ? "Centre Courts" : "Lakeside");
      tick();
      ASSERT_EQ(venue_add(r), v);
    }

    add_event(1, "S", "M");
    for (int p : {kBrown, kDavis, kFord, kGrant}) enter(1, p);
    tick();
    // Leaves 3 entries in a file still long enough for 4: 256 + 4 * 6 = 280 bytes where 274 are
    // needed. An undrawn file may be longer than its list by whole entries; a single byte more is
    // reported.
    ASSERT_EQ(event_withdraw_entry(1, kDavis), AppError::kOk);

    add_event(2, "D", "X");
    enter(2, kAdams, kBrown);
    enter(2, kClark, kDavis);

    add_event(3, "S", "F");
    for (int p : {kAdams, kClark, kEvans, kHill}) enter(3, p);
    draw_and_play(3);

    add_event(4, "S", "M");
    for (int p : {kDavis, kFord, kGrant}) enter(4, p);
    make_group(4);

    // Closed before a test body runs, so that the damage is done to complete files and the checker
    // opens the folder by itself. A message shown while building would mean the folder is not the
    // one the table expects.
    data_files_close();
    ASSERT_TRUE(messages_.texts.empty()) << messages_.texts.front();
  }

  // Every change gets a stamp of its own.
  void tick() { clock_.advance(1000); }

  // partner 0 stands for a singles entry. The tick comes first so that the entry is stamped later
  // than the change before it.
  void enter(int n, int player, int partner = 0) {
    tick();
    ASSERT_EQ(event_add_entry(n, player, partner), AppError::kOk);
  }

  void save(const EventRecord& e, const DrawData& d) {
    tick();
    ASSERT_TRUE(event_save_draw(e, d));
  }

  // Keeps the venue's counters in step with the draws: matches counts each allocated match,
  // remaining just the unplayed ones. After both draws venue 1 has 2 and 1, venue 2 has 1 and 0.
  void allocate(int venue, bool played) {
    VenueRecord v;
    v.number = static_cast<int16_t>(venue);
    ASSERT_EQ(venue_get(v), venue);
    v.matches++;
    if (!played) v.remaining++;
    tick();
    ASSERT_EQ(venue_update(v), venue);
  }

  // Reads the main block as 6-byte entries, so it must be called before the event is drawn;
  // afterwards the block holds nodes or groups.
  std::vector<EntryRecord> entry_list(const EventRecord& e) {
    DrawData d;
    EXPECT_TRUE(event_load_draw(e, d));
    std::vector<EntryRecord> list;
    for (int i = 0; i < d.main_count; ++i)
      list.push_back(decode_entry(ConstBytes(d.main).subspan(size_t(i) * 6).first<6>()));
    return list;
  }

  // A TA draw of four, the upper semi-final (match 3, node 1) played at
  // venue 2 and the final (match 1) allocated to venue 1.
  void draw_and_play(int n) {
    EventRecord e = event(n);
    std::vector<EntryRecord> list = entry_list(e);
    // A fixed seed places the same players in the same leaves on each run; otherwise the folder's
    // bytes could vary.
    SeededRandom source(7);
    DrawRandom rng(source);
    KnockoutDraw kd = draw_ta(list, 0, rng);
    ASSERT_EQ(kd.status, DrawStatus::kDrawn);
    // The nodes form a heap: the sides of node i are nodes 2i + 1 and 2i + 2. With four entries
    // node 0 is the final, 1 and 2 the semi-finals and 3 to 6 the leaves, so nodes 3 and 4 meet in
    // node 1.
    ASSERT_EQ(kd.nodes.size(), 7u);
    ASSERT_EQ(kd.nodes[1].match, 3);
    TournamentRecord& w = tourn_working();
    const DrawOutcome out = knockout_outcome(kd, e);
    ASSERT_EQ(out.status, DrawStatus::kDrawn);
    // Taken over before the counts are moved: the next call changes e, and copying the event after
    // it would lose that.
    e = out.event;
    move_event_counts(out.change, e);
    move_tourn_totals(out.change, w.matches, w.unplayed);

    // A played match is several marks that must agree: the winner's number copied up into node 1,
    // the played flag and a result on it, and one side marked won and the other lost. The table
    // breaks them one at a time.
    DrawNode& semi = kd.nodes[1];
    semi.player = kd.nodes[3].player;
    semi.state |= kNodePlayed;
    semi.result = {6, 4, 6, 4};
    semi.venue = 2;
    kd.nodes[3].state |= kNodeWon;
    kd.nodes[4].state |= kNodeLost;
    // The final gets a venue but no result, which is what gives venue 1 its one remaining match.
    kd.nodes[0].venue = 1;
    // Drops from 3 to 2 in the event, and the tournament's own total goes down with it, because
    // the checker compares that total with the sum over the events.
    e.main_unplayed--;
    e.status |= kStatusMainResults;
    w.unplayed--;

    DrawData d;
    // The buffer gets its full size before encoding: 7 nodes * 32 bytes = 224, which with the 256
    // bytes before it makes the 480-byte file the cases name.
    d.main.resize(kd.nodes.size() * kDrawNodeSize);
    ASSERT_TRUE(draw_nodes_encode(kd.nodes, d.main));
    d.main_count = static_cast<int>(kd.nodes.size());
    d.draw_kind = kd.draw_kind;
    save(e, d);
    allocate(2, true);
    allocate(1, false);
  }

  // One round robin group of the three entries; its first match played at
  // venue 1.
  void make_group(int n) {
    EventRecord e = event(n);
    const std::vector<EntryRecord> list = entry_list(e);
    DrawData d;
    // One group record: number at 0, player count at 4, match count at 6, then eight 6-byte slots
    // (player, partner, seed) from 10 and the matches, 26 bytes each, from 58. Starting from zeros
    // leaves the unused slots empty, as the checker wants of slots beyond the player count.
    d.main.assign(kGroupRecordSize, 0);
    const Bytes g(d.main);
    put_u16le(g, 0, 1);
    put_i16le(g, 4, 3);
    put_i16le(g, 6, 3);
    for (int s = 0; s < 3; ++s) put_i16le(g, 10 + 6 * size_t(s), list[size_t(s)].player);
    // The order is part of the format: three players meet 1-2, 2-3, 1-3, and the checker reports a
    // group that lists them otherwise.
    const int pairs[3][2] = {{1, 2}, {2, 3}, {1, 3}};
    for (int m = 0; m < 3; ++m) {
      // Within a match record bytes 0 and 1 are the two slots, 2 the number within the group, 3
      // the winner's slot, 4 the match number in the event, 6 the venue and 14 onwards the games.
      const Bytes mr = g.subspan(58 + 26 * size_t(m), 26);
      mr[0] = static_cast<uint8_t>(pairs[m][0]);
      mr[1] = static_cast<uint8_t>(pairs[m][1]);
      mr[2] = static_cast<uint8_t>(m + 1);
      put_i16le(mr, 4, static_cast<int16_t>(m + 1));
    }
    const Bytes first = g.subspan(58, 26);
    first[3] = 1;
    first[14] = 6;  // 6-3 6-3
    first[15] = 3;
    first[16] = 6;
    first[17] = 3;
    // The played mark; with the winner's slot and a result it makes match 1 complete, so 2 of the
    // 3 matches stay unplayed.
    first[24] = 0x10;
    put_i16le(first, 6, 1);
    d.main_count = 1;
    d.draw_kind = 5;
    e.status = kStatusDrawn | kStatusMainResults;
    e.draw_kind = 5;
    e.main_count = 1;
    // Size of one record in the main block, so it changes with the kind of draw: 6 for an undrawn
    // entry list, a whole group record here.
    e.main_size = kGroupRecordSize;
    e.draw_size = 1;
    e.group_size = 3;
    e.main_matches = 3;
    e.main_unplayed = 2;
    // The tournament's totals are raised by hand to match: 3 matches and 2 unplayed, on top of
    // what event 3 left there.
    tourn_working().matches += 3;
    tourn_working().unplayed += 2;
    save(e, d);
    allocate(1, true);
  }

  // ---- damage, done in the folder at root_ (the cases' lambdas call these) ----
 public:
  std::string file(const std::string& name) const { return (root_ / name).string(); }
  // Gives an empty vector for a file that cannot be opened.
  std::vector<uint8_t> read_all(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void write_all(const std::string& name, const std::vector<uint8_t>& b) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Overwrites bytes in place and never changes the length; a range past the end fails the test
  // without writing. ASSERT leaves just this helper, so the calling case still runs on to its
  // check.
  void patch(const std::string& name, int64_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = read_all(name);
    ASSERT_LE(offset + int64_t(bytes.size()), int64_t(b.size())) << name;
    std::copy(bytes.begin(), bytes.end(), b.begin() + offset);
    write_all(name, b);
  }
  uint16_t read16(const std::string& name, int64_t offset) {
    return u16(read_all(name), size_t(offset));
  }
  // Low byte first, as the files store numbers: 0x1234 is written as 34 12.
  void put16(const std::string& name, int64_t offset, uint16_t v) {
    patch(name, offset, {uint8_t(v), uint8_t(v >> 8)});
  }
  // Works modulo 65536, so a negative step is fine: 4 with by = -1 becomes 3.
  void add16(const std::string& name, int64_t offset, int by) {
    put16(name, offset, static_cast<uint16_t>(read16(name, offset) + by));
  }
  void put32(const std::string& name, int64_t offset, uint32_t v) {
    patch(name, offset, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  // Sets are stored with member 1 in the lowest bit of the first byte. Member n is bit (n - 1) % 8
  // of byte (n - 1) / 8, so event 9 is bit 0 of the second byte. n starts at 1.
  void set_bit(const std::string& name, int64_t set_offset, int n, bool on) {
    std::vector<uint8_t> b = read_all(name);
    uint8_t& byte = b[size_t(set_offset) + size_t(n - 1) / 8];
    const auto bit = static_cast<uint8_t>(1u << ((n - 1) % 8));
    byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit);
    write_all(name, b);
  }
  void put8(const std::string& name, int64_t offset, uint8_t v) { patch(name, offset, {v}); }
  void put_text(const std::string& name, int64_t offset, const std::string& text) {
    patch(name, offset, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Gives a drawn event a sound FIC of one empty node (a draw size of 1):
  // no entries, no matches.
  void add_fic(const std::string& name) {
    // OR keeps the flags the draw already has. One node of 32 zero bytes goes at the end of the
    // file, behind the main block, and fic_matches and fic_unplayed stay 0, so the tournament's
    // totals still add up. The file must have no spare bytes before it, or the node would be
    // misplaced.
    put8(name, kEv + 4, static_cast<uint8_t>(read_all(name)[kEv + 4] | kStatusFic));
    put16(name, kEv + 146, 1);
    put16(name, kEv + 148, kDrawNodeSize);
    put16(name, kEv + 152, 1);
    put8(name, kEv + 159, 2);
    append(name, kDrawNodeSize);
  }
  void append(const std::string& name, size_t count) {
    std::vector<uint8_t> b = read_all(name);
    b.resize(b.size() + count, 0);
    write_all(name, b);
  }
  // The position of player n in PLAYER.NDX.
  int index_position(int n) {
    // Entries are 2-byte numbers after the 16-byte header, and the position counts from 0, as in
    // the checker's lines. A freed number has an extra mark in its entry and so is not found by
    // its plain number.
    const std::vector<uint8_t> b = read_all("PLAYER.NDX");
    for (size_t i = 16; i + 1 < b.size(); i += 2)
      if (u16(b, i) == n) return static_cast<int>((i - 16) / 2);
    // Position 0 is returned with the failure recorded, so the damage still goes to a valid entry.
    ADD_FAILURE() << "player " << n << " not in the index";
    return 0;
  }

  // Where the damage helpers write. dir_ belongs to the base class and so exists before this
  // initialiser runs.
  fs::path root_ = dir_.path();

  // Reads the fixture's own folder, whatever root_ says.
  CheckResult check() { return check_data_folder(dir_.str()); }
};

// The base of the whole table: without a finding here, a line in a damage case can be put down to
// its damage. 10 players were added and 1 deleted, 3 postcodes and 1 deleted, 2 tournaments and 1
// deleted.
TEST_F(CheckTest, SoundFolderHasNoFindings) {
  const CheckResult r = check();
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.findings.empty()) << joined(lines_of(r));
  EXPECT_EQ(r.players, 9);
  EXPECT_EQ(r.postcodes, 2);
  EXPECT_EQ(r.tournaments, 1);
  EXPECT_EQ(r.events, 4);
  EXPECT_EQ(check_exit_status(r), 0);
  EXPECT_EQ(check_summary_line(r, "data"),
            "kvcheck: data: sound (9 players, 2 postcodes, 1 tournament, 4 events)");
}

// True when the pieces of pattern between its "*"s appear in line in order.
bool line_matches(const std::string& line, const std::string& pattern) {
  // at moves past each piece found, so pieces cannot overlap or match out of order. The ends are
  // open: a pattern without "*" is a plain search, and text before the first piece or after the
  // last is ignored.
  size_t at = 0;
  size_t start = 0;
  for (;;) {
    // For "TOURN.DTA header: * 1 (0 expected)" the pieces are "TOURN.DTA header: " and " 1 (0
    // expected)"; the second is searched for from the end of the first.
    const size_t star = pattern.find('*', start);
    const std::string piece =
        pattern.substr(start, star == std::string::npos ? star : star - start);
    at = line.find(piece, at);
    if (at == std::string::npos) return false;
    at += piece.size();
    if (star == std::string::npos) return true;
    start = star + 1;
  }
}

const std::string e1 = "T01/E01.DTA";
const std::string e2 = "T01/E02.DTA";
const std::string e3 = "T01/E03.DTA";
const std::string e4 = "T01/E04.DTA";

// One field damaged at a time, with the lines the checker gives for it (as
// parts of the lines, "*" for a varying part, in any order).
struct DamageCase {
  // Also the key: kMendable lists cases by this name, and a name starting with "fic_" skips the
  // comparison with the sound folder. A renamed case needs both looked at.
  const char* name;
  std::function<void(CheckTest&)> damage;
  // Must hold one pattern for every line, including the ones that follow from the damage, because
  // the number of lines is compared too.
  std::vector<std::string> lines;
};

// Header bytes the cases change: magic at 0, kind letters at 2, slots at 4, record size at 6, live
// count at 8, tournament at 10, stamp at 12. Where a value is held in two places, some cases
// change both, so that just the line in question comes out, and others change one to show that the
// two are compared.
std::vector<DamageCase> damage_cases() {
  return {
      // headers and lengths
      {"bad magic",
       [](CheckTest& t) { t.put16("PLAYER.DTA", 0, 0x1234); },
       {"PLAYER.DTA header: bad magic number 0x1234 (0x1236 expected)"}},
      {"wrong tag",
       [](CheckTest& t) {
         t.patch("TOURN.DTA", 2, {'X', 'Y'});
       },
       {"TOURN.DTA header: wrong kind of file \"XY\" (\"KV\" expected)"}},
      {"wrong record size",
       [](CheckTest& t) { t.put16("T01/VENUE.DTA", 6, 181); },
       {"T01/VENUE.DTA header: wrong record size 181 (180 expected)"}},
      {"event of another tournament",
       [](CheckTest& t) { t.put16("T01/E02.DTA", 10, 2); },
       {"T01/E02.DTA header: belongs to another tournament 2 (1 expected)"}},
      {"counts beyond the length",
       [](CheckTest& t) { t.add16("PLAYER.DTA", 4, 5); },
       {"PLAYER.DTA header: file shorter than its records: 3556 bytes, the header counts 5326"}},
      {"live beyond slots",
       [](CheckTest& t) { t.put16("POSTCODE.NDX", 8, 4); },
       {"POSTCODE.NDX header: bad live record count 4 with 3 slots"}},
      {"TOURN.DTA too long",
       [](CheckTest& t) { t.append("TOURN.DTA", 1); },
       {"TOURN.DTA header: file of 6161 bytes, 6160 expected"}},
      {"venue file too long",
       [](CheckTest& t) { t.append("T01/VENUE.DTA", 180); },
       {"T01/VENUE.DTA header: file of 7396 bytes, 7216 expected"}},
      {"drawn event file too long",
       [&](CheckTest& t) { t.append(e3, 32); },
       {"T01/E03.DTA header: file of 512 bytes, its blocks need 480"}},
      {"entry list beyond the file",
       [&](CheckTest& t) { t.add16(e1, 16 + 72, 2); },  // main_count 3 -> 5
       {"T01/E01.DTA header: file of 280 bytes, its blocks need 286"}},
      // stamps
      {"player pair stamps",
       [](CheckTest& t) { t.put32("PLAYER.NDX", 12, 77); },
       {"PLAYER.NDX header: stamp 77 differs from PLAYER.DTA"}},
      {"event stamp",
       [](CheckTest& t) { t.put32("T01/E02.DTA", 12, 77); },
       {"T01/E02.DTA header: stamp 77 differs from its stamp in TOURN.DTA"}},
      {"venue stamp",
       [](CheckTest& t) { t.put32("TOURN.DTA", kTournSlot1 + 124, 77); },
       {"T01/VENUE.DTA header: stamp * differs from its stamp in TOURN.DTA (77)"}},
      // indexes
      {"index out of key order",
       [](CheckTest& t) {
         // Swaps EVANS and FORD, index entries 4 and 5. The order is judged between neighbours, so
         // the line names the later entry, 5, which now holds player 5 after player 6.
         const int a = t.index_position(kEvans);
         const uint16_t first = t.read16("PLAYER.NDX", 16 + 2 * a);
         const uint16_t second = t.read16("PLAYER.NDX", 18 + 2 * a);
         t.put16("PLAYER.NDX", 16 + 2 * a, second);
         t.put16("PLAYER.NDX", 18 + 2 * a, first);
       },
       {"PLAYER.NDX entry 5: player 5 is out of key order after player 6"}},
      {"number twice in the index",
       [](CheckTest& t) { t.put16("PLAYER.NDX", 16 + 2 * 8, t.read16("PLAYER.NDX", 16 + 2 * 7)); },
       {"PLAYER.NDX entry 8: number 8 appears twice",
        "PLAYER.NDX: number 9 is neither live nor free"}},
      {"free slot not empty",
       [](CheckTest& t) { t.patch("PLAYER.DTA", player_at(kIrwin) + 2, {'X'}); },
       {"PLAYER.DTA slot 10: on the free list but not empty"}},
      {"slot holds another number",
       [](CheckTest& t) { t.put16("PLAYER.DTA", player_at(kJones), 3); },
       {"PLAYER.DTA player 9: slot holds number 3, but index entry 8 names it"}},
      {"postcode carried by the index",
       [](CheckTest& t) { t.put16("POSTCODE.NDX", 18, 2611); },
       {"POSTCODE.NDX entry 0: carries postcode 2611, postcode record 1 holds 2600"}},
      {"postcode stamps only warn",
       [](CheckTest& t) { t.put32("POSTCODE.DTA", 12, 77); },
       {"POSTCODE.NDX header: warning: stamp"}},
      // tournaments
      {"entries off by one",
       [](CheckTest& t) { t.add16("TOURN.DTA", kTournSlot1 + 44, 1); },
       {"TOURN.DTA tournament 1: entries 13, its events add up to 12"}},
      {"players off by one",
       [](CheckTest& t) { t.add16("TOURN.DTA", kTournSlot1 + 46, 1); },
       {"TOURN.DTA tournament 1: players 9, its events hold 8 different players"}},
      {"matches off by one",
       [](CheckTest& t) { t.add16("TOURN.DTA", kTournSlot1 + 78, 1); },
       {"TOURN.DTA tournament 1: matches 7, its events add up to 6"}},
      {"unplayed off by one",
       [](CheckTest& t) { t.add16("TOURN.DTA", kTournSlot1 + 80, -1); },
       {"TOURN.DTA tournament 1: unplayed 3, its events add up to 4"}},
      {"event count",
       [](CheckTest& t) { t.add16("TOURN.DTA", kTournSlot1 + 48, 1); },
       {"TOURN.DTA tournament 1: events 5, event_set holds 4"}},
      {"event in both sets",
       [](CheckTest& t) { t.set_bit("TOURN.DTA", kTournSlot1 + 58, 1, true); },
       {"TOURN.DTA tournament 1: event 1 is in both singles_set and doubles_set"}},
      {"missing event file",
       [&](CheckTest& t) { fs::remove(t.file(e1)); },
       {"T01/E01.DTA: missing"}},
      {"stray event file",
       [&](CheckTest& t) { fs::copy_file(t.file(e1), t.file("T01/E09.DTA")); },
       {"T01/E09.DTA: file of an event that tournament 1 does not have"}},
      {"file of a deleted tournament",
       [](CheckTest& t) { fs::copy_file(t.file("T01/VENUE.DTA"), t.file("T02/VENUE.DTA")); },
       {"T02/VENUE.DTA: file of a tournament that does not exist"}},
      {"event file of a deleted tournament",
       [&](CheckTest& t) {
         // T03 was never made, unlike T02, so the folder has to be created before the copy.
         fs::create_directories(t.file("T03"));
         fs::copy_file(t.file(e1), t.file("T03/E02.DTA"));
       },
       {"T03/E02.DTA: file of a tournament that does not exist"}},
      {"venue matches",
       [](CheckTest& t) { t.add16("T01/VENUE.DTA", 16 + 180 + 4, 1); },
       {"T01/VENUE.DTA venue 2: matches 2, its draws allocate 1 to it"}},
      {"venue remaining",
       [](CheckTest& t) { t.add16("T01/VENUE.DTA", 16 + 6, -1); },
       {"T01/VENUE.DTA venue 1: remaining 0, its draws count 1 unplayed there"}},
      // events
      {"entry count of a list",
       [&](CheckTest& t) { t.add16(e1, 16 + 76, 1); },
       {"T01/E01.DTA event record: entries 4, the entry list holds 3",
        "TOURN.DTA tournament 1: entries 12, its events add up to 13"}},
      // results: node 1 is match 3, won by node 3 over node 4; node 2 is
      // match 2 over nodes 5 and 6, not played
      {"played match with a result of equal games",
       [&](CheckTest& t) {
         // A node's games start at byte 10. A set of 6-6 with nothing after it has no winner, so
         // the result is not well formed although the played flag is right.
         t.patch(e3, 256 + 32 + 10, {6, 6, 0, 0});
       },
       {"T01/E03.DTA node 1: match 3 holds a result that is not well formed"}},
      {"played match whose loser is marked won",
       [&](CheckTest& t) { t.patch(e3, 256 + 4 * 32 + 20, {kNodeEntryPlaced | kNodeWon}); },
       {"T01/E03.DTA node 1: match 3 is played but its sides are not one won and one lost"}},
      {"unplayed match with a side marked won",
       [&](CheckTest& t) { t.patch(e3, 256 + 5 * 32 + 20, {kNodeEntryPlaced | kNodeWon}); },
       {"T01/E03.DTA node 2: match 2 has no result but a side of it is marked won or lost"}},
      {"unplayed match holding a result",
       [&](CheckTest& t) {
         // Node 2 keeps its flags and gets a score, which is the reverse damage: a result with no
         // played mark.
         t.patch(e3, 256 + 2 * 32 + 10, {6, 1});
       },
       {"T01/E03.DTA node 2: match 2 holds a result but is not marked played"}},
      {"played group match without its result",
       [](CheckTest& t) {
         // 256 is the group's start, 58 its first match and 14 the games within the match, so this
         // wipes the 6-3 6-3 and leaves the winner and the played mark.
         t.patch("T01/E04.DTA", 256 + 58 + 14, {0, 0, 0, 0});
       },
       {"T01/E04.DTA group 1 match 1: is played but holds no well formed result"}},
      {"unplayed group match holding a result",
       [](CheckTest& t) {
         // One match record further (26 bytes): match 2 gets a score but no mark.
         t.patch("T01/E04.DTA", 256 + 58 + 26 + 14, {6, 0});
       },
       {"T01/E04.DTA group 1 match 2: holds a result but is not marked played"}},
      {"match without a result counted",
       [&](CheckTest& t) {
         // Both counters go up by one, 2 to 3 in the event and 4 to 5 in the tournament, so the
         // sum over the events still agrees and the one line left is about the draw itself.
         t.add16(e3, 16 + 82, 1);
         t.add16("TOURN.DTA", kTournSlot1 + 80, 1);
       },
       {"T01/E03.DTA event record: main_unplayed 3, the draw counts 2 unplayed"}},
      {"node names no live player",
       [&](CheckTest& t) {
         // Leaf 6 (line 4) holds one of the women; put player 99 there.
         t.put16(e3, 256 + 6 * 32, 99);
       },
       {"T01/E03.DTA node 6: player 99 is not a live player",
        "but no entry of it holds the player"}},
      {"group winner outside the match",
       [](CheckTest& t) { t.patch("T01/E04.DTA", 256 + 58 + 3, {3}); },
       {"T01/E04.DTA group 1 match 1: winner slot 3 is neither 1 nor 2"}},
      // players against the entries
      {"event set without the entry",
       [](CheckTest& t) { t.set_bit("PLAYER.DTA", player_at(kHill) + 216, 2, true); },
       {"PLAYER.DTA player 8: event set of tournament 1 holds event 2, but no entry of it "
        "holds the player"}},
      {"entry without the event set",
       [](CheckTest& t) { t.set_bit("PLAYER.DTA", player_at(kBrown) + 216, 2, false); },
       {"PLAYER.DTA player 2: entered in event 2 of tournament 1, but its event set lacks 2"}},
      {"Tourns without events",
       [](CheckTest& t) { t.set_bit("PLAYER.DTA", player_at(kJones) + 208, 1, true); },
       {"PLAYER.DTA player 9: Tourns holds 1, but its event set for tournament 1 is empty"}},
      {"events of a deleted tournament",
       [](CheckTest& t) {
         // In a player record the set of tournaments is at 208 and the event set of tournament t
         // at 216 + 8 * (t - 1). Both are changed here so that they agree with each other, and the
         // one thing wrong is that tournament 2 does not exist.
         t.set_bit("PLAYER.DTA", player_at(kJones) + 208, 2, true);
         t.set_bit("PLAYER.DTA", player_at(kJones) + 216 + 8, 5, true);
       },
       {"PLAYER.DTA player 9: holds events of tournament 2, which does not exist"}},
      // headers of the pairs and TOURN.DTA
      {"far too large",
       [](CheckTest& t) { fs::resize_file(t.file("T01/E02.DTA"), uintmax_t{65} << 20); },
       {"T01/E02.DTA: far too large for a data file"}},
      {"file shorter than its header",
       [](CheckTest& t) {
         // Ten bytes cut the header before its stamp. One line is expected for this and none for
         // the entries that cannot be read.
         std::vector<uint8_t> b = t.read_all("POSTCODE.NDX");
         b.resize(10);
         t.write_all("POSTCODE.NDX", b);
       },
       {"POSTCODE.NDX header: file of 10 bytes is shorter than its header"}},
      {"slots beyond capacity",
       [](CheckTest& t) { t.put16("POSTCODE.DTA", 4, 0x7FFF); },
       {"POSTCODE.DTA header: bad record count 32767 (0 to 10000 allowed)"}},
      {"slots in TOURN.DTA",
       [](CheckTest& t) { t.put16("TOURN.DTA", 4, 1); },
       {"TOURN.DTA header: * 1 (0 expected)"}},
      {"live in TOURN.DTA",
       [](CheckTest& t) { t.put16("TOURN.DTA", 8, 1); },
       {"TOURN.DTA header: * 1 (0 expected)"}},
      {"magic of TOURN.DTA",
       [](CheckTest& t) { t.put16("TOURN.DTA", 0, 0x1238); },
       {"TOURN.DTA header: bad magic number 0x1238 (0x1236 expected)"}},
      {"record size of TOURN.DTA",
       [](CheckTest& t) { t.put16("TOURN.DTA", 6, 384); },
       {"TOURN.DTA header: wrong record size 384 (124 expected)"}},
      {"tournament in TOURN.DTA",
       [](CheckTest& t) { t.put16("TOURN.DTA", 10, 1); },
       {"TOURN.DTA header: belongs to another tournament 1 (0 expected)"}},
      {"every constant of TOURN.DTA",
       [](CheckTest& t) {
         // Six constants are wrong, yet one line is expected, for the first of them. The repair
         // test further down names all six.
         t.patch("TOURN.DTA", 0, {0xFF, 0xFF, 0x01, 'Q', 9, 0, 1, 0, 2, 0, 3, 0});
       },
       {"TOURN.DTA header: bad magic number 0xFFFF (0x1236 expected)"}},
      // A slot that holds another number: no tournament file's header.
      {"TOURN.DTA header over a foreign body",
       [](CheckTest& t) {
         // The kind letters alone could be mended. With slot 1 holding number 3 the body does not
         // look like a tournament file either, so this case is left out of kMendable; the slot
         // itself gets no line.
         t.patch("TOURN.DTA", 2, {'X', 'Y'});
         t.put16("TOURN.DTA", kTournSlot1, 3);
       },
       {"TOURN.DTA header: wrong kind of file \"XY\" (\"KV\" expected)"}},
      {"index neither with nor without terminator",
       [](CheckTest& t) { t.append("PLAYER.NDX", 1); },
       {"PLAYER.NDX header: file of * bytes holds neither 10 entries nor 11 with the terminator"}},
      {"terminator not zero",
       [](CheckTest& t) {
         // An index may end with one extra zero entry: 16 + 2 * 11 bytes for 10 numbers. The last
         // byte is the high byte of that entry, so setting it makes the terminator 256.
         std::vector<uint8_t> b = t.read_all("PLAYER.NDX");
         b.resize(16 + 2 * 11, 0);
         b.back() = 1;
         t.write_all("PLAYER.NDX", b);
       },
       {"PLAYER.NDX entry 10: the terminator is not zero"}},
      {"pair counts differ",
       [](CheckTest& t) { t.put16("PLAYER.NDX", 8, 8); },
       {"PLAYER.NDX header: counts 10 slots and 8 live, PLAYER.DTA counts 10 and 9",
        "PLAYER.NDX entry 8: entry after the live ones holds 9 without the free mark",
        "PLAYER.NDX: number 9 is neither live nor free"}},
      // index entries
      {"live entry with the free mark",
       [](CheckTest& t) {
         // Marks JONES free among the live entries. Two lines come out: the entry is wrong, and
         // number 9 then counts neither as live nor as free.
         const int a = t.index_position(kJones);
         t.put16("PLAYER.NDX", 16 + 2 * a, kJones | kFreeNumber);
       },
       {"PLAYER.NDX entry 8: live entry holds free number 9",
        "PLAYER.NDX: number 9 is neither live nor free"}},
      {"free entry without the free mark",
       [](CheckTest& t) { t.put16("PLAYER.NDX", 16 + 2 * 9, kIrwin); },
       {"PLAYER.NDX entry 9: entry after the live ones holds 10 without the free mark",
        "PLAYER.NDX: number 10 is neither live nor free"}},
      {"index number outside the slots",
       [](CheckTest& t) {
         // One past the 10 slots, the nearest number that is out of range at the top.
         const int a = t.index_position(kJones);
         t.put16("PLAYER.NDX", 16 + 2 * a, 11);
       },
       {"PLAYER.NDX entry 8: number 11 outside 1 to 10",
        "PLAYER.NDX: number 9 is neither live nor free"}},
      {"same key twice",
       [](CheckTest& t) {
         // The length 5 keeps the zero after FORD in the string, which overwrites the T of GRANT.
         // Both are men added with the same birth date, so with equal surnames the keys are equal.
         t.put_text("PLAYER.DTA", player_at(kGrant) + 2, std::string("FORD\0", 5));
       },
       {"PLAYER.NDX entry 6: player 7 has the same key as player 6"}},
      {"free postcode entry carries a postcode",
       [](CheckTest& t) { t.put16("POSTCODE.NDX", 16 + 4 * 2 + 2, 2602); },
       {"POSTCODE.NDX entry 2: free entry carries postcode 2602"}},
      // player records
      {"player sex",
       [](CheckTest& t) { t.put8("PLAYER.DTA", player_at(kJones) + 38, 'X'); },
       {"PLAYER.DTA player 9: sex \"X\" is neither M nor F"}},
      {"birth date",
       [](CheckTest& t) { t.put16("PLAYER.DTA", player_at(kJones) + 36, 0xFFFF); },
       {"PLAYER.DTA player 9: birth date 0xFFFF is not a date"}},
      {"player postcode",
       [](CheckTest& t) { t.put16("PLAYER.DTA", player_at(kJones) + 122, 10000); },
       {"PLAYER.DTA player 9: postcode 10000 outside 0 to 9999"}},
      {"player ID",
       [](CheckTest& t) { t.put32("PLAYER.DTA", player_at(kJones) + 124, 10000000); },
       {"PLAYER.DTA player 9: player ID 10000000 above 9999999"}},
      {"rank",
       [](CheckTest& t) { t.put_text("PLAYER.DTA", player_at(kJones) + 128, "N21"); },
       {"PLAYER.DTA player 9: rank \"N21\" is not I1, I2 or N1 to N20"}},
      {"Tourns beyond 16",
       [](CheckTest& t) { t.set_bit("PLAYER.DTA", player_at(kJones) + 208, 17, true); },
       {"PLAYER.DTA player 9: Tourns holds 17, beyond tournament 16"}},
      {"events without Tourns",
       [](CheckTest& t) { t.set_bit("PLAYER.DTA", player_at(kBrown) + 208, 1, false); },
       {"PLAYER.DTA player 2: event set for tournament 1 is not empty, but Tourns lacks 1"}},
      // postcode records (CANBERRA, record 1, sorts first; QUEANBEYAN, 3, last)
      {"postcode below 800",
       [](CheckTest& t) {
         // The code goes into the record and into the index entry that carries it, so the range is
         // the one thing reported and not a difference between the two. 700 is below the lowest
         // allowed, 800.
         t.put16("POSTCODE.DTA", slot_offset(3, kPostcodeRecordSize) + 2, 700);
         t.put16("POSTCODE.NDX", 16 + 4 * 1 + 2, 700);
       },
       {"POSTCODE.DTA postcode 3: postcode 700 outside 800 to 9999"}},
      {"postcode state",
       [](CheckTest& t) {
         // The explicit length adds the zero that ends the text; NSW would otherwise keep its
         // third letter and read as XYW.
         t.put_text("POSTCODE.DTA", slot_offset(3, kPostcodeRecordSize) + 30,
                    std::string("XY\0", 3));
       },
       {"POSTCODE.DTA postcode 3: state \"XY\" is not a state code"}},
      {"no locality",
       [](CheckTest& t) { t.put8("POSTCODE.DTA", slot_offset(1, kPostcodeRecordSize) + 4, 0); },
       {"POSTCODE.DTA postcode 1: no locality"}},
      // tournament records
      {"event in neither set",
       [](CheckTest& t) { t.set_bit("TOURN.DTA", kTournSlot1 + 66, 1, false); },
       {"TOURN.DTA tournament 1: event 1 is in neither singles_set nor doubles_set",
        "TOURN.DTA tournament 1: event 1 of type S is not in singles_set"}},
      {"set beyond event_set",
       [](CheckTest& t) { t.set_bit("TOURN.DTA", kTournSlot1 + 66, 9, true); },
       {"TOURN.DTA tournament 1: event 9 is in singles_set but not in event_set"}},
      {"stamp of a missing event",
       [](CheckTest& t) { t.put32("TOURN.DTA", kTournSlot1 + 124 + 4 * 9, 77); },
       {"TOURN.DTA tournament 1: stamp of event 9 is set, but the tournament has no event 9"}},
      {"tournament max_age",
       [](CheckTest& t) { t.put16("TOURN.DTA", kTournSlot1 + 82, 100); },
       {"TOURN.DTA tournament 1: max_age 100 outside 0 to 99"}},
      {"tournament min_age",
       [](CheckTest& t) { t.put16("TOURN.DTA", kTournSlot1 + 90, 0xFFFF); },
       {"TOURN.DTA tournament 1: min_age -1 outside 0 to 99"}},
      {"points category",
       [](CheckTest& t) { t.put16("TOURN.DTA", kTournSlot1 + 98, 10); },
       {"TOURN.DTA tournament 1: points category 10 outside 0 to 9"}},
      {"tournament state",
       [](CheckTest& t) { t.put_text("TOURN.DTA", kTournSlot1 + 94, "XY"); },
       {"TOURN.DTA tournament 1: state \"XY\" is not a state code"}},
      {"empty tournament slot not zero",
       [](CheckTest& t) { t.put8("TOURN.DTA", kTournSlot1 + kTournamentSlotSize + 10, 1); },
       {"TOURN.DTA tournament 2: empty slot is not all zero"}},
      {"tournament slot holds another number",
       [](CheckTest& t) { t.put16("TOURN.DTA", kTournSlot1, 3); },
       {"TOURN.DTA tournament 1: slot holds number 3"}},
      {"TOURN.DTA stamp only warns",
       [](CheckTest& t) { t.put32("TOURN.DTA", 12, 77); },
       {"TOURN.DTA header: warning: stamp 77 differs from the player files' stamp *"}},
      // venues
      {"unused venue slot not zero",
       [](CheckTest& t) { t.put8("T01/VENUE.DTA", 16 + 2 * 180 + 10, 'X'); },
       {"T01/VENUE.DTA venue 3: unused slot is not all zero"}},
      {"venue slot holds another number",
       [](CheckTest& t) { t.put16("T01/VENUE.DTA", 16 + 180, 5); },
       {"T01/VENUE.DTA venue 2: slot holds number 5",
        "T01/E03.DTA node 1: match 3 is allocated to venue 2, which does not exist"}},
      {"venue remaining above matches",
       [](CheckTest& t) { t.put16("T01/VENUE.DTA", 16 + 180 + 6, 2); },
       {"T01/VENUE.DTA venue 2: remaining 2 above its matches 1",
        "T01/VENUE.DTA venue 2: remaining 2, its draws count 0 unplayed there"}},
      // event records
      {"event holds another number",
       [&](CheckTest& t) { t.put16(e1, kEv, 5); },
       {"T01/E01.DTA event record: holds number 5"}},
      {"event type",
       [&](CheckTest& t) { t.put8(e1, kEv + 6, 'Q'); },
       {"T01/E01.DTA event record: type \"Q\" is neither S nor D"}},
      {"event sex",
       [&](CheckTest& t) { t.put8(e1, kEv + 8, 'Z'); },
       {"T01/E01.DTA event record: sex \"Z\" is not F, M, X or H"}},
      {"singles with sex H",
       [&](CheckTest& t) { t.put8(e1, kEv + 8, 'H'); },
       {"T01/E01.DTA event record: sex H is for doubles events only"}},
      {"event max_age",
       [&](CheckTest& t) { t.put8(e1, kEv + 2, 100); },
       {"T01/E01.DTA event record: max_age 100 above 99"}},
      {"event min_age",
       [&](CheckTest& t) { t.put8(e1, kEv + 3, 100); },
       {"T01/E01.DTA event record: min_age 100 above 99"}},
      {"max_entries of one",
       [&](CheckTest& t) { t.put16(e1, kEv + 234, 1); },
       {"T01/E01.DTA event record: max_entries 1 outside 2 to 256"}},
      {"entries above 256",
       [&](CheckTest& t) { t.put16(e1, kEv + 76, 300); },
       {"T01/E01.DTA event record: entries 300 above 256",
        "T01/E01.DTA event record: entries 300, the entry list holds 3",
        "TOURN.DTA tournament 1: entries 12, its events add up to 309"}},
      {"unknown status bit",
       [&](CheckTest& t) { t.put8(e1, kEv + 4, 0x20); },
       {"T01/E01.DTA event record: unknown status bits 0x20"}},
      {"drawn flag clear",
       [&](CheckTest& t) { t.put8(e3, kEv + 4, kStatusMainResults); },
       {"T01/E03.DTA event record: draw kind 1, but the drawn flag is clear"}},
      {"drawn flag without a draw",
       [&](CheckTest& t) { t.put8(e1, kEv + 4, kStatusDrawn); },
       {"T01/E01.DTA event record: drawn flag set, but no draw kind"}},
      {"results of no draw",
       [&](CheckTest& t) { t.put8(e1, kEv + 4, kStatusMainResults); },
       {"T01/E01.DTA event record: status 0x02 claims results or edits of no draw"}},
      {"draw kind 2",
       [&](CheckTest& t) { t.put8(e3, kEv + 85, 2); },
       {"T01/E03.DTA event record: draw kind 2 is not a main draw kind"}},
      {"main_size",
       [&](CheckTest& t) { t.put16(e1, kEv + 74, 7); },
       {"T01/E01.DTA event record: main_size 7 does not fit draw kind 0 (6 expected)"}},
      {"matches of an undrawn event",
       [&](CheckTest& t) { t.put16(e1, kEv + 80, 1); },
       {"T01/E01.DTA event record: undrawn event counts 1 matches, 0 unplayed",
        "TOURN.DTA tournament 1: matches 6, its events add up to 7"}},
      {"entry list above 256",
       [&](CheckTest& t) { t.put16(e1, kEv + 72, 257); },
       {"T01/E01.DTA event record: entry list of 257 records, above 256",
        "T01/E01.DTA header: file of 280 bytes, its blocks need 1798"}},
      {"undrawn file not whole entries",
       [&](CheckTest& t) { t.append(e1, 1); },
       {"T01/E01.DTA header: file of 281 bytes, its blocks need 274"}},
      // FICs
      {"sound FIC", [&](CheckTest& t) { t.add_fic(e3); }, {}},
      {"FIC flag clear",
       [&](CheckTest& t) {
         // add_fic sets the flag, so the status is written again afterwards without it; the node
         // and its fields stay.
         t.add_fic(e3);
         t.put8(e3, kEv + 4, kStatusDrawn | kStatusMainResults);
       },
       {"T01/E03.DTA event record: FIC nodes stored, but the FIC flag is clear"}},
      {"FIC flag without a FIC",
       [&](CheckTest& t) { t.put8(e3, kEv + 4, kStatusDrawn | kStatusMainResults | kStatusFic); },
       {"T01/E03.DTA event record: FIC flag set, but no FIC nodes stored"}},
      {"FIC results flag without a FIC",
       [&](CheckTest& t) {
         t.put8(e3, kEv + 4, kStatusDrawn | kStatusMainResults | kStatusFicResults);
       },
       {"T01/E03.DTA event record: FIC results flag set without a FIC"}},
      {"fic_size",
       [&](CheckTest& t) {
         t.add_fic(e3);
         t.put16(e3, kEv + 148, 6);
       },
       {"T01/E03.DTA event record: fic_size 6 (32 expected)"}},
      {"fic_kind",
       [&](CheckTest& t) {
         t.add_fic(e3);
         t.put8(e3, kEv + 159, 1);
       },
       {"T01/E03.DTA event record: fic_kind 1 (2 expected)"}},
      {"FIC on a group",
       [&](CheckTest& t) { t.add_fic(e4); },
       {"T01/E04.DTA event record: a FIC on draw kind 5 (TA or Masters only)"}},
      {"FIC fields without a FIC",
       [&](CheckTest& t) { t.put8(e3, kEv + 159, 2); },
       {"T01/E03.DTA event record: FIC fields set, but no FIC nodes stored"}},
      {"fic_matches",
       [&](CheckTest& t) {
         // Two lines: the FIC numbers no match itself, and the event now adds 3 + 1 matches to the
         // tournament's sum, 7 against 6.
         t.add_fic(e3);
         t.put16(e3, kEv + 154, 1);
       },
       {"T01/E03.DTA event record: fic_matches 1, the FIC numbers 0",
        "TOURN.DTA tournament 1: matches 6, its events add up to 7"}},
      {"fic_unplayed",
       [&](CheckTest& t) {
         t.add_fic(e3);
         t.put16(e3, kEv + 156, 1);
       },
       {"T01/E03.DTA event record: fic_unplayed 1, the FIC counts 0 unplayed",
        "TOURN.DTA tournament 1: unplayed 4, its events add up to 5"}},
      {"FIC node match number",
       [&](CheckTest& t) {
         // The main block has 7 nodes, so the FIC's first node lies 7 * 32 bytes after kList, with
         // its match number at byte 8. With no FIC matches the allowed range is empty, which
         // prints as 1 to 0.
         t.add_fic(e3);
         t.put16(e3, kList + 7 * 32 + 8, 1);
       },
       {"T01/E03.DTA FIC node 0: match number 1 outside 1 to 0"}},
      // entry lists
      {"entry of player 0",
       [&](CheckTest& t) { t.put16(e1, kList, 0); },
       {"T01/E01.DTA entry 1: player 0 is not a player number",
        "PLAYER.DTA player *: event set of tournament 1 holds event 1, but no entry"}},
      {"partner 0 in doubles",
       [&](CheckTest& t) { t.put16(e2, kList + 2, 0); },
       {"T01/E02.DTA entry 1: partner 0 is not a player number",
        "PLAYER.DTA player *: event set of tournament 1 holds event 2, but no entry"}},
      {"partnered with itself",
       [&](CheckTest& t) { t.put16(e2, kList + 2, t.read16(e2, kList)); },
       {"T01/E02.DTA entry 1: player * is partnered with itself",
        "PLAYER.DTA player *: event set of tournament 1 holds event 2, but no entry"}},
      {"partner in a singles entry",
       [&](CheckTest& t) { t.put16(e1, kList + 2, kJones); },
       {"T01/E01.DTA entry 1: partner 9 in a singles event"}},
      {"entry seed",
       [&](CheckTest& t) { t.put16(e1, kList + 4, 17); },
       {"T01/E01.DTA entry 1: seed 17 outside 0 to 16"}},
      {"player entered twice",
       [&](CheckTest& t) { t.put16(e1, kList + 6, t.read16(e1, kList)); },
       {"T01/E01.DTA entry 2: player * is also in entry 1",
        "PLAYER.DTA player *: event set of tournament 1 holds event 1, but no entry"}},
      // knockout trees
      {"tree shape",
       [&](CheckTest& t) { t.put16(e3, kEv + 78, 8); },
       {"T01/E03.DTA event record: 7 nodes do not fit a draw of kind 1 with draw size 8"}},
      {"tree main_matches",
       [&](CheckTest& t) { t.put16(e3, kEv + 80, 4); },
       {"T01/E03.DTA event record: main_matches 4, the draw numbers 3",
        "TOURN.DTA tournament 1: matches 6, its events add up to 7"}},
      {"tree entries",
       [&](CheckTest& t) { t.put16(e3, kEv + 76, 5); },
       {"T01/E03.DTA event record: entries 5, the draw places 4",
        "TOURN.DTA tournament 1: entries 12, its events add up to 13"}},
      {"node seed",
       [&](CheckTest& t) { t.put8(e3, kList + 6 * 32 + 4, 17); },
       {"T01/E03.DTA node 6: seed 17 above 16"}},
      {"node partner in singles",
       [&](CheckTest& t) { t.put16(e3, kList + 6 * 32 + 2, kJones); },
       {"T01/E03.DTA node 6: partner 9 in a singles event"}},
      {"node match number outside",
       [&](CheckTest& t) { t.put16(e3, kList + 2 * 32 + 8, 9); },
       {"T01/E03.DTA node 2: match number 9 outside 1 to 3",
        "T01/E03.DTA event record: main_matches 3, the draw numbers 2",
        "T01/E03.DTA event record: main_unplayed 2, the draw counts 1 unplayed"}},
      {"node match number twice",
       [&](CheckTest& t) { t.put16(e3, kList + 2 * 32 + 8, 3); },
       {"T01/E03.DTA node 2: match number 3 appears twice",
        "T01/E03.DTA event record: main_matches 3, the draw numbers 2",
        "T01/E03.DTA event record: main_unplayed 2, the draw counts 1 unplayed"}},
      {"played match without a winner",
       [&](CheckTest& t) { t.put16(e3, kList + 1 * 32, 0); },
       {"T01/E03.DTA node 1: match 3 is marked played but holds no winner"}},
      {"venue outside 1 to 40",
       [&](CheckTest& t) { t.put16(e3, kList + 1 * 32 + 22, 41); },
       {"T01/E03.DTA node 1: match 3 has venue 41, outside 1 to 40",
        "T01/VENUE.DTA venue 2: matches 1, its draws allocate 0 to it"}},
      {"match at a missing venue",
       [&](CheckTest& t) { t.put16(e3, kList + 1 * 32 + 22, 3); },
       {"T01/E03.DTA node 1: match 3 is allocated to venue 3, which does not exist",
        "T01/VENUE.DTA venue 2: matches 1, its draws allocate 0 to it"}},
      // round robin groups
      {"groups against draw size",
       [&](CheckTest& t) { t.put16(e4, kEv + 78, 2); },
       {"T01/E04.DTA event record: 1 groups stored, draw size 2"}},
      {"group number",
       [&](CheckTest& t) { t.put16(e4, kList, 2); },
       {"T01/E04.DTA group 1: holds group number 2"}},
      {"group too large",
       [&](CheckTest& t) { t.put16(e4, kList + 4, 9); },
       {"T01/E04.DTA group 1: 9 players and 3 matches do not fit a group",
        "T01/E04.DTA event record: main_matches 3, the groups number 0",
        "T01/E04.DTA event record: main_unplayed 2, the groups count 0 unplayed",
        "T01/E04.DTA event record: entries 3, the groups hold 0",
        "T01/VENUE.DTA venue 1: matches 2, its draws allocate 1 to it",
        "PLAYER.DTA player 4: event set of tournament 1 holds event 4",
        "PLAYER.DTA player 6: event set of tournament 1 holds event 4",
        "PLAYER.DTA player 7: event set of tournament 1 holds event 4"}},
      {"group match count",
       [&](CheckTest& t) { t.put16(e4, kList + 6, 2); },
       {"T01/E04.DTA group 1: 2 matches for 3 players (3 expected)",
        "T01/E04.DTA event record: main_matches 3, the groups number 2",
        "T01/E04.DTA event record: main_unplayed 2, the groups count 1 unplayed"}},
      {"group partner in singles",
       [&](CheckTest& t) { t.put16(e4, kList + 12, kJones); },
       {"T01/E04.DTA group 1 slot 1: partner 9 in a singles event"}},
      {"group match slots",
       [&](CheckTest& t) { t.put8(e4, kList + 58 + 1, 1); },
       {"T01/E04.DTA group 1 match 1: slots 1 and 1 do not fit 3 players"}},
      {"played group match without a winner",
       [&](CheckTest& t) { t.put8(e4, kList + 58 + 3, 0); },
       {"T01/E04.DTA group 1 match 1: marked played without a winner"}},
      {"group winner without the played mark",
       [&](CheckTest& t) { t.put8(e4, kList + 58 + 26 + 3, 2); },
       {"T01/E04.DTA group 1 match 2: has a winner but is not marked played"}},
      {"group match number outside",
       [&](CheckTest& t) { t.put16(e4, kList + 58 + 26 + 4, 4); },
       {"T01/E04.DTA group 1 match 2: match number 4 outside 1 to 3",
        "T01/E04.DTA event record: main_matches 3, the groups number 2",
        "T01/E04.DTA event record: main_unplayed 2, the groups count 1 unplayed"}},
      {"group match number twice",
       [&](CheckTest& t) { t.put16(e4, kList + 58 + 26 + 4, 3); },
       {"T01/E04.DTA group 1 match 3: match number 3 appears twice",
        "T01/E04.DTA event record: main_matches 3, the groups number 2",
        "T01/E04.DTA event record: main_unplayed 2, the groups count 1 unplayed"}},
      {"group main_matches",
       [&](CheckTest& t) { t.put16(e4, kEv + 80, 4); },
       {"T01/E04.DTA event record: main_matches 4, the groups number 3",
        "TOURN.DTA tournament 1: matches 6, its events add up to 7"}},
      {"group main_unplayed",
       [&](CheckTest& t) { t.put16(e4, kEv + 82, 3); },
       {"T01/E04.DTA event record: main_unplayed 3, the groups count 2 unplayed",
        "TOURN.DTA tournament 1: unplayed 4, its events add up to 5"}},
      {"group entries",
       [&](CheckTest& t) { t.put16(e4, kEv + 76, 4); },
       {"T01/E04.DTA event record: entries 4, the groups hold 3",
        "TOURN.DTA tournament 1: entries 12, its events add up to 13"}},
      {"group_size outside 2 to 8",
       [&](CheckTest& t) { t.put8(e4, kEv + 84, 9); },
       {"T01/E04.DTA event record: group_size 9 outside 2 to 8"}},
      {"groups too few for the group size",
       [&](CheckTest& t) { t.put8(e4, kEv + 84, 2); },
       {"T01/E04.DTA event record: 1 groups stored, 3 players make 2 groups of at most 2",
        "T01/E04.DTA group 1: 3 players in groups of 2"}},
      {"group match out of schedule order",
       [&](CheckTest& t) { t.put8(e4, kList + 58 + 26, 1); },
       {"T01/E04.DTA group 1 match 2: slots 1-3, the schedule plays 2-3"}},
      {"group match numbered within its group",
       [&](CheckTest& t) { t.put8(e4, kList + 58 + 26 + 2, 5); },
       {"T01/E04.DTA group 1 match 2: numbered 5 within its group"}},
      {"player in two group slots",
       [&](CheckTest& t) { t.put16(e4, kList + 10 + 6 * 2, kDavis); },
       {"T01/E04.DTA group 1 slot 3: player 4 is also in group 1",
        "PLAYER.DTA player 7: event set of tournament 1 holds event 4"}},
      {"player beyond the group's slots",
       [&](CheckTest& t) { t.put16(e4, kList + 10 + 6 * 3, kJones); },
       {"T01/E04.DTA group 1 slot 4: holds player 9 beyond the group's 3"}},
      {"group seed",
       [&](CheckTest& t) { t.put16(e4, kList + 10 + 4, 17); },
       {"T01/E04.DTA group 1 slot 1: seed 17 outside 0 to 16"}},
  };
}

// Each damage gives exactly the lines expected and no others.
TEST_F(CheckTest, EachDamageGivesItsLines) {
  const fs::path sound = dir_.path();
  for (const DamageCase& c : damage_cases()) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that damages never add up and the sound folder stays as
    // built.
    test::TempDir copy;
    fs::copy(sound, copy.path(), fs::copy_options::recursive);
    root_ = copy.path();
    c.damage(*this);
    root_ = sound;
    const CheckResult r = check_data_folder(copy.str());
    const std::vector<std::string> lines = lines_of(r);
    ASSERT_TRUE(r.ran);
    // Equal counts and a match for each pattern together mean that no extra line came out, as long
    // as the patterns of a case match different lines.
    EXPECT_EQ(lines.size(), c.lines.size()) << joined(lines);
    for (const std::string& want : c.lines) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& l) { return line_matches(l, want); }))
          << "no line with: " << want << "\n"
          << joined(lines);
    }
    // Warnings do not count as problems: a case with just a warning, or the sound FIC with no line
    // at all, must give status 0.
    const bool only_warnings = r.problems() == 0;
    EXPECT_EQ(check_exit_status(r), only_warnings ? 0 : 1);
  }
}

// The player file is read in blocks of whole records: damage to the records
// on either side of a block's edge is found in the record that holds it,
// and the key order is judged across the edge.
TEST_F(CheckTest, DamageAtABlockEdgeIsFoundInItsRecord) {
  // The block size is taken from the checker's own function, so the edges tested here move with it
  // if it changes.
  constexpr int kPer = check_block_records(kPlayerRecordSize);
  constexpr int kCount = 2 * kPer + 3;  // two whole blocks and part of a third
  static_assert(kPer > 2);
  // Read before the pair is replaced by the first case; afterwards the folder's own PLAYER.DTA is
  // gone.
  const uint32_t stamp = u32(read_all("PLAYER.DTA"), 12);
  // Both files in memory. Index entry i counts from 0 and record n from 1; set_live changes the
  // count in both headers, since counts that differ would be a finding of their own.
  struct Pair {
    std::vector<uint8_t> dta, ndx;
    // A view into dta, not a copy, so writing to it changes the file image; it must not outlive a
    // change of the vector's size.
    Bytes record(int n) { return Bytes(dta).subspan(size_t(player_at(n)), kPlayerRecordSize); }
    void put_entry(int i, uint16_t v) { put_u16le(ndx, 16 + size_t(i) * 2, v); }
    uint16_t entry(int i) const { return get_u16le(ndx, 16 + size_t(i) * 2); }
    void set_live(int live) {
      put_i16le(dta, 8, static_cast<int16_t>(live));
      put_i16le(ndx, 8, static_cast<int16_t>(live));
    }
  };
  // kCount players in key order, numbered as they lie, with the folder's stamp.
  const auto sound = [&] {
    Pair p;
    p.dta.assign(size_t(player_at(kCount + 1)), 0);
    p.ndx.assign(16 + size_t(kCount) * 2, 0);
    FileHeader hd = make_header(kMagicData, "PD", kPlayerRecordSize);
    FileHeader hn = make_header(kMagicIndex, "PN", 2);
    hd.slots = hn.slots = hd.live = hn.live = kCount;
    hd.stamp = hn.stamp = stamp;
    encode_header(hd, p.dta);
    encode_header(hn, p.ndx);
    for (int n = 1; n <= kCount; ++n) {
      PlayerRecord r;
      r.rec_no = static_cast<int16_t>(n);
      // Zero-padded so that the text order is the number order: N00002 sorts before N00010.
      set_text(r.sname, text_printf("N%05d", n));
      set_text(r.gname, "Given");
      set_text(r.sex, n % 2 != 0 ? "M" : "F");
      encode_player(r, p.record(n));
      p.put_entry(n - 1, static_cast<uint16_t>(n));
    }
    return p;
  };
  const std::string per = std::to_string(kPer);
  const std::string next = std::to_string(kPer + 1);
  struct EdgeCase {
    const char* name;
    std::function<void(Pair&)> damage;
    std::vector<std::string> lines;
    // Whether judge_permanent_files must say no. A broken index order, a doubled key, a record
    // with another number or a used free slot is refused; a bad sex or birth date is reported by
    // the check but not refused.
    bool refused;
    int players;  // live players that hold their own number
  };
  const std::vector<EdgeCase> cases = {
      {"sound", [](Pair&) {}, {}, false, kCount},
      {"index order across the edge",
       [&](Pair& p) {
         // The last player of the first block and the first of the second change places in the
         // index; their records stay where they are.
         p.put_entry(kPer - 1, static_cast<uint16_t>(kPer + 1));
         p.put_entry(kPer, static_cast<uint16_t>(kPer));
       },
       {"PLAYER.NDX entry " + per + ": player " + per + " is out of key order after player " +
        next},
       true,
       kCount},
      {"one key on either side of the edge",
       [&](Pair& p) {
         // Player kPer + 1 takes the key fields of player kPer.
         const Bytes from = p.record(kPer);
         // Bytes 2 to 39 hold surname, given name, birth date and sex; the record's own number in
         // bytes 0 and 1 stays, so that just the key is doubled.
         std::copy(from.begin() + 2, from.begin() + 40, p.record(kPer + 1).begin() + 2);
       },
       {"PLAYER.NDX entry " + per + ": player " + next + " has the same key as player " + per},
       true,
       kCount},
      {"own number, last of a block",
       [&](Pair& p) { put_i16le(p.record(kPer), 0, 7); },
       {"PLAYER.DTA player " + per + ": slot holds number 7, but index entry " +
        std::to_string(kPer - 1) + " names it"},
       true,
       kCount - 1},
      {"own number, first of the next block",
       [&](Pair& p) { put_i16le(p.record(kPer + 1), 0, 9); },
       {"PLAYER.DTA player " + next + ": slot holds number 9, but index entry " + per +
        " names it"},
       true,
       kCount - 1},
      {"a field of the last record of a block",
       [&](Pair& p) { p.record(kPer)[player_at::kSex.offset] = 'X'; },
       {"PLAYER.DTA player " + per + ": sex \"X\" is neither M nor F"},
       false,
       kCount},
      {"a field of the first record of a block",
       [&](Pair& p) { put_u16le(p.record(kPer + 1), player_at::kBorn.offset, 0xFFFF); },
       {"PLAYER.DTA player " + next + ": birth date 0xFFFF is not a date"},
       false,
       kCount},
      {"free slot at the start of the last block, not empty",
       [&](Pair& p) {
         // Player 2 * kPer + 1 leaves the live entries for the free list,
         // its record left as it was.
         const int gone = 2 * kPer + 1;
         // The live entries behind it move up by one, its number goes to the last place with the
         // free mark, and the live count drops by one in both headers. The index is then in order,
         // and the leftover record is the one thing wrong.
         for (int i = gone - 1; i < kCount - 1; ++i) p.put_entry(i, p.entry(i + 1));
         p.put_entry(kCount - 1, static_cast<uint16_t>(gone | kFreeNumber));
         p.set_live(kCount - 1);
       },
       {"PLAYER.DTA slot " + std::to_string(2 * kPer + 1) + ": on the free list but not empty"},
       true,
       kCount - 1},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p = sound();
    c.damage(p);
    write_all("PLAYER.DTA", p.dta);
    write_all("PLAYER.NDX", p.ndx);
    const CheckResult r = check_permanent_files(dir_.str());
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(lines_of(r), c.lines);
    EXPECT_EQ(r.players, c.players);
    messages_.texts.clear();
    EXPECT_EQ(judge_permanent_files(dir_.str()), !c.refused);
  }
}

TEST_F(CheckTest, ProgramPrintsLinesAndSummary) {
  put32("PLAYER.NDX", 12, 77);
  // The output is compared as a whole, so the real stamp is read from the file and put into the
  // expected text.
  const uint32_t stamp = u32(read_all("PLAYER.DTA"), 12);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(kvcheck_main({dir_.str()}, out, err), 1);
  EXPECT_EQ(out.str(), "PLAYER.NDX header: stamp 77 differs from PLAYER.DTA (" +
                           std::to_string(stamp) + ")\nkvcheck: " + dir_.str() +
                           ": 1 problem (9 players, 2 postcodes, 1 tournament, 4 events)\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckTest, CheckerNeverWrites) {
  const auto before = fs::last_write_time(path("TOURN.DTA"));
  // Clears the counts left by building the folder. The count of opens at the end shows that the
  // checker does go through the counted file layer, without which the zeros would prove nothing.
  fs_.clear();
  check();
  EXPECT_EQ(fs_.calls(FileOp::kWrite), 0);
  EXPECT_EQ(fs_.calls(FileOp::kCreate), 0);
  EXPECT_EQ(fs_.calls(FileOp::kCreateNew), 0);
  EXPECT_EQ(fs_.calls(FileOp::kRemove), 0);
  EXPECT_EQ(fs_.calls(FileOp::kMakeDir), 0);
  EXPECT_GT(fs_.calls(FileOp::kOpen), 0);
  EXPECT_EQ(fs::last_write_time(path("TOURN.DTA")), before);
}

TEST_F(CheckTest, UnreadableFileIsAProblem) {
  // Just the first read of this file fails. One line is expected and none about totals, so a file
  // that cannot be read is not also reported as a difference in its tournament.
  fs_.fail_nth(FileOp::kRead, 1, dos::kReadFault, "T01/E02.DTA");
  const CheckResult r = check();
  EXPECT_EQ(lines_of(r), std::vector<std::string>{"T01/E02.DTA: cannot be read: Read fault"});
}

// Bytes changed at random all over the folder: the checker reads whatever
// the files hold without crashing or reading outside them (the sanitizers
// watch), and a change of a counted field is always noticed.
TEST_F(CheckTest, RandomDamageIsReadSafely) {
  const std::vector<std::string> names = {
      "TOURN.DTA",     "PLAYER.DTA",  "PLAYER.NDX",  "POSTCODE.DTA", "POSTCODE.NDX",
      "T01/VENUE.DTA", "T01/E01.DTA", "T01/E02.DTA", "T01/E03.DTA",  "T01/E04.DTA"};
  // A fixed seed repeats the same 200 damages on each run.
  std::mt19937 gen(4242);
  for (int round = 0; round < 200; ++round) {
    const std::string& name = names[gen() % names.size()];
    std::vector<uint8_t> b = read_all(name);
    const std::vector<uint8_t> original = b;
    const size_t at = gen() % std::min<size_t>(b.size(), 300);  // headers and first records
    // XOR with a value from 1 to 255 never leaves the byte as it was.
    b[at] = static_cast<uint8_t>(b[at] ^ (1u + gen() % 255));
    write_all(name, b);
    const CheckResult r = check();
    EXPECT_TRUE(r.ran);
    // The record counts and sizes of a header are always judged.
    if (at >= 4 && at < 8) {
      EXPECT_GT(r.problems(), 0) << name << " byte " << at;
    }
    write_all(name, original);
  }
}

// Session tests run the checker over the folder they leave behind; a
// problem fails the test.
TEST_F(CheckTest, SessionCheckFailsTheTestOnProblems) {
  test::expect_sound_data_folder(dir_.path());  // sound: no failure
  put32("POSTCODE.DTA", 12, 77);
  test::expect_sound_data_folder(dir_.path());  // a warning only: no failure
  // Now a real problem: with the entries total at 13 the helper must fail, and gtest's macro
  // catches that failure and looks for the text in it.
  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  EXPECT_NONFATAL_FAILURE(test::expect_sound_data_folder(dir_.path()),
                          "TOURN.DTA tournament 1: entries 13, its events add up to 12");
}

// ---- kvcheck --repair over the same damages ----

// Every file under root by its path relative to root, with its bytes; the
// lock file, which only says who holds the folder, left out.
std::map<std::string, std::vector<uint8_t>> snapshot(const fs::path& root) {
  // Paths are kept with "/", so they compare with names such as T01/E01.DTA on any platform.
  // Folders are not listed, so an empty one makes no difference here.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().filename() == kLockName) continue;
    std::vector<uint8_t> bytes(size_t(e.file_size()));
    std::ifstream in(e.path(), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    files[fs::relative(e.path(), root).generic_string()] = std::move(bytes);
  }
  return files;
}

// The damages of the table that the repair mends: indexes, stamps of a file
// newer than TOURN.DTA's, TOURN.DTA's header constants, and counters and
// sets that the entries and draws determine. The others damage primary data or layouts.
const std::set<std::string> kMendable = {
    "live beyond slots",
    "wrong tag",
    "slots in TOURN.DTA",
    "live in TOURN.DTA",
    "magic of TOURN.DTA",
    "record size of TOURN.DTA",
    "tournament in TOURN.DTA",
    "every constant of TOURN.DTA",
    "player pair stamps",
    "venue stamp",
    "index out of key order",
    "number twice in the index",
    "postcode carried by the index",
    "postcode stamps only warn",
    "entries off by one",
    "players off by one",
    "matches off by one",
    "unplayed off by one",
    "event count",
    "venue matches",
    "venue remaining",
    "entry count of a list",
    "match without a result counted",
    "event set without the entry",
    "entry without the event set",
    "Tourns without events",
    "events of a deleted tournament",
    "file shorter than its header",
    "index neither with nor without terminator",
    "terminator not zero",
    "pair counts differ",
    "live entry with the free mark",
    "free entry without the free mark",
    "index number outside the slots",
    "free postcode entry carries a postcode",
    "Tourns beyond 16",
    "events without Tourns",
    "TOURN.DTA stamp only warns",
    "venue remaining above matches",
    "entries above 256",
    "matches of an undrawn event",
    "fic_matches",
    "fic_unplayed",
    "tree main_matches",
    "tree entries",
    "group main_matches",
    "group main_unplayed",
    "group entries",
};

// For each damage: a mendable one leaves a folder the checker finds sound,
// byte for byte the folder before the damage (with the FIC the case added),
// and a new backup folder holding exactly the files the repair changed, as
// they were; any other is reported as not mended, and nothing is written.
TEST_F(CheckTest, RepairMendsEachDamageItCanAndTouchesNoOther) {
  const fs::path sound = dir_.path();
  const auto sound_files = snapshot(sound);
  int mended = 0;
  for (const DamageCase& c : damage_cases()) {
    SCOPED_TRACE(c.name);
    test::TempDir copy;
    fs::copy(sound, copy.path(), fs::copy_options::recursive);
    root_ = copy.path();
    c.damage(*this);
    root_ = sound;
    const auto damaged = snapshot(copy.path());
    // Taken before the repair: for a case that cannot be mended, the lines afterwards must be
    // these same ones.
    const CheckResult before = check_data_folder(copy.str());

    const RepairResult r = repair_data_folder(copy.str());
    ASSERT_TRUE(r.ran) << r.failure;
    const auto after = snapshot(copy.path());
    if (!kMendable.count(c.name)) {
      EXPECT_TRUE(r.mended.empty()) << joined(r.mended);
      EXPECT_EQ(r.backup, "");
      EXPECT_TRUE(after == damaged);
      EXPECT_EQ(lines_of(r.after), lines_of(before));
      continue;
    }
    ++mended;
    EXPECT_FALSE(r.mended.empty());
    EXPECT_TRUE(r.after.findings.empty()) << joined(lines_of(r.after));
    // The loop below uses this name as a prefix to tell backup files from the rest; without one
    // the sorting would mean nothing, so the test stops here.
    ASSERT_FALSE(r.backup.empty());
    // What the repair changed, and the backup of it.
    std::map<std::string, std::vector<uint8_t>> changed;
    // Sorts the files after the repair into two maps: what lies in the backup folder, by its name
    // there, and what differs from before, with the bytes from before. The two must be the same
    // map.
    std::map<std::string, std::vector<uint8_t>> backup;
    for (const auto& [name, bytes] : after) {
      if (name.rfind(r.backup + "/", 0) == 0) {
        backup[name.substr(r.backup.size() + 1)] = bytes;
      } else if (!damaged.count(name) || damaged.at(name) != bytes) {
        changed[name] = damaged.count(name) ? damaged.at(name) : std::vector<uint8_t>{};
      }
    }
    EXPECT_FALSE(changed.empty());
    EXPECT_TRUE(backup == changed) << "the backup holds other files or other bytes";
    EXPECT_EQ(r.backed_up.size(), backup.size());
    // Back to the sound folder, byte for byte.
    if (std::string(c.name).rfind("fic_", 0) == 0) continue;
    // The cases that add a FIC and are mended have left the loop above, as their file cannot equal
    // the sound one.
    for (const auto& [name, bytes] : sound_files) {
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_TRUE(after.at(name) == bytes) << name << " differs from the sound folder";
    }
    // Nothing beyond the sound files and the backup may be left over.
    EXPECT_EQ(after.size(), sound_files.size() + backup.size());
  }
  EXPECT_EQ(mended, int(kMendable.size()));  // every name of the list is a case
}

// The clock is moved by the difference to its present value. 915148800 is 1 January 1999 in Unix
// seconds; 31 days, 13 hours and 62 seconds on is 1 February, 13:01:02.
TEST_F(CheckTest, RepairProgramReportsEachThingOnItsOwnLine) {
  // 1 February 1999, 13:01:02 names the backup.
  clock_.advance((915148800 + 31 * 86400 + 13 * 3600 + 62) * int64_t{1000} - clock_.wall_ms());
  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(kvrepair_main(dir_.str(), out, err), 0);
  const std::string backup = "REPAIR-19990201-130102";
  EXPECT_EQ(out.str(), "backup: " + dir_.str() + "/" + backup +
                           " holds the 1 file as they were\n"
                           "mended: TOURN.DTA tournament 1: entries 13 -> 12\n"
                           "kvcheck: " +
                           dir_.str() +
                           ": sound (9 players, 2 postcodes, 1 tournament, 4 events)\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(fs::exists(root_ / backup / "TOURN.DTA"));

  // The same damage again at the same second: a new backup folder, the old
  // one as it was.
  const auto first = read_all(backup + "/TOURN.DTA");
  // The clock has not moved, so the same folder name is wanted a second time and "-2" must be
  // added. This time the players total is raised, from 8 to 9.
  add16("TOURN.DTA", kTournSlot1 + 46, 1);
  // Empties the stream, so the next comparison sees one run's output.
  out.str("");
  EXPECT_EQ(kvrepair_main(dir_.str(), out, err), 0);
  EXPECT_NE(out.str().find("backup: " + dir_.str() + "/" + backup + "-2 holds"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("mended: TOURN.DTA tournament 1: players 9 -> 8"), std::string::npos);
  EXPECT_EQ(read_all(backup + "/TOURN.DTA"), first);

  // Nothing to mend: nothing written, no backup.
  out.str("");
  EXPECT_EQ(kvrepair_main(dir_.str(), out, err), 0);
  EXPECT_EQ(out.str(), "kvcheck: " + dir_.str() +
                           ": sound (9 players, 2 postcodes, 1 tournament, 4 events)\n");
  EXPECT_FALSE(fs::exists(root_ / (backup + "-3")));

  // What cannot be mended is listed, and the status says problems are left.
  put8("PLAYER.DTA", player_at(kJones) + 38, 'X');
  out.str("");
  EXPECT_EQ(kvrepair_main(dir_.str(), out, err), 1);
  EXPECT_EQ(out.str(),
            "not mended: PLAYER.DTA player 9: sex \"X\" is neither M nor F\n"
            "kvcheck: " +
                dir_.str() + ": 1 problem (9 players, 2 postcodes, 1 tournament, 4 events)\n");
}

// A file far too large for a data file (sparse, 1 TiB) is never read: the
// repair leaves it as it is and says so.
TEST_F(CheckTest, RepairLeavesAFileFarTooLargeAsItIs) {
  for (const char* name : {"PLAYER.DTA", "PLAYER.NDX", "T01/E02.DTA"}) {
    SCOPED_TRACE(name);
    const auto sound = read_all(name);
    // Extending the file leaves a hole where the file system supports it, so no terabyte is
    // written. The size check after the repair shows that it was neither cut nor replaced.
    fs::resize_file(file(name), uintmax_t{1} << 40);
    const RepairResult r = repair_data_folder(dir_.str());
    ASSERT_TRUE(r.ran) << r.failure;
    EXPECT_EQ(fs::file_size(file(name)), uintmax_t{1} << 40);
    bool said = false;
    for (const std::string& line : lines_of(r.after))
      said = said || line == std::string(name) + ": far too large for a data file";
    EXPECT_TRUE(said) << joined(lines_of(r.after));
    // The next file is tried on its own, with this one back as it was.
    write_all(name, sound);
  }
}

// TOURN.DTA's header constants are put back one line each, its stamp kept;
// the kind letters are shown printable whatever they were.
TEST_F(CheckTest, RepairPutsBackEachConstantOfTournDta) {
  const auto sound = read_all("TOURN.DTA");
  // Two bytes a field, low byte first: magic FF FF, kind 01 and Q, slots 9, record size 1, live 2,
  // tournament 3. Bytes 12 to 15, the stamp, are not touched, which is why the file can come back
  // equal to sound.
  patch("TOURN.DTA", 0, {0xFF, 0xFF, 0x01, 'Q', 9, 0, 1, 0, 2, 0, 3, 0});
  const RepairResult r = repair_data_folder(dir_.str());
  ASSERT_TRUE(r.ran) << r.failure;
  EXPECT_EQ(joined(r.mended), joined({
                                  "TOURN.DTA header: magic 0xFFFF -> 0x1236",
                                  "TOURN.DTA header: kind \"\\x01Q\" -> \"KV\"",
                                  "TOURN.DTA header: slots 9 -> 0",
                                  "TOURN.DTA header: record size 1 -> 124",
                                  "TOURN.DTA header: live 2 -> 0",
                                  "TOURN.DTA header: tournament 3 -> 0",
                              }));
  EXPECT_TRUE(r.after.findings.empty()) << joined(lines_of(r.after));
  EXPECT_EQ(read_all("TOURN.DTA"), sound);
}

// A lost index is made again from the records, with the free number.
TEST_F(CheckTest, RepairMakesAMissingIndex) {
  const auto ndx = read_all("PLAYER.NDX");
  fs::remove(file("PLAYER.NDX"));
  const RepairResult r = repair_data_folder(dir_.str());
  ASSERT_TRUE(r.ran);
  EXPECT_TRUE(r.after.findings.empty()) << joined(lines_of(r.after));
  // Byte for byte, so the free number 10 must be back behind the nine live ones.
  EXPECT_EQ(read_all("PLAYER.NDX"), ndx);
  // There was no old file to keep, so nothing is backed up.
  EXPECT_TRUE(r.backed_up.empty());
  EXPECT_EQ(r.mended,
            std::vector<std::string>{"PLAYER.NDX: rebuilt from PLAYER.DTA: 9 live, 1 free"});
}

// A change that did not finish comes first: a complete journal is played
// back (here it puts the entries total back as it was), a torn one dropped.
TEST_F(CheckTest, RepairPutsBackAnUnfinishedChangeFirst) {
  const auto sound = read_all("TOURN.DTA");
  // The folder as a change cut off half way would leave it: the total already 13, and the old two
  // bytes waiting in the journal.
  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  JournalEntry before;
  before.kind = JournalKind::kRegion;
  before.name = "TOURN.DTA";
  before.offset = kTournSlot1 + 44;
  // The bytes from before the change, at the same offset; playing the journal back writes them
  // over the 13.
  before.bytes.assign(sound.begin() + kTournSlot1 + 44, sound.begin() + kTournSlot1 + 46);
  write_all(kJournalName, encode_journal({before}));
  RepairResult r = repair_data_folder(dir_.str());
  ASSERT_TRUE(r.ran) << r.failure;
  // One line and none for the total: after the journal the count is 12 again, so there is nothing
  // left to mend.
  EXPECT_EQ(r.mended,
            std::vector<std::string>{"KV.JNL: a change that did not finish was put back"});
  EXPECT_EQ(read_all("TOURN.DTA"), sound);
  EXPECT_TRUE(r.after.findings.empty()) << joined(lines_of(r.after));
  EXPECT_FALSE(fs::exists(file(kJournalName)));

  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  // Three bytes are too few for a whole journal. The total is then put right from the entries, the
  // ordinary way, and so a second line appears.
  write_all(kJournalName, {'K', 'V', 'J'});
  r = repair_data_folder(dir_.str());
  ASSERT_TRUE(r.ran) << r.failure;
  EXPECT_EQ(r.mended, (std::vector<std::string>{
                          "KV.JNL: a change cut short before it touched any file was dropped",
                          "TOURN.DTA tournament 1: entries 13 -> 12"}));
  EXPECT_EQ(read_all("TOURN.DTA"), sound);
  // The mend's own change leaves the journal in place, idle.
  EXPECT_FALSE(journal_waits(dir_.str()));
}

// The check of a folder with a journal waiting says that the journal will
// put the damage back, and changes nothing.
TEST_F(CheckTest, TheCheckSaysAJournalWillPutTheChangeBack) {
  const auto sound = read_all("TOURN.DTA");
  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  JournalEntry before;
  before.kind = JournalKind::kRegion;
  before.name = "TOURN.DTA";
  before.offset = kTournSlot1 + 44;
  before.bytes.assign(sound.begin() + kTournSlot1 + 44, sound.begin() + kTournSlot1 + 46);
  write_all(kJournalName, encode_journal({before}));
  std::ostringstream out, err;
  // Status 1, because the check judges the files as they lie and does not play the journal back
  // first.
  EXPECT_EQ(kvcheck_main({dir_.str()}, out, err), 1);
  EXPECT_NE(out.str().find("TOURN.DTA tournament 1: entries 13"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("KV.JNL: a change that did not finish waits here; the journal will put "
                           "it back at the next start (or kvcheck --repair)\n"),
            std::string::npos)
      << out.str();
  EXPECT_TRUE(fs::exists(file(kJournalName)));
  // Without a journal, no such line.
  fs::remove(file(kJournalName));
  // The damage is still there, so the status stays 1; just the hint about the journal must go.
  out.str("");
  EXPECT_EQ(kvcheck_main({dir_.str()}, out, err), 1);
  EXPECT_EQ(out.str().find("KV.JNL"), std::string::npos) << out.str();
}

// Not while a kv works on the folder: another process holds its lock.
TEST_F(CheckTest, RepairRefusesAFolderInUse) {
  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  const auto damaged = snapshot(root_);
  // Two pipes keep the order: on locked the child tells the parent that it holds the lock, on
  // release it waits, still holding it, until the repair has been tried.
  int locked[2];
  int release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(locked[0]);
    // The child's copy of the write end must go, or its read would never see the end of the pipe
    // when the parent closes its own.
    close(release[1]);
    const char c = lock_folder(dir_.str()).result == LockResult::kLocked ? 'y' : 'n';
    (void)!write(locked[1], &c, 1);
    char wait;
    (void)!read(release[0], &wait, 1);  // until the parent closes its end
    // _exit ends the child at once; going on into the test's teardown would clean up things the
    // parent still uses.
    _exit(0);
  }
  // With this end closed in the parent, its read gives 0 instead of waiting for ever if the child
  // dies early.
  close(locked[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(read(locked[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const RepairResult r = repair_data_folder(dir_.str());
  // Releases the child. It must come after the repair and before waitpid, which would otherwise
  // wait for a child that is itself waiting.
  close(release[1]);
  close(locked[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.failure,
            "the data folder is in use by another kv (process " + std::to_string(child) + ")");
  EXPECT_TRUE(snapshot(root_) == damaged);
}

// A tournament slot that lost its number is damage, not an empty slot: the
// players entered in that tournament keep their sets.
TEST_F(CheckTest, RepairKeepsThePlayersOfADamagedTournamentSlot) {
  // Zeroing the number alone leaves the rest of the slot filled. Read as an empty slot, it would
  // make the event sets of tournament 1 look like leftovers to clear, as in the case "events of a
  // deleted tournament".
  put16("TOURN.DTA", kTournSlot1, 0);
  const auto players = read_all("PLAYER.DTA");
  const RepairResult r = repair_data_folder(dir_.str());
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(read_all("PLAYER.DTA"), players);
  EXPECT_TRUE(r.mended.empty()) << joined(r.mended);
  EXPECT_GT(r.after.problems(), 0);
}

// A backup that cannot be made stops the repair before anything changes.
TEST_F(CheckTest, RepairWithoutItsBackupChangesNothing) {
  // One day and 59 seconds after the start of 1999, which gives the 19990102-000059 in the
  // expected message.
  clock_.advance((915148800 + 86400 + 59) * int64_t{1000} - clock_.wall_ms());
  add16("TOURN.DTA", kTournSlot1 + 44, 1);
  const auto damaged = snapshot(root_);
  // The backup folder is the first folder the repair makes, so this refuses it.
  fs_.fail_nth(FileOp::kMakeDir, 1, dos::kAccessDenied);
  const RepairResult r = repair_data_folder(dir_.str());
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.failure,
            "cannot make the backup folder REPAIR-19990102-000059: Access denied; "
            "nothing was changed");
  EXPECT_TRUE(snapshot(root_) == damaged);
}

TEST(KvcheckProgram, CannotRunGivesStatusTwo) {
  // An existing folder without data files and a folder that does not exist give different reasons
  // but the same status.
  test::TempDir empty;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(kvcheck_main({empty.str()}, out, err), 2);
  EXPECT_EQ(err.str(),
            "kvcheck: cannot check " + empty.str() + ": no data files in " + empty.str() + "\n");
  err.str("");
  EXPECT_EQ(kvcheck_main({empty.str() + "/none"}, out, err), 2);
  EXPECT_EQ(err.str(), "kvcheck: cannot check " + empty.str() + "/none: File not found\n");
  err.str("");
  // Two folders, or an option it does not know, are refused too. Nothing may go to out in any of
  // the four runs.
  EXPECT_EQ(kvcheck_main({"a", "b"}, out, err), 2);
  EXPECT_EQ(kvcheck_main({"-x"}, out, err), 2);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kv
