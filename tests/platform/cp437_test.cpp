#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Cp437, GlyphsOfTheCodesTheScreenUses) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {201, U'\u2554'}, {205, U'\u2550'}, {187, U'\u2557'}, {186, U'\u2551'}, {200, U'\u255A'},
      {188, U'\u255D'}, {219, U'\u2588'}, {220, U'\u2584'}, {223, U'\u2580'}, {176, U'\u2591'},
      {178, U'\u2593'}, {128, U'\u00C7'}, {255, U'\u00A0'}, {254, U'\u25A0'}, {127, U'\u2302'},
      {1, U'\u263A'},   {27, U'\u2190'},  {31, U'\u25BC'},  {'A', U'A'},      {0, U' '},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, NoCodeShowsAsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    const char32_t g = cp437_to_unicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(g >= 0x20 && !(g >= 0x7F && g < 0xA0)) << code;
  }
}

TEST(Cp437, TypedGlyphsMapBack) {
  EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 130);
  EXPECT_EQ(unicode_to_cp437(U'\u2554'), 201);
  EXPECT_EQ(unicode_to_cp437(U'\u4E00'), 0);
}

}  // namespace
}  // namespace kv
