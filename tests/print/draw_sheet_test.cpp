#include "print/draw_sheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "print/sheet_support.h"
#include "support/session.h"

namespace kv {
namespace {

using test::lines_of;
using test::printed;

class DrawSheetTest : public test::HeadlessTest {
 protected:
  DrawSheetTest() { test::use_definition("GENERIC.PDF"); }
  std::string sheet(const SheetEvent& e, const std::vector<DrawNode>& nodes) {
    return printed([&] {
      DrawSheets s(e, test::table_lookup());
      EXPECT_EQ(s.print_knockout_draw(nodes), 0);
    });
  }
};

TEST_F(DrawSheetTest, Dump) {
  std::vector<DrawNode> t = test::full_tree(8, 2);
  test::decide(t, 7, 1, {6, 3, 6, 4});
  test::schedule(t, 3, 1, make_time(14, 30), make_date(26, 12, 25));
  std::fputs(sheet(test::sheet_event(), t).c_str(), stdout);
}

}  // namespace
}  // namespace kv
