// The feed-in consolation draw (FIC) of a TA or Masters draw: a second
// knockout tree into which the losers of the main draw's early rounds are
// fed at fixed places. First-round losers meet each other; the losers of a
// later round come in a round further on, against the FIC's winners so far.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "logic/draw_engines.h"

namespace kv {

inline constexpr std::string_view kFicAllocMessage = "Error allocating FIC";

// Where the losers of one kind and size of main draw are fed: the main draw
// is read down to the children of its level of k nodes, and the loser of
// main match p goes to FIC node fic_node[p] (0: not fed; the FIC's root is
// never fed).
constexpr int kFeedMatches = 127;
struct FeedTable {
  int k = 0;
  std::array<int16_t, kFeedMatches> fic_node{};
};

// The table and FIC size for a main draw; table null when the draw has no
// FIC (a draw below 32 lines, or a kind other than TA and Masters).
struct FeedChoice {
  const FeedTable* table = nullptr;
  int fic_size = 0;
};
FeedChoice feed_choice(int draw_kind, int draw_size, bool doubles);

enum class FicStatus { kBuilt, kNoTable, kNoMemory };

// A built FIC and the figures the event record takes from it.
struct FicDraw {
  FicStatus status = FicStatus::kNoTable;
  std::vector<DrawNode> nodes;
  int fed = 0;        // places fed from the main draw
  int draw_size = 0;  // lines of the FIC
  int matches = 0;
};

// Builds the FIC of a stored main draw. The main matches whose losers are
// fed get the index of the receiving FIC node as their link; a loser known
// already is fed by name, the others as the placeholder of their match.
// Nothing in main changes unless the FIC is built.
FicDraw build_fic(std::span<DrawNode> main, int draw_kind, int draw_size, bool doubles);

// The FIC engine under the common engine contract: builds on the stored
// draw of a drawn event; the record gains the FIC's fields and flag, the
// draw area the FIC nodes and the main matches' links. A draw without a
// table is refused without a message.
DrawOutcome fic_engine(const DrawInput& in);

}  // namespace kv
