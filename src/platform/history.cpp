/*
 * Keeps an undo and redo log of the data folder in a file of its own: a checksummed head, then one
 * checksummed entry per change. Once installed as the commit hook, record_change turns the files
 * of the change being committed into an entry and writes it inside that same change. Undo and redo
 * load the log, check that the folder still holds the side the entry expects, write the other side
 * in a new change, and let the hook move only the cursor. Lines and notes given while a change is
 * open wait in globals, tagged with the change's number, until the hook takes them.
 */
#include "platform/history.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/journal.h"

namespace kv {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'H', 'I', 'S', 'T', 'R', 'Y'};
constexpr uint32_t kVersion = 1;
// The one flag bit an entry may carry; the readers refuse an entry with another bit set.
constexpr uint8_t kKeptFlag = 1;
// No data file comes near this; a larger length in an entry is damage.
constexpr int64_t kMaxFileLength = int64_t{1} << 32;

// ---------------------------------------------------------------- bytes

void put16(std::vector<uint8_t>& b, uint16_t v) {
  // Low byte first whatever the machine's order: 0x1234 is written as 34 12. Reader::get puts the
  // bytes together the same way.
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put_bytes(std::vector<uint8_t>& b, const std::vector<uint8_t>& v) {
  b.insert(b.end(), v.begin(), v.end());
}
// Overwrites four bytes already in the buffer, for values known only once the rest is written; at
// + 4 must not pass the end.
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A reader over bytes that refuses to read past their end.
struct Reader {
  // Held by reference, so the bytes must outlive the reader.
  const std::vector<uint8_t>& b;
  size_t at = 0;
  bool ok = true;
  bool need(size_t n) {
    // ok never turns true again, so a caller may do several reads and test it once after them.
    // Comparing with the bytes left, instead of adding n to at, keeps a huge n from wrapping
    // round.
    if (!ok || b.size() - at < n || at > b.size()) ok = false;
    return ok;
  }
  uint64_t get(int n) {
    // A failed read gives 0, which looks like a stored 0; only ok tells them apart.
    if (!need(size_t(n))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(b[at + size_t(i)]) << (8 * i);
    at += size_t(n);
    return v;
  }
  bool bytes(size_t n, std::vector<uint8_t>& out) {
    if (!need(n)) return false;
    out.assign(b.begin() + long(at), b.begin() + long(at + n));
    at += n;
    return true;
  }
  bool text(size_t n, std::string& out) {
    if (!need(n)) return false;
    out.assign(reinterpret_cast<const char*>(b.data() + at), n);
    at += n;
    return true;
  }
};

// A name of the folder's own: relative, no "..", no NUL, no empty part.
bool sound_name(const std::string& name) {
  // Names from an entry are joined to the data folder and then written or removed by an undo, so a
  // part ".." would lead out of it. "a//b" and "a/" are refused as well, since splitting at the
  // slashes leaves an empty part.
  if (name.empty() || name.size() > kJournalMaxName || name[0] == '/') return false;
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// ---------------------------------------------------------------- header

struct Head {
  // Entries in the file, both those in force and those undone but still open to a redo.
  uint32_t count = 0;
  // How many entries, counted from the oldest, are in force. An undo takes entry cursor - 1, a
  // redo takes entry cursor; it never exceeds count in a valid head.
  uint32_t cursor = 0;
  // Byte offset just past the last entry in force, where the next new entry goes. With a head of
  // 32 bytes and three entries of 100, one of them undone, cursor is 2, cursor_end 232 and end
  // 332.
  uint32_t cursor_end = kHistoryHeadSize;
  // Byte offset just past the last entry, which is also the length the file should have.
  uint32_t end = kHistoryHeadSize;
};

std::vector<uint8_t> encode_head(const Head& h) {
  std::vector<uint8_t> b(kMagic, kMagic + 8);
  put32(b, kVersion);
  put32(b, h.count);
  put32(b, h.cursor);
  put32(b, h.cursor_end);
  put32(b, h.end);
  // Covers the 28 bytes before it: 8 of magic and five fields of 4.
  put32(b, crc32_of(b.data(), b.size()));
  return b;
}

// h may be filled in part when this returns false, so a caller that goes on must reset it.
bool decode_head(const std::vector<uint8_t>& b, Head& h) {
  if (b.size() < kHistoryHeadSize || std::memcmp(b.data(), kMagic, 8) != 0) return false;
  Reader r{b, 8};
  const uint32_t version = uint32_t(r.get(4));
  h.count = uint32_t(r.get(4));
  h.cursor = uint32_t(r.get(4));
  h.cursor_end = uint32_t(r.get(4));
  h.end = uint32_t(r.get(4));
  const uint32_t crc = uint32_t(r.get(4));
  return r.ok && version == kVersion && crc == crc32_of(b.data(), 28) && h.cursor <= h.count &&
         h.cursor_end >= kHistoryHeadSize && h.cursor_end <= h.end;
}

// ---------------------------------------------------------------- file calls

// Reads a whole file through the file layer (inside a change: its view).
// False when it cannot be read; a missing file is empty with exists false.
bool read_whole(const std::string& path, std::vector<uint8_t>& out, bool& exists) {
  FileSystem& fs = files();
  out.clear();
  const FileHandle h = fs.open_read(path);
  exists = h != kNoFile;
  if (!exists)
    return fs.last_error() == dos::kFileNotFound || fs.last_error() == dos::kPathNotFound;
  const int64_t n = fs.length(h);
  bool ok = n >= 0;
  if (ok && n > 0) {
    out.resize(size_t(n));
    ok = fs.seek(h, 0) && fs.read(h, out.data(), out.size()) == n;
  }
  fs.close(h);
  return ok;
}

// The caller sizes out to the bytes it wants. A short read is a failure, and an empty out only
// tests that the file opens.
bool read_range(const std::string& path, int64_t off, std::vector<uint8_t>& out) {
  FileSystem& fs = files();
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) return false;
  const bool ok = out.empty() || (fs.seek(h, off) && fs.read(h, out.data(), out.size()) ==
                                                         static_cast<int64_t>(out.size()));
  fs.close(h);
  return ok;
}

// An empty buffer must not reach fs.write, because a write of no bytes cuts the file at that place
// (see cut_at). An entry's range can have an empty side, so this does come up.
bool write_at(FileSystem& fs, FileHandle h, int64_t off, const std::vector<uint8_t>& b) {
  return b.empty() ||
         (fs.seek(h, off) && fs.write(h, b.data(), b.size()) == static_cast<int64_t>(b.size()));
}

// A write of no bytes sets the file's length to the current position, as DOS does.
bool cut_at(FileSystem& fs, FileHandle h, int64_t off) {
  return fs.seek(h, off) && fs.write(h, nullptr, 0) == 0;
}

// ---------------------------------------------------------------- state

bool g_installed = false;
// A count and not a flag, so that pauses can nest; recording resumes when the last one ends.
int g_paused = 0;
int64_t g_limit = kHistoryLimit;
// The history whose entries were judged whole by this process, and whether
// damaged ones were dropped from it (said once).
std::string g_judged;
bool g_dropped = false;
std::string g_line;          // the line of the change being made
// change_number tells a line of this change from one left by a change that never got as far as the
// hook. The fallback and the notes carry a number for the same reason.
uint64_t g_line_change = 0;  // change_number() of the change it was given in
int g_line_depth = 0;        // the nesting of the change that gave it
std::string g_fallback;      // the line when no operation names the change
uint64_t g_fallback_change = 0;
std::vector<std::string> g_notes;  // the notes of the change being made
uint64_t g_notes_change = 0;
// While an undo or a redo is written: the header it leaves.
bool g_moving = false;
Head g_moved;

// The entries of a history file's bytes; stops at the first damaged one.
void split_entries(const std::vector<uint8_t>& bytes, const Head& h,
                   std::vector<std::pair<size_t, size_t>>& spans, bool& damaged) {
  damaged = false;
  // spans must come in empty, as its size is compared with the head's count. Each pair is the
  // start and size of one entry in bytes.
  size_t at = kHistoryHeadSize;
  const size_t end = std::min<size_t>(h.end, bytes.size());
  while (spans.size() < h.count && at + 8 <= end) {
    const uint32_t size = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                          uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
    // The size counts the entry's own head, and it must be checked before the checksum reads that
    // many bytes.
    if (size < kHistoryEntryHeadSize || size > end - at) break;
    // An entry whose bytes are not the ones written ends the history there.
    const uint32_t crc = uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 |
                         uint32_t(bytes[at + 6]) << 16 | uint32_t(bytes[at + 7]) << 24;
    // The first 8 bytes, size and checksum, are not covered.
    if (crc != crc32_of(bytes.data() + at + 8, size - 8)) break;
    spans.emplace_back(at, size);
    at += size;
  }
  // The entries found must match the count and also finish exactly at the head's end; bytes left
  // over are damage too.
  if (spans.size() != h.count || h.end != at) damaged = true;
}

// The parts of a range whose bytes differ: runs of equal bytes shorter
// than a range's own head are kept inside, the bytes beyond the shorter side
// always count.
std::vector<HistoryRange> differing(const HistoryRange& r) {
  std::vector<HistoryRange> out;
  // Two bytes changed at 10 and 20 give one range from 10 up to 21, as only nine equal bytes lie
  // between them. Changed at 10 and 40 they give two ranges of one byte, since 16 equal bytes in a
  // row end the first.
  const size_t common = std::min(r.before.size(), r.after.size());
  const size_t longest = std::max(r.before.size(), r.after.size());
  constexpr size_t kGap = 16;
  size_t i = 0;
  while (i < longest) {
    if (i < common && r.before[i] == r.after[i]) {
      ++i;
      continue;
    }
    // A run from i to the first kGap equal bytes in a row (or the end).
    size_t end = i + 1;
    // Counts the equal bytes at the tail of the run; a differing byte sets it back to 0.
    size_t same = 0;
    while (end < longest && same < kGap) {
      same = end < common && r.before[end] == r.after[end] ? same + 1 : 0;
      ++end;
    }
    // The gap that ended the run is handed back. A shorter equal tail, met when the data runs out,
    // stays in the range.
    if (same >= kGap) end -= same;
    HistoryRange d;
    d.offset = r.offset + int64_t(i);
    // A run beyond the end of one side leaves that side empty; this is how growth and shrinking
    // are recorded.
    if (i < r.before.size())
      d.before.assign(r.before.begin() + long(i),
                      r.before.begin() + long(std::min(end, r.before.size())));
    if (i < r.after.size())
      d.after.assign(r.after.begin() + long(i),
                     r.after.begin() + long(std::min(end, r.after.size())));
    out.push_back(std::move(d));
    i = end;
  }
  return out;
}

// The line an entry gets when its change gave none.
std::string default_line(const std::vector<ChangedFile>& changed) {
  std::string s = "Change:";
  for (const ChangedFile& c : changed) {
    if (c.made_dir) continue;
    // Stops at the first name that would not fit, so the line holds whole names.
    if (s.size() + c.name.size() + 1 > kHistoryLineMax) break;
    s += ' ' + c.name;
  }
  return s;
}

// The entry of the change about to be written.
bool build_entry(const std::string& dir, HistoryEntry& e, std::string& bad) {
  // Two views of the folder are needed here: change_read_on_disk gives the bytes from before the
  // change, read_range the bytes as the open change has them. On failure bad names the file
  // concerned.
  const std::vector<ChangedFile> changed = change_files();
  e.time_ms = host().clock != nullptr ? host().clock->wall_ms() : 0;
  // First choice is the line an operation gave, then the fallback, then a list of the files. The
  // first two count only if given in this very change.
  e.line = !g_line.empty() && g_line_change == change_number()           ? g_line
           : !g_fallback.empty() && g_fallback_change == change_number() ? g_fallback
                                                                         : default_line(changed);
  if (g_notes_change == change_number()) e.notes = g_notes;
  int64_t size = 0;
  for (const ChangedFile& c : changed) {
    // The log must not record itself: undoing an entry would then roll back the history along with
    // the data.
    if (c.name == kHistoryName || c.name == kJournalName) continue;
    HistoryFile f;
    f.name = c.name;
    f.length_before = c.base_length;
    f.length_after = c.length;
    const std::string path = join_path(dir, c.name);
    if (c.made_dir) {
      f.kind = HistoryKind::kMadeDir;
    } else if (!c.existed && c.exists) {
      f.kind = HistoryKind::kCreated;
      f.bytes.resize(size_t(c.length));
      if (!read_range(path, 0, f.bytes)) return bad = c.name, false;
    } else if (c.existed && !c.exists) {
      f.kind = HistoryKind::kRemoved;
      f.bytes.resize(size_t(c.base_length));
      if (!change_read_on_disk(c.name, 0, f.bytes)) return bad = c.name, false;
    } else if (c.existed) {
      for (const auto& [first, last] : c.ranges) {
        HistoryRange r;
        r.offset = first;
        // A range is clipped to the file's length on each side. If a file grows from 100 to 150
        // bytes and the range is 90 to 150, before holds 10 bytes and after 60; a range starting
        // past a side's end gives 0.
        r.before.resize(size_t(std::max<int64_t>(0, std::min(last, c.base_length) - first)));
        r.after.resize(size_t(std::max<int64_t>(0, std::min(last, c.length) - first)));
        if (!change_read_on_disk(c.name, first, r.before) || !read_range(path, first, r.after))
          return bad = c.name, false;
        for (HistoryRange& d : differing(r)) {
          size += int64_t(d.before.size() + d.after.size());
          f.ranges.push_back(std::move(d));
        }
      }
      // A file whose length alone changed is still recorded, because put_side sets the length too.
      if (f.ranges.empty() && c.base_length == c.length) continue;  // nothing differs
    } else {
      continue;  // made and removed inside the change
    }
    size += int64_t(f.bytes.size());
    e.files.push_back(std::move(f));
  }
  // A change too large to keep leaves its line only.
  if (size > g_limit / 2) {
    // The entry is written all the same and acts as a barrier: move answers kNotKept for it and
    // leaves the cursor where it is, so older entries cannot be undone past it.
    e.kept = false;
    e.files.clear();
  }
  return true;
}

// Writes the history's new bytes inside the open change: the header, and
// the entry at `at` (the old entries from `at` on dropped), or the whole
// file anew when `whole` is given.
bool write_history(const std::string& path, const Head& h, const std::vector<uint8_t>* entry,
                   int64_t at, const std::vector<uint8_t>* whole) {
  FileSystem& fs = files();
  // The file is there: the commit made it when it was missing.
  const FileHandle f = fs.open_rw(path);
  if (f == kNoFile) return false;
  bool ok = true;
  if (whole != nullptr) {
    // Cut to nothing first, so that no tail of a longer old file stays behind the new bytes.
    ok = cut_at(fs, f, 0) && write_at(fs, f, 0, *whole);
  } else {
    ok = write_at(fs, f, 0, encode_head(h));
    if (ok && entry != nullptr) ok = write_at(fs, f, at, *entry);
    // Drops what lies past the new end: undone entries when a new one is added, or a damaged tail.
    // For an undo or redo the end covers the entries kept for later.
    if (ok) ok = cut_at(fs, f, h.end);
  }
  fs.close(f);
  return ok;
}

// The history's part of the change being committed; false (with the call
// that failed) when it cannot be made.
bool record_change(const std::string& dir, FileFault& fault) {
  const std::string path = join_path(dir, kHistoryName);
  auto failed = [&](const std::string& name) {
    fault = FileFault{name, files().last_error()};
    return false;
  };
  // The change itself goes ahead, only without an entry. If it altered bytes an older entry
  // covers, holds will refuse to undo that entry later.
  if (g_paused > 0) return true;
  if (g_moving) {
    // An undo or redo: only the cursor moves.
    return write_history(path, g_moved, nullptr, 0, nullptr) || failed(kHistoryName);
  }
  HistoryEntry e;
  std::string bad;
  if (!build_entry(dir, e, bad)) return failed(bad);
  // The entry has its own copies by now, and the next change must start without a line or notes.
  g_line.clear();
  g_fallback.clear();
  g_notes.clear();
  // kept matters here: a change too large to keep has no files in its entry either, yet it must be
  // logged.
  if (e.files.empty() && e.kept) return true;  // it changes nothing of the folder's
  const std::vector<uint8_t> entry = encode_history_entry(e);

  // Only the head is read: the entries are judged when they are read back.
  Head h;
  {
    FileSystem& fs = files();
    FileHandle f = fs.open_rw(path);
    if (f == kNoFile) {
      // A history still to be made; an open refused for another reason (the
      // file is there after all) fails the change.
      if (fs.last_error() != dos::kFileNotFound) return failed(kHistoryName);
      f = fs.create_new(path);
      if (f == kNoFile) return failed(kHistoryName);
    }
    // A file shorter than a head leaves h at its defaults, so it is treated as a history without
    // entries.
    std::vector<uint8_t> head(kHistoryHeadSize);
    const int64_t length = fs.length(f);
    if (length < 0 || !fs.seek(f, 0)) {
      fs.close(f);
      return failed(kHistoryName);
    }
    // The head must also agree with the file's real length, which catches a file cut short or
    // added to from outside without reading any entry.
    if (length >= int64_t(kHistoryHeadSize)) {
      const int64_t r = fs.read(f, head.data(), head.size());
      if (r < 0) {
        fs.close(f);
        return failed(kHistoryName);
      }
      if (r != int64_t(head.size()) || !decode_head(head, h) || h.end != length)
        h = Head{};  // damaged: the history starts again
    }
    fs.close(f);
  }
  // The first change this process makes judges the entries once: those from
  // a damaged one on are dropped (the data files are left as they are).
  if (g_judged != path && h.count > 0) {
    std::vector<uint8_t> old;
    bool exists = false;
    std::vector<std::pair<size_t, size_t>> spans;
    bool damaged = false;
    if (!read_whole(path, old, exists)) return failed(kHistoryName);
    split_entries(old, h, spans, damaged);
    if (damaged) {
      // The head is rebuilt from the entries that passed. With five entries, cursor 5 and the
      // fourth damaged, three remain and count and cursor both become 3. A cursor already below
      // the damage stays as it was.
      Head good;
      good.count = uint32_t(spans.size());
      good.cursor = std::min(h.cursor, good.count);
      good.cursor_end =
          good.cursor == 0 ? uint32_t(kHistoryHeadSize)
                           : uint32_t(spans[good.cursor - 1].first + spans[good.cursor - 1].second);
      good.end = good.count == 0 ? uint32_t(kHistoryHeadSize)
                                 : uint32_t(spans.back().first + spans.back().second);
      // This also cuts the file at the last whole entry, and the new entry is then placed against
      // the corrected head.
      if (!write_history(path, good, nullptr, 0, nullptr)) return failed(kHistoryName);
      h = good;
      g_dropped = true;
    }
  }
  g_judged = path;
  // The entries undone are dropped by a new change.
  const int64_t grown = int64_t(h.cursor_end) + int64_t(entry.size());
  if (grown <= g_limit) {
    const int64_t at = h.cursor_end;
    // With count 5 and cursor 3 the new entry takes the place of the fourth, count and cursor
    // become 4, and write_history cuts the fifth away. Nothing is left to redo.
    h.count = h.cursor + 1;
    h.cursor = h.count;
    h.cursor_end = h.end = uint32_t(grown);
    return write_history(path, h, &entry, at, nullptr) || failed(kHistoryName);
  }
  // The oldest go until the rest and the new entry take half the room.
  std::vector<uint8_t> old;
  bool exists = false;
  std::vector<std::pair<size_t, size_t>> spans;
  bool damaged = false;
  if (!read_whole(path, old, exists)) return failed(kHistoryName);
  split_entries(old, h, spans, damaged);
  // Undone entries go first, whatever their size.
  spans.resize(std::min<size_t>(spans.size(), h.cursor));
  size_t keep_from = 0;
  int64_t kept = 0;
  for (const auto& sp : spans) kept += int64_t(sp.second);
  // With a limit of 1000, old entries of 300, 300 and 300 and a new one of 150, the sum falls from
  // 1050 to 750 to 450, so one old entry stays. Going down to half leaves room for later changes
  // to be appended before the next rewrite. A new entry over half by itself pushes out all the old
  // ones and is still written.
  while (keep_from < spans.size() && kept + int64_t(entry.size()) > g_limit / 2) {
    kept -= int64_t(spans[keep_from].second);
    ++keep_from;
  }
  std::vector<uint8_t> whole;
  // The entries are copied byte for byte, so their sizes and checksums stay valid.
  for (size_t i = keep_from; i < spans.size(); ++i)
    whole.insert(whole.end(), old.begin() + long(spans[i].first),
                 old.begin() + long(spans[i].first + spans[i].second));
  whole.insert(whole.end(), entry.begin(), entry.end());
  Head n;
  n.count = n.cursor = uint32_t(spans.size() - keep_from + 1);
  n.cursor_end = n.end = uint32_t(kHistoryHeadSize + whole.size());
  std::vector<uint8_t> bytes = encode_head(n);
  bytes.insert(bytes.end(), whole.begin(), whole.end());
  return write_history(path, n, nullptr, 0, &bytes) || failed(kHistoryName);
}

// ---------------------------------------------------------------- undo

struct Loaded {
  Head head;
  std::vector<uint8_t> bytes;
  // Start and size of each whole entry within bytes; there are fewer of them than head.count says
  // when the file is damaged.
  std::vector<std::pair<size_t, size_t>> spans;
};

// False means only that the file could not be read. A missing file is an empty history, and damage
// is reported through damaged while the entries before it stay usable.
bool load(const std::string& dir, Loaded& out, bool& damaged) {
  bool exists = false;
  damaged = false;
  if (!read_whole(join_path(dir, kHistoryName), out.bytes, exists)) return false;
  if (!exists) return true;
  if (!decode_head(out.bytes, out.head)) {
    damaged = !out.bytes.empty();
    out.head = Head{};
    return true;
  }
  split_entries(out.bytes, out.head, out.spans, damaged);
  return true;
}

bool entry_at(const Loaded& l, uint32_t index, HistoryEntry& e) {
  if (index >= l.spans.size()) return false;
  const auto [at, size] = l.spans[index];
  // The decoder expects the bytes of exactly one entry, with the stored size equal to the
  // vector's, hence the copy.
  const std::vector<uint8_t> b(l.bytes.begin() + long(at), l.bytes.begin() + long(at + size));
  return decode_history_entry(b, e);
}

// Whether the folder holds the state on one side of the entry (after: what
// the change left; else what it found).
bool holds(const std::string& dir, const HistoryEntry& e, bool after, std::string& reason) {
  for (const HistoryFile& f : e.files) {
    const std::string path = join_path(dir, f.name);
    if (f.kind == HistoryKind::kMadeDir) continue;
    std::vector<uint8_t> now;
    bool exists = false;
    if (!read_whole(path, now, exists)) {
      reason = f.name + " cannot be read";
      return false;
    }
    // A changed file exists on both sides, a created one only after the change, a removed one only
    // before it. For a removed file and after true, false == true gives false: it should be gone.
    const bool should_exist =
        f.kind == HistoryKind::kChanged || (f.kind == HistoryKind::kCreated) == after;
    if (exists != should_exist) {
      reason = f.name + (exists ? " exists" : " is missing");
      return false;
    }
    if (!exists) continue;
    if (f.kind != HistoryKind::kChanged) {
      if (now != f.bytes) {
        reason = f.name + " has changed since";
        return false;
      }
      continue;
    }
    // The length goes first because it keeps the memcmp below inside the file: the decoder has
    // checked each range against the length of its side.
    if (int64_t(now.size()) != (after ? f.length_after : f.length_before)) {
      reason = f.name + " has changed since";
      return false;
    }
    for (const HistoryRange& r : f.ranges) {
      const std::vector<uint8_t>& want = after ? r.after : r.before;
      // Only the recorded ranges are compared. A later edit elsewhere in the file, with the length
      // unchanged, does not stop the undo and survives it.
      if (!want.empty() && std::memcmp(now.data() + r.offset, want.data(), want.size()) != 0) {
        reason = f.name + " has changed since";
        return false;
      }
    }
  }
  return true;
}

// Writes one side of the entry into the open change.
bool put_side(const std::string& dir, const HistoryEntry& e, bool after) {
  FileSystem& fs = files();
  for (const HistoryFile& f : e.files) {
    const std::string path = join_path(dir, f.name);
    switch (f.kind) {
      case HistoryKind::kMadeDir:
        // Made again for a redo; an undo takes it away once the change is
        // written (a change removes no directory).
        if (after && !fs.make_dir(path)) return false;
        break;
      case HistoryKind::kCreated:
      case HistoryKind::kRemoved: {
        // The same rule as in holds: a created file is there after the change, a removed one
        // before it.
        const bool present = (f.kind == HistoryKind::kCreated) == after;
        if (!present) {
          if (!fs.remove(path)) return false;
          break;
        }
        const FileHandle h = fs.create(path);
        if (h == kNoFile) return false;
        const bool ok = write_at(fs, h, 0, f.bytes);
        fs.close(h);
        if (!ok) return false;
        break;
      }
      case HistoryKind::kChanged: {
        const FileHandle h = fs.open_rw(path);
        if (h == kNoFile) return false;
        bool ok = true;
        for (const HistoryRange& r : f.ranges) {
          if (ok) ok = write_at(fs, h, r.offset, after ? r.after : r.before);
        }
        // Needed when the side being restored is the shorter one. The longer side's extra bytes
        // come from the ranges written above.
        if (ok) ok = cut_at(fs, h, after ? f.length_after : f.length_before);
        fs.close(h);
        if (!ok) return false;
        break;
      }
    }
  }
  return true;
}

// One routine for both directions. An undo needs the folder to hold the entry's after side and
// writes the before side; a redo does the reverse. The checks all come before begin_change, so a
// refusal leaves the folder untouched, and line is set even when the entry itself is refused, so
// the caller can name it.
UndoResult move(const std::string& dir, bool undo, std::string& line, std::string& reason) {
  line.clear();
  reason.clear();
  Loaded l;
  bool damaged = false;
  if (!load(dir, l, damaged)) return UndoResult::kFailed;
  Head h = l.head;
  // Entries lost to damage cannot be moved over, so count and cursor are held to what was really
  // found.
  h.count = std::min<uint32_t>(h.count, uint32_t(l.spans.size()));
  h.cursor = std::min(h.cursor, h.count);
  if (undo ? h.cursor == 0 : h.cursor >= h.count) return UndoResult::kNothing;
  // With count 5 and cursor 3, an undo takes index 2 and leaves the cursor at 2; a redo takes
  // index 3 and leaves it at 4.
  const uint32_t index = undo ? h.cursor - 1 : h.cursor;
  HistoryEntry e;
  if (!entry_at(l, index, e)) {
    reason = std::string(kHistoryName) + " is damaged";
    return UndoResult::kChanged;
  }
  line = e.line;
  if (!e.kept) return UndoResult::kNotKept;
  if (!holds(dir, e, undo, reason)) return UndoResult::kChanged;

  Head moved = h;
  moved.cursor = undo ? index : index + 1;
  moved.cursor_end =
      moved.cursor == 0
          ? uint32_t(kHistoryHeadSize)
          : uint32_t(l.spans[moved.cursor - 1].first + l.spans[moved.cursor - 1].second);
  // Taken from the last entry and not from the cursor, so undone entries stay in the file for a
  // redo.
  moved.end = h.count == 0 ? uint32_t(kHistoryHeadSize)
                           : uint32_t(l.spans[h.count - 1].first + l.spans[h.count - 1].second);
  begin_change(dir);
  if (!put_side(dir, e, !undo)) {
    abandon_change();
    return UndoResult::kFailed;
  }
  // Tells record_change, called during the commit, to write this head and no new entry. Data and
  // cursor thus belong to one change. The hook must be installed for the cursor to move.
  g_moving = true;
  g_moved = moved;
  FileFault fault;
  const ChangeResult r = commit_change(fault);
  // Cleared whatever the result, or the next ordinary change would write this stale head in place
  // of its entry.
  g_moving = false;
  if (r != ChangeResult::kApplied) {
    reason = fault.name;
    return UndoResult::kFailed;
  }
  if (undo) {
    // The directories the change made, now empty again, last made first.
    for (auto it = e.files.rbegin(); it != e.files.rend(); ++it) {
      // The result is ignored: the undo is already committed and counts as done even if a
      // directory stays.
      if (it->kind == HistoryKind::kMadeDir) (void)files().remove(join_path(dir, it->name));
    }
  }
  return UndoResult::kDone;
}

std::string next_line(const std::string& dir, bool undo) {
  Loaded l;
  bool damaged = false;
  if (!load(dir, l, damaged)) return {};
  // The same limits as in move, so this names the entry move would take. It does not look at the
  // data files, so the undo may still be refused.
  const uint32_t count = std::min<uint32_t>(l.head.count, uint32_t(l.spans.size()));
  const uint32_t cursor = std::min(l.head.cursor, count);
  if (undo ? cursor == 0 : cursor >= count) return {};
  HistoryEntry e;
  return entry_at(l, undo ? cursor - 1 : cursor, e) ? e.line : std::string{};
}

}  // namespace

std::vector<uint8_t> encode_history_entry(const HistoryEntry& e) {
  std::vector<uint8_t> b;
  put32(b, 0);  // size, set below
  put32(b, 0);  // checksum, set below
  put64(b, uint64_t(e.time_ms));
  b.push_back(e.kept ? kKeptFlag : 0);
  // A spare byte; the decoder steps over it without looking at its value.
  b.push_back(0);
  // Cut here as well as by the functions that set it, because the decoder refuses an entry with a
  // longer line.
  const std::string line = e.line.substr(0, kHistoryLineMax);
  put16(b, uint16_t(line.size()));
  put32(b, uint32_t(e.files.size()));
  b.insert(b.end(), line.begin(), line.end());
  put16(b, uint16_t(std::min<size_t>(e.notes.size(), kHistoryNotesMax)));
  for (size_t i = 0; i < e.notes.size() && i < kHistoryNotesMax; ++i) {
    const std::string note = e.notes[i].substr(0, kHistoryLineMax);
    put16(b, uint16_t(note.size()));
    b.insert(b.end(), note.begin(), note.end());
  }
  for (const HistoryFile& f : e.files) {
    b.push_back(uint8_t(f.kind));
    b.push_back(0);
    put16(b, uint16_t(f.name.size()));
    put64(b, uint64_t(f.length_before));
    put64(b, uint64_t(f.length_after));
    // For the other kinds the count must be 0, which the decoder insists on.
    put32(b, uint32_t(f.kind == HistoryKind::kChanged ? f.ranges.size() : 0));
    b.insert(b.end(), f.name.begin(), f.name.end());
    if (f.kind == HistoryKind::kChanged) {
      for (const HistoryRange& r : f.ranges) {
        put64(b, uint64_t(r.offset));
        put32(b, uint32_t(r.before.size()));
        put32(b, uint32_t(r.after.size()));
        put_bytes(b, r.before);
        put_bytes(b, r.after);
      }
    } else if (f.kind != HistoryKind::kMadeDir) {
      // No length is stored with these bytes. The decoder takes it from length_after for a created
      // file and length_before for a removed one, so f.bytes must have just that size.
      put_bytes(b, f.bytes);
    }
  }
  set32(b, 0, uint32_t(b.size()));
  set32(b, 4, crc32_of(b.data() + 8, b.size() - 8));
  return b;
}

// Refuses anything encode_history_entry would not have laid out. out may be filled in part when
// this returns false.
bool decode_history_entry(const std::vector<uint8_t>& bytes, HistoryEntry& out) {
  out = HistoryEntry{};
  Reader r{bytes};
  const uint32_t size = uint32_t(r.get(4));
  const uint32_t crc = uint32_t(r.get(4));
  if (!r.ok || size != bytes.size() || size < kHistoryEntryHeadSize ||
      crc != crc32_of(bytes.data() + 8, bytes.size() - 8))
    return false;
  out.time_ms = int64_t(r.get(8));
  const uint8_t flags = uint8_t(r.get(1));
  r.get(1);
  const size_t line_size = size_t(r.get(2));
  const uint32_t count = uint32_t(r.get(4));
  if (!r.ok || line_size > kHistoryLineMax || (flags & ~kKeptFlag) != 0) return false;
  out.kept = (flags & kKeptFlag) != 0;
  if (!r.text(line_size, out.line)) return false;
  const size_t notes = size_t(r.get(2));
  if (!r.ok || notes > kHistoryNotesMax) return false;
  for (size_t i = 0; i < notes; ++i) {
    const size_t n = size_t(r.get(2));
    std::string note;
    if (!r.ok || n > kHistoryLineMax || !r.text(n, note)) return false;
    out.notes.push_back(std::move(note));
  }
  // Each file takes at least its head: a count beyond the bytes is damage.
  if (count > (bytes.size() - r.at) / kHistoryFileHeadSize) return false;
  for (uint32_t i = 0; i < count; ++i) {
    HistoryFile f;
    const uint8_t kind = uint8_t(r.get(1));
    r.get(1);
    const size_t name_size = size_t(r.get(2));
    f.length_before = int64_t(r.get(8));
    f.length_after = int64_t(r.get(8));
    const uint32_t ranges = uint32_t(r.get(4));
    if (!r.ok || kind < 1 || kind > 4 || name_size == 0 || !r.text(name_size, f.name) ||
        !sound_name(f.name) || f.length_before < 0 || f.length_after < 0 ||
        f.length_before > kMaxFileLength || f.length_after > kMaxFileLength)
      return false;
    f.kind = HistoryKind(kind);
    if (f.kind == HistoryKind::kChanged) {
      // A range takes at least 16 bytes: 8 of offset and two sizes of 4. Checking the count
      // against the bytes left keeps a wild number from driving the loop.
      if (ranges > (bytes.size() - r.at) / 16) return false;
      for (uint32_t k = 0; k < ranges; ++k) {
        HistoryRange g;
        g.offset = int64_t(r.get(8));
        const size_t before = size_t(r.get(4));
        const size_t after = size_t(r.get(4));
        // Each side must fit in the file's length on that side; holds and history_rewind index by
        // these offsets and rely on it.
        if (!r.ok || g.offset < 0 || g.offset + int64_t(before) > f.length_before ||
            g.offset + int64_t(after) > f.length_after || !r.bytes(before, g.before) ||
            !r.bytes(after, g.after))
          return false;
        f.ranges.push_back(std::move(g));
      }
    } else {
      if (ranges != 0) return false;
      const int64_t n = f.kind == HistoryKind::kCreated   ? f.length_after
                        : f.kind == HistoryKind::kRemoved ? f.length_before
                                                          : 0;
      // The reader checks the bytes left before it copies, so a length beyond them fails without
      // reserving memory for it.
      if (!r.bytes(size_t(n), f.bytes)) return false;
    }
    out.files.push_back(std::move(f));
  }
  // Bytes left over after the last file make the entry invalid.
  return r.ok && r.at == bytes.size();
}

HistoryPause::HistoryPause() {
  ++g_paused;
}

HistoryPause::~HistoryPause() {
  --g_paused;
}

void history_install() {
  g_installed = true;
  set_commit_hook(record_change);
}

void history_uninstall() {
  g_installed = false;
  // Only this module's own hook is taken out; one set by somebody else since then stays.
  if (commit_hook() == &record_change) set_commit_hook(nullptr);
}

bool history_installed() {
  return g_installed;
}

void history_describe(std::string_view line) {
  // The operation nearest the outermost change names it: a line given in a
  // change nested deeper than the last one's is passed over, one given at
  // the same depth takes its place (the last of a row of operations is the
  // one the others led to). One left from a change that ended without
  // writing is forgotten.
  const int depth = change_depth();
  // Outside a change there is nothing to name, so the line is dropped.
  if (depth == 0) return;
  if (!g_line.empty() && g_line_change == change_number() && g_line_depth < depth) return;
  g_line.assign(line.substr(0, kHistoryLineMax));
  g_line_change = change_number();
  g_line_depth = depth;
}

void history_describe_fallback(std::string_view line) {
  if (change_depth() == 0) return;
  // The first fallback of a change stands, unlike history_describe, where a later line at the same
  // depth wins.
  if (!g_fallback.empty() && g_fallback_change == change_number()) return;
  g_fallback.assign(line.substr(0, kHistoryLineMax));
  g_fallback_change = change_number();
}

void history_note(std::string_view note) {
  if (change_depth() == 0) return;
  // The first note of a new change throws out those left from an earlier one.
  if (g_notes_change != change_number()) {
    g_notes.clear();
    g_notes_change = change_number();
  }
  // Notes beyond the maximum are dropped without a word, and a long one is cut.
  if (g_notes.size() < kHistoryNotesMax) g_notes.emplace_back(note.substr(0, kHistoryLineMax));
}

void set_history_limit_for_tests(int64_t bytes) {
  // Zero or a negative number brings back the usual limit.
  g_limit = bytes > 0 ? bytes : kHistoryLimit;
}

int64_t history_limit() {
  return g_limit;
}

void history_reset() {
  // With no path remembered, the next recorded change judges the entries afresh.
  g_judged.clear();
  g_dropped = false;
}

bool history_take_dropped() {
  const bool d = g_dropped;
  // Asking clears the mark, so a loss is reported once.
  g_dropped = false;
  return d;
}

// Takes one file's present bytes back in memory to what they were before entry first, visiting
// entries end - 1 down to first; nothing is written to the folder. When it returns false, bytes
// and exists stay as the later entries' steps left them.
bool history_rewind(const std::vector<HistoryEntry>& entries, size_t first, size_t end,
                    const std::string& name, std::vector<uint8_t>& bytes, bool& exists,
                    std::string& reason) {
  for (size_t i = std::min(end, entries.size()); i-- > first;) {
    const HistoryEntry& e = entries[i];
    for (const HistoryFile& f : e.files) {
      if (f.name != name || f.kind == HistoryKind::kMadeDir) continue;
      if (!e.kept) {
        reason = "the change \"" + e.line + "\" was too large to keep";
        return false;
      }
      // Going back, the file must match what the entry left behind, so it is absent only after a
      // removal.
      const bool should_exist = f.kind != HistoryKind::kRemoved;
      bool holds = exists == should_exist;
      if (holds && f.kind == HistoryKind::kCreated) holds = bytes == f.bytes;
      if (holds && f.kind == HistoryKind::kChanged) {
        // The length is tested first so that the ranges compared below lie inside bytes.
        holds = int64_t(bytes.size()) == f.length_after;
        for (const HistoryRange& r : f.ranges) {
          if (!holds) break;
          holds = std::equal(r.after.begin(), r.after.end(), bytes.begin() + long(r.offset));
        }
      }
      if (!holds) {
        reason = name + " has changed since \"" + e.line + "\" outside the history";
        return false;
      }
      switch (f.kind) {
        case HistoryKind::kCreated:
          bytes.clear();
          exists = false;
          break;
        case HistoryKind::kRemoved:
          bytes = f.bytes;
          exists = true;
          break;
        case HistoryKind::kChanged:
          // The length is set before the copy. For a file the change cut from 150 to 100 bytes,
          // this adds 50 zeros, which the range's before bytes then fill.
          bytes.resize(size_t(f.length_before));
          for (const HistoryRange& r : f.ranges)
            std::copy(r.before.begin(), r.before.end(), bytes.begin() + long(r.offset));
          break;
        case HistoryKind::kMadeDir:
          break;
      }
    }
  }
  return true;
}

bool history_read(const std::string& dir, HistoryList& out) {
  out = HistoryList{};
  Loaded l;
  if (!load(dir, l, out.damaged)) return false;
  for (uint32_t i = 0; i < l.spans.size(); ++i) {
    HistoryEntry e;
    if (!entry_at(l, i, e)) {
      // Entries build on one another, so reading stops at the first that cannot be decoded instead
      // of skipping it.
      out.damaged = true;
      break;
    }
    out.entries.push_back(std::move(e));
  }
  out.cursor = std::min<uint32_t>(l.head.cursor, uint32_t(out.entries.size()));
  return true;
}

namespace {

// Reads the notes over the bytes of a history file (see history_read_notes).
void read_notes(std::span<const uint8_t> bytes, bool (*wanted)(std::string_view note),
                HistoryList& out) {
  Head h;
  if (!decode_head(
          std::vector<uint8_t>(bytes.begin(),
                               bytes.begin() + long(std::min(bytes.size(), kHistoryHeadSize))),
          h)) {
    out.damaged = !bytes.empty();
    return;
  }
  // Does no bounds check of its own; each use must have tested the offset first.
  const auto get = [&bytes](size_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(bytes[at + size_t(i)]) << (8 * i);
    return v;
  };
  const size_t end = std::min<size_t>(h.end, bytes.size());
  size_t at = kHistoryHeadSize;
  // Undone entries are left out: the loop stops at the cursor, not at count.
  while (out.entries.size() < h.cursor && at + kHistoryEntryHeadSize <= end) {
    const size_t size = size_t(get(at, 4));
    if (size < kHistoryEntryHeadSize || size > end - at) break;
    const size_t stop = at + size;
    HistoryEntry e;
    e.time_ms = int64_t(get(at + 8, 8));
    const uint8_t flags = uint8_t(get(at + 16, 1));
    const size_t line_size = size_t(get(at + 18, 2));
    size_t p = at + kHistoryEntryHeadSize;
    // The 2 is the note count stored right after the line, which must lie inside the entry as
    // well.
    if (line_size > kHistoryLineMax || (flags & ~kKeptFlag) != 0 || p + line_size + 2 > stop) break;
    e.kept = (flags & kKeptFlag) != 0;
    e.line.assign(reinterpret_cast<const char*>(bytes.data() + p), line_size);
    p += line_size;
    const size_t notes = size_t(get(p, 2));
    p += 2;
    if (notes > kHistoryNotesMax) break;
    bool sound = true, any = false;
    for (size_t i = 0; sound && i < notes; ++i) {
      sound = p + 2 <= stop;
      const size_t n = sound ? size_t(get(p, 2)) : 0;
      sound = sound && n <= kHistoryLineMax && p + 2 + n <= stop;
      if (!sound) break;
      std::string note(reinterpret_cast<const char*>(bytes.data() + p + 2), n);
      p += 2 + n;
      if (wanted(note)) any = true;
      e.notes.push_back(std::move(note));
    }
    if (!sound) break;
    if (any) {
      // The checksum reads the whole entry, file contents included, so it is worked out only where
      // a note was wanted. Other entries are taken on the strength of their sizes alone.
      if (uint32_t(get(at + 4, 4)) != crc32_of(bytes.data() + at + 8, size - 8)) break;
    } else {
      // An entry without a wanted note keeps its place in the list, so indexes still match the
      // history, but gives only its time, line and flag. files is left empty in either case.
      e.notes.clear();
    }
    out.entries.push_back(std::move(e));
    at = stop;
  }
  out.cursor = uint32_t(out.entries.size());
  // Fewer entries than the cursor promised means that the walk broke off early.
  out.damaged = out.cursor != std::min(h.cursor, h.count);
}

}  // namespace

bool history_read_notes(const std::string& dir, bool (*wanted)(std::string_view note),
                        HistoryList& out) {
  out = HistoryList{};
  // A view of the file where the file system gives one: only the pages of
  // the entries' heads (and of the entries with a wanted note) are read.
  FileSystem& fs = files();
  const FileHandle f = fs.open_read(join_path(dir, kHistoryName));
  if (f == kNoFile)
    return fs.last_error() == dos::kFileNotFound || fs.last_error() == dos::kPathNotFound;
  const int64_t n = fs.length(f);
  if (n < 0) {
    fs.close(f);
    return false;
  }
  // An empty file is a history without entries, not damage.
  if (n == 0) {
    fs.close(f);
    out.damaged = false;
    return true;
  }
  if (const uint8_t* view = fs.map_view(f, n)) {
    read_notes(std::span<const uint8_t>(view, size_t(n)), wanted, out);
    // The lines and notes in out are copies, so the view can go before the caller uses them.
    fs.unmap_view(view, n);
    fs.close(f);
    return true;
  }
  // Without a view the whole file is read into memory and goes through the same code.
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  const bool ok = fs.seek(f, 0) && fs.read(f, bytes.data(), bytes.size()) == n;
  fs.close(f);
  if (ok) read_notes(bytes, wanted, out);
  return ok;
}

UndoResult history_undo(const std::string& dir, std::string& line, std::string& reason) {
  return move(dir, true, line, reason);
}

UndoResult history_redo(const std::string& dir, std::string& line, std::string& reason) {
  return move(dir, false, line, reason);
}

std::string history_next_undo(const std::string& dir) {
  return next_line(dir, true);
}

std::string history_next_redo(const std::string& dir) {
  return next_line(dir, false);
}

}  // namespace kv
