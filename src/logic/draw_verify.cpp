/*
 * Replays recorded draws and reports whether the stored ones still match. verify_draws picks the
 * latest draw note per event file and FIC from the changes done, and check_one rewinds the file's
 * bytes to just after and just before that change, checks the input digest, runs the engine again
 * and compares. A draw that was stored as made is then compared with today's file, where moved
 * entries are told apart by whether an Edit Draw change touched the file. kvverify_main prints the
 * checks and turns their verdicts into an exit status; the recorded_draw_text functions use the
 * same notes just to show seed and time.
 */
#include "logic/draw_verify.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "data/describe.h"
#include "data/draw.h"
#include "data/history_tool.h"
#include "data/values.h"
#include "logic/draw_store.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/history.h"
#include "platform/journal.h"

namespace kv {

namespace {

// A missing file is a success with exists false, so callers can tell it from one that fails to
// read; other open errors, a length above kLargestDataFile and a short read return false. An empty
// file succeeds with out empty.
bool read_file(const std::string& path, std::vector<uint8_t>& out, bool& exists) {
  FileSystem& fs = files();
  out.clear();
  const FileHandle h = fs.open_read(path);
  exists = h != kNoFile;
  if (!exists)
    return fs.last_error() == dos::kFileNotFound || fs.last_error() == dos::kPathNotFound;
  const int64_t n = fs.length(h);
  bool ok = n >= 0 && n <= kLargestDataFile;
  if (ok && n > 0) {
    out.resize(size_t(n));
    ok = fs.seek(h, 0) && fs.read(h, out.data(), out.size()) == n;
  }
  fs.close(h);
  return ok;
}

// An event file's record and draw area, from its bytes.
struct EventBytes {
  EventRecord record;
  DrawData area;
};

bool decode_event_bytes(const std::vector<uint8_t>& b, EventBytes& out) {
  // The header block must be complete before the record is decoded, because the record's own
  // counts and sizes then say how many more bytes are needed.
  if (b.size() < size_t(kEventHeaderBlock)) return false;
  out.record =
      decode_event(std::span<const uint8_t, kEventRecordSize>(b.data() + 16, kEventRecordSize));
  const EventRecord& e = out.record;
  // Widening to size_t before multiplying keeps the byte counts from being computed in a narrower
  // type. The main nodes or groups follow the header block directly, and the FIC follows them.
  const size_t main_bytes = size_t{e.main_count} * e.main_size;
  const size_t fic_bytes = size_t{e.fic_count} * e.fic_size;
  if (b.size() < size_t(kEventHeaderBlock) + main_bytes + fic_bytes) return false;
  const auto at = b.begin() + kEventHeaderBlock;
  out.area = DrawData{};
  out.area.main.assign(at, at + long(main_bytes));
  out.area.main_count = e.main_count;
  out.area.draw_kind = e.draw_kind;
  // Without FIC records the area keeps the empty FIC of a fresh DrawData, whatever the record's
  // other FIC fields hold.
  if (e.fic_count != 0) {
    out.area.fic.assign(at + long(main_bytes), at + long(main_bytes + fic_bytes));
    out.area.fic_count = e.fic_count;
    out.area.fic_kind = e.fic_kind;
  }
  return true;
}

// Where the draw put each entry, numbered as Edit Draw's rows: the player
// slots of the groups in order, or the placed entries of the first tree
// (the main section of Compass and KEL) in bracket order, first child
// before second.
struct Placed {
  int place = 0;  // 1-based
  EntryRecord entry;
};

// Walks the tree as a heap, where node n has children 2n+1 and 2n+2. It stops at the first placed
// entry on each path, so nothing below that entry is numbered, and the place is the count of
// entries found so far plus one.
void bracket_order(const Draw& m, int node, int size, std::vector<Placed>& out) {
  if (node >= size) return;
  const DrawNode& n = m.main[size_t(node)];
  if ((n.state & kNodePlaced) && n.player > 0) {
    out.push_back({int(out.size()) + 1, {n.player, n.partner, 0}});
    return;
  }
  bracket_order(m, 2 * node + 1, size, out);
  bracket_order(m, 2 * node + 2, size, out);
}

std::vector<Placed> placements(const Draw& m) {
  std::vector<Placed> out;
  if (m.groups) {
    for (const GroupRecord& g : m.group)
      for (int k = 0; k < group_player_count(g); ++k)
        out.push_back({int(out.size()) + 1, g.slots[size_t(k)]});
    return out;
  }
  // The first tree's size keeps the walk out of the later sections, which lie in the same array;
  // the second bound guards against a size larger than the array.
  const int size = m.tree_size.empty() ? int(m.main.size()) : m.tree_size[0];
  bracket_order(m, 0, std::min<int>(size, int(m.main.size())), out);
  return out;
}

// The seed is left out of the comparison, since bracket_order stores 0 for it. Player and partner
// must agree in the same order.
bool same_entry(const EntryRecord& a, const EntryRecord& b) {
  return a.player == b.player && a.partner == b.partner;
}

// What moved between the draw as made and as stored now: swaps named as
// swaps, other moves one by one. Empty when nothing moved.
std::string moves(const std::vector<Placed>& made, const std::vector<Placed>& now) {
  // Both maps go from place to entry. Places start at 1, so place_of can return 0 for an entry
  // that is not there.
  std::map<int, EntryRecord> at_made;
  std::map<int, EntryRecord> at_now;
  for (const Placed& p : made) at_made[p.place] = p.entry;
  for (const Placed& p : now) at_now[p.place] = p.entry;
  auto place_of = [](const std::map<int, EntryRecord>& in, const EntryRecord& e) {
    for (const auto& [place, x] : in)
      if (same_entry(x, e)) return place;
    return 0;
  };
  std::string out;
  std::map<int, bool> told;
  auto add = [&](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
  for (const auto& [place, e] : at_now) {
    if (told[place]) continue;
    const auto was = at_made.find(place);
    if (was != at_made.end() && same_entry(was->second, e)) continue;
    const int from = place_of(at_made, e);
    const std::string who = entry_label(e.player, e.partner);
    // The count test comes before at_now[from], because operator[] would insert a missing place
    // into the map being iterated. Example: A made at 1 and B at 2, now B at 1 and A at 2. At
    // place 1 the entry B came from 2, where A now stands, so one swap is reported.
    if (from != 0 && was != at_made.end() && at_now.count(from) &&
        same_entry(at_now[from], was->second)) {
      add(entry_label(was->second.player, was->second.partner) +
          text_printf(" (place %d) and ", place) + who +
          text_printf(" (place %d) swapped places", from));
      // The other half of the swap is marked as told, or the loop would report it again when it
      // reaches that place.
      told[from] = true;
    } else if (from != 0) {
      add(who + text_printf(" moved from place %d to %d", from, place));
    } else {
      add(who + text_printf(" stands at place %d, where the draw put nobody of that name", place));
    }
    told[place] = true;
  }
  // Entries that were drawn but stand nowhere now are not met by the loop over the present places,
  // so they are gathered here.
  for (const auto& [place, e] : at_made)
    if (place_of(at_now, e) == 0)
      add(entry_label(e.player, e.partner) + text_printf(" left place %d", place));
  return out;
}

struct Recorded {
  size_t index = 0;  // of the history entry
  DrawNote note;
};

// Fills c for one recorded draw. The verdict starts as kUnchecked, so the early returns for an
// unreadable or damaged file set just the detail. The order matters: bytes is first taken back to
// the state after the draw and then one change further, each step starting from the result of the
// last.
void check_one(const std::string& dir, const HistoryList& h, const Recorded& r, DrawCheck& c) {
  const bool fic = r.note.recipe.kind == DrawKind::kFic;
  c.file = r.note.file;
  c.fic = fic;
  c.seed = r.note.recipe.seed;
  c.time_ms = h.entries[r.index].time_ms;
  std::vector<uint8_t> now;
  bool exists = false;
  if (!read_file(join_path(dir, r.note.file), now, exists) || !exists) {
    c.detail = r.note.file + " cannot be read";
    return;
  }
  EventBytes current;
  if (!decode_event_bytes(now, current)) {
    c.detail = r.note.file + " is damaged";
    return;
  }
  c.event = event_label(current.record, fic);
  // The file as the draw left it, and as it was before.
  std::vector<uint8_t> bytes = now;
  std::string reason;
  EventBytes after;
  EventBytes before;
  if (!history_rewind(h.entries, r.index + 1, h.cursor, r.note.file, bytes, exists, reason) ||
      !exists || !decode_event_bytes(bytes, after)) {
    c.verdict = DrawVerdict::kDiffers;
    c.detail = reason.empty() ? "the history does not give back the draw as made" : reason;
    return;
  }
  std::vector<uint8_t> as_made = bytes;
  // This second step undoes the draw's own change, from r.index + 1 to r.index, which gives the
  // inputs the engine had.
  if (!history_rewind(h.entries, r.index, r.index + 1, r.note.file, bytes, exists, reason) ||
      !exists || !decode_event_bytes(bytes, before)) {
    c.verdict = DrawVerdict::kDiffers;
    c.detail =
        reason.empty() ? "the history does not give back the entries before the draw" : reason;
    return;
  }
  // The inputs, as the draw menu gives them to the engine.
  std::vector<EntryRecord> list;
  if (!fic) {
    Draw stored;
    if (draw_decode_stored(before.area, stored))
      list = draw_entries(stored, before.record.entries + 1);
  }
  // A FIC is built on the stored main draw, so it gets the earlier draw area and an empty entry
  // list; a main draw gets the list and no area.
  const DrawData* base = fic ? &before.area : nullptr;
  DrawRecipe recipe = r.note.recipe;
  // The digest is compared before the engine runs, because draw_from_seed takes the list and the
  // recipe as changeable. The recipe is a copy, so the recorded note stays as it was read.
  if (draw_inputs_digest(before.record, list, base, recipe) != r.note.digest) {
    c.verdict = DrawVerdict::kDiffers;
    c.detail = "the entries and settings before it are not those it was drawn from (digest)";
    return;
  }
  const DrawOutcome out = draw_from_seed(before.record, list, base, recipe);
  if (out.status != DrawStatus::kDrawn) {
    c.verdict = DrawVerdict::kUnchecked;
    c.detail = "the engine does not make the draw again from these inputs";
    return;
  }
  const DrawData made = out.data();
  // The bytes are compared with the file as it was just after the draw, not as it is now, since
  // results entered later change the same records. For a FIC the main area is not compared.
  const bool same = fic ? made.fic == after.area.fic && made.fic_count == after.area.fic_count
                        : made.main == after.area.main && made.main_count == after.area.main_count;
  if (!same) {
    c.verdict = DrawVerdict::kDiffers;
    c.detail =
        std::string("the ") + (fic ? "FIC" : "draw") + " stored is not the one its seed gives";
    return;
  }
  if (fic) {
    // Results and schedules since change the FIC's bytes, never its places.
    Draw m_made, m_now;
    const bool ok =
        draw_decode(out.event, made, m_made) && draw_decode(current.record, current.area, m_now);
    bool placed_same = ok && m_made.fic.size() == m_now.fic.size();
    for (size_t i = 0; placed_same && i < m_made.fic.size(); ++i) {
      const DrawNode& a = m_made.fic[i];
      const DrawNode& b = m_now.fic[i];
      // Two nodes agree when both are placed with the same player and partner, or when neither is
      // placed; the players of unplaced nodes are not looked at. A FIC with changed places is
      // reported as kDiffers and does not go through the Edit Draw test below.
      if ((a.state & kNodePlaced) != (b.state & kNodePlaced) ||
          ((a.state & kNodePlaced) && (a.player != b.player || a.partner != b.partner)))
        placed_same = false;
    }
    c.verdict = placed_same ? DrawVerdict::kExact : DrawVerdict::kDiffers;
    if (!placed_same) c.detail = "the FIC's places have changed since it was drawn";
    return;
  }
  Draw m_made, m_now;
  if (!draw_decode(out.event, made, m_made) || !draw_decode(current.record, current.area, m_now)) {
    c.verdict = DrawVerdict::kDiffers;
    c.detail = "the stored draw does not decode";
    return;
  }
  // Each side is decoded with its own event record, the remade draw with the engine's and the
  // present one with the file's, and then reduced to numbered places so that results do not count
  // as differences.
  const std::string moved = moves(placements(m_made), placements(m_now));
  if (moved.empty()) {
    c.verdict = DrawVerdict::kExact;
    return;
  }
  // One Edit Draw change on this file after the draw and before the cursor is enough for kEdited.
  // The detail lists the net moves, so several edits that cancel out leave nothing to report and
  // were already answered as kExact above.
  bool edited = false;
  for (size_t i = r.index + 1; i < h.cursor; ++i) {
    const HistoryEntry& e = h.entries[i];
    if (!e.line.starts_with("Edit Draw:")) continue;
    for (const HistoryFile& f : e.files) edited = edited || f.name == r.note.file;
  }
  c.verdict = edited ? DrawVerdict::kEdited : DrawVerdict::kDiffers;
  c.detail = moved;
}

}  // namespace

bool verify_draws(const std::string& dir, std::vector<DrawCheck>& out, std::string& failure) {
  out.clear();
  HistoryList h;
  if (!history_read(dir, h)) {
    failure = std::string(kHistoryName) + " cannot be read";
    return false;
  }
  // The last draw recorded of each event file and of its FIC, among the
  // changes done.
  std::map<std::pair<std::string, bool>, Recorded> last;
  // Entries from the cursor on are changes that have been undone, so the loop ends there. Later
  // notes overwrite earlier ones under the same key.
  for (size_t i = 0; i < h.cursor; ++i) {
    for (const std::string& text : h.entries[i].notes) {
      const std::optional<DrawNote> n = parse_draw_note(text);
      if (!n) continue;
      const bool fic = n->recipe.kind == DrawKind::kFic;
      last[{n->file, fic}] = {i, *n};
      // A new main draw replaces the FIC of the old one.
      if (!fic) last.erase({n->file, true});
    }
  }
  // The map sorts by file and then by the flag, so a file's main draw is reported before its FIC.
  for (const auto& [key, r] : last) {
    // A draw undone since (the event not drawn now, or its FIC gone) is no
    // current draw.
    std::vector<uint8_t> now;
    bool exists = false;
    if (!read_file(join_path(dir, key.first), now, exists)) {
      failure = key.first + " cannot be read";
      return false;
    }
    EventBytes current;
    // A file that is gone or does not decode is passed over without a line, while one that exists
    // but fails to read ends the whole run above.
    if (!exists || !decode_event_bytes(now, current)) continue;
    if (key.second ? (current.record.status & kStatusFic) == 0 : !event_is_drawn(current.record))
      continue;
    DrawCheck c;
    check_one(dir, h, r, c);
    out.push_back(std::move(c));
  }
  return true;
}

std::string recorded_draw_text(const std::string& dir, const std::string& file, bool fic) {
  HistoryList h;
  // A history that cannot be read gives the same empty text as one without a recorded draw.
  if (!history_read_draw_notes(dir, h)) return {};
  return recorded_draw_text(h, file, fic);
}

bool history_read_draw_notes(const std::string& dir, HistoryList& out) {
  // Only the notes of the draws are read (and their entries checked): not
  // the bytes of every change the history keeps.
  return history_read_notes(
      dir, [](std::string_view note) { return parse_draw_note(note).has_value(); }, out);
}

// Scans forward and keeps the last match. With fic set, a later main draw empties the text again:
// FIC, then a new main draw, yields nothing until another FIC is recorded.
std::string recorded_draw_text(const HistoryList& h, const std::string& file, bool fic) {
  std::string text;
  for (size_t i = 0; i < h.cursor; ++i) {
    for (const std::string& note : h.entries[i].notes) {
      const std::optional<DrawNote> n = parse_draw_note(note);
      if (!n || n->file != file) continue;
      const bool is_fic = n->recipe.kind == DrawKind::kFic;
      // A new main draw leaves no FIC of the old one.
      if (is_fic == fic)
        text = text_printf("Seed %u, drawn ", n->recipe.seed) +
               history_time_text(h.entries[i].time_ms);
      else if (fic)
        text.clear();
    }
  }
  return text;
}

// The event name and the detail are in code page 437 and are converted here, while the file name
// is added as it is. The seed is not given for an unchecked draw.
std::string draw_check_line(const DrawCheck& c) {
  std::string s = c.file + " " + cp437_to_utf8(c.event) + ": ";
  switch (c.verdict) {
    case DrawVerdict::kExact:
      s += text_printf("exactly the draw seed %u gives (drawn ", c.seed) +
           history_time_text(c.time_ms) + ")";
      break;
    case DrawVerdict::kEdited:
      s += text_printf("drawn from seed %u, changed by hand afterwards (Edit Draw): ", c.seed) +
           cp437_to_utf8(c.detail);
      break;
    case DrawVerdict::kDiffers:
      s += text_printf("differs from the draw seed %u gives: ", c.seed) + cp437_to_utf8(c.detail);
      break;
    case DrawVerdict::kUnchecked:
      s += "cannot be drawn again: " + cp437_to_utf8(c.detail);
      break;
  }
  return s;
}

int kvverify_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dir;
  for (const std::string& a : args) {
    if (a == "--verify-draws") continue;
    // A lone "-" is taken as a directory name, since an option needs at least two characters. A
    // second directory is refused.
    if ((a.size() > 1 && a[0] == '-') || !dir.empty()) {
      err << "kvcheck: unexpected argument \"" << a << "\"\nUsage: kvcheck --verify-draws [DIR]\n";
      return 2;
    }
    dir = a;
  }
  if (dir.empty()) dir = ".";
  {
    FileSystem& fs = files();
    // Opening TOURN.DTA tells a wrong directory, status 2, from a tournament that has no recorded
    // draws, which passes with a count of 0.
    const FileHandle h = fs.open_read(join_path(dir, "TOURN.DTA"));
    if (h == kNoFile) {
      err << "kvcheck: " << dir << ": no data files\n";
      return 2;
    }
    fs.close(h);
  }
  std::vector<DrawCheck> checks;
  std::string failure;
  if (!verify_draws(dir, checks, failure)) {
    err << "kvcheck: cannot verify the draws of " << dir << ": " << failure << "\n";
    return 2;
  }
  // The conditional below picks the counter to raise. Both kDiffers and kUnchecked go to other, so
  // a draw that could not be made again also gives status 1, while an edited one does not.
  int exact = 0, edited = 0, other = 0;
  for (const DrawCheck& c : checks) {
    out << draw_check_line(c) << "\n";
    (c.verdict == DrawVerdict::kExact    ? exact
     : c.verdict == DrawVerdict::kEdited ? edited
                                         : other)++;
  }
  out << "kvcheck: " << dir << ": " << checks.size()
      << (checks.size() == 1 ? " recorded draw" : " recorded draws") << ", " << exact
      << " as their seeds give them, " << edited << " changed in Edit Draw, " << other
      << " differing\n";
  return other == 0 ? 0 : 1;
}

}  // namespace kv
