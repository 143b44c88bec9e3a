/*
 * Checks the postcode store by its calls and by the raw bytes of POSTCODE.DTA and POSTCODE.NDX,
 * whose entries pair a record number with its postcode. The store is state shared by the whole
 * program, so a test resets or guards it, creates the files, opens them and then works on records,
 * comparing memory with disk. State lookup asks the stored records first and falls back on fixed
 * ranges. Several tests close the store, alter or replace a file and open it again: a damaged file
 * is refused, while a pair whose stamps merely differ opens with a warning.
 */
#include "data/postcode_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/file_header.h"
#include "support/capture.h"
#include "support/session.h"
#include "support/test_clock.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;
using test::in_dir;

// Gives an empty vector when the file cannot be opened.
Raw file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const std::string& path, const Raw& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

PostcodeRecord locality(const char* name, const char* state, int code) {
  PostcodeRecord r;
  set_text(r.locality, name);
  set_text(r.state, state);
  r.postcode = static_cast<int16_t>(code);
  return r;
}

// (number, postcode) of the 4-byte entries of POSTCODE.NDX as stored.
std::vector<std::pair<int, int>> ndx_entries(const std::string& path) {
  const Raw b = file_bytes(path);
  std::vector<std::pair<int, int>> v;
  // Goes on to the end of the file, so freed entries and the closing pair of zeros are returned
  // too; a partial last entry is left out.
  for (size_t off = kFileHeaderSize; off + 4 <= b.size(); off += 4) {
    // The number is read unsigned, so a freed record 2 appears as 0x8002 rather than as a negative
    // number.
    v.emplace_back(get_u16le(b, off), get_i16le(b, off + 2));
  }
  return v;
}

std::vector<int> index_numbers() {
  std::vector<int> v;
  for (const IndexEntry& e : postcode_index()) v.push_back(e.number);
  return v;
}

// The state guard is built first and destroyed last, so it spans the life of the directory, the
// clock and the message capture.
class PostcodeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(postcode_create(dir.str()));
    ASSERT_TRUE(postcode_open(dir.str()));
  }
  int add(const char* name, const char* state, int code) {
    PostcodeRecord r = locality(name, state, code);
    return postcode_add(r);
  }
  std::string dta() const { return in_dir(dir, "POSTCODE.DTA"); }
  std::string ndx() const { return in_dir(dir, "POSTCODE.NDX"); }

  test::ProgramStateGuard clean;
  test::TempDir dir;
  test::TestClock clock{1700000000};
  test::MessageCapture messages;
};

TEST(PostcodeRecordCodec, FieldsAtTheirOffsets) {
  PostcodeRecord r = locality("WODEN", "ACT", 2606);
  r.number = 0x0203;
  std::array<uint8_t, kPostcodeRecordSize> b{};
  encode_postcode(r, b);
  // Starting from zeros makes the comparison cover the padding too: text shorter than its field
  // must be followed by zeros. 2606 is 0x0A2E, so its bytes are 2E and 0A.
  Raw want(kPostcodeRecordSize, 0);
  want[0] = 0x03;
  want[1] = 0x02;
  want[2] = 2606 & 0xFF;
  want[3] = 2606 >> 8;
  for (size_t i = 0; i < 5; ++i) want[4 + i] = static_cast<uint8_t>("WODEN"[i]);
  for (size_t i = 0; i < 3; ++i) want[30 + i] = static_cast<uint8_t>("ACT"[i]);
  EXPECT_EQ(Raw(b.begin(), b.end()), want);
  EXPECT_EQ(decode_postcode(b), r);
}

TEST(PostcodeState, BuiltInRanges) {
  // Many rows sit on the two sides of a range limit. ACT is cut out of NSW twice, at 2600 to 2619
  // and at 2900 to 2919. A code outside the ranges, zero and negative ones included, gives an
  // empty string and not a null pointer.
  const struct {
    int code;
    const char* state;
  } cases[] = {
      {799, ""},     {800, "NT"},   {850, "NT"},   {899, "NT"},   {900, ""},     {1999, ""},
      {2000, "NSW"}, {2599, "NSW"}, {2600, "ACT"}, {2612, "ACT"}, {2619, "ACT"}, {2620, "NSW"},
      {2899, "NSW"}, {2900, "ACT"}, {2919, "ACT"}, {2920, "NSW"}, {3000, "VIC"}, {4999, "QLD"},
      {5000, "SA"},  {6999, "WA"},  {7000, "TAS"}, {7999, "TAS"}, {8000, ""},    {9000, ""},
      {100, ""},     {0, ""},       {-5, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(postcode_builtin_state(c.code), c.state) << c.code;
}

TEST_F(PostcodeFileTest, StateComesFromTheFileBeforeTheRanges) {
  // With no records in the file the answer is that of the built-in ranges.
  for (int code : {2612, 2620, 850, 9000, 100}) {
    EXPECT_EQ(postcode_state(code), postcode_builtin_state(code)) << code;
  }
  EXPECT_EQ(postcode_state(2612), "ACT");
  // Both records go against the ranges, where 2600 is ACT and 9000 has no state. 2601 is not in
  // the file and still falls back on its range.
  add("CANBERRA", "NSW", 2600);
  add("ALICE", "QLD", 9000);
  EXPECT_EQ(postcode_state(2600), "NSW");
  EXPECT_EQ(postcode_state(9000), "QLD");
  EXPECT_EQ(postcode_state(2601), "ACT");
}

TEST_F(PostcodeFileTest, KeysAreLocalityStateAndPostcode) {
  EXPECT_EQ(add("MELBOURNE", "VIC", 3000), 1);
  EXPECT_EQ(add("MELBOURNE", "VIC", 3000), 0);
  EXPECT_EQ(add("Melbourne", "vic", 3000), 0);
  EXPECT_EQ(add("MELBOURNE", "VIC", 3004), 2);
  EXPECT_EQ(add("MELBOURNE", "TAS", 3004), 3);
  EXPECT_EQ(add("ADELAIDE", "SA", 5000), 4);
  // Locality decides first, then state, then postcode: TAS 3004 comes before VIC 3000 although its
  // code is higher.
  EXPECT_EQ(index_numbers(), (std::vector<int>{4, 3, 1, 2}));
  EXPECT_EQ(postcode_find(locality("melbourne", "VIC", 3004)), 2);
  EXPECT_EQ(postcode_find(locality("MELBOURNE", "VIC", 3001)), 0);
  // The index file carries each record's postcode.
  EXPECT_EQ(ndx_entries(ndx()),
            (std::vector<std::pair<int, int>>{{4, 5000}, {3, 3004}, {1, 3000}, {2, 3004}, {0, 0}}));
  EXPECT_EQ(postcode_find_code(3004), 3);  // first in index order
  EXPECT_EQ(postcode_find_code(3002), 0);
}

TEST_F(PostcodeFileTest, PrefixFindsTheFirstLocality) {
  for (const char* name : {"WODEN", "Weston", "WANNIASSA", "wodonga", "ACTON"}) {
    add(name, "ACT", 2600);
  }
  const std::span<const IndexEntry> ix = postcode_index();
  // Case is ignored, so the order is ACTON, WANNIASSA, Weston, WODEN, wodonga; "wo" stops at WODEN
  // and "wodo" passes it by. A miss is -1 because position 0 is valid.
  const struct {
    const char* prefix;
    const char* first;
  } cases[] = {{"wo", "WODEN"}, {"W", "WANNIASSA"}, {"wodo", "wodonga"}, {"x", nullptr}};
  for (const auto& c : cases) {
    const int pos = postcode_find_prefix(c.prefix);
    if (c.first == nullptr) {
      EXPECT_EQ(pos, -1) << c.prefix;
    } else {
      ASSERT_GE(pos, 0) << c.prefix;
      EXPECT_STREQ(postcode_get(ix[static_cast<size_t>(pos)].number)->locality, c.first);
    }
  }
  // In the record form the locality is the prefix; the empty state and the code 0 do not prevent
  // the match.
  EXPECT_EQ(postcode_find_prefix(locality("acT", "", 0)), 0);
}

// A record handed out by postcode_get lives in the buffer the search probes
// read into; used as a key it must still find itself.
TEST_F(PostcodeFileTest, TheSharedRecordServesAsASearchKey) {
  for (const char* name : {"ACTON", "BRADDON", "CURTIN", "DEAKIN", "FARRER"}) {
    add(name, "ACT", 2600);
  }
  const std::span<const IndexEntry> ix = postcode_index();
  for (int n = 1; n <= 5; ++n) {
    // The key must be copied before the first probe refills the buffer; otherwise the search would
    // compare a record with itself and could stop at the wrong number.
    EXPECT_EQ(postcode_find(*postcode_get(n)), n) << n;
    const int pos = postcode_find_prefix(*postcode_get(n));
    ASSERT_GE(pos, 0) << n;
    EXPECT_EQ(ix[static_cast<size_t>(pos)].number, n) << n;
  }
}

TEST_F(PostcodeFileTest, ChangingThePostcodeMovesTheCodeInTheIndex) {
  add("CARLTON", "VIC", 3053);    // 1
  add("MELBOURNE", "VIC", 3000);  // 2
  add("RICHMOND", "VIC", 3121);   // 3
  // A later time lets the stamp of the rekey be told from that of the adds.
  clock.set_seconds(1700000500);
  PostcodeRecord m = *postcode_get(2);
  m.postcode = 3001;
  // The postcode is part of the key, so a new code goes through rekey even where the entry keeps
  // its place. The code held in the index has to change with the record, or 3000 would still be
  // found and 3001 would not.
  EXPECT_EQ(postcode_rekey(m), 2);
  EXPECT_EQ(postcode_find_code(3001), 2);
  EXPECT_EQ(postcode_find_code(3000), 0);
  EXPECT_EQ(postcode_get(2)->postcode, 3001);
  EXPECT_EQ(ndx_entries(ndx())[1], (std::pair<int, int>{2, 3001}));
  EXPECT_EQ(decode_header(file_bytes(ndx())).stamp, 1700000500u);
  EXPECT_EQ(decode_header(file_bytes(dta())).stamp, 1700000500u);

  // A new locality moves the entry, codes and all.
  m = *postcode_get(1);
  // SOUTHBANK sorts after RICHMOND, so entry 1 goes from first to last and takes its new code 3006
  // with it.
  set_text(m.locality, "SOUTHBANK");
  m.postcode = 3006;
  EXPECT_EQ(postcode_rekey(m), 1);
  EXPECT_EQ(index_numbers(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(ndx_entries(ndx()),
            (std::vector<std::pair<int, int>>{{2, 3001}, {3, 3121}, {1, 3006}, {0, 0}}));

  // Reopened, the moved entries are what the file holds.
  postcode_close();
  ASSERT_TRUE(postcode_open(dir.str()));
  EXPECT_EQ(index_numbers(), (std::vector<int>{2, 3, 1}));
  // No warning at the reopen means that the two stamps agreed.
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PostcodeFileTest, RekeyOntoAnExistingKeyNamesItsHolder) {
  add("ALBURY", "NSW", 2640);  // 1
  add("BARHAM", "NSW", 2732);  // 2
  PostcodeRecord b = *postcode_get(2);
  // A result of 0 covers several cases: the key is unchanged, another record has it, or the number
  // is not live. The number in the record tells the first two apart: it stays 2 when nothing
  // changed and becomes 1, the holder's, on a clash.
  EXPECT_EQ(postcode_rekey(b), 0);  // unchanged: the record itself
  EXPECT_EQ(b.number, 2);
  set_text(b.locality, "albury");
  b.postcode = 2640;
  EXPECT_EQ(postcode_rekey(b), 0);
  EXPECT_EQ(b.number, 1);
  // The screen then writes it over the holder, which changes nothing.
  EXPECT_EQ(postcode_update(b), 1);
  // Record 2 keeps its old locality, as the update went to number 1.
  EXPECT_STREQ(postcode_get(2)->locality, "BARHAM");
  EXPECT_EQ(index_numbers(), (std::vector<int>{1, 2}));

  PostcodeRecord ghost = locality("GHOST", "NSW", 2000);
  EXPECT_EQ(postcode_rekey(ghost), 0);  // number 0
  ghost.number = 7;
  EXPECT_EQ(postcode_rekey(ghost), 0);
  EXPECT_EQ(postcode_update(ghost), 0);
}

TEST_F(PostcodeFileTest, DeleteFreesTheNumberWithCodeZero) {
  add("A", "SA", 5000);
  add("B", "SA", 5001);
  add("C", "SA", 5002);
  PostcodeRecord b = *postcode_get(2);
  EXPECT_EQ(postcode_delete(b), 2);
  EXPECT_EQ(b, PostcodeRecord{});
  // A freed entry goes behind the live ones with its top bit set and its code zeroed, so the
  // search for 5001 finds nothing.
  EXPECT_EQ(ndx_entries(ndx()),
            (std::vector<std::pair<int, int>>{{1, 5000}, {3, 5002}, {0x8002, 0}, {0, 0}}));
  EXPECT_EQ(postcode_get(2), nullptr);
  EXPECT_EQ(postcode_find_code(5001), 0);
  // The freed 2 is handed out before a new slot is begun, so the add after it gets 4.
  EXPECT_EQ(add("D", "SA", 5003), 2);
  EXPECT_EQ(add("E", "SA", 5004), 4);
}

TEST_F(PostcodeFileTest, DifferingStampsOnlyWarn) {
  add("A", "SA", 5000);
  ASSERT_TRUE(postcode_close());
  Raw d = file_bytes(dta());
  // The stamp lies at offset 12 of the header. The counts are left equal, so the stamp is the one
  // difference between the two files.
  put_u32le(d, 12, 99);
  put_file(dta(), d);
  EXPECT_TRUE(postcode_open(dir.str()));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Postcode stamp mis-match"});
  EXPECT_EQ(postcode_find_code(5000), 1);
}

// An add that stopped after the data file was written: the data header
// counts one more record than the index. The index is used and the next
// add takes the orphaned slot.
TEST_F(PostcodeFileTest, AnAddCutShortBeforeTheIndexWarnsAndRecovers) {
  add("A", "SA", 5000);
  ASSERT_TRUE(postcode_close());
  // This index with one record is put back after the second add; the data file then counts two
  // records and the index one.
  const Raw ndx_before = file_bytes(ndx());
  ASSERT_TRUE(postcode_open(dir.str()));
  // The later time gives the second add another stamp, so the restored index no longer matches the
  // data file.
  clock.advance_seconds(10);
  add("B", "SA", 5001);
  ASSERT_TRUE(postcode_close());
  put_file(ndx(), ndx_before);
  EXPECT_TRUE(postcode_open(dir.str()));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Postcode stamp mis-match"});
  EXPECT_EQ(index_numbers(), (std::vector<int>{1}));
  // The store goes by the index, so B is not seen and C takes its slot. The data header therefore
  // ends at 2 and not at 3.
  EXPECT_EQ(add("C", "SA", 5002), 2);
  EXPECT_EQ(decode_header(file_bytes(dta())).slots, 2);
  EXPECT_EQ(decode_header(file_bytes(dta())).live, 2);
}

TEST(PostcodeOpen, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(Raw& dta, Raw& ndx);
    const char* message;
  };
  // A data file with fewer slots than the index is refused, because entries could point past its
  // records, while one with more can still be opened. Cutting the index to 16 + 4 + 2 bytes leaves
  // one and a half of its two entries.
  const Case cases[] = {
      {"data tag", [](Raw& d, Raw&) { d[3] = 'N'; }, "POSTCODE.DTA: wrong kind of file"},
      {"data magic", [](Raw& d, Raw&) { d[0] = 0x36; }, "POSTCODE.DTA: bad magic number"},
      {"index tag", [](Raw&, Raw& n) { n[2] = 'P'; }, "POSTCODE.NDX: wrong kind of file"},
      {"index magic", [](Raw&, Raw& n) { n[1] = 0x13; }, "POSTCODE.NDX: bad magic number"},
      {"record size", [](Raw& d, Raw&) { d[6] = 35; }, "POSTCODE.DTA: wrong record size"},
      {"slots beyond capacity",
       [](Raw& d, Raw& n) {
         put_i16le(d, 4, 10001);
         put_i16le(n, 4, 10001);
       },
       "POSTCODE.NDX: bad record count"},
      {"entries cut short", [](Raw&, Raw& n) { n.resize(16 + 4 + 2); },
       "POSTCODE.NDX: file shorter than its records"},
      {"data counts fewer slots than the index",
       [](Raw& d, Raw&) {
         put_i16le(d, 4, 1);
         put_i16le(d, 8, 1);
       },
       "POSTCODE.DTA: bad record count"},
      {"repeated number", [](Raw&, Raw& n) { put_u16le(n, 16 + 4, 1); },
       "POSTCODE.NDX: index entries are damaged"},
  };
  test::TempDir dir;
  test::TestClock clock;
  postcode_reset();
  ASSERT_TRUE(postcode_create(dir.str()));
  ASSERT_TRUE(postcode_open(dir.str()));
  for (const char* s : {"A", "B"}) {
    PostcodeRecord r = locality(s, "SA", 5000);
    ASSERT_GT(postcode_add(r), 0);
  }
  ASSERT_TRUE(postcode_close());
  const Raw good_dta = file_bytes(in_dir(dir, "POSTCODE.DTA"));
  const Raw good_ndx = file_bytes(in_dir(dir, "POSTCODE.NDX"));
  for (const Case& c : cases) {
    // Fresh copies keep the damage of one case out of the next.
    Raw d = good_dta;
    Raw n = good_ndx;
    c.damage(d, n);
    put_file(in_dir(dir, "POSTCODE.DTA"), d);
    put_file(in_dir(dir, "POSTCODE.NDX"), n);
    test::MessageCapture messages;
    EXPECT_FALSE(postcode_open(dir.str())) << c.what;
    EXPECT_FALSE(postcode_is_open()) << c.what;
    EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.what;
  }
  postcode_reset();
}

TEST(PostcodeCreate, MakesTheDataFileThenTheIndex) {
  test::TempDir dir;
  test::MessageCapture messages;
  postcode_reset();
  // An index already there must stop the create before a data file is left without its partner,
  // and its single byte must survive.
  put_file(in_dir(dir, "POSTCODE.NDX"), Raw{9});
  EXPECT_FALSE(postcode_create(dir.str()));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"POSTCODE.NDX: File exists"});
  EXPECT_FALSE(std::ifstream(in_dir(dir, "POSTCODE.DTA")).good());
  EXPECT_EQ(file_bytes(in_dir(dir, "POSTCODE.NDX")), Raw{9});

  std::remove(in_dir(dir, "POSTCODE.NDX").c_str());
  ASSERT_TRUE(postcode_create(dir.str()));
  // The whole content is compared, so a new file is its 16-byte header and nothing more, without a
  // closing entry in the index. The two headers differ in the tag and in the entry size, 34
  // against 4.
  const struct {
    const char* name;
    Raw header;
  } files[] = {
      {"POSTCODE.DTA", {0x35, 0x12, 'C', 'D', 0, 0, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"POSTCODE.NDX", {0x35, 0x12, 'C', 'N', 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& f : files) EXPECT_EQ(file_bytes(in_dir(dir, f.name)), f.header) << f.name;
}

TEST(PostcodeCapacity, TenThousandLiveRecordsFillTheFile) {
  test::TempDir dir;
  test::TestClock clock;
  test::MessageCapture messages;
  postcode_reset();
  const int n = kPostcodeCapacity;
  Raw dta(16 + static_cast<size_t>(n) * kPostcodeRecordSize, 0);
  // There is no room here for a closing entry of zeros, and open accepts the index without one.
  Raw ndx(16 + static_cast<size_t>(n) * 4, 0);
  FileHeader hd = make_header(kMagicIndex, "CD", kPostcodeRecordSize);
  FileHeader hn = make_header(kMagicIndex, "CN", 4);
  // The counts are signed 16-bit values, and 10000 is below their limit of 32767.
  hd.slots = hn.slots = hd.live = hn.live = static_cast<int16_t>(n);
  encode_header(hd, dta);
  encode_header(hn, ndx);
  for (int k = 1; k <= n; ++k) {
    char name[8];
    // Zero padding makes name order equal number order, so entries written as 1, 2, 3 and so on
    // are already sorted.
    std::snprintf(name, sizeof name, "L%05d", k);
    // Codes repeat every 1000 records: 321, 1321 and so on up to 9321 share 6321. The search by
    // code therefore gives 321, the first in index order, while the full key of L04321 finds 4321.
    PostcodeRecord r = locality(name, "WA", 6000 + k % 1000);
    r.number = static_cast<int16_t>(k);
    encode_postcode(r, Bytes(dta).subspan(static_cast<size_t>(slot_offset(k, kPostcodeRecordSize)),
                                          kPostcodeRecordSize));
    put_u16le(ndx, 16 + static_cast<size_t>(k - 1) * 4, static_cast<uint16_t>(k));
    put_i16le(ndx, 16 + static_cast<size_t>(k - 1) * 4 + 2, r.postcode);
  }
  put_file(in_dir(dir, "POSTCODE.DTA"), dta);
  put_file(in_dir(dir, "POSTCODE.NDX"), ndx);
  ASSERT_TRUE(postcode_open(dir.str()));
  PostcodeRecord extra = locality("ZZZ", "WA", 6000);
  // A full file gives 0, the same as a duplicate key, and no message.
  EXPECT_EQ(postcode_add(extra), 0);
  EXPECT_EQ(postcode_find(locality("L04321", "WA", 6321)), 4321);
  EXPECT_EQ(postcode_find_code(6321), 321);
  EXPECT_TRUE(messages.texts.empty());
  postcode_reset();
}

}  // namespace
}  // namespace kv
