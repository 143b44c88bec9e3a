// The prepared conditions and sort keys, which a pass over the player file
// uses, against the plain evaluation they must agree with: every query of a
// table over a small set of records, some of them damaged, record by record
// and over a batch that holds only the bytes the query asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "data/values.h"
#include "query/query.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;

// One row of kPeople, the source from which encode builds a whole record. Its texts are C strings,
// so a row cannot express a field without a NUL or with text behind one; records() makes those by
// overwriting bytes afterwards.
struct Person {
  const char* sname;
  const char* gname;
  const char* sex;
  PackedDate born;
  const char* addr1;
  const char* addr2;
  const char* state;
  int16_t pcode;
  uint32_t id;
  const char* phone_ah;
  int tournament;  // 0: none
};

// clang-format off
const Person kPeople[] = {
    {"Smith", "John", "M", make_date(85, 2, 1), "1 High St", "Carlton", "VIC", 3053, 1234567, "03 9555 1000", 3},
    {"SMITH", "Anne", "F", 0, "3 Low St", "Sydney", "NSW", 2000, 0, "", 5},
    {"smith", "Zoe", "F", make_date(99, 12, 12), "4 Hill Rd", "Brisbane", "QLD", 4000, 7, "", 0},
    {"Van Der Berg", "Piet", "M", make_date(60, 3, 5), "2 Beach Rd", "Cottesloe", "WA", 6011, 20, "08 1111", 16},
    {"Abbott", "Tom", "M", make_date(70, 6, 30), "6 Bay St", "St Kilda", "VIC", 3182, 300, "9", 3},
    {"Crabb", "Lee", "F", make_date(90, 1, 1), "7 Park Ave", "Newtown", "NSW", -2, 0xFFFFFFFF, "", 1},
    {"Smithson", "Al", "m", 0xFFFF, "", "", "nsw", 0, 5000000, "", 64},
    // Twenty letters, the most a surname holds, ending in the pair looked for.
    {"Xxxxxxxxxxxxxxxxxxab", "Bo", "F", 1, "8 Long Rd", "", "NT", 800, 1, "", 0},
    // Letters beside those of the alphabet: @ [ ` { and a byte above 127.
    {"@[`{\xC9z", "", "", 0, "", "", "", 0, 0, "", 0},
    {"", "", "", 0, "", "", "", 0, 0, "", 0},
};
// clang-format on

Raw encode(const Person& p) {
  // Fields that Person lacks, such as the business phone that BHPHONE asks about, keep the values
  // a fresh PlayerRecord has.
  PlayerRecord r;
  r.rec_no = 1;
  set_text(r.sname, p.sname);
  set_text(r.gname, p.gname);
  set_text(r.sex, p.sex);
  r.born = p.born;
  set_text(r.addr1, p.addr1);
  set_text(r.addr2, p.addr2);
  set_text(r.state, p.state);
  r.pcode = p.pcode;
  r.player_id = p.id;
  set_text(r.phone_ah, p.phone_ah);
  // Only a number above 0 goes into the set; a row with 0 leaves it as it was made.
  if (p.tournament > 0) set_add(r.tourns, p.tournament);
  Raw raw(kPlayerRecordSize, 0);
  encode_player(r, raw);
  return raw;
}

// Overwrites the start of a field and leaves the rest of it as encoded. No NUL is added, so bytes
// that fill the field leave it without one. The size check returns before the copy, so a value
// that is too long never spills into the next field.
void put(Raw& raw, FieldAt f, std::string_view bytes) {
  ASSERT_LE(bytes.size(), f.size);
  std::memcpy(raw.data() + f.offset, bytes.data(), bytes.size());
}

// The people, then damaged records: fields without their NUL, whose last
// byte never counts; text behind a NUL, which never counts either.
std::vector<Raw> records() {
  // The position in this list is the record number in the failure messages and the bit number in a
  // batch result: 0 to 9 are the rows of kPeople, 10 is full, 11 is hidden and 12 is noise.
  std::vector<Raw> out;
  for (const Person& p : kPeople) out.push_back(encode(p));
  Raw full = encode(kPeople[0]);
  put(full, player_at::kSname, "SmithXXXXXXXXXXXXXXAB");  // 21 bytes: "...XA" counts
  // The X falls on the last byte, so the state still reads as NSW. In the same way the 25 bytes of
  // the address below read as 24, ending in S; the ADR1 queries in kSelects look for exactly that
  // text.
  put(full, player_at::kState, "NSWX");
  put(full, player_at::kAddr1, "12345678901234567890123ST");
  out.push_back(full);
  Raw hidden = encode(kPeople[1]);
  // The explicit length is needed because a view made from the literal alone would end at the
  // first NUL. The surname reads as "Ab", so neither SMITHS nor the second AB may be found; the
  // state below reads as empty and the phone as 12.
  put(hidden, player_at::kSname, std::string_view("Ab\0SMITHS\0AB", 12));
  put(hidden, player_at::kState, std::string_view("\0NSW", 4));
  put(hidden, player_at::kPhoneAh,
      std::string_view("12\0"
                       "9555",
                       7));
  out.push_back(hidden);
  // No field of this record holds a NUL, and its text is made of bytes above 127.
  Raw noise(kPlayerRecordSize, 0xAB);
  out.push_back(noise);
  return out;
}

// The part must name the keyword used in the line, because it picks which list of the parsed query
// comes back; anything but SORT and SELECT gives the exclude list. A parse error is recorded but
// does not stop the caller, since ASSERT cannot return from a function that has a result.
ConditionList parsed(const std::string& part, const std::string& line) {
  const ParseResult r = parse_query(std::vector<std::string>{line});
  EXPECT_EQ(r.error, AppError::kOk) << line;
  if (part == "SORT") return r.query.sort;
  return part == "SELECT" ? r.query.select : r.query.exclude;
}

// clang-format off
const char* const kSelects[] = {
    "SURNAME = SMITH", "SURNAME != smith", "SURNAME = \"\"", "SURNAME != \"\"",
    "SURNAME < SMITH", "SURNAME <= SMITH", "SURNAME > SMITH", "SURNAME >= \"VAN DER BERG\"",
    "SURNAME < A", "SURNAME > Z", "SURNAME > AB", "SURNAME <= AB", "SURNAME < \"@\"", "SURNAME > \"[\"", "SURNAME >= \"SMITHX\"",
    "SURNAME = XXXXXXXXXXXXXXXXXXAB", "SURNAME = XXXXXXXXXXXXXXXXXXABC",
    "SURNAME < XXXXXXXXXXXXXXXXXXABC", "SURNAME = SMITHXXXXXXXXXXXXXXA",
    "SURNAME = SMITHXXXXXXXXXXXXXXAB", "SURNAME > SMITHXXXXXXXXXXXXXXA",
    "SURNAME IN AB", "SURNAME IN A", "SURNAME IN MITH", "SURNAME IN \"\"", "SURNAME IN \"@[\"",
    "SURNAME IN \"`{\"", "SURNAME IN XA", "SURNAME IN XXXXXXXXXXXXXXXXXXAB",
    "SURNAME IN XXXXXXXXXXXXXXXXXXXAB", "SURNAME IN \"\xC9Z\"", "SURNAME IN \"R B\"",
    "GIVNAME = \"\"", "GIVNAME < B", "GIVNAME IN O",
    "STATE = NSW", "STATE != NSW", "STATE < QLD", "STATE >= V", "STATE IN S", "STATE = NSWX",
    "ADDR IN \"ST CARLTON\"", "ADDR = \"  \"", "ADDR > 7", "ADR1 IN ST", "ADR2 = \"st kilda\"",
    "ADR1 > 12345678901234567890123S", "ADR1 = 12345678901234567890123S",
    "AHPHONE IN 9555", "AHPHONE = 12", "BHPHONE != \"\"",
    "SEX = F", "SEX < M", "SEX > M", "SEX != M",
    "PCODE >= 3000", "PCODE < 3000", "PCODE = 0", "PCODE > -3",
    "BORN = 0", "BORN > 1-1-90", "BORN <= 5-3-60", "BORN != 30-6-70",
    "IDNO = 1234567", "IDNO > 1000", "IDNO < 0", "IDNO >= -1",
    "T = 3", "T != 3", "T = 16", "T = 1",
    // Joins from left to right, and brackets.
    "SEX = F | SEX = M & STATE = NSW", "SEX = F | (SEX = M & STATE = NSW)",
    "SEX = F ^ STATE = NSW ^ PCODE > 3000",
    "((SEX = M) & ((STATE = VIC)) | (PCODE = 4000))",
    "SEX = F AND (STATE = NSW XOR (PCODE > 2500 OR IDNO = 99))",
    "(SURNAME IN AB | (GIVNAME < M ^ (BORN = 0))) & T != 5",
    "(((SURNAME = SMITH)))", "(SEX = F) | (SEX = M)",
};
// clang-format on

TEST(PreparedConditions, AgreeWithThePlainEvaluation) {
  const std::vector<Raw> recs = records();
  // The batch result is one 64-bit word with a bit for each record, so all the records must fit
  // into a single batch. This limits how many can be added to records().
  ASSERT_LE(recs.size(), static_cast<size_t>(RecordBatch::kSize));
  for (const char* text : kSelects) {
    const ConditionList list = parsed("SELECT", std::string("SELECT ") + text);
    const PreparedConditions prepared(list);
    std::vector<FieldAt> needs;
    // The needs must be gathered before the batch is made, as they decide which bytes it keeps. A
    // field missing from them would show as a wrong batch result while the same query on the whole
    // record still agrees.
    prepared.add_needs(needs);
    RecordBatch batch(needs);
    for (const Raw& r : recs) batch.add(r);
    const uint64_t bits = prepared.matches(batch);
    uint64_t expected = 0;
    for (size_t j = 0; j < recs.size(); ++j) {
      const bool plain = query_matches(list, recs[j]);
      EXPECT_EQ(prepared.matches(recs[j]), plain) << text << ", record " << j;
      // The bool is widened before the shift so that it can reach the high bits. If records 0 and
      // 10 matched, the word would be 1 + 1024 = 1025.
      expected |= uint64_t{plain} << j;
    }
    // Comparing whole words also checks that the bits past the last record, 13 and up, are clear.
    EXPECT_EQ(bits, expected) << text;
  }
}

// Conditions the parser never makes: values in lower case or holding a NUL,
// joins and types out of range. The plain evaluation still decides.
TEST(PreparedConditions, AgreeOnConditionsTheParserNeverMakes) {
  // Builds a condition by hand and leaves its join and brackets at their defaults. Text conditions
  // carry their value in text, the letter and tournament ones in number.
  auto cond = [](int field, ValueType type, int op, std::string text, int32_t number = 0) {
    Condition c;
    c.field = field;
    c.type = type;
    c.op = op;
    c.text = std::move(text);
    c.number = number;
    return c;
  };
  // The length keeps all five bytes; without it the string would end at "SM".
  const std::string nul("SM\0TH", 5);
  // The tournament numbers 0 and 65 lie just outside the 1 to 64 that kPeople uses. The order
  // matters below: the last list is the base of odd_join, and lists[3] is used for the short
  // record.
  const std::vector<ConditionList> lists = {
      {cond(kFieldSurname, ValueType::kText, kRelIn, "ab")},
      {cond(kFieldSurname, ValueType::kText, kRelIn, "Ab")},
      {cond(kFieldSurname, ValueType::kText, kRelIn, nul)},
      {cond(kFieldSurname, ValueType::kText, kRelEq, "smith")},
      {cond(kFieldSurname, ValueType::kText, kRelEq, nul)},
      {cond(kFieldSurname, ValueType::kText, kRelGt, nul)},
      {cond(kFieldSurname, ValueType::kText, 99, "SMITH")},
      {cond(kFieldBorn, ValueType::kText, kRelLt, "M")},
      {cond(kFieldSurname, ValueType::kNone, kRelEq, "SMITH")},
      {cond(kFieldTournament, ValueType::kTournament, kRelEq, "", 0)},
      {cond(kFieldTournament, ValueType::kTournament, kRelNe, "", 65)},
      {cond(kFieldSex, ValueType::kLetter, kRelEq, "", 'F'),
       cond(kFieldSex, ValueType::kLetter, kRelEq, "", 'M')},
  };
  // The base is the pair SEX = F, SEX = M. The two hold for different people, so the result shows
  // which of them decided.
  ConditionList odd_join = lists.back();
  odd_join[0].join = 7;  // taken as no join: the second condition alone
  const std::vector<Raw> recs = records();
  // Runs one list both ways, over whole records and over a batch. The number n only labels
  // failures; odd_join is run as list 12, one past the last index.
  auto check = [&](const ConditionList& list, size_t n) {
    const PreparedConditions prepared(list);
    std::vector<FieldAt> needs;
    prepared.add_needs(needs);
    RecordBatch batch(needs);
    for (const Raw& r : recs) batch.add(r);
    const uint64_t bits = prepared.matches(batch);
    for (size_t j = 0; j < recs.size(); ++j) {
      const bool plain = query_matches(list, recs[j]);
      EXPECT_EQ(prepared.matches(recs[j]), plain) << "list " << n << ", record " << j;
      EXPECT_EQ(((bits >> j) & 1) != 0, plain) << "list " << n << ", record " << j;
    }
  };
  for (size_t n = 0; n < lists.size(); ++n) check(lists[n], n);
  check(odd_join, lists.size());
  // An empty list holds for nobody; so does a short record.
  EXPECT_FALSE(PreparedConditions({}).matches(recs[0]));
  // Record 1 is cut to its first 100 bytes, and the answer must be false whatever the condition
  // asks.
  EXPECT_FALSE(PreparedConditions(lists[3]).matches(ConstBytes(recs[1]).first(100)));
}

TEST(PreparedSortKey, GivesThePlainKeyBytes) {
  const std::vector<Raw> recs = records();
  for (const char* text : {"SURNAME GIVNAME", "PCODE DESC", "ADDR DESC STATE BORN IDNO",
                           "SEX TOURNAMENT AHPHONE", "IDNO DESC BORN DESC", "SEX"}) {
    const ConditionList keys = parsed("SORT", std::string("SORT ") + text);
    const PreparedSortKey prepared(keys);
    std::vector<FieldAt> needs;
    // As with conditions, the key is later written from the batch's copy, so a sort field missing
    // from the needs would give different bytes.
    prepared.add_needs(needs);
    RecordBatch batch(needs);
    for (const Raw& r : recs) batch.add(r);
    for (size_t j = 0; j < recs.size(); ++j) {
      std::string plain;
      query_sort_key(keys, recs[j], plain);
      // This must hold before the write below, which gets a bare pointer and no length: the buffer
      // is sized by width() alone. The width belongs to the keys and not to the record, so damaged
      // records must give keys of the same length too.
      ASSERT_EQ(prepared.width(), plain.size()) << text;
      std::string got(prepared.width(), '\0');
      prepared.write(batch.record(static_cast<int>(j)), reinterpret_cast<uint8_t*>(got.data()));
      // Strings compare by length and content, so NUL bytes inside a key count as well.
      EXPECT_EQ(got, plain) << text << ", record " << j;
    }
  }
}

}  // namespace
}  // namespace kv
