// The "Player/Mailing List" screen: four query lines, the data set they
// build (its count shown), and the outputs made from it.
#pragma once

#include <array>
#include <span>
#include <string>

namespace kv {

// The main-menu action; leaves the query lines as they are for the next
// visit and drops the data set. Returns 1 (the menu is redrawn).
int player_list_screen();

// The query lines, kept for the whole run of the program.
constexpr int kQueryLines = 4;
constexpr int kQueryLineWidth = 60;
std::array<std::string, kQueryLines> query_lines();
void set_query_lines(const std::array<std::string, kQueryLines>& lines);

// The name export_players writes.
inline constexpr const char* kExportName = "export.txt";
// Writes the players of the list that can be read to export.txt in the
// current directory as comma-separated text under a heading line. The file
// is written under a passing name, flushed, and then takes the real name,
// so a failed export leaves any earlier export.txt as it was. Esc on the
// status box stops it: the file then holds the lines written so far, and
// Esc before the first line leaves the old file in place. 0, or -1 when the
// file could not be written (reported).
[[nodiscard]] int export_players(std::span<const int> players);
// One player's line, without its line end: ten fields in double quotes,
// separated by commas, a double quote inside a field written twice.
std::string export_line(int player);

}  // namespace kv
