// The texts a draw is shown with, on paper, on the screen and on the web
// pages alike: the score of a stored result from the winner's side (and
// from either player's side), the
// games of one round robin player against another, and the titles of the
// sections of a Compass or KEL draw.
#pragma once

#include <span>
#include <string>

#include "data/draw_kind.h"
#include "data/draw_node.h"
#include "data/group_record.h"
#include "data/section_list.h"

namespace kv {

// The score text of a stored result, from the winner's side, each set
// followed by a blank: " 6/3 2/1 F" (the loser retired), " WALK OVER", ...
std::string score_text(std::span<const uint8_t, kDrawResultSize> result);

// The score of a stored result seen from one side: the sets as (own games,
// the opponent's), a walk-over as "  WALK OVER", a retirement ending with F.
std::string result_score_text(std::span<const uint8_t, kDrawResultSize> result, bool lost);

// The match of slots i and j (1-based) of a group, or null.
const MatchRecord* group_match_between(const GroupRecord& g, int i, int j);

// The games of slot i against slot j, set by set ("6/3/7"), a walk-over
// lost as "0W" and a retirement as the games and "F"; empty while their
// match is unplayed or missing.
std::string group_score_text(const GroupRecord& g, int i, int j);

// The title of section s: the point of the compass of a Compass section;
// for KEL the main draw, or the section and the matches it takes its
// losers from.
std::string section_title(std::span<const DrawNode> nodes, const SectionInfo& s, DrawKind kind);

}  // namespace kv
