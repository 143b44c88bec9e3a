#include "admin/postcode_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "admin/admin_session.h"
#include "data/data_files.h"
#include "data/postcode_file.h"
#include "data/values.h"
#include "platform/keys.h"

namespace kv {
namespace {

using test::text_at;

TEST(PostcodeScreenText, LocalitiesAreTidiedAndStatesMustBeExact) {
  EXPECT_EQ(tidy_locality("   Kew   East "), "Kew East ");
  EXPECT_EQ(tidy_locality("Box Hill"), "Box Hill");
  EXPECT_EQ(tidy_locality("    "), "");
  EXPECT_EQ(tidy_locality("A  B  C  D  E  F  G  H  I  J  K  L  M  N"), "A B C D E F G H I J K L M");
  for (const char* s : {"ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA"})
    EXPECT_TRUE(is_state_code(s)) << s;
  for (const char* s : {"", "V", "VI", "VICT", "vic", "XX"}) EXPECT_FALSE(is_state_code(s)) << s;
}

// One record of the postcode file as stored.
struct Stored {
  int number;
  int postcode;
  std::string locality;
  std::string state;
  bool operator==(const Stored&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Stored& s) {
  return os << s.number << " " << s.postcode << " " << s.locality << " " << s.state;
}

class PostcodeScreenTest : public test::AdminSession {
 protected:
  // The data files with these localities, made before the program starts.
  void make_files(const std::vector<Stored>& records) {
    ASSERT_TRUE(data_files_create());
    ASSERT_TRUE(data_files_open());
    for (const Stored& s : records) {
      PostcodeRecord r;
      std::strcpy(r.locality, s.locality.c_str());
      std::strcpy(r.state, s.state.c_str());
      r.postcode = static_cast<int16_t>(s.postcode);
      ASSERT_EQ(postcode_add(r), s.number) << s.locality;
    }
    data_files_close();
    data_reset();
  }

  // The live records in index order, read from the two files' bytes.
  static std::vector<Stored> in_index_order() {
    const std::vector<uint8_t> dta = bytes_of("POSTCODE.DTA");
    const std::vector<uint8_t> ndx = bytes_of("POSTCODE.NDX");
    std::vector<Stored> out;
    const int live = u16(ndx, 8);
    for (int i = 0; i < live; ++i) {
      const int number = i16(ndx, 16 + 4 * size_t(i));
      const size_t at = 16 + size_t(number - 1) * 34;
      EXPECT_EQ(i16(dta, at), number);
      // The index entry carries the record's postcode.
      EXPECT_EQ(i16(ndx, 18 + 4 * size_t(i)), i16(dta, at + 2)) << number;
      out.push_back({number, i16(dta, at + 2), text(dta, at + 4, 26), text(dta, at + 30, 4)});
    }
    return out;
  }

  void open_postcodes() { keys.key(key::End).key(key::Up).key(key::Enter); }
  // Leaves the screen from an empty form and quits.
  void leave_and_quit() {
    keys.key(key::Esc);
    quit();
  }
  static bool on_field(int col) { return barred(col, 8); }
  static std::string shown(int col, int width) { return test::trimmed(text_at(col, 8, width)); }
};

TEST_F(PostcodeScreenTest, ATypedLocalityIsAddedWhenItsCodeIsAccepted) {
  make_files({{1, 3000, "Melbourne", "VIC"}});
  open_postcodes();
  keys.then([] {
    EXPECT_EQ(text_at(6, 1, 10), "Post Codes");
    EXPECT_EQ(text_at(16, 7, 8), "Locality");
    EXPECT_EQ(text_at(40, 7, 5), "State");
    EXPECT_EQ(text_at(46, 7, 4), "Code");
    EXPECT_TRUE(on_field(13));
  });
  keys.type("   Kew   East\r");
  keys.then([] {
    EXPECT_EQ(shown(13, 25), "Kew East");
    EXPECT_TRUE(on_field(41));
  });
  // A state that is none of the eight stays on the field without a message.
  keys.type("XX\r").then([this] {
    EXPECT_TRUE(on_field(41));
    EXPECT_TRUE(keys.events.empty());
  });
  keys.type("vic\r").then([] {
    EXPECT_EQ(shown(41, 3), "VIC");
    EXPECT_TRUE(on_field(46));
  });
  keys.type("799\r").then([] {
    EXPECT_TRUE(on_field(46));
    EXPECT_EQ(in_index_order().size(), 1u);
  });
  keys.type("800\r").then([] {
    // Added at once: the correction form stands on the locality.
    EXPECT_TRUE(on_field(13));
    EXPECT_EQ(in_index_order(),
              (std::vector<Stored>{{2, 800, "Kew East", "VIC"}, {1, 3000, "Melbourne", "VIC"}}));
  });
  keys.key(key::Esc).then([] {
    // Kept on Esc; the key form is empty again.
    EXPECT_TRUE(on_field(13));
    EXPECT_EQ(shown(13, 25), "");
    EXPECT_EQ(in_index_order().size(), 2u);
  });
  // The same key again is refused: the form stays on the code field.
  keys.type("melbourne\rVIC\r3000\r").then([] {
    EXPECT_TRUE(on_field(46));
    EXPECT_EQ(in_index_order().size(), 2u);
  });
  // Another code for the same locality is a new record, sorting after it.
  keys.type("3004\r").then([] {
    EXPECT_TRUE(on_field(13));
    EXPECT_EQ(in_index_order(), (std::vector<Stored>{{2, 800, "Kew East", "VIC"},
                                                     {1, 3000, "Melbourne", "VIC"},
                                                     {3, 3004, "melbourne", "VIC"}}));
  });
  keys.key(key::Esc);
  leave_and_quit();
  EXPECT_EQ(run_kv(), 0);
  EXPECT_EQ(in_index_order().size(), 3u);
}

TEST_F(PostcodeScreenTest, ACorrectedKeyMovesTheRecordInTheIndex) {
  make_files({{1, 4007, "Ascot", "QLD"},
              {2, 3186, "Brighton", "VIC"},
              {3, 3053, "Carlton", "VIC"},
              {4, 2031, "Randwick", "NSW"}});
  open_postcodes();
  // Found with the lookup list from what was typed.
  keys.type("as").key(key::F2).then(
      [] { EXPECT_EQ(text_at(15, 11, 34), "Ascot                     QLD 4007"); });
  keys.key(key::Enter).then([] {
    EXPECT_EQ(shown(13, 25), "Ascot");
    EXPECT_EQ(shown(41, 3), "QLD");
    EXPECT_EQ(shown(46, 4), "4007");
    EXPECT_TRUE(on_field(13));
  });
  // A new locality and code: the record keeps its number, the index moves.
  keys.type("Sandgate\r").key(key::Tab).type("4017\r").key(key::Esc);
  keys.then([] {
    EXPECT_EQ(in_index_order(), (std::vector<Stored>{{2, 3186, "Brighton", "VIC"},
                                                     {3, 3053, "Carlton", "VIC"},
                                                     {4, 2031, "Randwick", "NSW"},
                                                     {1, 4017, "Sandgate", "QLD"}}));
  });
  // Found with Enter on the empty locality (the whole list): Randwick is
  // given Carlton's key (in other letter case), which is dropped; Carlton
  // is not written over.
  keys.key(key::Enter).key(key::Down).key(key::Down).then([] {
    EXPECT_EQ(text_at(15, 13, 8), "Randwick");
  });
  keys.key(key::Enter).type("carlton\rVIC\r3053\r").key(key::Esc);
  keys.then([] {
    EXPECT_EQ(in_index_order(), (std::vector<Stored>{{2, 3186, "Brighton", "VIC"},
                                                     {3, 3053, "Carlton", "VIC"},
                                                     {4, 2031, "Randwick", "NSW"},
                                                     {1, 4017, "Sandgate", "QLD"}}));
  });
  // The record's own key in other letters is written in place.
  keys.type("b").key(key::F2).key(key::Enter).type("BRIGHTON\r").key(key::Esc);
  keys.then([] {
    EXPECT_EQ(in_index_order(), (std::vector<Stored>{{2, 3186, "BRIGHTON", "VIC"},
                                                     {3, 3053, "Carlton", "VIC"},
                                                     {4, 2031, "Randwick", "NSW"},
                                                     {1, 4017, "Sandgate", "QLD"}}));
  });
  leave_and_quit();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(PostcodeScreenTest, DeleteAsksAndFreesTheNumberForTheNextRecord) {
  make_files({{1, 4007, "Ascot", "QLD"}, {2, 3186, "Brighton", "VIC"}});
  open_postcodes();
  keys.type("br").key(key::F2).key(key::Enter);
  // A key with no meaning on the form.
  keys.key(key::F3);
  expect_message("Invalid key for this field");
  keys.key(key::CtrlF10);
  expect_on_screen("Delete record (Y/N) ?");
  keys.type("n").then([] {
    EXPECT_EQ(shown(13, 25), "Brighton");
    EXPECT_EQ(in_index_order().size(), 2u);
  });
  keys.key(key::CtrlF10).type("y").then([] {
    EXPECT_EQ(shown(13, 25), "");
    EXPECT_TRUE(on_field(13));
    EXPECT_EQ(in_index_order(), (std::vector<Stored>{{1, 4007, "Ascot", "QLD"}}));
    // The freed slot is zero.
    const std::vector<uint8_t> dta = bytes_of("POSTCODE.DTA");
    for (size_t i = 0; i < 34; ++i) EXPECT_EQ(dta[16 + 34 + i], 0) << i;
  });
  keys.type("Geelong\rVIC\r3220\r").key(key::Esc).then([] {
    EXPECT_EQ(in_index_order(),
              (std::vector<Stored>{{1, 4007, "Ascot", "QLD"}, {2, 3220, "Geelong", "VIC"}}));
  });
  leave_and_quit();
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv
