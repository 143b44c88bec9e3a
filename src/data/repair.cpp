/*
 * Mends a data folder from what a check found in it. The public entry locks the folder, lets an
 * unfinished change be put back, checks, and hands the findings to a Repairer; a second check
 * after the writing supplies the result. The Repairer first plans: it reads whole files into
 * images and mends the copies in memory, recording a line for each mend. Then it applies: it
 * copies the old contents of the changed files into a new backup folder and writes the images as
 * one change. Within the plan the player pair comes first, because its stamp is wanted in
 * TOURN.DTA, and the tournaments come before the players' sets, which rely on what was learned
 * about each tournament.
 */
#include "data/repair.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <type_traits>

#include "data/bytes.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/record_index.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/history.h"
#include "platform/host.h"
#include "platform/journal.h"

namespace kv {

namespace {

bool all_zero(ConstBytes b) {
  return std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == 0; });
}

// A whole file as read, and as the repair would leave it.
struct Image {
  bool read = false;
  bool created = false;  // the file was missing and is made anew
  std::vector<uint8_t> before;
  std::vector<uint8_t> now;
  // An image that could not be read does not count as changed, whatever its vectors hold, unless
  // it was marked as created. A created file counts without a comparison, since it has no earlier
  // contents to compare with.
  bool changed() const { return created || (read && now != before); }
};

// Reads a whole file through the file layer; false when it cannot be read.
bool read_whole(const std::string& path, std::vector<uint8_t>& out) {
  FileSystem& fs = files();
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) return false;
  const int64_t length = fs.length(h);
  // A file larger than any data file is not read (the check refused it).
  bool ok = length >= 0 && length <= kLargestDataFile;
  if (ok) {
    out.resize(static_cast<size_t>(length));
    // An empty file is a successful read of nothing. A short read answers false but leaves out
    // resized, so callers must go by the answer and not by the vector's length.
    ok = out.empty() || fs.read(h, out.data(), out.size()) == length;
  }
  fs.close(h);
  return ok;
}

// True when something by that name can be opened.
bool exists(const std::string& path) {
  const FileHandle h = files().open_read(path);
  if (h == kNoFile) return false;
  files().close(h);
  return true;
}

// Writes the whole of bytes as the file's contents, in place. On failure
// `name: text` goes into error.
bool write_whole(const std::string& path, const std::string& name,
                 const std::vector<uint8_t>& bytes, bool must_exist, std::string& error) {
  FileSystem& fs = files();
  // Mended files must be there already; backup copies and files made anew must not be, so an
  // existing file by that name makes the call fail and is not overwritten.
  const FileHandle h = must_exist ? fs.open_rw(path) : fs.create_new(path);
  auto fail = [&](FileHandle open) {
    // The error text is taken before the close, because the close is a file call too and could
    // replace the last error.
    error = name + ": " + dos_error_text(fs.last_error());
    if (open != kNoFile) fs.close(open);
    return false;
  };
  if (h == kNoFile) return fail(h);
  if (!fs.seek(h, 0)) return fail(h);
  if (!bytes.empty() && fs.write(h, bytes.data(), bytes.size()) != int64_t(bytes.size()))
    return fail(h);
  // With all bytes written from offset 0, a differing length means the file was longer than its
  // new contents. The write of zero bytes cuts it off at the current position, as DOS does;
  // without it the old tail would remain behind the new data.
  if (fs.length(h) != int64_t(bytes.size()) && fs.write(h, bytes.data(), 0) != 0) return fail(h);
  if (!fs.commit(h)) return fail(h);
  // A handle whose close failed is not closed a second time, hence kNoFile here.
  if (!fs.close(h)) return fail(kNoFile);
  return true;
}

// Puts into rec the bytes in which a record's encoding changed, so that
// bytes the codec does not know (stray bytes after a text's end) stay.
void patch(Bytes rec, const std::vector<uint8_t>& old_encoding,
           const std::vector<uint8_t>& new_encoding) {
  // Both encodings must be at least as long as rec. Example: where the old encoding has 5 and the
  // new one 7, rec gets 7; where both have 0 and rec holds a stray 0x41, the 0x41 stays.
  for (size_t i = 0; i < rec.size(); ++i)
    if (old_encoding[i] != new_encoding[i]) rec[i] = new_encoding[i];
}

std::string set_words(const NumberSet& s) {
  return set_empty(s) ? std::string("none") : std::string(set_text(s));
}

// These relative names are the keys of the images and are compared with the file names in the
// findings, so both sides must spell them alike, forward slash included.
std::string venue_file_name(int t) {
  return tourn_dir_name(t) + "/VENUE.DTA";
}
// The event number is padded to two digits: event 3 gives a name ending in /E03.DTA.
std::string event_file_name(int t, int k) {
  return tourn_dir_name(t) + text_printf("/E%02d.DTA", k);
}

// Meant for one run of plan() followed by one of apply(). It keeps references to the check result
// and the repair result, so both must outlive it; only the folder name is copied.
class Repairer {
 public:
  Repairer(const std::string& dir, const CheckResult& check, RepairResult& out)
      : dir_(dir), check_(check), out_(out) {
    // Damage and unreadable files are gathered as places to keep away from. Index and stamp faults
    // are left out on purpose: they are what the repair can mend, and has_finding looks them up.
    for (const CheckFinding& f : check_.findings) {
      if (f.fault == CheckFault::kDamage || f.fault == CheckFault::kUnreadable)
        damaged_.insert(f.file + "|" + f.where);
    }
  }

  void plan() {
    // An empty answer has two effects later: the stamp in TOURN.DTA is left alone and no player's
    // sets are touched. The answer for the postcode pair is not needed by anything else.
    player_stamp_ = mend_pair(player_layout(), true);
    mend_pair(postcode_layout(), false);
    Image* tourn = image(kTournFileName);
    // The slots are reached by fixed offsets further on, without another length check, so a file
    // of any other length is left as it is.
    if (tourn == nullptr || tourn->now.size() != size_t(kTournFileSize)) return;
    if (damaged(kTournFileName, "header")) {
      // The check stopped at the header: the slots behind it wait for a
      // check of the mended file (the next run).
      mend_tourn_header(*tourn);
      return;
    }
    if (player_stamp_) mend_tourn_header_stamp(*tourn);
    // This loop fills known_, which mend_player_sets reads; run the other way round, every
    // tournament that is not an empty slot would count as unknown and its players' sets would stay
    // unmended.
    for (int t = 1; t <= kTournamentCount; ++t) mend_tournament(*tourn, t);
    mend_player_sets(*tourn);
  }

  // Backs up and writes every file that changed; false (with out_.failure)
  // when that could not be done.
  bool apply() {
    std::vector<std::string> names;
    for (const auto& [name, img] : images_)
      if (img.changed()) names.push_back(name);
    // With nothing to write no backup folder is made, and out_.backup stays empty, which
    // kvrepair_main takes as the sign to print no backup line.
    if (names.empty()) return true;
    if (!make_backup_folder()) return false;
    std::string error;
    // All copies are finished before the first data file is written, so a failure in this loop
    // leaves the data files as they were.
    for (const std::string& name : names) {
      if (images_[name].created) continue;  // nothing to keep
      const std::string copy = join_path(out_.backup, name);
      const size_t slash = name.rfind('/');
      // A failure here shows as the copy's own failure below.
      if (slash != std::string::npos)
        (void)files().make_dir(join_path(dir_, join_path(out_.backup, name.substr(0, slash))));
      if (!write_whole(join_path(dir_, copy), copy, images_[name].before, false, error)) {
        out_.failure = "cannot back up " + name + ": " + error + "; nothing was changed";
        return false;
      }
      out_.backed_up.push_back(name);
    }
    // The mended files reach the disk together or not at all; the backup,
    // not the history, keeps what they were.
    const HistoryPause no_history;
    // From here the writes belong to one change. A failed write abandons it, and commit_change
    // decides whether the whole set took effect; kApplied is the one result that counts as
    // success.
    begin_change(dir_);
    for (const std::string& name : names) {
      const Image& img = images_[name];
      if (!write_whole(join_path(dir_, name), name, img.now, !img.created, error)) {
        abandon_change();
        out_.failure = "cannot write " + error + "; nothing was changed (the backup is in " +
                       out_.backup + ")";
        return false;
      }
    }
    FileFault fault;
    const ChangeResult result = commit_change(fault);
    if (result == ChangeResult::kApplied) return true;
    // The fault's own reason is preferred, and the text of its error code stands in when there is
    // none. After kRollbackFailed the message must not claim that nothing was changed, so it names
    // the journal in which the change waits.
    out_.failure = "cannot write " + fault.name + ": " +
                   (fault.reason.empty() ? std::string(dos_error_text(fault.code)) : fault.reason) +
                   (result == ChangeResult::kRollbackFailed
                        ? std::string("; the change waits in ") + kJournalName +
                              " to be put back (the backup is in " + out_.backup + ")"
                        : "; nothing was changed (the backup is in " + out_.backup + ")");
    return false;
  }

 private:
  // Tells whether a finding of damage lies in the file, or in the part of it named by
  // where_prefix; an empty prefix matches any place. The bar in the key ends the file name, so one
  // name cannot match the beginning of a longer one. For the prefix "tournament 1", the key
  // "...|tournament 12" has '2' next and is passed over, while a space or the end of the key
  // matches.
  bool damaged(const std::string& file, const std::string& where_prefix = "") const {
    for (const std::string& key : damaged_) {
      const std::string head = file + "|" + where_prefix;
      if (key.compare(0, head.size(), head) != 0) continue;
      // "tournament 1" must not take "tournament 12" with it.
      if (!where_prefix.empty() && key.size() > head.size() && key[head.size()] != ' ') continue;
      return true;
    }
    return false;
  }
  bool has_finding(const std::string& file, CheckFault fault) const {
    return std::any_of(check_.findings.begin(), check_.findings.end(),
                       [&](const CheckFinding& f) { return f.file == file && f.fault == fault; });
  }

  // Reads a file at its first use and keeps the outcome, a failed read included, so later mends
  // build on earlier ones in the same copy. The answer is nullptr for a file that could not be
  // read. The pointers stay valid while other files are added, because a std::map does not move
  // its elements; plan() depends on this when it holds TOURN.DTA across other calls.
  Image* image(const std::string& name) {
    auto it = images_.find(name);
    if (it == images_.end()) {
      Image img;
      img.read = read_whole(join_path(dir_, name), img.before);
      img.now = img.before;
      it = images_.emplace(name, std::move(img)).first;
    }
    return it->second.read ? &it->second : nullptr;
  }

  // Lines are recorded during planning, before anything is written, so they remain in the list
  // when apply() fails.
  void mended(const std::string& line) { out_.mended.push_back(line); }

  // ---- the record index pairs ----
  // Rebuilds the index of a pair from its data file when the checker found
  // the index or the stamps at fault; answers the pair's stamp afterwards,
  // or none when the pair is left as it was because its data file is damaged.
  std::optional<uint32_t> mend_pair(const IndexLayout& layout, bool players) {
    const std::string data_name = layout.data_name;
    const std::string index_name = layout.index_name;
    // Damage in either file ends the work on the pair, not just damage in the data file.
    if (damaged(data_name) || damaged(index_name)) return std::nullopt;
    Image* data = image(data_name);
    if (data == nullptr || data->now.size() < size_t(kFileHeaderSize)) return std::nullopt;
    FileHeader dh = decode_header(data->now);
    const bool at_fault = has_finding(index_name, CheckFault::kIndex) ||
                          has_finding(data_name, CheckFault::kIndex) ||
                          has_finding(index_name, CheckFault::kStamp);
    // A pair without a fault still answers its stamp, since the stamp of TOURN.DTA is measured
    // against it.
    if (!at_fault) return dh.stamp;

    const int slots = dh.slots;
    const size_t rs = size_t(layout.record_size);
    const size_t es = size_t(layout.entry_size);
    // The offset of the slot after the last one is the length the file must have. Any other length
    // means that the header's slot count and the contents disagree, and the records could not be
    // located by number.
    if (data->now.size() != size_t(slot_offset(slots + 1, layout.record_size))) return std::nullopt;
    auto record = [&](int k) {
      return ConstBytes(data->now).subspan(size_t(slot_offset(k, layout.record_size)), rs);
    };
    std::vector<int> live;
    // By number: 0 for a live record, 1 for a free number not yet placed in the new order, 2 for
    // one already placed.
    std::vector<char> is_free(size_t(slots) + 1, 0);
    for (int k = 1; k <= slots; ++k) {
      const ConstBytes rec = record(k);
      if (get_i16le(rec, 0) == k) {
        live.push_back(k);
      } else if (all_zero(rec)) {
        is_free[size_t(k)] = 1;
      } else {
        return std::nullopt;  // neither a record nor an empty slot
      }
    }
    auto compare = [&](int a, int b) {
      return players ? player_key_compare(decode_player(record(a)), decode_player(record(b)))
                     : postcode_key_compare(decode_postcode(record(a)), decode_postcode(record(b)));
    };
    // The index lists live numbers in ascending key order. Sorting also brings equal keys next to
    // each other, so comparing neighbours is enough to find a key held twice.
    std::stable_sort(live.begin(), live.end(), [&](int a, int b) { return compare(a, b) < 0; });
    for (size_t i = 1; i < live.size(); ++i)
      if (compare(live[i - 1], live[i]) == 0) return std::nullopt;  // two records, one key

    // The free numbers: in the old index's order where it knew them.
    std::vector<int> free_order;
    uint32_t stamp = dh.stamp;
    if (Image* old = image(index_name);
        old != nullptr && old->now.size() >= size_t(kFileHeaderSize)) {
      const FileHeader ih = decode_header(old->now);
      // The old index is consulted only if its header shows the magic, tag and entry size of this
      // layout; otherwise its bytes could not be read as entries, and its stamp would mean
      // nothing.
      const bool ours = ih.magic == layout.index_magic && ih.tag[0] == layout.index_tag[0] &&
                        ih.tag[1] == layout.index_tag[1] && ih.record_size == layout.entry_size;
      if (ours) {
        // The higher stamp wins, so neither file's stamp goes backwards; both headers receive it
        // below.
        stamp = std::max(stamp, ih.stamp);
        const size_t held = (old->now.size() - size_t(kFileHeaderSize)) / es;
        // The count is limited both by the entries the file really holds and by the header's slot
        // count, with a negative count taken as 0, so a short file or a bad header cannot lead the
        // loop past the end.
        const size_t n = std::min(held, size_t(std::max<int>(ih.slots, 0)));
        for (size_t i = 0; i < n; ++i) {
          const uint16_t raw =
              decode_index_entry(ConstBytes(old->now).subspan(size_t(kFileHeaderSize) + i * es, es))
                  .number;
          const int number = raw & ~kFreeNumber;
          // Bit 15 marks a free number: 0x8007 gives 7, while 0x0007 is a live entry and is
          // skipped. A number is taken if its slot is empty now and it was not taken before, so
          // repeated entries do no harm.
          if ((raw & kFreeNumber) != 0 && number >= 1 && number <= slots &&
              is_free[size_t(number)] == 1) {
            free_order.push_back(number);
            is_free[size_t(number)] = 2;
          }
        }
      }
    }
    // Free numbers the old index did not list follow in ascending order. With slots 4, 6 and 9
    // empty and an old order of 9, 4, the result is 9, 4, 6.
    for (int k = 1; k <= slots; ++k)
      if (is_free[size_t(k)] == 1) free_order.push_back(k);

    FileHeader ih = make_header(layout.index_magic, layout.index_tag, layout.entry_size);
    ih.slots = static_cast<int16_t>(slots);
    ih.live = static_cast<int16_t>(live.size());
    ih.stamp = stamp;
    // There is one entry more than there are slots. Live and free numbers together fill exactly
    // the slots, so the last entry keeps its zeros and is the terminator: 5 slots with 4-byte
    // entries take 24 bytes after the header. The zero fill also supplies the second field of free
    // entries.
    std::vector<uint8_t> index(size_t(kFileHeaderSize) + (size_t(slots) + 1) * es, 0);
    encode_header(ih, index);
    size_t at = size_t(kFileHeaderSize);
    for (int k : live) {
      put_u16le(index, at, static_cast<uint16_t>(k));
      if (!players) put_i16le(index, at + 2, decode_postcode(record(k)).postcode);
      at += es;
    }
    for (int k : free_order) {
      put_u16le(index, at, static_cast<uint16_t>(kFreeNumber | k));
      at += es;
    }
    // The entry exists by now, because image() was called for this name above, even if the read
    // failed. Nothing in the pair's images has been changed yet, so leaving at this point keeps
    // both as they were.
    Image& old_index = images_[index_name];
    if (!old_index.read) {
      // Missing, it is made anew; there but unreadable (far too large, say)
      // it has no backup, and stays as it is.
      if (exists(join_path(dir_, index_name))) return std::nullopt;
      old_index.created = true;
    }
    // A rebuilt index that equals the old one is not reported; the fault may have been in the data
    // file's header alone, which is dealt with next.
    if (old_index.created || old_index.now != index) {
      old_index.now = index;
      mended(text_printf("%s: rebuilt from %s: %zu live, %zu free", layout.index_name,
                         layout.data_name, live.size(), free_order.size()));
    }
    if (dh.live != ih.live) {
      mended(text_printf("%s header: live %d -> %d", layout.data_name, dh.live, ih.live));
      dh.live = ih.live;
    }
    if (dh.stamp != stamp) {
      mended(text_printf("%s header: stamp %u -> %u", layout.data_name, dh.stamp, stamp));
      dh.stamp = stamp;
    }
    encode_header(dh, data->now);
    return stamp;
  }

  // ---- TOURN.DTA ----
  // The header of TOURN.DTA holds constants and its stamp, nothing else: a
  // file of the one length whose slots each are empty or hold their own
  // number is a tournament file, and its constants are put back.
  void mend_tourn_header(Image& tourn) {
    for (int t = 1; t <= kTournamentCount; ++t) {
      const ConstBytes slot = slot_of(tourn, t);
      // One slot that is neither empty nor numbered as its position casts doubt on the whole file,
      // and the header is then left alone.
      if (!all_zero(slot) && get_i16le(slot, 0) != t) return;
    }
    FileHeader h = decode_header(tourn.now);
    FileHeader want = make_header(kMagicData, "KV", kTournamentRecordSize);
    // The stamp is carried over unchanged, so the comparison below concerns the constants alone.
    want.stamp = h.stamp;
    if (h == want) return;
    const auto tag = [](const char(&t)[2]) {
      std::string out;
      // Printable characters other than the space are shown as they are, the rest as hex: 'K'
      // followed by a zero byte prints as K\x00. The cast to uint8_t keeps a negative char from
      // printing as a long sign-extended number.
      for (const char c : t)
        out += c > ' ' && c < 127 ? std::string(1, c) : text_printf("\\x%02X", uint8_t(c));
      return out;
    };
    const auto field = [&](const char* what, int from, int to) {
      if (from != to) mended(text_printf("%s header: %s %d -> %d", kTournFileName, what, from, to));
    };
    if (h.magic != want.magic)
      mended(text_printf("%s header: magic 0x%04X -> 0x%04X", kTournFileName, h.magic, want.magic));
    if (h.tag[0] != want.tag[0] || h.tag[1] != want.tag[1])
      mended(std::string(kTournFileName) + " header: kind \"" + tag(h.tag) + "\" -> \"" +
             tag(want.tag) + "\"");
    field("slots", h.slots, want.slots);
    field("record size", h.record_size, want.record_size);
    field("live", h.live, want.live);
    field("tournament", h.tournament, want.tournament);
    encode_header(want, tourn.now);
  }

  // Requires player_stamp_ to be set, which plan() tests before the call. It must come after
  // mend_pair, which may have raised the player files' stamp.
  void mend_tourn_header_stamp(Image& tourn) {
    FileHeader h = decode_header(tourn.now);
    if (h.stamp == *player_stamp_) return;
    mended(text_printf("%s header: stamp %u -> %u, the player files' stamp", kTournFileName,
                       h.stamp, *player_stamp_));
    h.stamp = *player_stamp_;
    encode_header(h, tourn.now);
  }

  // A view into the image and not a copy, so writing through it mends the file. Tournament 1 lies
  // directly behind the header; t must be within 1..kTournamentCount.
  Bytes slot_of(Image& tourn, int t) {
    return Bytes(tourn.now).subspan(kFileHeaderSize + size_t(t - 1) * kTournamentSlotSize,
                                    kTournamentSlotSize);
  }

  // A file's stamp in TOURN.DTA, taken from the file when the file is newer:
  // it was written, and the tournament record after it was not.
  void mend_file_stamp(Image& tourn, int t, int k, const std::string& name) {
    if (!has_finding(name, CheckFault::kStamp) || damaged(name)) return;
    const Image* file = image(name);
    if (file == nullptr || file->now.size() < size_t(kFileHeaderSize)) return;
    const uint32_t stamp = decode_header(file->now).stamp;
    const Bytes slot = slot_of(tourn, t);
    const size_t at = tourn_stamp_offset(k);
    const uint32_t kept = get_u32le(slot, at);
    // Stamps are only raised here. With 40 kept and 42 in the file, 42 is taken over; with 38 in
    // the file nothing changes, because then the file is the older side and its stamp proves
    // nothing about the tournament record.
    if (stamp <= kept) return;
    put_u32le(slot, at, stamp);
    mended(text_printf("%s tournament %d: stamp of %s %u -> %u, the file's own", kTournFileName, t,
                       name.c_str(), kept, stamp));
  }

  void mend_tournament(Image& tourn, int t) {
    const std::string where = text_printf("tournament %d", t);
    if (damaged(kTournFileName, where)) return;
    const Bytes slot = slot_of(tourn, t);
    const auto rec = slot.first<kTournamentRecordSize>();
    TournamentRecord r = decode_tournament(rec);
    if (r.number != t) return;
    const std::vector<uint8_t> old_encoding(rec.begin(), rec.end());

    mend_file_stamp(tourn, t, 0, venue_file_name(t));
    // Slot k of the stamps belongs to event k, and 0 to the venue file. Events outside the set are
    // passed over.
    for (int k = 1; k <= kEventCount; ++k)
      if (set_test(r.event_set, k)) mend_file_stamp(tourn, t, k, event_file_name(t, k));

    const CountedTournament& ct = check_.counted[size_t(t)];
    // What the events hold is known when every event file was counted and
    // none is damaged.
    bool events_known = ct.counted;
    bool matches_known = true;
    long entries = 0;
    long matches = 0;
    long unplayed = 0;
    for (int k = 1; k <= kEventCount; ++k) {
      if (!set_test(r.event_set, k)) continue;
      const CountedEvent& ce = ct.events[size_t(k)];
      const std::string name = event_file_name(t, k);
      if (!ce.counted || damaged(name)) {
        // The totals are given up, but the loop goes on so that the remaining events still get
        // their own counters mended.
        events_known = false;
        continue;
      }
      const std::optional<EventRecord> e = mend_event(name, ce);
      if (!e) {
        events_known = false;
        continue;
      }
      // The sums use the record as mend_event leaves it, so the tournament totals agree with the
      // mended event files. Two events with 12 and 8 entries give 20.
      entries += e->entries;
      matches += e->main_matches + e->fic_matches;
      unplayed += e->main_unplayed + e->fic_unplayed;
      matches_known = matches_known && ce.main_whole && ce.fic_whole;
    }

    auto mend_field = [&](const char* field, auto& value, long want) {
      if (long(value) == want) return;
      mended(text_printf("%s %s: %s %ld -> %ld", kTournFileName, where.c_str(), field, long(value),
                         want));
      value = static_cast<std::remove_reference_t<decltype(value)>>(want);
    };
    mend_field("events", r.events, set_count(r.event_set));
    if (events_known) {
      mend_field("entries", r.entries, entries);
      // Holders are kept by player number, so a player entered in two events counts once; adding
      // up the events' entries would count such a player twice.
      mend_field("players", r.players, long(ct.holders.size()));
      if (matches_known) {
        mend_field("matches", r.matches, matches);
        mend_field("unplayed", r.unplayed, unplayed);
      }
    }
    std::vector<uint8_t> new_encoding(kTournamentRecordSize);
    encode_tournament(r, std::span<uint8_t, kTournamentRecordSize>(new_encoding));
    patch(rec, old_encoding, new_encoding);

    // The venue counters come from the matches of all events, so one event missing or partly
    // counted would make them too low.
    if (events_known && matches_known) mend_venues(t, ct);
    // Stays false after the early returns above, and mend_player_sets then keeps the players' sets
    // for this tournament.
    known_[t] = events_known;
  }

  // Sets an event's counters from its blocks; answers the record as it is
  // then, or none when the file cannot be read as counted.
  std::optional<EventRecord> mend_event(const std::string& name, const CountedEvent& ce) {
    Image* file = image(name);
    if (file == nullptr || file->now.size() < size_t(kEventHeaderBlock)) return std::nullopt;
    const auto rec = Bytes(file->now).subspan<kFileHeaderSize, kEventRecordSize>();
    EventRecord e = decode_event(rec);
    const std::vector<uint8_t> old_encoding(rec.begin(), rec.end());
    auto mend_field = [&](const char* field, uint16_t& value, int want) {
      if (value == want) return;
      mended(text_printf("%s event record: %s %u -> %d", name.c_str(), field, value, want));
      value = static_cast<uint16_t>(want);
    };
    // The entry count needs no whole draw, unlike the match counters, each pair of which is mended
    // only if its own draw was counted whole. An event whose fic_count is 0 keeps its fic counters
    // untouched.
    mend_field("entries", e.entries, ce.entries);
    if (ce.main_whole) {
      mend_field("main_matches", e.main_matches, ce.main_matches);
      mend_field("main_unplayed", e.main_unplayed, ce.main_unplayed);
    }
    if (ce.fic_whole && e.fic_count != 0) {
      mend_field("fic_matches", e.fic_matches, ce.fic_matches);
      mend_field("fic_unplayed", e.fic_unplayed, ce.fic_unplayed);
    }
    std::vector<uint8_t> new_encoding(kEventRecordSize);
    encode_event(e, std::span<uint8_t, kEventRecordSize>(new_encoding));
    patch(rec, old_encoding, new_encoding);
    return e;
  }

  void mend_venues(int t, const CountedTournament& ct) {
    const std::string name = venue_file_name(t);
    if (!ct.venues_counted || damaged(name)) return;
    Image* file = image(name);
    if (file == nullptr || file->now.size() != size_t(kVenueFileSize)) return;
    for (int v = 1; v <= kVenueCount; ++v) {
      const auto rec = Bytes(file->now)
                           .subspan(size_t(slot_offset(v, kVenueRecordSize)))
                           .first<kVenueRecordSize>();
      VenueRecord r = decode_venue(rec);
      // A slot that does not hold its own number is no venue record, and counters are not written
      // into it.
      if (r.number != v) continue;
      const std::vector<uint8_t> old_encoding(rec.begin(), rec.end());
      auto mend_field = [&](const char* field, uint16_t& value, int want) {
        if (value == want) return;
        mended(text_printf("%s venue %d: %s %u -> %d", name.c_str(), v, field, value, want));
        value = static_cast<uint16_t>(want);
      };
      mend_field("matches", r.matches, ct.allocated[size_t(v)]);
      mend_field("remaining", r.remaining, ct.unplayed[size_t(v)]);
      std::vector<uint8_t> new_encoding(kVenueRecordSize);
      encode_venue(r, std::span<uint8_t, kVenueRecordSize>(new_encoding));
      patch(rec, old_encoding, new_encoding);
    }
  }

  // ---- the players' tournament and event sets ----
  void mend_player_sets(Image& tourn) {
    const IndexLayout& layout = player_layout();
    if (!player_stamp_) return;  // the pair is damaged
    Image* data = image(layout.data_name);
    if (data == nullptr) return;
    const FileHeader dh = decode_header(data->now);
    // Checked again because mend_pair may have given up, or found no fault, before it compared the
    // length with the slot count; the loop below relies on every slot being there.
    if (data->now.size() != size_t(slot_offset(dh.slots + 1, kPlayerRecordSize))) return;
    bool empty_slot[kTournamentCount + 1] = {};
    // A damaged slot may be a tournament that lost its number: its players
    // keep their sets.
    for (int t = 1; t <= kTournamentCount; ++t)
      empty_slot[t] =
          decode_tournament(slot_of(tourn, t).first<kTournamentRecordSize>()).number == 0 &&
          !damaged(kTournFileName, text_printf("tournament %d", t));
    for (int n = 1; n <= dh.slots; ++n) {
      const Bytes rec = Bytes(data->now).subspan(size_t(slot_offset(n, kPlayerRecordSize)),
                                                 size_t(kPlayerRecordSize));
      if (get_i16le(rec, 0) != n) continue;
      PlayerRecord p = decode_player(rec);
      std::vector<uint8_t> old_encoding(kPlayerRecordSize);
      // The record is encoded once before the changes and once after them, so a byte the codec
      // does not keep comes out the same both times and patch leaves it alone.
      encode_player(p, old_encoding);
      const std::string where = text_printf("%s player %d", layout.data_name, n);
      for (int t = 1; t <= kTournamentCount; ++t) {
        // The starting value is what the record says, which stays if the tournament is neither an
        // empty slot nor known. An empty slot clears the set. For a known tournament the counted
        // entries decide: a record claiming events 1 and 3 where the player is entered in 3 alone
        // becomes 3, and a player without entries gets the empty set.
        NumberSet want = p.tourn_events[t - 1];
        if (empty_slot[t]) {
          want = NumberSet{};
        } else if (known_[t]) {
          const auto& holders = check_.counted[size_t(t)].holders;
          const auto it = holders.find(n);
          want = it == holders.end() ? NumberSet{} : it->second;
        }
        if (want != p.tourn_events[t - 1]) {
          mended(where + text_printf(": events of tournament %d ", t) +
                 set_words(p.tourn_events[t - 1]) + " -> " + set_words(want));
          p.tourn_events[t - 1] = want;
        }
      }
      // Derived from the event sets after they were mended, so the two fields agree. Events in
      // tournaments 2 and 5 give the set 2, 5.
      NumberSet tourns;
      for (int t = 1; t <= kTournamentCount; ++t)
        if (!set_empty(p.tourn_events[t - 1])) set_add(tourns, t);
      if (tourns != p.tourns) {
        mended(where + ": tournaments " + set_words(p.tourns) + " -> " + set_words(tourns));
        p.tourns = tourns;
      }
      std::vector<uint8_t> new_encoding(kPlayerRecordSize);
      encode_player(p, new_encoding);
      patch(rec, old_encoding, new_encoding);
    }
  }

  // ---- the backup ----
  std::string backup_base() const {
    // The name carries the local time, with the offset asked for that same moment: 14:05:09 ends
    // the name in -140509. Without a clock the plain word is used, and make_backup_folder sees to
    // it that names do not collide.
    Clock* clock = host().clock;
    if (clock == nullptr) return "REPAIR";
    const int64_t wall = clock->wall_seconds();
    const int64_t local = wall + clock->utc_offset(wall);
    const auto secs = std::chrono::sys_seconds{std::chrono::seconds{local}};
    const auto days = std::chrono::floor<std::chrono::days>(secs);
    const std::chrono::year_month_day ymd{days};
    const std::chrono::hh_mm_ss hms{secs - days};
    return text_printf("REPAIR-%04d%02u%02u-%02ld%02ld%02ld", int(ymd.year()),
                       unsigned(ymd.month()), unsigned(ymd.day()), long(hms.hours().count()),
                       long(hms.minutes().count()), long(hms.seconds().count()));
  }

  // A new folder: one that exists already (an older backup) is never used.
  bool make_backup_folder() {
    FileSystem& fs = files();
    const std::string base = backup_base();
    // Tries the base name, then -2, -3 and so on up to -999. Only an existing name leads to the
    // next try; any other error would most likely repeat, so it ends the repair with a message.
    for (int n = 1; n < 1000; ++n) {
      const std::string name = n == 1 ? base : base + text_printf("-%d", n);
      if (fs.make_dir(join_path(dir_, name))) {
        out_.backup = name;
        return true;
      }
      if (fs.last_error() != dos::kFileExists) {
        out_.failure = "cannot make the backup folder " + name + ": " +
                       dos_error_text(fs.last_error()) + "; nothing was changed";
        return false;
      }
    }
    out_.failure = "no free name for a backup folder " + base + "; nothing was changed";
    return false;
  }

  std::string dir_;
  const CheckResult& check_;
  RepairResult& out_;
  std::set<std::string> damaged_;  // "FILE|where" of every kDamage finding
  std::map<std::string, Image> images_;
  std::optional<uint32_t> player_stamp_;   // none when the player pair is damaged
  bool known_[kTournamentCount + 1] = {};  // the tournament's entries and draws are known
};

}  // namespace

// Answers with ran true only when the mends were written, or none were needed; otherwise failure
// says why. An empty dir stands for the current folder.
RepairResult repair_data_folder(const std::string& dir) {
  const std::string folder = dir.empty() ? "." : dir;
  RepairResult r;
  // One writer at a time: not while a kv works on the folder.
  const FolderLock lock = lock_folder(folder);
  if (lock.result == LockResult::kBusy) {
    r.failure = "the data folder is in use by another kv";
    if (lock.holder > 0) r.failure += " (process " + std::to_string(lock.holder) + ")";
    return r;
  }
  if (lock.result != LockResult::kLocked) {
    r.failure = lock.name + ": " + lock.reason;
    return r;
  }
  // Releases the folder on every return from here on. It is declared after the lock was obtained,
  // so a lock held by another process is not released by the returns above.
  struct Unlock {
    ~Unlock() { unlock_folder(); }
  } unlock;
  // A change that did not finish is put back first, as kv does at start.
  FileFault fault;
  // This must come before the check, which would otherwise judge files that are partly old and
  // partly new and plan mends from them.
  switch (play_back_journal(folder, fault)) {
    case Playback::kNone:
      break;
    case Playback::kRestored:
      r.mended.push_back(std::string(kJournalName) + ": a change that did not finish was put back");
      break;
    case Playback::kDiscarded:
      r.mended.push_back(std::string(kJournalName) +
                         ": a change cut short before it touched any file was dropped");
      break;
    case Playback::kFailed:
      r.failure = std::string("cannot put back the change in ") + kJournalName + ": ";
      if (fault.name != kJournalName) r.failure += fault.name + ": ";
      r.failure += fault.reason.empty() ? std::string(dos_error_text(fault.code)) : fault.reason;
      return r;
  }
  const CheckResult before = check_data_folder(folder);
  if (!before.ran) {
    r.failure = before.failure;
    return r;
  }
  Repairer repairer(folder, before, r);
  repairer.plan();
  if (!repairer.apply()) return r;
  (void)journal_put_away(folder);
  r.ran = true;
  // The folder is checked again from the disk, so the remaining findings describe the files as
  // written and not as planned.
  r.after = check_data_folder(folder);
  return r;
}

// Prints the result and answers the exit status: 2 when the repair could not be done, otherwise
// the status of the check made afterwards, so findings that could not be mended still show in it.
int kvrepair_main(const std::string& dir, std::ostream& out, std::ostream& err) {
  const std::string folder = dir.empty() ? "." : dir;
  const RepairResult r = repair_data_folder(folder);
  if (!r.ran) {
    for (const std::string& line : r.mended) out << "not done: " << line << "\n";
    err << "kvcheck: cannot repair " << folder << ": " << r.failure << "\n";
    return 2;
  }
  if (!r.backup.empty()) {
    out << "backup: " << join_path(folder, r.backup) << " holds the " << r.backed_up.size()
        << (r.backed_up.size() == 1 ? " file" : " files") << " as they were\n";
  }
  for (const std::string& line : r.mended) out << "mended: " << line << "\n";
  for (const CheckFinding& f : r.after.findings)
    out << "not mended: " << check_finding_line(f) << "\n";
  out << check_summary_line(r.after, folder) << "\n";
  return check_exit_status(r.after);
}

}  // namespace kv
