/*
 * Loads one data folder into a SiteData, stopping at the first fault with the name of the file.
 * read_site_data goes from the tournament file to the venues and events of the slots in use, while
 * read_event loads and decodes a single event. On the way the player numbers found in entries,
 * draws and groups pile up in one list. PLAYER.DTA comes last, because that list decides which of
 * its records are needed. The data files opened here pass read_whole and then header_is before
 * their records are decoded.
 */
#include "web/site_data.h"

#include <algorithm>
#include <cstring>

#include "data/bytes.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "data/venue_file.h"
#include "logic/draw_verify.h"
#include "platform/files.h"
#include "platform/history.h"
#include "platform/journal.h"
#include "web/html.h"

namespace kv {

namespace {

// 64 MiB, or 67108864 bytes. A longer file counts as failed before a buffer is allocated for it.
constexpr int64_t kLargestFile = int64_t{64} << 20;

// kMissing is kept apart from kFailed because a missing journal or venue file is normal, while one
// that exists but cannot be read is not.
enum class Load { kOk, kMissing, kFailed };

// Fills out with the complete file or leaves it empty; a part of a file is not handed on. A
// negative length, a file above kLargestFile and a short read all end as kFailed.
Load read_whole(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  FileSystem& fs = files();
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) {
    const int e = fs.last_error();
    return e == dos::kFileNotFound || e == dos::kPathNotFound ? Load::kMissing : Load::kFailed;
  }
  const int64_t length = fs.length(h);
  Load l = Load::kFailed;
  if (length >= 0 && length <= kLargestFile) {
    out.resize(static_cast<size_t>(length));
    // An empty file skips the read: got is 0, equals the length, and the outcome is kOk with an
    // empty buffer. Callers that need content find that out by the size test in header_is.
    const int64_t got = out.empty() ? 0 : fs.read(h, out.data(), out.size());
    if (got == length) l = Load::kOk;
  }
  fs.close(h);
  if (l != Load::kOk) out.clear();
  return l;
}

// The size test comes first, so decode_header gets at least a full header. The record size is
// compared too, since the slot offsets computed later depend on it.
bool header_is(ConstBytes b, uint16_t magic, const char* tag, int record_size) {
  if (b.size() < static_cast<size_t>(kFileHeaderSize)) return false;
  const FileHeader h = decode_header(b);
  return h.magic == magic && h.tag[0] == tag[0] && h.tag[1] == tag[1] &&
         h.record_size == record_size;
}

ReadOutcome fault(ReadFault f, std::string why) {
  return ReadOutcome{f, std::move(why)};
}

// Reads event n of tournament t into ev; n = 3 gives a name ending in /E03.DTA. A missing file is
// a fault here, because the caller asks just for events that the tournament's event set names.
ReadOutcome read_event(const std::string& dir, int t, int n, SiteEvent& ev) {
  const std::string name = tourn_dir_name(t) + text_printf("/E%02d.DTA", n);
  std::vector<uint8_t> b;
  const Load l = read_whole(join_path(dir, name), b);
  if (l != Load::kOk) return fault(ReadFault::kUnreadable, name + ": cannot be read");
  if (!header_is(b, kMagicEvent, "ED", kEventRecordSize) ||
      b.size() < static_cast<size_t>(kEventHeaderBlock))
    return fault(ReadFault::kDamaged, name + ": no event file");
  ev.record = decode_event(ConstBytes(b).subspan(kFileHeaderSize).first<kEventRecordSize>());
  const EventRecord& e = ev.record;
  // The number inside the record must agree with the file name, so a file copied over another
  // event's is refused.
  if (e.number != n) return fault(ReadFault::kDamaged, name + ": holds another event");
  const EventLayoutCheck c = check_event_layout(e, static_cast<int64_t>(b.size()));
  ev.drawn = event_is_drawn(e);
  DrawData& d = ev.data;
  d = DrawData{};
  d.draw_kind = e.draw_kind;
  if (!ev.drawn) {
    // An entry list: as many records as the file holds, at most 256.
    const size_t rest = b.size() - kEventHeaderBlock;
    // The division drops an incomplete record at the end. The bytes copied are count times record
    // size, so they stay within the file.
    d.main_count = static_cast<int>(std::min<size_t>(rest / kEntryRecordSize, kMaxEntries));
    d.main.assign(b.begin() + kEventHeaderBlock,
                  b.begin() + kEventHeaderBlock + d.main_count * kEntryRecordSize);
    // Entries that cannot be decoded leave the event with an empty draw and do not fail the read,
    // unlike a damaged draw further down.
    if (!draw_decode_entries(e, d, ev.draw)) ev.draw = Draw{};
    return {};
  }
  // This must come before the copies: they take their reach from the counts in the record, and the
  // layout check has held those against the length of the file.
  if (!c.sound()) return fault(ReadFault::kDamaged, name + ": the draw does not fit its kind");
  const size_t main_bytes = size_t(e.main_count) * size_t(c.main_size);
  const size_t fic_bytes = size_t(e.fic_count) * kDrawNodeSize;
  const auto at = b.begin() + kEventHeaderBlock;
  d.main.assign(at, at + static_cast<std::ptrdiff_t>(main_bytes));
  d.main_count = e.main_count;
  // The FIC nodes lie directly behind the main area, so they start main_bytes into the draw area.
  if (e.fic_count > 0) {
    d.fic.assign(at + static_cast<std::ptrdiff_t>(main_bytes),
                 at + static_cast<std::ptrdiff_t>(main_bytes + fic_bytes));
    d.fic_count = e.fic_count;
    d.fic_kind = e.fic_kind;
  }
  if (!draw_decode(e, d, ev.draw))
    return fault(ReadFault::kDamaged, name + ": the draw is damaged");
  return {};
}

// Zero stands for an empty place and is passed over. Duplicates may pile up here; read_site_data
// removes them once at the end.
void note_entry(std::vector<int>& wanted, const EntryRecord& e) {
  if (e.player > 0) wanted.push_back(e.player);
  if (e.partner > 0) wanted.push_back(e.partner);
}

}  // namespace

const SiteVenue* SiteTournament::venue(int number) const {
  for (const SiteVenue& v : venues)
    if (v.number == number) return &v;
  return nullptr;
}

// The pointer leads into the map and holds as long as that entry stays in it. Null means that no
// record was found for the number.
const SitePlayer* SiteData::player(int number) const {
  const auto it = players.find(number);
  return it == players.end() ? nullptr : &it->second;
}

// Clears out first, then fills it tournament by tournament. After a fault it may still hold the
// tournaments read before, so its content counts only when the outcome is ok().
ReadOutcome read_site_data(const std::string& dir, int only, SiteData& out) {
  out = SiteData{};
  std::vector<uint8_t> probe;
  // A journal that waits means a change is under way (kv keeps an idle one
  // in place between changes).
  if (read_whole(join_path(dir, kJournalName), probe) != Load::kMissing &&
      !journal_is_idle(probe.data(), probe.size()))
    return fault(ReadFault::kJournal, join_path(dir, kJournalName) + ": a change is unfinished");

  std::vector<uint8_t> tb;
  switch (read_whole(join_path(dir, kTournFileName), tb)) {
    case Load::kMissing:
      return fault(ReadFault::kNoData, std::string(kTournFileName) + ": missing");
    case Load::kFailed:
      return fault(ReadFault::kUnreadable, std::string(kTournFileName) + ": cannot be read");
    case Load::kOk:
      break;
  }
  // The size must match exactly: the slot offsets in the loop below are not checked against the
  // buffer again.
  if (!header_is(tb, kMagicData, "KV", kTournamentRecordSize) ||
      tb.size() != static_cast<size_t>(kTournFileSize))
    return fault(ReadFault::kDamaged, std::string(kTournFileName) + ": no tournament file");

  std::vector<int> wanted;
  HistoryList history;
  bool history_loaded = false;
  for (int t = 1; t <= kTournamentCount; ++t) {
    if (only != 0 && t != only) continue;
    // Slot 1 starts right after the header and slot 3 two slot sizes further on.
    const size_t at = kFileHeaderSize + size_t(t - 1) * kTournamentSlotSize;
    const TournamentRecord r =
        decode_tournament(ConstBytes(tb).subspan(at).first<kTournamentRecordSize>());
    // A slot in use carries its own number. Others are passed over without a fault, so asking for
    // an unused tournament gives an ok outcome with an empty list.
    if (r.number != t) continue;
    // A tournament folder has a journal of its own, tested like the one at the top before its
    // files are read.
    const std::string tjournal = join_path(join_path(dir, tourn_dir_name(t)), kJournalName);
    if (read_whole(tjournal, probe) != Load::kMissing &&
        !journal_is_idle(probe.data(), probe.size()))
      return fault(ReadFault::kJournal, tjournal + ": a change is unfinished");
    SiteTournament st;
    st.record = r;
    // Venues.
    std::vector<uint8_t> vb;
    const std::string vname = tourn_dir_name(t) + "/VENUE.DTA";
    const Load vl = read_whole(join_path(dir, vname), vb);
    if (vl == Load::kFailed) return fault(ReadFault::kUnreadable, vname + ": cannot be read");
    // Without a venue file the tournament simply has no venues; one that exists must have the
    // right header and the exact size.
    if (vl == Load::kOk) {
      if (!header_is(vb, kMagicIndex, "VD", kVenueRecordSize) ||
          vb.size() != static_cast<size_t>(kVenueFileSize))
        return fault(ReadFault::kDamaged, vname + ": no venue file");
      for (int v = 1; v <= kVenueCount; ++v) {
        const VenueRecord vr = decode_venue(ConstBytes(vb)
                                                .subspan(size_t(slot_offset(v, kVenueRecordSize)))
                                                .first<kVenueRecordSize>());
        if (vr.number != v) continue;
        st.venues.push_back({v, stored_utf8(vr.name), stored_utf8(vr.abbrev)});
      }
    }
    // Events, with the seeds the history records for their draws (read
    // once; a folder without a history has none).
    if (!history_loaded) {
      // Set before the read, so a history that cannot be read is not tried again for the next
      // tournament.
      history_loaded = true;
      if (!history_read(dir, history)) history = HistoryList{};
    }
    for (int n = 1; n <= kEventCount; ++n) {
      if (!set_test(r.event_set, n)) continue;
      SiteEvent ev;
      if (ReadOutcome o = read_event(dir, t, n, ev); !o.ok()) return o;
      // Numbers are taken from the entries and from the draw nodes and groups as well, so whoever
      // stands in any of them gets a name.
      for (const EntryRecord& e : ev.draw.entries) note_entry(wanted, e);
      for (const DrawNode& d : ev.draw.main) note_entry(wanted, {d.player, d.partner, 0});
      for (const DrawNode& d : ev.draw.fic) note_entry(wanted, {d.player, d.partner, 0});
      for (const GroupRecord& g : ev.draw.group)
        for (int s = 0; s < group_player_count(g); ++s) note_entry(wanted, g.slots[size_t(s)]);
      if (ev.drawn) {
        const std::string file = event_file_name(t, n);
        ev.recorded = recorded_draw_text(history, file, false);
        if (!ev.draw.fic.empty()) ev.fic_recorded = recorded_draw_text(history, file, true);
      }
      st.events.push_back(std::move(ev));
    }
    out.tournaments.push_back(std::move(st));
  }

  // The players named, and only their names and state.
  std::sort(wanted.begin(), wanted.end());
  // unique drops neighbours only, hence the sort before it: 7, 3, 7 becomes 3, 7, 7 and then 3, 7.
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // With nobody to name, PLAYER.DTA is not opened, and its absence is no fault.
  if (!wanted.empty()) {
    std::vector<uint8_t> pb;
    if (read_whole(join_path(dir, "PLAYER.DTA"), pb) != Load::kOk)
      return fault(ReadFault::kUnreadable, "PLAYER.DTA: cannot be read");
    if (!header_is(pb, kMagicData, "PD", kPlayerRecordSize))
      return fault(ReadFault::kDamaged, "PLAYER.DTA: no player file");
    std::vector<PlayerRecord> found;
    for (const int number : wanted) {
      const int64_t at = slot_offset(number, kPlayerRecordSize);
      // A number past the end of the file, or below a slot that holds another number, gets no
      // SitePlayer. The pages then print "Player 57" in place of a name.
      if (at + kPlayerRecordSize > static_cast<int64_t>(pb.size())) continue;
      PlayerRecord p = decode_player(ConstBytes(pb).subspan(size_t(at), kPlayerRecordSize));
      if (p.rec_no != number) continue;
      found.push_back(p);
    }
    // Equal names fall back on the record number, so the order does not depend on how the sort
    // treats ties.
    std::sort(found.begin(), found.end(), [](const PlayerRecord& a, const PlayerRecord& b) {
      const int c = player_key_compare(a, b);
      return c != 0 ? c < 0 : a.rec_no < b.rec_no;
    });
    int order = 0;
    for (const PlayerRecord& p : found)
      out.players[p.rec_no] = SitePlayer{p.rec_no, stored_utf8(p.sname), stored_utf8(p.gname),
                                         stored_utf8(p.state), order++};
  }
  return {};
}

}  // namespace kv
