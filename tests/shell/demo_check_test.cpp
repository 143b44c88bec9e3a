// The data checker on the sample's Compass draw (event 1) and its TA draw
// with a FIC (event 2), one damaged field at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/check.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/section_list.h"
#include "data/tourn_fixture.h"
#include "shell/demo_data.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Byte offsets of record fields below are added to this. Those read or damaged here are 72 (number
// of main nodes), 78 (draw size), 146 (number of FIC nodes), 150 (fic_entries) and 152 (FIC draw
// size).
constexpr size_t kRecord = 16;   // the event record in an event file
constexpr size_t kBlocks = 256;  // its draw area

// The constructor body runs once clock and dir exist, and the destructor body runs before they go,
// so the data modules are reset while the folder is still there.
class DemoCheckTest : public ::testing::Test {
 protected:
  DemoCheckTest() { test::reset_data_modules(); }
  ~DemoCheckTest() override { test::reset_data_modules(); }

  std::vector<uint8_t> read(const std::string& name) const {
    std::ifstream in(dir.path() / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Replaces the whole file. The stream closes on return, so the checker run that follows reads
  // every byte.
  void write(const std::string& name, const std::vector<uint8_t>& b) const {
    std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Decodes count nodes lying one after another from byte offset first. The range must lie inside
  // the file, since nothing here tests it.
  static std::vector<DrawNode> nodes_of(const std::vector<uint8_t>& file, size_t first,
                                        size_t count) {
    std::vector<DrawNode> nodes(count);
    for (size_t i = 0; i < count; ++i)
      nodes[i] = draw_node_decode(
          ConstBytes(file).subspan(first + i * kDrawNodeSize).first<kDrawNodeSize>());
    return nodes;
  }
  // Byte offset of a field in node i of the draw that starts at first. The field is an offset
  // within the stored node: 0 is the player and 30 the link.
  static size_t node_at(size_t first, size_t i, size_t field) {
    return first + i * kDrawNodeSize + field;
  }

  test::TestClock clock{1767225600};
  test::TempDir dir;
};

// Takes the intact bytes of both files, looks up suitable nodes in them instead of fixing node
// numbers, then damages one copy per case. The sample must check without findings first, or a
// finding below could come from the sample itself.
TEST_F(DemoCheckTest, SectionAndFicDamageIsFound) {
  ASSERT_TRUE(make_demo_data(dir.str()).ok);
  ASSERT_TRUE(check_data_folder(dir.str()).findings.empty());
  const std::string e1 = "T01/E01.DTA";
  const std::string e2 = "T01/E02.DTA";
  const std::vector<uint8_t> compass = read(e1);
  const std::vector<uint8_t> ta = read(e2);
  const uint16_t main_count = get_u16le(compass, kRecord + 72);
  const std::vector<DrawNode> c_nodes = nodes_of(compass, kBlocks, main_count);
  const uint16_t ta_count = get_u16le(ta, kRecord + 72);
  const std::vector<DrawNode> t_nodes = nodes_of(ta, kBlocks, ta_count);
  // The FIC's nodes follow the last main node directly, so the main count decides where they
  // begin.
  const size_t fic_first = kBlocks + size_t(ta_count) * kDrawNodeSize;
  const std::vector<DrawNode> f_nodes = nodes_of(ta, fic_first, get_u16le(ta, kRecord + 146));

  // A loser's place in section 2 and the match it waits for; another match.
  const std::vector<SectionInfo> sections = section_list(c_nodes);
  ASSERT_EQ(sections.size(), 8u);
  // Zero doubles as "not found": the search starts in the second section, whose nodes lie after
  // node 0. A negative player stands for the loser of a match still to be played.
  size_t place = 0;
  for (size_t j = sections[1].first; j < c_nodes.size() && place == 0; ++j)
    if (c_nodes[j].player < 0) place = j;
  ASSERT_NE(place, 0u);
  // The two links mirror each other: the waiting place names the node of the match that feeds it,
  // and that match's node names the place. Several cases below break just one side.
  const int source = c_nodes[place].link;
  const int source_match = c_nodes[size_t(source)].match;
  // Differs from source_match in either case: 2 when that is 1, otherwise 1.
  const int other_match = source_match == 1 ? 2 : 1;
  size_t cleared = 0;  // a node of the main section that is neither match nor entry
  while (cleared < c_nodes.size() && (c_nodes[cleared].match != 0 || c_nodes[cleared].player != 0))
    ++cleared;
  // Also fails when the search ran off the end, since the main section is no longer than the whole
  // draw.
  ASSERT_LT(cleared, size_t(sections[0].nodes));
  const std::string at_cleared = std::to_string(cleared);
  // A fed FIC place and the main match that feeds it.
  size_t fed = 0;
  for (size_t j = 1; j < f_nodes.size() && fed == 0; ++j)
    if (f_nodes[j].link != 0) fed = j;
  ASSERT_NE(fed, 0u);
  const int feeder = f_nodes[fed].link;

  // The damage functions hold references to the test's locals, so a Case must not outlive this
  // test body.
  struct Case {
    const char* name;
    std::string file;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::vector<std::string> fragments;  // each in some problem line
  };
  const std::string at_place = "node " + std::to_string(place);
  // Some expected numbers follow from the tree size: a knockout of n lines has 2n - 1 nodes, so 16
  // lines need 31 and the stored 63 belong to 32. The FIC's 31 nodes are numbered 0 to 30, which
  // makes a link to 31 one past the end. When the last section loses its root, its nodes are
  // counted with those of the section before, and the line names section 7.
  const std::vector<Case> cases = {
      {"section place names another match",
       e1,
       [&](std::vector<uint8_t>& b) {
         put_i16le(b, node_at(kBlocks, place, 0), loser_placeholder(other_match));
       },
       {at_place + ": holds the loser's place of match " + std::to_string(other_match) +
        ", but is linked to match " + std::to_string(source_match)}},
      {"section link one way",
       e1,
       [&](std::vector<uint8_t>& b) { put_i16le(b, node_at(kBlocks, size_t(source), 30), 0); },
       {at_place + ": waits for the loser of match " + std::to_string(source_match) +
        ", which names 0"}},
      {"section place fed from a match that is none",
       e1,
       [&](std::vector<uint8_t>& b) {
         // One changed link gives two findings: the place now waits on a node that is no match,
         // while its old source still hands a loser to it.
         put_i16le(b, node_at(kBlocks, place, 30), static_cast<int16_t>(cleared));
       },
       {at_place + ": waits for a loser from node " + at_cleared + ", which is no match",
        "hands its loser to node " + std::to_string(place) + ", which names " + at_cleared}},
      {"an entry placed in a consolation section",
       e1,
       [&](std::vector<uint8_t>& b) {
         put_i16le(b, node_at(kBlocks, place, 0), 1);
         put_u16le(b, node_at(kBlocks, place, 20), kNodeEntryPlaced);
       },
       {at_place + ": an entry placed outside the main section"}},
      {"a section root lost",
       e1,
       [&](std::vector<uint8_t>& b) { put_i16le(b, node_at(kBlocks, sections[7].first, 6), 5); },
       {"section 7: " + std::to_string(sections[6].nodes + sections[7].nodes) +
        " nodes make no knockout tree"}},
      {"main section of the wrong size",
       e1,
       [&](std::vector<uint8_t>& b) { put_i16le(b, kRecord + 78, 16); },
       {"section 1: 63 nodes, draw size 16 needs 31"}},
      {"fic_entries",
       e2,
       [&](std::vector<uint8_t>& b) { put_u16le(b, kRecord + 150, 11); },
       {"fic_entries 11, the FIC feeds 10 places"}},
      {"FIC draw size",
       e2,
       [&](std::vector<uint8_t>& b) { put_i16le(b, kRecord + 152, 32); },
       {"31 FIC nodes do not fit a FIC draw size of 32"}},
      {"FIC link one way",
       e2,
       [&](std::vector<uint8_t>& b) { put_i16le(b, node_at(kBlocks, size_t(feeder), 30), 0); },
       {"FIC node " + std::to_string(fed) + ": waits for the loser of match " +
        std::to_string(t_nodes[size_t(feeder)].match) + ", which names 0"}},
      {"main match hands its loser past the FIC",
       e2,
       [&](std::vector<uint8_t>& b) { put_i16le(b, node_at(kBlocks, size_t(feeder), 30), 31); },
       {"hands its loser to FIC node 31 of 31"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the intact bytes, so no damage carries over from the one before.
    std::vector<uint8_t> b = c.file == e1 ? compass : ta;
    c.damage(b);
    write(c.file, b);
    const CheckResult r = check_data_folder(dir.str());
    EXPECT_FALSE(r.sound());
    std::vector<std::string> lines;
    for (const CheckFinding& f : r.findings) lines.push_back(check_finding_line(f));
    // A fragment may turn up in any line, and further findings are allowed, because one damaged
    // field can upset several checks.
    for (const std::string& want : c.fragments) {
      bool found = false;
      for (const std::string& l : lines) found = found || l.find(want) != std::string::npos;
      EXPECT_TRUE(found) << want << "\n in:\n" << ::testing::PrintToString(lines);
    }
    // Puts the intact file back before the next case, which may damage the other file. The
    // expectations above don't stop the loop, so this runs even after a failed one.
    write(c.file, c.file == e1 ? compass : ta);
  }
  EXPECT_TRUE(check_data_folder(dir.str()).findings.empty());
}

}  // namespace
}  // namespace kv
