// The texts of a stored result that the sheets, the screens and the web
// pages show: one function per form, so every output writes a score alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "data/draw_node.h"
#include "data/group_record.h"

namespace kv {

// The score from the winner's side as the draw sheets print it under a
// match: " 6/3 2/1 F", " WALK OVER", ... (with the leading blank).
std::string score_text(std::span<const uint8_t, kDrawResultSize> result);

// The score seen from one side: the sets as (own games, the opponent's), a
// walk-over as "  WALK OVER", a retirement ending with F.
std::string result_score_text(std::span<const uint8_t, kDrawResultSize> result, bool lost);

// The games of slot i against slot j of a round robin group, set by set
// ("6/3/7"); empty while their match is unplayed or missing.
std::string group_score_text(const GroupRecord& g, int i, int j);

// The match of a group between slots i and j (in either order), or null.
const MatchRecord* group_match_between(const GroupRecord& g, int i, int j);

}  // namespace kv
