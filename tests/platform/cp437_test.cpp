/*
 * Checks the code page 437 table in both directions and the UTF-8 text built from it. Expected
 * glyphs are written out for chosen codes, then loops over the whole byte range catch what the
 * samples miss. The last test ties the two outputs together by decoding the UTF-8 and comparing it
 * with the single-glyph lookup.
 */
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
    // C0 controls, DEL and the C1 range 0x80 to 0x9F would act on a terminal instead of showing a
    // glyph.
    EXPECT_TRUE(g >= 0x20 && !(g >= 0x7F && g < 0xA0)) << code;
  }
}

TEST(Cp437, TypedGlyphsMapBack) {
  EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 130);
  EXPECT_EQ(unicode_to_cp437(U'\u2554'), 201);
  EXPECT_EQ(unicode_to_cp437(U'\u4E00'), 0);
}

TEST(Cp437, TextBecomesUtf8ByteForByte) {
  struct Case {
    std::string cp437, utf8;
  };
  const Case cases[] = {
      {"Adams Ann", "Adams Ann"},
      {"\x82t\xE9", "\u00E9t\u0398"},                    // two bytes each
      {"\x9E\xA9\xE0\xFE", "\u20A7\u2310\u03B1\u25A0"},  // three bytes each
      {std::string("a\0b", 3), "a b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_to_utf8(c.cp437), c.utf8) << c.cp437;
  // Every code through the table, decoded again.
  for (int code = 1; code < 256; ++code) {
    const std::string u = cp437_to_utf8(std::string(1, static_cast<char>(code)));
    // The byte goes through uint8_t because a signed char would sign-extend 0xC3 and spoil the
    // shifts below.
    const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(u[i])); };
    char32_t g = 0;
    if (u.size() == 1) g = b(0);
    // Code 130 gives C3 A9: 3 << 6 | 0x29 is 0xE9.
    if (u.size() == 2) g = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (u.size() == 3) g = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    EXPECT_EQ(g, cp437_to_unicode(static_cast<uint8_t>(code))) << code;
  }
}

}  // namespace
}  // namespace kv
