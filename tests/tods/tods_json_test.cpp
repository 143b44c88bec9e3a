// The import's reader: the document it lays out (every value where the
// file has it, members in the file's order) and its limits, each taken at
// its edge: the deepest nesting and the longest text that are allowed, and
// one past them.
#include "tods/tods_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Depth counts the arrays open at the centre, so nested(2) is "[[]]" and the innermost array is
// empty.
std::string nested(int depth) {
  return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

TEST(TodsDocument, LaysOutEveryValueWhereTheFileHasIt) {
  TodsDocument doc;
  TodsProblem p;
  ASSERT_TRUE(doc.read(R"( {"a": [1, {"b": "x\u00e9\n"}, [true, null, false]], "c": -2.5e3,
      "a": "again", "d": {}, "e": 100000000750059500000} )",
                       p))
      << p.reason;
  const JsonValue& root = doc.root();
  ASSERT_TRUE(root.is_object());
  ASSERT_EQ(root.size(), 5u);
  std::vector<std::string> keys;
  for (const JsonValue& m : root) keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "c", "a", "d", "e"}));
  // The first member of a name is the one found.
  const JsonValue* a = root.find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->is_array());
  ASSERT_EQ(a->size(), 3u);
  EXPECT_TRUE((*a)[0].is_number());
  EXPECT_EQ((*a)[0].number(), 1);
  EXPECT_EQ((*a)[0].key(), "");
  ASSERT_TRUE((*a)[1].is_object());
  EXPECT_TRUE((*a)[1].has_text("b", "x\xc3\xa9\n"));
  EXPECT_FALSE((*a)[1].has_text("b", "x"));
  EXPECT_EQ((*a)[1].find("c"), nullptr);
  const JsonValue& flags = (*a)[2];
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_TRUE(flags[0].is_boolean() && flags[0].boolean());
  EXPECT_TRUE(flags[1].is_null());
  EXPECT_TRUE(flags[2].is_boolean() && !flags[2].boolean());
  EXPECT_EQ(root.find("c")->number(), -2500);
  EXPECT_TRUE(root.find("d")->is_object() && root.find("d")->empty());
  // This number is above the 64-bit integer range (about 1.8e19), so it can be held only as a
  // double.
  EXPECT_EQ(root.find("e")->number(), 1.000000007500595e20);
  // The two numbers are the lowest and highest value accepted: -2500 lies within -3000 to 0 but
  // not within 0 to 3000.
  EXPECT_EQ(whole_number(*root.find("c"), -3000, 0), -2500);
  EXPECT_EQ(whole_number(*root.find("c"), 0, 3000), std::nullopt);
  EXPECT_EQ(whole_number(*root.find("e"), 0, 1 << 30), std::nullopt);
  EXPECT_EQ(whole_number((*a)[1], 0, 9), std::nullopt);  // no number
  // An array has no members by name.
  EXPECT_EQ(a->find("b"), nullptr);
}

TEST(TodsDocument, AFailedReadLeavesNoDocument) {
  TodsDocument doc;
  TodsProblem p;
  ASSERT_TRUE(doc.read(R"({"a": 1})", p));
  // The document still holds the good read from above, so a null root here proves that the failed
  // read dropped the earlier content too.
  EXPECT_FALSE(doc.read(R"({"a": 1)", p));
  EXPECT_TRUE(doc.root().is_null());
  EXPECT_NE(p.reason.find("not valid JSON"), std::string::npos) << p.reason;
}

// One input and its expected outcome. The refusal is searched for inside the reason, so the
// wording around it may change freely.
struct Edge {
  const char* name;
  std::string text;
  const char* refusal;  // nullptr: read
};

TEST(TodsDocument, TakesItsLimitsAtTheirEdge) {
  const std::string longest(kTodsMaxString, 'x');
  // The inputs follow the constants, but the refusals spell out 32 and 4096, so a changed limit
  // needs new texts here. An object counts as a level like an array, which puts the third case one
  // too deep. The unescaped case drops six x's and adds three escapes of two bytes each: 4090 + 6
  // is 4096 again, so the limit counts decoded bytes and not the longer spelling in the file.
  const std::vector<Edge> edges = {
      {"nesting as deep as allowed", nested(kTodsMaxDepth), nullptr},
      {"nesting one deeper", nested(kTodsMaxDepth + 1), "nested deeper than 32 levels"},
      {"an object nested one deeper", "{\"a\":" + nested(kTodsMaxDepth) + "}",
       "nested deeper than 32 levels"},
      {"the longest text", "[\"" + longest + "\"]", nullptr},
      {"a text one longer", "[\"" + longest + "x\"]", "a text of more than 4096 bytes"},
      {"the longest key", "{\"" + longest + "\": 1}", nullptr},
      {"a key one longer", "{\"" + longest + "x\": 1}", "a text of more than 4096 bytes"},
      {"a text as long once unescaped", "[\"" + longest.substr(6) + "\\u00e9\\u00e9\\u00e9\"]",
       nullptr},
      {"a number past a double", "[1e400]", "not valid JSON at byte 1"},
      {"a scalar", "7", nullptr},
      {"text after the value", "[1] [2]", "not valid JSON at byte 4"},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    // A new document for each case keeps one outcome from showing up in the next.
    TodsDocument doc;
    TodsProblem p;
    const bool read = doc.read(e.text, p);
    if (e.refusal == nullptr) {
      EXPECT_TRUE(read) << p.reason;
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(p.reason.find(e.refusal), std::string::npos) << p.reason;
    }
  }
}

}  // namespace
}  // namespace kv
