/*
 * Checks how an event file's layout is judged, when an event counts as drawn, and what clearing
 * the FIC fields leaves behind. The layout cases build a bare record with a helper, pass it on
 * with a file length, and compare the fault bits, the verdict and the bytes needed. The other
 * tests set the fields directly and compare a boolean or the whole record. Everything runs on
 * records in memory; no file is opened.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/event_file.h"

namespace kv {
namespace {

// Takes ints so that the case table can use plain literals. The casts narrow to the field widths,
// so kind must fit 8 bits and the other values 16; fields not set here keep the defaults of
// EventRecord.
EventRecord record(int kind, int main_count, int main_size, int fic_count = 0, int fic_size = 0) {
  EventRecord r;
  r.number = 1;
  r.draw_kind = static_cast<uint8_t>(kind);
  r.main_count = static_cast<uint16_t>(main_count);
  r.main_size = static_cast<uint16_t>(main_size);
  r.fic_count = static_cast<uint16_t>(fic_count);
  r.fic_size = static_cast<uint16_t>(fic_size);
  return r;
}

TEST(CheckEventLayout, EachRuleGivesItsFault) {
  struct Case {
    const char* what;
    EventRecord r;
    // -1 switches the length check off. A file may be longer than needed, as with 18 bytes of
    // entries where 12 are used, but one byte too few is a fault.
    int64_t length;
    unsigned faults;
    // 256 bytes plus main_count * main_size plus fic_count * fic_size: 7 and 3 records of 32 give
    // 256 + 224 + 96 = 576. It is 0 where the kind or a record size in use is refused, since no
    // sum can be trusted then.
    int64_t need;
  };
  const Case cases[] = {
      {"empty undrawn event", record(0, 0, 0), 256, 0, 256},
      {"three entries", record(0, 3, 6), 256 + 18, 0, 256 + 18},
      {"entries left after withdrawals", record(0, 2, 6), 256 + 18, 0, 256 + 12},
      {"tree with a FIC", record(1, 7, 32, 3, 32), 256 + 320, 0, 256 + 320},
      {"groups", record(5, 2, 786), 256 + 1572, 0, 256 + 1572},
      {"no length check", record(1, 7, 32), -1, 0, 256 + 224},
      {"FIC kind as main kind", record(2, 7, 32), 1000, kLayoutNoMainKind, 0},
      {"unknown kind", record(7, 0, 0), 256, kLayoutNoMainKind, 0},
      {"main size of another kind", record(1, 3, 6), 1000, kLayoutMainSize, 0},
      {"main size with no records", record(0, 0, 32), 256, kLayoutMainSize, 0},
      {"entry list of 257", record(0, 257, 6), 256 + 257 * 6, kLayoutLongEntryList, 256 + 257 * 6},
      {"FIC size", record(1, 7, 32, 3, 6), 1000, kLayoutFicSize, 0},
      {"FIC after groups", record(5, 1, 786, 3, 32), 2000, kLayoutFicOnKind, 256 + 786 + 96},
      {"FIC after entries", record(0, 3, 6, 1, 32), 1000, kLayoutFicOnKind, 256 + 18 + 32},
      {"FIC size without nodes", record(1, 7, 32, 0, 6), 1000, kLayoutStrayFicSize, 256 + 224},
      {"short file", record(1, 7, 32, 3, 32), 256 + 319, kLayoutShort, 256 + 320},
      {"two faults", record(0, 257, 6, 1, 32), 300,
       kLayoutLongEntryList | kLayoutFicOnKind | kLayoutShort, 256 + 257 * 6 + 32},
  };
  for (const Case& c : cases) {
    const EventLayoutCheck got = check_event_layout(c.r, c.length);
    EXPECT_EQ(got.faults, c.faults) << c.what;
    EXPECT_EQ(got.sound(), c.faults == 0) << c.what;
    EXPECT_EQ(got.need, c.need) << c.what;
  }
}

TEST(EventIsDrawn, EitherTheFlagOrTheDrawKindSaysSo) {
  struct Case {
    uint8_t status;
    uint8_t kind;
    bool drawn;
  };
  const Case cases[] = {
      {0, 0, false},
      {kStatusDrawn, 1, true},
      {kStatusDrawn, 0, true},
      {0, 5, true},
      {kStatusFic | kStatusMainResults, 1, true},
      {kStatusHandEdited, 0, false},
  };
  for (const Case& c : cases) {
    EventRecord r;
    r.status = c.status;
    r.draw_kind = c.kind;
    EXPECT_EQ(event_is_drawn(r), c.drawn) << int(c.status) << "/" << int(c.kind);
  }
}

TEST(EventClearFic, ClearsTheFicFieldsAndFlagsAndNothingElse) {
  EventRecord r;
  r.number = 4;
  r.status = kStatusDrawn | kStatusMainResults | kStatusFic | kStatusFicResults | kStatusHandEdited;
  r.main_matches = 31;
  r.main_unplayed = 9;
  std::strcpy(r.fic_name1, "Plate");
  std::strcpy(r.fic_abbrev, "PL");
  r.fic_count = 31;
  r.fic_size = 32;
  r.fic_entries = 16;
  r.fic_draw_size = 16;
  r.fic_matches = 15;
  r.fic_unplayed = 15;
  r.fic_reserved = 1;
  r.fic_kind = 2;
  r.max_entries = 64;

  // Built from a fresh record, so each cleared field must return to its default. The FIC name and
  // abbreviation are expected to survive, as are the main counts and the hand-edited flag.
  EventRecord want;
  want.number = 4;
  want.status = kStatusDrawn | kStatusMainResults | kStatusHandEdited;
  want.main_matches = 31;
  want.main_unplayed = 9;
  std::strcpy(want.fic_name1, "Plate");
  std::strcpy(want.fic_abbrev, "PL");
  want.max_entries = 64;

  event_clear_fic(r);
  EXPECT_EQ(r, want);
}

}  // namespace
}  // namespace kv
