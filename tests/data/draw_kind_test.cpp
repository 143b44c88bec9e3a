#include "data/draw_kind.h"

#include <gtest/gtest.h>

#include "data/draw_node.h"
#include "data/entry_record.h"
#include "data/group_record.h"

namespace kv {
namespace {

// The record size of every row is the size of the codec its shape is read
// with, so a new row cannot name a size no reader knows.
TEST(DrawKindTable, RecordSizesFollowTheShapes) {
  for (const DrawKindFacts& f : draw_kinds()) {
    int want = 0;
    switch (f.shape) {
      case DrawShape::kEntryList:
        want = kEntryRecordSize;
        break;
      case DrawShape::kTree:
      case DrawShape::kMastersTree:
      case DrawShape::kSections:
        want = kDrawNodeSize;
        break;
      case DrawShape::kGroups:
        want = kGroupRecordSize;
        break;
      case DrawShape::kFicTree:
        want = 0;  // never a main block
        break;
    }
    EXPECT_EQ(f.record_size, want) << f.name;
    EXPECT_EQ(main_record_size(to_int(f.kind)), want) << f.name;
    EXPECT_EQ(draw_kind_facts(to_int(f.kind)), &f) << f.name;
  }
}

TEST(DrawKindTable, ValuesOutsideTheTableHaveNoRow) {
  for (int kind : {-1, kDrawKindCount, 255}) {
    EXPECT_EQ(draw_kind_facts(kind), nullptr) << kind;
    EXPECT_EQ(main_record_size(kind), 0) << kind;
  }
}

// Only trees can feed a FIC; a kind that refuses one says why, except KEL,
// which the draw menu lets through to build nothing.
TEST(DrawKindTable, FicFactsAgree) {
  for (const DrawKindFacts& f : draw_kinds()) {
    if (f.takes_fic) {
      EXPECT_EQ(f.record_size, kDrawNodeSize) << f.name;
      EXPECT_TRUE(f.fic_refusal.empty()) << f.name;
    }
  }
  EXPECT_EQ(draw_kind_facts(DrawKind::kCompass).fic_refusal, "Can't add FIC to Compass Draw");
  EXPECT_EQ(draw_kind_facts(DrawKind::kRoundRobin).fic_refusal, "Can't add FIC to RR Draw");
  EXPECT_FALSE(draw_kind_facts(DrawKind::kKel).takes_fic);
  EXPECT_TRUE(draw_kind_facts(DrawKind::kKel).fic_refusal.empty());
}

}  // namespace
}  // namespace kv
