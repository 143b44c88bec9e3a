// Round robin group sheets: after the event's title page, each group on a
// sheet of its own with a cross table of every player against every other
// (the games of each set), the group's standings and the matches still to
// be played with their venue, time and date.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "data/group_record.h"
#include "print/draw_sheet.h"

namespace kv {

// One player's line of the standings.
struct GroupStanding {
  int slot = 0;
  int player = 0;
  int partner = 0;
  int matches_played = 0;
  int matches_won = 0;
  int sets_played = 0;
  int sets_won = 0;
  int games_played = 0;
  int games_won = 0;
  char tie_mark = 0;  // 0: none
};

// Ranks the players of a group by the scoring method: one row per player,
// those who have played first in ranking order; answers how many have
// played. name_order orders players by name (negative: a first).
using GroupRanking = int (*)(const GroupRecord& group, int (*name_order)(int a, int b),
                             std::vector<GroupStanding>& rows);
// The ranking the sheets use; the shell puts the scoring module's here.
// Without one no standings are printed.
void set_group_ranking(GroupRanking ranking);

// Prints the title page and every group of a drawn round robin event
// through the print job in progress: 0, or -1 when the job was stopped.
int print_round_robin_draw(DrawSheets& sheets, std::span<const GroupRecord> groups);

// The games of slot i against slot j, set by set ("6/3/7"); empty while
// their match is unplayed or missing.
std::string group_score_text(const GroupRecord& g, int i, int j);

}  // namespace kv
