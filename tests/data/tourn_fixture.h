// A data folder in a temporary directory, made with the data operations
// themselves: empty data files opened, a virtual clock for the stamps, the
// file layer wrapped for fault injection and the messages collected.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/fault_files.h"
#include "platform/headless.h"
#include "support/capture.h"
#include "support/session.h"

namespace kv::test {

// The day takes bits 0 to 4, the month starts at bit 5 and the last two digits of the year start
// at bit 9: 1 January 1999 is 99 * 512 + 32 + 1 = 50721. The century is lost.
inline PackedDate date(unsigned d, unsigned m, unsigned y) {
  return static_cast<PackedDate>(((y % 100) << 9) | (m << 5) | d);
}

// n counts from 1, so number 9 is bit 0 of byte 1.
inline bool has(const NumberSet& s, int n) {
  return (s.bits[(n - 1) / 8] & (1u << ((n - 1) % 8))) != 0;
}

// As a restart does: the data modules forget what they hold.
inline void reset_data_modules() {
  data_reset();
}

class TournFixture : public ::testing::Test {
 protected:
  TournFixture() {
    saved_host_ = host();
    // Only the clock is supplied; the first and third places of the host stay null.
    set_host(Host{nullptr, &clock_, nullptr});
    set_data_dir(dir_.str());
  }
  // The body runs before the members are destroyed, so the global host is not left pointing at
  // clock_.
  ~TournFixture() override { set_host(saved_host_); }

  // Creates and opens the permanent files.
  void open_data() {
    ASSERT_TRUE(data_files_create());
    ASSERT_TRUE(data_files_open());
  }

  // Adds tournament n and makes it current as the tournament screen does.
  void add_current(int n, const TournamentRecord& base = {}) {
    TournamentRecord r = base;
    r.number = static_cast<int16_t>(n);
    if (r.title[0] == 0) std::strcpy(r.title, "Test Open");
    ASSERT_EQ(tourn_add(r), n);
    make_current(n);
  }

  // The order matters: the venue calls refuse to work until a tournament is current. A failed
  // ASSERT leaves just this helper, and the test body goes on.
  void make_current(int n) {
    const auto r = tourn_get(n);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(tourn_make_current(*r));
    ASSERT_TRUE(venue_open(n));
    ASSERT_TRUE(event_load_all());
  }

  int add_player(const char* surname, const char* sex, PackedDate born = 0,
                 const char* given = "Pat") {
    PlayerRecord p;
    std::strcpy(p.sname, surname);
    std::strcpy(p.gname, given);
    // One character is copied, without a terminating NUL.
    std::memcpy(p.sex, sex, 1);
    p.born = born;
    const int n = player_add(p);
    EXPECT_GT(n, 0);
    return n;
  }

  EventRecord add_event(int n, const char* type, const char* sex, uint16_t max_entries = 0) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::memcpy(e.type, type, 1);
    std::memcpy(e.sex, sex, 1);
    std::strcpy(e.name1, "Event");
    e.max_entries = max_entries;
    EXPECT_TRUE(event_add(e));
    // Read back, so the caller gets the record as the event file returns it, not as it was passed
    // in.
    EventRecord back;
    back.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(back));
    return back;
  }

  EventRecord event(int n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(e)) << "event " << n;
    return e;
  }

  PlayerRecord player(int n) {
    const PlayerRecord* p = player_get(n);
    EXPECT_NE(p, nullptr);
    return p ? *p : PlayerRecord{};
  }

  std::string path(const std::string& name) const { return dir_.str() + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  // Gives -1 when the size cannot be read, which tells an absent file from an empty one.
  int64_t size_of(const std::string& name) const {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path(name), ec);
    return ec ? -1 : static_cast<int64_t>(n);
  }
  // A file that cannot be opened gives an empty vector.
  std::vector<uint8_t> bytes_of(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void write_bytes(const std::string& name, const std::vector<uint8_t>& b) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static uint16_t u16(const std::vector<uint8_t>& b, size_t off) { return get_u16le(b, off); }
  static uint32_t u32(const std::vector<uint8_t>& b, size_t off) { return get_u32le(b, off); }

  // Members are built from top to bottom and destroyed in reverse. clean_ therefore outlives the
  // others, and in_place_, which is built from fs_, has to stay below it.
  ProgramStateGuard clean_;
  TempDir dir_;
  // The start is in seconds while advance() counts milliseconds: advance(3000) leads to the stamp
  // 915148803.
  VirtualClock clock_{915148800};  // 01-01-1999
  FaultyFileSystem fs_;
  FilesInPlace in_place_{fs_};
  MessageCapture messages_;

 private:
  Host saved_host_;
};

}  // namespace kv::test
