// Code page 437 glyphs as Unicode code points.
#pragma once

#include <cstdint>

namespace kv {

// The glyph of every code, 0..255 (0 shows as a blank). Codes 1-31 and 127
// have their picture glyphs, so no cell can send a control character.
char32_t cp437_to_unicode(uint8_t code);
// The code of a glyph, or 0 when code page 437 has none.
uint8_t unicode_to_cp437(char32_t glyph);

}  // namespace kv
