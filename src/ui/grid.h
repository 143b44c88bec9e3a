// The grid editor: a drawn event shown as a scrolling list of its entries,
// one row per entry in draw order, with the bracket (or the round robin
// groups) drawn in line graphics at the right end of each row. The user
// picks an entry up, carries it to another row and exchanges it there;
// seeded and locked rows stay where they are. What a row stands for in the
// draw (a tree node, a group slot) is the caller's: the editor only moves
// entries between rows and says whether the user saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Row flags. The two shape bits mean upper and lower half of a knockout
// draw, or first and last slot of a round robin group (kGridGroup set).
constexpr uint8_t kGridUpper = 0x01;
constexpr uint8_t kGridLower = 0x02;
constexpr uint8_t kGridFirstSlot = 0x01;
constexpr uint8_t kGridLastSlot = 0x02;
constexpr uint8_t kGridShape = 0x03;
constexpr uint8_t kGridHeld = 0x04;    // the picked-up row
constexpr uint8_t kGridLocked = 0x08;  // the entry already has a result
constexpr uint8_t kGridGroup = 0x10;   // a round robin row

struct GridRow {
  int source = 0;  // what the row stands for in the caller's draw
  int16_t player = 0;
  int16_t partner = 0;
  int16_t seed = 0;  // 0 = unseeded
  // Round robin: the slot number within the group (1-based) and the group
  // number. Knockout: the bar mask and the level mask of the bracket.
  uint32_t number = 0;
  uint32_t group = 0;
  uint8_t flags = 0;
  int16_t home_player = 0;  // the player the row had when the editor opened
};

struct Grid {
  std::vector<GridRow> rows;
  int held = -1;  // index of the picked-up row, or -1
};

// Characters of a row.
constexpr int kGridRowWidth = 50;
// Rows shown at once, at most.
constexpr int kGridVisibleRows = 12;

// The 50 characters of row `index`: the entry (seed, state, last and first
// name), filled out with line characters, and the bracket or group figure at
// the right. With preview the held row's entry is shown instead; the held
// row itself shows no entry.
std::string grid_row_text(const Grid& grid, int index, bool preview);
// Writes that text at column, row.
void draw_grid_row(const Grid& grid, int column, int row, int index, bool preview);

// Shows the player (and partner) of a row; called on F1.
using GridDetails = void (*)(int player, int partner);

// Runs the editor over the rows: 1 when the user saved changes (the rows
// then hold them), -1 when the changes were abandoned, nothing changed, the
// grid has no rows or its pop-up could not be opened.
int run_grid(Grid& grid, GridDetails details);

}  // namespace kv
