// The state printed or shown beside a player's name (draw and group
// sheets with "Indicate State", the opponents of the result report, the
// entry list, the draw editor's rows): a visitor's state, and nothing for
// a player of the tournament's own state. Postal addresses keep the state.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The player's state unless it is the tournament's (compared exactly);
// the empty text then.
std::string visitor_state(std::string_view player_state, std::string_view tournament_state);

}  // namespace kv
