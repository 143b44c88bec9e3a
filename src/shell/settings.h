// Settings: the in-memory image of KV.PRM and of the chosen printer
// definition file, with the built-in defaults.
#pragma once

#include <cstdint>

namespace kv {

struct Settings {
  // System
  uint32_t seed_mode = 0;
  uint32_t score_method = 1234;
  uint32_t msg_delay = 10;  // 50 ms units
  // Display
  uint32_t shadow = 112;
  uint32_t backgnd = 23;
  uint32_t header = 96;
  uint32_t fields = 112;
  uint32_t csrbar = 71;
  uint32_t errmsg = 78;
  uint32_t browse = 48;
};

Settings& settings();
// Puts the built-in defaults back (start-up, tests).
void settings_reset();
// Copies the monochrome set over the seven display colours.
void settings_use_monochrome();

}  // namespace kv
