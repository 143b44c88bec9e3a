// The colours the screens are drawn in. The shell fills them from the
// display settings at start-up (and again after a switch to monochrome), so
// nothing on a screen reads the settings itself.
#pragma once

#include <cstdint>

namespace kv {

struct Palette {
  uint8_t shadow = 0;   // shadows of pop-ups and of the header band
  uint8_t backgnd = 0;  // the screen behind the boxes
  uint8_t header = 0;   // the header band
  uint8_t fields = 0;   // boxes, fields and lists to choose from
  uint8_t csrbar = 0;   // the highlight bar
  uint8_t errmsg = 0;   // messages and questions
  uint8_t browse = 0;   // lists that are only for looking
};

Palette& palette();

}  // namespace kv
