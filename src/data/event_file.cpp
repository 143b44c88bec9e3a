#include "data/event_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "data/app_error.h"
#include "data/bytes.h"
#include "data/change.h"
#include "data/data_file.h"
#include "data/data_files.h"
#include "data/describe.h"
#include "data/draw.h"
#include "data/file_error.h"
#include "data/file_header.h"
#include "data/group_record.h"
#include "data/match_counts.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/files.h"
#include "platform/host.h"

namespace kv {

// The offsets are written by hand and must match decode_event. Bytes 12 to 85 describe the main
// draw and 86 to 159 repeat that layout for the FIC, 74 bytes further on: main_count at 72 has its
// counterpart fic_count at 146.
void encode_event(const EventRecord& r, std::span<uint8_t, kEventRecordSize> out) {
  const Bytes b(out);
  put_i16le(b, 0, r.number);
  b[2] = r.max_age;
  b[3] = r.min_age;
  b[4] = r.status;
  b[5] = r.reserved1;
  put_text(b, 6, r.type);
  put_text(b, 8, r.sex);
  put_i16le(b, 10, r.seeds);
  put_text(b, 12, r.name1);
  put_text(b, 38, r.name2);
  put_text(b, 64, r.abbrev);
  b[71] = r.reserved2;
  put_u16le(b, 72, r.main_count);
  put_u16le(b, 74, r.main_size);
  put_u16le(b, 76, r.entries);
  put_i16le(b, 78, r.draw_size);
  put_u16le(b, 80, r.main_matches);
  put_u16le(b, 82, r.main_unplayed);
  b[84] = r.group_size;
  b[85] = r.draw_kind;
  put_text(b, 86, r.fic_name1);
  put_text(b, 112, r.fic_name2);
  put_text(b, 138, r.fic_abbrev);
  b[145] = r.reserved3;
  put_u16le(b, 146, r.fic_count);
  put_u16le(b, 148, r.fic_size);
  put_u16le(b, 150, r.fic_entries);
  put_i16le(b, 152, r.fic_draw_size);
  put_u16le(b, 154, r.fic_matches);
  put_u16le(b, 156, r.fic_unplayed);
  b[158] = r.fic_reserved;
  b[159] = r.fic_kind;
  put_raw(b, 160, r.reserved4, 74);
  put_u16le(b, 234, r.max_entries);
  put_raw(b, 236, r.reserved5, 4);
}

// The reserved fields are read as well as the known ones, so a record that is loaded, changed and
// saved gives those bytes back as they were.
EventRecord decode_event(std::span<const uint8_t, kEventRecordSize> in) {
  const ConstBytes b(in);
  EventRecord r;
  r.number = get_i16le(b, 0);
  r.max_age = b[2];
  r.min_age = b[3];
  r.status = b[4];
  r.reserved1 = b[5];
  get_text(b, 6, r.type);
  get_text(b, 8, r.sex);
  r.seeds = get_i16le(b, 10);
  get_text(b, 12, r.name1);
  get_text(b, 38, r.name2);
  get_text(b, 64, r.abbrev);
  r.reserved2 = b[71];
  r.main_count = get_u16le(b, 72);
  r.main_size = get_u16le(b, 74);
  r.entries = get_u16le(b, 76);
  r.draw_size = get_i16le(b, 78);
  r.main_matches = get_u16le(b, 80);
  r.main_unplayed = get_u16le(b, 82);
  r.group_size = b[84];
  r.draw_kind = b[85];
  get_text(b, 86, r.fic_name1);
  get_text(b, 112, r.fic_name2);
  get_text(b, 138, r.fic_abbrev);
  r.reserved3 = b[145];
  r.fic_count = get_u16le(b, 146);
  r.fic_size = get_u16le(b, 148);
  r.fic_entries = get_u16le(b, 150);
  r.fic_draw_size = get_i16le(b, 152);
  r.fic_matches = get_u16le(b, 154);
  r.fic_unplayed = get_u16le(b, 156);
  r.fic_reserved = b[158];
  r.fic_kind = b[159];
  get_raw(b, 160, r.reserved4, 74);
  r.max_entries = get_u16le(b, 234);
  get_raw(b, 236, r.reserved5, 4);
  return r;
}

// Either sign is enough: the status bit, or a draw kind other than kNotDrawn. A record in which
// the two disagree therefore counts as drawn, and its entry list stays closed to changes.
bool event_is_drawn(const EventRecord& r) {
  return (r.status & kStatusDrawn) != 0 || r.draw_kind != to_int(DrawKind::kNotDrawn);
}

// Clears the FIC counts and the two FIC status bits together, leaving the other status bits and
// the FIC names alone. The cast is needed because the complement is worked out as an int.
void event_clear_fic(EventRecord& r) {
  r.fic_count = 0;
  r.fic_size = 0;
  r.fic_entries = 0;
  r.fic_draw_size = 0;
  r.fic_matches = 0;
  r.fic_unplayed = 0;
  r.fic_reserved = 0;
  r.fic_kind = 0;
  r.status &= static_cast<uint8_t>(~(kStatusFic | kStatusFicResults));
}

// Collects faults as bits, so one call can report several. A negative file_length skips the
// comparison with the file, for callers that are about to write a new draw area. An unknown kind
// ends the check at once, since no record size can be compared with it.
EventLayoutCheck check_event_layout(const EventRecord& r, int64_t file_length) {
  EventLayoutCheck c;
  c.main_size = main_record_size(r.draw_kind);
  if (c.main_size == 0) {
    c.faults = kLayoutNoMainKind;
    return c;
  }
  // An empty main block may carry size 0 or the size that belongs to its kind; once there are
  // records, the size must be exactly that of the kind.
  if (r.main_count == 0 ? (r.main_size != 0 && r.main_size != c.main_size)
                        : r.main_size != c.main_size)
    c.faults |= kLayoutMainSize;
  if (r.draw_kind == to_int(DrawKind::kNotDrawn) && r.main_count > kMaxEntries)
    c.faults |= kLayoutLongEntryList;
  // FIC records are draw nodes, so they are accepted only beside a main draw that is made of draw
  // nodes too.
  if (r.fic_count != 0) {
    if (r.fic_size != kDrawNodeSize) c.faults |= kLayoutFicSize;
    if (c.main_size != kDrawNodeSize) c.faults |= kLayoutFicOnKind;
  } else if (r.fic_size != 0 && r.fic_size != kDrawNodeSize) {
    c.faults |= kLayoutStrayFicSize;
  }
  // With a wrong record size the length below would mean nothing, so need is left as it was.
  if ((c.faults & (kLayoutMainSize | kLayoutFicSize)) != 0) return c;
  // Widened before multiplying, because two 16-bit values near their maximum overflow an int. An
  // entry list of 10 needs the header block plus 10 * 6 = 60 bytes. A longer file is accepted,
  // which event_withdraw_entry relies on when it shortens a list without truncating.
  c.need =
      kEventHeaderBlock + int64_t{r.main_count} * r.main_size + int64_t{r.fic_count} * r.fic_size;
  if (file_length >= 0 && c.need > file_length) c.faults |= kLayoutShort;
  return c;
}

namespace {

constexpr int kMaxPlayerNumber = 30000;

// One raw header block per event number, stored at index number - 1, and the tournament the blocks
// belong to. An owner of 0 means nothing is loaded.
struct EventState {
  uint8_t cache[kEventCount][kEventHeaderBlock] = {};
  int owner = 0;
};

EventState& state() {
  static EventState s;
  return s;
}

// Gives a view into the cache, not a copy, so writing through it changes the cache at once. The
// number is not checked here; callers must have passed it through valid_event or open_event.
Bytes block(int n) {
  return Bytes(state().cache[n - 1], kEventHeaderBlock);
}

// Decodes afresh at each call, so the bytes in the block remain the one held form of the record.
EventRecord block_record(int n) {
  return decode_event(block(n).subspan<kFileHeaderSize, kEventRecordSize>());
}

FileHeader block_header(int n) {
  return decode_header(block(n));
}

void zero_block(int n) {
  std::memset(state().cache[n - 1], 0, kEventHeaderBlock);
}

// The owner is compared with the current tournament at each use, so switching tournaments makes
// the old blocks unusable even before they are cleared.
bool cache_ready() {
  const int t = tourn_current();
  return t != 0 && state().owner == t;
}

bool valid_event(int n) {
  return n >= 1 && n <= kEventCount;
}

// The cached record of event n of the current tournament, or none.
bool cached_event(int n, EventRecord& out) {
  // Three tests guard a lookup: the cache's owner, the tournament in the block's header and the
  // number in the record. A zeroed block fails the second, as the current tournament is not 0
  // here. After a false answer out may already have been overwritten.
  if (!cache_ready() || !valid_event(n)) return false;
  if (block_header(n).tournament != tourn_current()) return false;
  out = block_record(n);
  return out.number == n;
}

// Event 7 becomes "/E07.DTA" behind the tournament's directory name; the result is relative to the
// data directory, which event_path adds.
std::string event_name(int t, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "/E%02u.DTA", static_cast<unsigned>(n));
  return tourn_dir_name(t) + name;
}

void invalid_file(int n) {
  data_message(event_name(tourn_current(), n) + ": Invalid Event File");
}

bool is_doubles(const EventRecord& r) {
  return r.type[0] == 'D';
}

// Subtracts but stops at 0, so dec(3, 5) is 0. Totals that have drifted apart cannot wrap round to
// a huge unsigned count.
uint16_t dec(uint16_t v, unsigned by = 1) {
  return v > by ? static_cast<uint16_t>(v - by) : 0;
}

// Today as a packed date, from the host's clock and time zone.
PackedDate today() {
  // Packs the year's last two digits from bit 9, the month from bit 5 and the day below: 5 March
  // 2026 is 26 * 512 + 3 * 32 + 5 = 13413. Without a clock the answer is 0, which stands for no
  // date.
  Clock* clock = host().clock;
  if (clock == nullptr) return 0;
  const int64_t wall = clock->wall_seconds();
  const int64_t local = wall + clock->utc_offset(wall);
  const auto days =
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{local}});
  const std::chrono::year_month_day ymd{days};
  const unsigned y = static_cast<unsigned>(static_cast<int>(ymd.year()) % 100);
  return static_cast<PackedDate>((y << 9) | (unsigned{ymd.month()} << 5) | unsigned{ymd.day()});
}

// Opens event n's file and reads its first 256 bytes into cache block n,
// which is accepted only when it belongs to this event of the current
// tournament, carries the stamp the tournament holds for it and describes
// a draw area that fits the file. A refused file is closed and its block
// zeroed.
bool open_event(int n, bool rw, DataFile& f) {
  if (!cache_ready() || !valid_event(n)) return false;
  const int t = tourn_current();
  const std::string name = event_name(t, n);
  if (!(rw ? f.open_rw(data_dir(), name) : f.open_read(data_dir(), name))) return false;
  // The read goes straight into the cache, so the block already holds the file's bytes when the
  // checks run. On success callers can take the fresh record from block_record instead of an older
  // copy.
  bool ok = f.read_at(0, block(n));
  if (ok) {
    const FileHeader h = block_header(n);
    const EventRecord r = block_record(n);
    ok = h.magic == kMagicEvent && h.tag[0] == 'E' && h.tag[1] == 'D' &&
         h.record_size == kEventRecordSize && h.tournament == t && r.number == n;
    // The stamp is compared after the identity checks, so this message appears only for a file
    // that is otherwise the right event. Each write of a header brings a new stamp, and the
    // tournament must have been told of it for the file to open again.
    if (ok && h.stamp != tourn_get_stamp(n)) {
      data_message("Non-mathing stamp event " + std::to_string(n));
      ok = false;
    }
    if (ok && !check_event_layout(r, f.length()).sound()) {
      invalid_file(n);
      ok = false;
    }
  }
  if (!ok) {
    f.close();
    zero_block(n);
  }
  return ok;
}

// Puts the record and a new stamp into cache block n; answers the stamp.
// A caller whose write then fails puts the saved block back (SavedBlock).
uint32_t fill_block(int n, const EventRecord& r) {
  // The caller must pass the returned stamp to store_stamp once the file is committed, otherwise
  // open_event will refuse the file. Nothing is written to disk here.
  const uint32_t stamp = new_stamp();
  FileHeader h = make_header(kMagicEvent, "ED", kEventRecordSize);
  h.tournament = static_cast<int16_t>(tourn_current());
  h.stamp = stamp;
  encode_header(h, block(n));
  encode_event(r, block(n).subspan<kFileHeaderSize, kEventRecordSize>());
  return stamp;
}

// A copy of cache block n, so that a write that fails leaves the cache
// holding what the file still holds.
class SavedBlock {
 public:
  // Take the copy after open_event, which reloads the block from the file, and before fill_block,
  // which overwrites it.
  explicit SavedBlock(int n) : n_(n) { std::memcpy(bytes_, block(n).data(), kEventHeaderBlock); }
  void restore() const { std::memcpy(block(n_).data(), bytes_, kEventHeaderBlock); }

 private:
  int n_;
  uint8_t bytes_[kEventHeaderBlock];
};

// The working tournament record goes along with the stamp, so change its totals before calling
// this.
bool store_stamp(int n, uint32_t stamp) {
  return tourn_save(n, stamp, &tourn_working());
}

// The player-side bookkeeping of an entry: event n in the player's set for
// the current tournament, the tournament in the player's set, and the
// tournament's count of players.
bool read_player(int number, PlayerRecord& out) {
  // Hands out a copy, so callers can edit the record freely and make the change count with
  // player_update. A number of 0 or less is refused without a lookup.
  if (number <= 0) return false;
  const PlayerRecord* p = player_get(number);
  if (p == nullptr) return false;
  out = *p;
  return true;
}

void add_event_to_player(int number, int n, PackedDate entry_date) {
  PlayerRecord p;
  if (!read_player(number, p)) return;
  const int t = tourn_current();
  NumberSet& events = p.tourn_events[t - 1];
  // The set must be tested before the event is added: a player's first event in this tournament
  // raises the player count, a second one does not. A number without a player record is passed
  // over without any change.
  if (set_empty(events)) tourn_working().players++;
  set_add(events, n);
  set_add(p.tourns, t);
  p.last_entry = entry_date;
  (void)player_update(p);
}

void remove_event_from_player(int number, int n) {
  PlayerRecord p;
  if (!read_player(number, p)) return;
  const int t = tourn_current();
  NumberSet& events = p.tourn_events[t - 1];
  // Leaving here when the event is not in the set keeps a repeated removal from lowering the
  // player count twice.
  if (!set_test(events, n)) return;
  set_remove(events, n);
  // The player leaves the tournament, and its count, with the last event. A player in events 2 and
  // 5 who leaves 2 still counts; leaving 5 as well takes the player out.
  if (set_empty(events)) {
    set_remove(p.tourns, t);
    tourn_working().players = dec(tourn_working().players);
  }
  (void)player_update(p);
}

// The tournament's start date comes first; the host's date is used only when no start date is set.
PackedDate entry_date() {
  const PackedDate start = tourn_working().start_date;
  return start != 0 ? start : today();
}

// Ages are worked out from two-digit years. A fixed century window (00-19
// in the 2000s, 20-99 in the 1900s) stopped working in 2020: an age date of
// 31-12-26 would be read as 1926, letting everyone under a maximum age and
// keeping the young out of a minimum age. Instead the birth year is taken as
// the latest year with its two digits that is not after the age date's
// year, so every person is 0 to 99 years old on the age date. Years added
// to the year alone; dates compared as (year, month, day).
long date_key(int year, PackedDate d) {
  // Makes dates comparable as plain numbers: 5 March 2026 becomes 20260305.
  return long{year} * 10000 + long{(d >> 5) & 0x0F} * 100 + (d & 0x1F);
}

bool old_enough_and_young_enough(PackedDate born, int max_age, int min_age, PackedDate age_date) {
  const int age_year = 2000 + (age_date >> 9);  // any century will do: only differences count
  // Adding 100 before the second remainder keeps the difference from going negative. With an age
  // date in 2026, a birth year of 08 gives 18 and so 2008, while 30 gives -4, then 96, and so
  // 1930.
  const int birth_year = age_year - (((age_date >> 9) - (born >> 9)) % 100 + 100) % 100;
  const long on_age_date = date_key(age_year, age_date);
  // Too old means that the birthday after max_age came before the age date. With a maximum of 18
  // and an age date of 31-12-26, someone born on 30-12-07 reaches 19 on 30-12-26 and is refused;
  // someone born on 31-12-07 gives equal keys and passes. A limit of 0 is no limit, here and for
  // the minimum.
  if (max_age > 0 && date_key(birth_year + max_age + 1, born) < on_age_date) return false;
  if (min_age > 0 && date_key(birth_year + min_age, born) > on_age_date) return false;
  return true;
}

bool age_eligible(const PlayerRecord& p, const EventRecord& e, const TournamentRecord& t) {
  // The limits of the event and of the tournament must both be met. Without a limit or an age date
  // everyone passes; where limits do apply, a player with no birth date is refused, as the age
  // cannot be worked out.
  const bool limited = e.max_age != 0 || e.min_age != 0 || t.max_age > 0 || t.min_age > 0;
  if (!limited || t.age_date == 0) return true;
  if (p.born == 0) return false;
  return old_enough_and_young_enough(p.born, e.max_age, e.min_age, t.age_date) &&
         old_enough_and_young_enough(p.born, t.max_age, t.min_age, t.age_date);
}

bool sex_is(const PlayerRecord& p, char sex) {
  return p.sex[0] == sex;
}

// Calls visit(first, second) on the player pair of every main-block record
// of a loaded draw area (every entry, every knockout node, every group slot
// in use), writing changed pairs back; visit answers true to stop. The kind
// and the record size come from the loaded draw itself, never from a record
// held elsewhere, so the walk stays inside d.main.
template <class Visit>
void visit_main_pairs(DrawData& d, Visit visit) {
  Draw m;
  if (!draw_decode_stored(d, m)) return;
  auto walk = [&] {
    for (EntryRecord& e : m.entries)
      if (visit(e.player, e.partner)) return;
    for (GroupRecord& g : m.group) {
      bool stop = false;
      for (int k = 0; k < kGroupSlots && !stop; ++k)
        stop = visit(g.slots[size_t(k)].player, g.slots[size_t(k)].partner);
      if (stop) return;
    }
    for (DrawNode& n : m.main)
      if (visit(n.player, n.partner)) return;
  };
  walk();
  draw_encode_stored(m, d);
}

// Puts b in place of c in one pair, as the side s asks; true when c was there.
bool replace_in_pair(int16_t& first, int16_t& second, int b, int c, int s) {
  // A negative s puts the new player second, a positive one first, and 0 keeps the old place.
  // Replacing 7 by 4 in the pair (7, 9) gives (4, 9) for 0 and (9, 4) for -1; replacing 9 by 4 in
  // it with 1 gives (4, 7).
  const int16_t nb = static_cast<int16_t>(b);
  if (first == c) {
    if (s < 0) {
      first = second;
      second = nb;
    } else {
      first = nb;
    }
    return true;
  }
  if (second == c) {
    if (s > 0) {
      second = first;
      first = nb;
    } else {
      second = nb;
    }
    return true;
  }
  return false;
}

// Size the buffers of d must have for the draw area record r describes.
bool draw_fits(const EventRecord& r, const DrawData& d) {
  // The length check is left out with -1, because saving the draw sets the file's length anew. The
  // buffers may be larger than the record asks for, but not smaller.
  if (!check_event_layout(r, -1).sound()) return false;
  if (d.main.size() < size_t{r.main_count} * r.main_size) return false;
  // If the draw holds no FIC the record must not announce one, since its nodes would be counted in
  // the header but never written.
  if (d.fic_count != 0) return d.fic.size() >= size_t{r.fic_count} * r.fic_size;
  return r.fic_count == 0;
}

// Loads the draw area of event n and takes its record from the header just
// read with it, so the record and the draw always agree.
bool load_event_draw(int n, EventRecord& e, DrawData& d) {
  if (!event_load_draw(e, d)) return false;
  e = block_record(n);
  return e.number == n && e.draw_kind == d.draw_kind && e.main_count == d.main_count;
}

}  // namespace

std::string event_path(int t, int n) {
  return join_path(data_dir(), event_name(t, n));
}

int event_cache_owner() {
  return state().owner;
}

bool event_load_all() {
  const int t = tourn_current();
  event_forget_all();
  if (t == 0) return false;
  state().owner = t;
  const NumberSet events = tourn_working().event_set;
  for (int n = 1; n <= kEventCount; ++n) {
    if (!set_test(events, n)) continue;
    DataFile f;
    if (!open_event(n, false, f)) {
      event_forget_all();
      return false;
    }
    f.close();
  }
  return true;
}

void event_forget_all() {
  EventState& s = state();
  std::memset(s.cache, 0, sizeof s.cache);
  s.owner = 0;
}

void event_remove_all() {
  const int t = tourn_current();
  if (t == 0) return;
  const NumberSet events = tourn_working().event_set;
  // Goes through every possible number, not just those in the tournament's set. Only files are
  // removed: the cache and the tournament's event set stay as they are.
  for (int n = 1; n <= kEventCount; ++n) {
    const bool in_use = set_test(events, n);
    // Files of numbers not in use can only be leftovers; they go silently
    // when absent, but one that could not be looked at or removed fails the
    // deletion and is reported.
    if (files().remove(event_path(t, n))) continue;
    // Fetched straight after the failed removal, before another file operation can replace it.
    const int code = files().last_error();
    if (in_use || (code != dos::kFileNotFound && code != dos::kPathNotFound))
      report_file_error(event_name(t, n));
  }
}

std::string event_file_name(int t, int n) {
  return event_name(t, n);
}

bool event_get(EventRecord& r) {
  EventRecord cached;
  if (!cached_event(r.number, cached)) return false;
  r = cached;
  return true;
}

bool event_add(EventRecord& r) {
  const int n = r.number;
  if (!cache_ready() || !valid_event(n)) return false;
  if (block_record(n).number != 0 || set_test(tourn_working().event_set, n)) return false;
  const int t = tourn_current();
  DataChange change;
  change.describe("Event added: " + event_label(r));
  DataFile f;
  if (!f.create(data_dir(), event_name(t, n))) return false;
  r.main_count = 0;
  r.main_size = 0;
  r.fic_count = 0;
  r.fic_size = 0;
  const uint32_t stamp = fill_block(n, r);
  const bool ok = f.write_at(0, block(n)) && f.commit();
  f.close();
  if (!ok) {
    // A file that could not be written whole is not made part of the tournament.
    (void)files().remove(event_path(t, n));
    zero_block(n);
    return false;
  }
  TournamentRecord& w = tourn_working();
  set_add(is_doubles(r) ? w.doubles_set : w.singles_set, n);
  set_add(w.event_set, n);
  w.events++;
  store_stamp(n, stamp);
  return change.commit();
}

bool event_save_header(const EventRecord& r) {
  const int n = r.number;
  DataChange change;
  change.describe("Event changed: " + event_label(r));
  DataFile f;
  if (!open_event(n, true, f)) return false;
  if (!check_event_layout(r, f.length()).sound()) {
    f.close();
    return false;
  }
  const SavedBlock saved(n);
  const uint32_t stamp = fill_block(n, r);
  const bool ok = f.write_at(0, block(n)) && f.commit();
  f.close();
  if (!ok) {
    saved.restore();
    return false;
  }
  store_stamp(n, stamp);
  return change.commit();
}

bool event_load_draw(const EventRecord& r, DrawData& d) {
  d = DrawData{};
  const int n = r.number;
  DataFile f;
  if (!open_event(n, false, f)) return false;
  const EventRecord e = block_record(n);
  const size_t main_bytes = size_t{e.main_count} * e.main_size;
  const size_t fic_bytes = size_t{e.fic_count} * e.fic_size;
  if (main_bytes + fic_bytes == 0) {
    f.close();
    return false;
  }
  std::vector<uint8_t> buffer(main_bytes + fic_bytes, 0);
  if (!f.read_at(kEventHeaderBlock, buffer)) {
    f.close();
    return false;
  }
  f.close();
  if (e.draw_kind == to_int(DrawKind::kNotDrawn)) {
    // Entries name players; numbers outside the player file's range mean damage.
    for (size_t i = 0; i < e.main_count; ++i) {
      const EntryRecord en =
          decode_entry(ConstBytes(buffer).subspan(i * kEntryRecordSize).first<kEntryRecordSize>());
      if (en.player < 1 || en.player > kMaxPlayerNumber || en.partner < 0 ||
          en.partner > kMaxPlayerNumber || en.seed < 0 || en.seed > 16) {
        invalid_file(n);
        return false;
      }
    }
  }
  d.main.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(main_bytes));
  d.main_count = e.main_count;
  d.draw_kind = e.draw_kind;
  if (e.fic_count != 0) {
    d.fic.assign(buffer.begin() + static_cast<std::ptrdiff_t>(main_bytes), buffer.end());
    d.fic_count = e.fic_count;
    d.fic_kind = e.fic_kind;
  }
  return true;
}

bool event_save_draw(const EventRecord& r, const DrawData& d) {
  const int n = r.number;
  if (!draw_fits(r, d)) return false;
  DataChange change;
  change.describe("Draw stored: " + event_label(r));
  DataFile f;
  if (!open_event(n, true, f)) return false;
  const SavedBlock saved(n);
  const uint32_t stamp = fill_block(n, r);
  const size_t main_bytes = size_t{r.main_count} * r.main_size;
  const size_t fic_bytes = d.fic_count != 0 ? size_t{r.fic_count} * r.fic_size : 0;
  bool ok = f.write_at(0, block(n));
  ok = ok && f.write_at(kEventHeaderBlock, ConstBytes(d.main).first(main_bytes));
  ok =
      ok && f.write_at(kEventHeaderBlock + int64_t(main_bytes), ConstBytes(d.fic).first(fic_bytes));
  ok = ok && f.truncate_at(kEventHeaderBlock + int64_t(main_bytes + fic_bytes)) && f.commit();
  f.close();
  if (!ok) {
    saved.restore();
    return false;
  }
  store_stamp(n, stamp);
  return change.commit();
}

bool event_save_seeds(const EventRecord& r, const DrawData& d) {
  DataChange change;
  change.describe("Seeds: " + event_label(r));
  return event_save_draw(r, d) && change.commit();
}

bool event_save_edited_draw(const EventRecord& r, const DrawData& d) {
  DataChange change;
  change.describe("Edit Draw: " + event_label(r));
  return event_save_draw(r, d) && change.commit();
}

AppError event_delete(const EventRecord& r) {
  const int n = r.number;
  EventRecord e;
  if (!cached_event(n, e)) return AppError::kUndefinedError;
  if (event_is_drawn(e)) return AppError::kEventDrawn;
  const int t = tourn_current();
  TournamentRecord& w = tourn_working();
  DataChange change;
  change.describe("Event deleted: " + event_label(e));
  if (e.entries != 0 || e.main_count != 0) {
    DrawData d;
    if (load_event_draw(n, e, d)) {
      if (event_is_drawn(e)) return AppError::kEventDrawn;
      Draw m;
      (void)draw_decode_stored(d, m);
      for (const EntryRecord& en : m.entries) {
        if (player_get(en.player) != nullptr) {
          remove_event_from_player(en.player, n);
          w.entries = dec(w.entries);
        }
        if (en.partner > 0) remove_event_from_player(en.partner, n);
      }
    } else {
      // The entry list cannot be read: the players' own event sets say who
      // was entered.
      w.entries = dec(w.entries, e.entries);
      const std::span<const IndexEntry> index = player_index();
      for (const IndexEntry& entry : index) {
        const int number = entry.number;
        const PlayerRecord* p = player_get(number);
        if (p != nullptr && set_test(p->tourn_events[t - 1], n))
          remove_event_from_player(number, n);
      }
    }
  }
  if (!files().remove(event_path(t, n))) report_file_error(event_name(t, n));
  set_remove(is_doubles(e) ? w.doubles_set : w.singles_set, n);
  set_remove(w.event_set, n);
  w.events = static_cast<int16_t>(w.events > 0 ? w.events - 1 : 0);
  // The file is gone; a tournament that could not be written still names
  // the event on disk, which the caller must hear of.
  const bool stored = store_stamp(n, 0);
  if (!change.commit()) return AppError::kUndefinedError;
  zero_block(n);
  return stored ? AppError::kOk : AppError::kUndefinedError;
}

AppError event_delete_fic(EventRecord& r) {
  const int n = r.number;
  EventRecord e;
  if (!cached_event(n, e)) return AppError::kUndefinedError;
  if ((e.status & kStatusFic) == 0) return AppError::kNoFic;
  if ((e.status & kStatusFicResults) != 0) return AppError::kResultsExistDelete;
  DataChange change;
  change.describe("FIC deleted: " + event_label(e));
  DrawData d;
  if (!load_event_draw(n, e, d)) return AppError::kUndefinedError;
  if ((e.status & kStatusFic) == 0) return AppError::kNoFic;
  if ((e.status & kStatusFicResults) != 0) return AppError::kResultsExistDelete;

  // The FIC's matches leave the event, the tournament and the venues they
  // were allocated to.
  MatchCountChange counts;
  counts.gone.fic_matches = e.fic_matches;
  counts.gone.fic_unplayed = e.fic_unplayed;
  counts.venues_gone = count_fic_venue_matches(d);

  d.fic.clear();
  d.fic_count = 0;
  d.fic_kind = 0;
  Draw m;
  if (draw_decode_stored(d, m)) {
    for (DrawNode& node : m.main) node.link = 0;
    draw_encode_stored(m, d);
  }
  event_clear_fic(e);
  if (!event_save_draw_counted(e, d, counts)) return AppError::kUndefinedError;
  if (!change.commit()) return AppError::kUndefinedError;
  r = e;
  return AppError::kOk;
}

AppError event_check_entry(int player, int partner, int n) {
  if (!valid_event(n)) return AppError::kBadEventNumber;
  const int owner = block_header(n).tournament;  // 0 in an empty block
  if (!cache_ready() || (owner != 0 && owner != tourn_current())) return AppError::kNoTournament;
  EventRecord e;
  if (!cached_event(n, e)) return AppError::kNoSuchEvent;
  PlayerRecord p;
  if (!read_player(player, p)) return AppError::kUndefinedError;
  if (partner == 0) return event_check_entry(p, nullptr, n);
  if (set_test(p.tourn_events[tourn_current() - 1], n)) return AppError::kAlreadyEntered;
  if (!is_doubles(e)) return AppError::kUndefinedError;
  if (partner == player) return AppError::kAlreadyEntered;
  PlayerRecord q;
  if (!read_player(partner, q)) return AppError::kUndefinedError;
  return event_check_entry(p, &q, n);
}

AppError event_check_entry(const PlayerRecord& p, const PlayerRecord* partner, int n) {
  if (!valid_event(n)) return AppError::kBadEventNumber;
  const int owner = block_header(n).tournament;  // 0 in an empty block
  if (!cache_ready() || (owner != 0 && owner != tourn_current())) return AppError::kNoTournament;
  EventRecord e;
  if (!cached_event(n, e)) return AppError::kNoSuchEvent;
  const int t = tourn_current();
  if (set_test(p.tourn_events[t - 1], n)) return AppError::kAlreadyEntered;
  const bool with_partner = partner != nullptr;
  if (with_partner) {
    const PlayerRecord& q = *partner;
    if (!is_doubles(e)) return AppError::kUndefinedError;
    if (q.rec_no != 0 && q.rec_no == p.rec_no) return AppError::kAlreadyEntered;
    if (set_test(q.tourn_events[t - 1], n)) return AppError::kAlreadyEntered;
  }
  const char sex = e.sex[0];
  if (sex == 'X') {
    if (with_partner && p.sex[0] == partner->sex[0]) return AppError::kNotEligible;
  } else if (sex != 'H') {
    if (!sex_is(p, sex) || (with_partner && !sex_is(*partner, sex))) return AppError::kNotEligible;
  }
  const TournamentRecord& w = tourn_working();
  if (with_partner && !age_eligible(*partner, e, w)) return AppError::kNotEligible;
  if (!age_eligible(p, e, w)) return AppError::kNotEligible;
  return AppError::kOk;
}

AppError event_add_entry(int n, int player, int partner) {
  if (!cache_ready() || !valid_event(n)) return AppError::kUndefinedError;
  EventRecord e;
  if (cached_event(n, e) && event_is_drawn(e)) return AppError::kEventDrawn;
  const AppError rc = event_check_entry(player, partner, n);
  if (rc != AppError::kOk) return rc;
  if (e.entries >= kMaxEntries || e.main_count >= kMaxEntries ||
      (e.max_entries != 0 && e.entries >= e.max_entries)) {
    return AppError::kTooManyEntries;
  }
  if (is_doubles(e) ? partner <= 0 : partner != 0) return AppError::kUndefinedError;

  EntryRecord entry{static_cast<int16_t>(player), static_cast<int16_t>(partner), 0};
  if (partner != 0) {
    PlayerRecord p;
    PlayerRecord q;
    if (!read_player(player, p) || !read_player(partner, q)) return AppError::kUndefinedError;
    const bool partner_first = q.sex[0] != p.sex[0]
                                   ? static_cast<uint8_t>(q.sex[0]) < static_cast<uint8_t>(p.sex[0])
                                   : player_order(partner, player) < 0;
    if (partner_first) std::swap(entry.player, entry.partner);
  }

  DataChange change;
  change.describe("Entry: " + entry_label(entry.player, entry.partner) + " in " + event_label(e));
  DataFile f;
  if (!open_event(n, true, f)) return AppError::kUndefinedError;
  e = block_record(n);
  uint8_t old_block[kEventHeaderBlock];
  std::memcpy(old_block, block(n).data(), kEventHeaderBlock);
  uint8_t eb[kEntryRecordSize];
  encode_entry(entry, eb);
  bool ok = f.write_at(kEventHeaderBlock + int64_t{kEntryRecordSize} * e.main_count, eb);
  e.main_size = kEntryRecordSize;
  e.entries++;
  e.main_count++;
  const uint32_t stamp = fill_block(n, e);
  ok = ok && f.write_at(0, block(n)) && f.commit();
  f.close();
  if (!ok) {
    std::memcpy(block(n).data(), old_block, kEventHeaderBlock);
    return AppError::kUndefinedError;
  }
  const PackedDate date = entry_date();
  add_event_to_player(entry.player, n, date);
  if (entry.partner != 0) add_event_to_player(entry.partner, n, date);
  tourn_working().entries++;
  store_stamp(n, stamp);
  return change.commit() ? AppError::kOk : AppError::kUndefinedError;
}

AppError event_withdraw_entry(int n, int player) {
  DataChange change;
  DataFile f;
  if (!open_event(n, true, f)) return AppError::kUndefinedError;
  EventRecord e = block_record(n);
  if (event_is_drawn(e)) {
    f.close();
    return AppError::kEventDrawn;
  }
  if (e.entries == 0 || e.main_count == 0) {
    f.close();
    return AppError::kNoEntries;
  }
  std::vector<uint8_t> list(size_t{e.main_count} * kEntryRecordSize);
  if (!f.read_at(kEventHeaderBlock, list)) {
    f.close();
    return AppError::kUndefinedError;
  }
  int found = -1;
  EntryRecord entry;
  Draw m;
  (void)draw_decode_stored(DrawData{list, e.main_count, 0, {}, 0, 0}, m);
  for (size_t i = 0; i < m.entries.size() && found < 0; ++i) {
    entry = m.entries[i];
    if (entry.player == player || entry.partner == player) found = int(i);
  }
  if (found < 0 || player <= 0) {
    f.close();
    return AppError::kUndefinedError;
  }
  uint8_t old_block[kEventHeaderBlock];
  std::memcpy(old_block, block(n).data(), kEventHeaderBlock);
  const int last = e.main_count - 1;
  bool ok = true;
  if (found != last) {
    ok = f.write_at(kEventHeaderBlock + int64_t{kEntryRecordSize} * found,
                    ConstBytes(list).subspan(size_t(last) * kEntryRecordSize, kEntryRecordSize));
  }
  if (entry.seed != 0 && e.seeds > 0) e.seeds--;
  e.main_count--;
  e.entries = dec(e.entries);
  if (e.main_count == 0) e.main_size = 0;
  const uint32_t stamp = fill_block(n, e);
  ok = ok && f.write_at(0, block(n)) && f.commit();
  if (!ok && found != last) {
    // The moved entry may have reached the gap in part: put the withdrawn
    // entry back, so the list on disk still matches its header.
    if (f.write_at(kEventHeaderBlock + int64_t{kEntryRecordSize} * found,
                   ConstBytes(list).subspan(size_t(found) * kEntryRecordSize, kEntryRecordSize)))
      (void)f.commit();
  }
  f.close();
  if (!ok) {
    std::memcpy(block(n).data(), old_block, kEventHeaderBlock);
    return AppError::kUndefinedError;
  }
  change.describe("Withdrawal: " + entry_label(entry.player, entry.partner) + " from " +
                  event_label(e));
  remove_event_from_player(entry.player, n);
  if (entry.partner > 0) remove_event_from_player(entry.partner, n);
  tourn_working().entries = dec(tourn_working().entries);
  store_stamp(n, stamp);
  return change.commit() ? AppError::kOk : AppError::kUndefinedError;
}

bool event_replace_player(int n, int new_player, int old_player, int side) {
  const int b = new_player;
  const int c = old_player;
  if (b <= 0 || c <= 0 || b == c) return false;
  EventRecord e;
  if (!cached_event(n, e)) return false;
  DrawData d;
  if (!load_event_draw(n, e, d)) return false;
  bool found = false;
  const bool groups = draw_kind_facts(d.draw_kind)->shape == DrawShape::kGroups;
  visit_main_pairs(d, [&](int16_t& first, int16_t& second) {
    if (!replace_in_pair(first, second, b, c, side)) return false;
    found = true;
    return groups;  // a player stands in one group slot only
  });
  // The FIC holds the losers of the main tree, so a player found there may
  // stand in it too.
  Draw m;
  if (found && draw_decode_stored(d, m) && !m.main.empty()) {
    for (DrawNode& node : m.fic) replace_in_pair(node.player, node.partner, b, c, side);
    draw_encode_stored(m, d);
  }
  if (!found) return false;
  DataChange change;
  change.describe("Player replaced: " + player_label(c) + " by " + player_label(b) + " in " +
                  event_label(e));
  if (!event_save_draw(e, d)) return false;
  const uint16_t players = tourn_working().players;
  add_event_to_player(b, n, entry_date());
  remove_event_from_player(c, n);
  // The players total may have moved; it must be on disk before we return.
  if (tourn_working().players != players) (void)tourn_save_working();
  return change.commit();
}

int event_find_partner(int n, int player) {
  EventRecord e;
  if (!cached_event(n, e) || !is_doubles(e) || e.entries == 0 || player <= 0) return 0;
  DrawData d;
  if (!load_event_draw(n, e, d)) return 0;
  int partner = 0;
  // Stops at the first record that names the player. The answer is 0 when the player is not found
  // or stands there alone. d is a local copy that is thrown away, so the write-back in
  // visit_main_pairs does not reach the file.
  visit_main_pairs(d, [&](int16_t& first, int16_t& second) {
    if (first == player)
      partner = second;
    else if (second == player)
      partner = first;
    return partner != 0 || first == player || second == player;
  });
  return partner;
}

void event_reset() {
  event_forget_all();
}

}  // namespace kv
