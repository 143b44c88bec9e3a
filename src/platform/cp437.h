// Code page 437 glyphs as Unicode code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The glyph of every code, 0..255 (0 shows as a blank). Codes 1-31 and 127
// have their picture glyphs, so no cell can send a control character.
char32_t cp437_to_unicode(uint8_t code);
// The code of a glyph, or 0 when code page 437 has none.
uint8_t unicode_to_cp437(char32_t glyph);
// Text of code page 437 bytes as UTF-8, each byte its glyph.
std::string cp437_to_utf8(std::string_view cp437);

// The accented letters of codes 128-165 (the currency signs 155-159 are
// not letters). A letter's other case is 0 when the code page has none.
bool cp437_is_accented_letter(uint8_t code);
bool cp437_is_upper(uint8_t code);
uint8_t cp437_other_case(uint8_t code);

}  // namespace kv
