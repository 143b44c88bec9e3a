/*
 * Blanks a player's state when it equals the tournament's, otherwise copies it.
 */
#include "data/home_state.h"

namespace kv {

std::string visitor_state(std::string_view player_state, std::string_view tournament_state) {
  if (player_state == tournament_state) return {};
  return std::string(player_state);
}

}  // namespace kv
