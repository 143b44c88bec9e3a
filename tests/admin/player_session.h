// Session tests of the administration screens: a data folder with a
// tournament, events and a few made-up players is built with the data
// operations, the whole program runs over it from a key script, and the
// files are read back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/player_screen.h"
#include "admin/postcode_lookup.h"
#include "admin/seeding_screen.h"
#include "data/app_error.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "support/draws.h"
#include "support/session.h"
#include "ui/form.h"
#include "ui/message.h"
#include "ui/screen.h"

// Everything here lives in its own namespace, apart from the other screens'
// session helpers.
namespace kv::test::players {

// As a restart does: the data modules forget what they hold.
inline void reset_data_modules() {
  data_reset();
}

inline PackedDate dmy(int d, int m, int y) {
  return make_date(y, m, d);
}

inline std::string trimmed(std::string s) {
  const auto keep = [](unsigned char c) { return c != ' ' && c != 186; };
  while (!s.empty() && !keep(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && !keep(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

class PlayerSession : public SessionTest {
 protected:
  PlayerSession() {
    // Every timed message is recorded while it stands (in the message box,
    // whose corners tell it from a question).
    auto deliver = clock.on_sleep;
    clock.on_sleep = [this, deliver] {
      if (window_depth() > 0) {
        const std::string t = message_box_text();
        if (!t.empty() && (messages.empty() || messages.back() != t)) messages.push_back(t);
      }
      if (deliver) deliver();
    };
  }
  ~PlayerSession() override { reset_program_state(); }

  // The text of the message box standing on row 12, standard or widened for
  // a longer text; empty when none stands there.
  static std::string message_box_text() {
    int left = 0;
    while (left < kScreenCols && char_at(left, 12) != 201) ++left;
    int right = left + 1;
    while (right < kScreenCols && char_at(right, 12) != 187) ++right;
    if (right >= kScreenCols) return {};
    const int width = right - left + 1;
    const BoxEntry box = message_box(static_cast<size_t>(width) - 4);
    if (box.column != left || box.width != width) return {};
    return trimmed(text_at(left + 1, 13, width - 2));
  }

  // Creates the data files with tournament 1 current, lets fill add what a
  // test needs, and closes everything again.
  void build(const std::function<void()>& fill) {
    ASSERT_TRUE(data_files_create());
    ASSERT_TRUE(data_files_open());
    TournamentRecord t;
    t.number = 1;
    std::strcpy(t.title, "Spring Open");
    t.start_date = dmy(10, 3, 99);
    t.age_date = dmy(31, 12, 99);
    ASSERT_EQ(tourn_add(t), 1);
    make_current(1);
    fill();
    data_files_close();
  }

  // Opens the files again with tournament 1 current for checks.
  void inspect(const std::function<void()>& check) {
    reset_data_modules();
    ASSERT_TRUE(data_files_open());
    make_current(1);
    check();
    data_files_close();
  }

  static void make_current(int n) {
    const auto r = tourn_get(n);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(tourn_make_current(*r));
    ASSERT_TRUE(venue_open(n));
    ASSERT_TRUE(event_load_all());
  }

  static int add_player(const char* surname, const char* given, const char* sex,
                        PackedDate born = 0) {
    PlayerRecord p;
    std::strcpy(p.sname, surname);
    std::strcpy(p.gname, given);
    std::memcpy(p.sex, sex, 1);
    p.born = born;
    const int n = player_add(p);
    EXPECT_GT(n, 0) << surname;
    return n;
  }

  static void add_event(int n, const char* type, const char* sex, const char* name,
                        uint8_t max_age = 0, const char* abbrev = "") {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    std::memcpy(e.type, type, 1);
    std::memcpy(e.sex, sex, 1);
    std::strcpy(e.name1, name);
    std::strcpy(e.abbrev, abbrev);
    e.max_age = max_age;
    EXPECT_TRUE(event_add(e)) << n;
  }

  static void enter(int event, int player, int partner = 0) {
    EXPECT_EQ(event_add_entry(event, player, partner), AppError::kOk) << event;
  }

  static EventRecord event(int n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(e)) << "event " << n;
    return e;
  }

  static std::vector<EntryRecord> entries(int n) {
    std::vector<EntryRecord> out;
    const EventRecord e = event(n);
    DrawData d;
    if (e.entries == 0 || !event_load_draw(e, d)) return out;
    for (int i = 0; i < d.main_count; ++i) {
      out.push_back(decode_entry(
          std::span<const uint8_t>(d.main).subspan(size_t(i) * 6).first<kEntryRecordSize>()));
    }
    return out;
  }

  // Gives entry i of event n a seed, counting it in the event's seeds.
  static void seed(int n, int i, int seed_number) {
    EventRecord e = event(n);
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    auto bytes = std::span<uint8_t>(d.main).subspan(size_t(i) * 6).first<kEntryRecordSize>();
    EntryRecord en = decode_entry(bytes);
    if (en.seed == 0) e.seeds++;
    en.seed = static_cast<int16_t>(seed_number);
    encode_entry(en, bytes);
    ASSERT_TRUE(event_save_draw(e, d));
  }

  static PlayerRecord player(int n) {
    const PlayerRecord* p = player_get(n);
    EXPECT_NE(p, nullptr) << "player " << n;
    return p != nullptr ? *p : PlayerRecord{};
  }

  // Keys: tournament 1 made current from the main menu, which is left with
  // its bar on the first entry.
  void choose_tournament() { term.key(key::Enter).type("1\r").key(key::Esc).key(key::Esc); }
  // Keys: the main menu entry n rows below the first (3 Player Details,
  // 4 Player Seeding), from the first entry.
  void open_menu_item(int down) {
    for (int i = 0; i < down; ++i) term.key(key::Down);
    term.key(key::Enter);
  }
  void open_player_details() {
    choose_tournament();
    open_menu_item(3);
  }
  // Keys: a player's key typed into the key fields (born may be empty, or
  // the digits of a date). When the script runs out every screen is left
  // with Esc and the program ends as after Quit.
  void type_key(const std::string& surname, const std::string& given, const std::string& born,
                const std::string& sex) {
    term.type(surname + "\r" + given + "\r");
    if (born.empty()) {
      term.key(key::Tab);
    } else {
      term.type(born + "\r");
    }
    term.type(sex + "\r");
  }

  bool saw(const std::string& text) const {
    for (const auto& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> messages;
};

}  // namespace kv::test::players
