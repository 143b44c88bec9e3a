/*
 * Reads the data files of one folder and records what disagrees, without writing to them. A
 * Checker first judges the player and postcode pairs and remembers which player numbers are live,
 * then walks the slots of TOURN.DTA and from them the venue and event files, and last compares the
 * players' event sets with the entries and draws. That order matters, since the later steps use
 * what the earlier ones gathered. Findings collect in one CheckResult, which the functions at the
 * end turn into lines, a verdict and an exit status.
 */
#include "data/check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <span>
#include <string_view>
#include <tuple>

#include "data/bytes.h"
#include "data/clashes.h"
#include "data/draw.h"
#include "data/draw_node.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/file_header.h"
#include "data/group_record.h"
#include "data/group_schedule.h"
#include "data/match_result.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/record_index.h"
#include "data/section_list.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace kv {

// Adds each comparison as 0 or 1, so five findings of which two are problems give 2. Nothing is
// cached: the list is walked on each call, and findings added later are counted too.
int CheckResult::problems() const {
  int n = 0;
  for (const CheckFinding& f : findings) n += f.severity == CheckSeverity::kProblem;
  return n;
}

// Counts by subtraction, so whatever is not a problem is a warning, and the two counts add up to
// the length of the list.
int CheckResult::warnings() const {
  return static_cast<int>(findings.size()) - problems();
}

namespace {

// A file larger than the largest data file is refused rather than loaded.
constexpr int64_t kLargestFile = kLargestDataFile;

// kMissing is kept apart from kFailed because a folder without data files is told from one whose
// files cannot be opened, and because a finding names the DOS error just for kFailed. kTooLarge
// comes without an error code, as no call failed.
enum class Load { kOk, kMissing, kFailed, kTooLarge };

// A whole file as read: a read-only view of it where the file system
// offers one (no copy, no page of its own), else its bytes read in.
class FileImage {
 public:
  Load load = Load::kMissing;
  int error = 0;  // DOS error code of a failed open or read

  FileImage() = default;
  // Starts as an empty image through the members' initialisers and then uses the assignment, whose
  // release() therefore finds nothing to unmap.
  FileImage(FileImage&& o) noexcept { *this = std::move(o); }
  FileImage& operator=(FileImage&& o) noexcept {
    // Without this test a self-move would release the view and then copy its own cleared pointers.
    if (this == &o) return *this;
    release();
    load = o.load;
    error = o.error;
    owned_ = std::move(o.owned_);
    view_ = o.view_;
    size_ = o.size_;
    mapper_ = o.mapper_;
    // The source gives up its view and mapper here; otherwise its destructor would unmap memory
    // that this image now shows. One image holds a given mapping at a time.
    o.view_ = nullptr;
    o.mapper_ = nullptr;
    o.size_ = 0;
    return *this;
  }
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;
  ~FileImage() { release(); }

  ConstBytes bytes() const {
    // A mapped view comes first; without one the owned bytes are shown, which are empty for a file
    // of no length and after a failed read. The span is borrowed and ends with the image.
    return view_ != nullptr ? ConstBytes(view_, size_) : ConstBytes(owned_);
  }
  int64_t length() const { return static_cast<int64_t>(bytes().size()); }

  // Takes the file's bytes from the open handle h of fs: mapped in place
  // when may_map, else read.
  bool take(FileSystem& fs, FileHandle h, int64_t length, bool may_map) {
    // An empty file is a success with nothing to hold; header_sound then reports it as shorter
    // than its header.
    if (length == 0) return true;
    // When no view is given, the same bytes are read into owned_ below, so mapping is a saving and
    // not a condition.
    if (const uint8_t* v = may_map ? fs.map_view(h, length) : nullptr) {
      view_ = v;
      size_ = static_cast<size_t>(length);
      mapper_ = &fs;
      return true;
    }
    owned_.resize(static_cast<size_t>(length));
    // Fewer bytes than the length count as a failure, and the buffer is emptied so that bytes()
    // cannot show a half-read file as data.
    if (fs.read(h, owned_.data(), owned_.size()) == length) return true;
    owned_.clear();
    return false;
  }

 private:
  void release() {
    // mapper_ is set just when a view was mapped, so an image that owns its bytes skips the call.
    // Clearing it afterwards makes a second release do nothing.
    if (mapper_ != nullptr) mapper_->unmap_view(view_, static_cast<int64_t>(size_));
    mapper_ = nullptr;
    view_ = nullptr;
  }
  std::vector<uint8_t> owned_;
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
  FileSystem* mapper_ = nullptr;
};

// The player and postcode pairs are only ever written over or grown, never
// cut short, so a check beside a working kv may map their indexes; an
// event file a draw is saved into can shrink under a mapping (and a read of
// it would then fault), so it is read.
bool never_shrinks(std::string_view path) {
  // Compares the end of the path, so the folder in front does not matter: "data/PLAYER.NDX"
  // matches, while "data/PLAYER.DTA" does not and is read.
  for (const std::string_view name : {"PLAYER.NDX", "POSTCODE.NDX"})
    if (path.size() >= name.size() && path.substr(path.size() - name.size()) == name) return true;
  return false;
}

// Reads a whole file, opened read-only.
FileImage read_file(const std::string& path) {
  FileImage img;
  FileSystem& fs = files();
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) {
    img.error = fs.last_error();
    // A missing folder on the way counts as a missing file, since a tournament's files live in a
    // folder of their own. Another error means that the file may be there but cannot be judged.
    img.load = img.error == dos::kFileNotFound || img.error == dos::kPathNotFound ? Load::kMissing
                                                                                  : Load::kFailed;
    return img;
  }
  const int64_t length = fs.length(h);
  if (length < 0) {
    img.load = Load::kFailed;
    img.error = fs.last_error();
  } else if (length > kLargestFile) {
    img.load = Load::kTooLarge;
  } else if (img.take(fs, h, length, never_shrinks(path))) {
    img.load = Load::kOk;
  } else {
    img.load = Load::kFailed;
    // Fetched before the close below, so that it is still the error of the failed read.
    img.error = fs.last_error();
  }
  // The handle is closed while the image may still show a mapped view, so the view has to outlast
  // its handle; it ends when the image releases it.
  fs.close(h);
  return img;
}

// A data file read front to back in blocks of whole records, so that a pass
// over it holds one block however large the file is; a record on its own is
// read again only for a finding. Opened read-only, closed with the object.
class FileBlocks {
 public:
  Load load = Load::kMissing;
  int error = 0;  // DOS error code of a failed open or read

  FileBlocks() = default;
  FileBlocks(const FileBlocks&) = delete;
  FileBlocks& operator=(const FileBlocks&) = delete;
  ~FileBlocks() {
    // h_ is set by open() alone, so an object that was not opened, or whose open failed, closes
    // nothing.
    if (h_ != kNoFile) fs_->close(h_);
  }

  // Opens the file and reads its header's bytes (fewer in a shorter file).
  void open(const std::string& path) {
    fs_ = &files();
    h_ = fs_->open_read(path);
    if (h_ == kNoFile) {
      error = fs_->last_error();
      load = error == dos::kFileNotFound || error == dos::kPathNotFound ? Load::kMissing
                                                                        : Load::kFailed;
      return;
    }
    length_ = fs_->length(h_);
    if (length_ < 0) return failed();
    if (length_ > kLargestFile) {
      load = Load::kTooLarge;
      return;
    }
    head_size_ = static_cast<size_t>(std::min<int64_t>(length_, kFileHeaderSize));
    // Asks for no more bytes than the file has. A file cut short inside its header therefore still
    // loads, with a shorter head, and header_sound reports its length instead of a read error
    // appearing here.
    if (head_size_ > 0 && fs_->read(h_, head_, head_size_) != static_cast<int64_t>(head_size_))
      return failed();
    load = Load::kOk;
  }

  int64_t length() const { return length_; }
  ConstBytes head() const { return ConstBytes(head_, head_size_); }

  // Calls visit(number, bytes) for the records in slots 1 to slots, in
  // file order, one block at a time. False when a read failed (error says
  // why); the records before it were visited.
  template <typename Visit>
  bool each_record(int record_size, int slots, Visit visit) {
    // The slots asked for must lie inside the file, which the header's length test settles for the
    // caller; a short read is treated as an error. The bytes given to visit belong to the block
    // buffer and are overwritten by the next block, so visit has to copy what it keeps.
    const int per_block = check_block_records(record_size);
    const size_t size = static_cast<size_t>(record_size);
    // Room for one block, or for the records there are when they are fewer; the inner max keeps
    // the buffer from being empty when slots is 0.
    std::vector<uint8_t> block(static_cast<size_t>(std::min(per_block, std::max(slots, 1))) * size);
    // One seek is enough, because the reads that follow run on from slot to slot. visit must
    // therefore not call read_record, which moves the position.
    if (slots > 0 && !fs_->seek(h_, slot_offset(1, record_size))) return failed(), false;
    for (int first = 1; first <= slots; first += per_block) {
      // The last block takes the rest: with 100 records a block and 250 slots the counts are 100,
      // 100 and 50.
      const int count = std::min(per_block, slots - first + 1);
      const size_t want = static_cast<size_t>(count) * size;
      if (fs_->read(h_, block.data(), want) != static_cast<int64_t>(want)) return failed(), false;
      for (int i = 0; i < count; ++i)
        visit(first + i, ConstBytes(block.data() + static_cast<size_t>(i) * size, size));
    }
    return true;
  }

  // Reads the record in slot number into out (its size).
  bool read_record(int number, Bytes out) {
    // After a failure the object stays failed and later calls give up at once, so the first error
    // is the one reported. The size of out serves as the record size for the offset, so out must
    // be exactly one record long.
    if (load != Load::kOk) return false;
    if (fs_->seek(h_, slot_offset(number, static_cast<int>(out.size()))) &&
        fs_->read(h_, out.data(), out.size()) == static_cast<int64_t>(out.size()))
      return true;
    failed();
    return false;
  }

 private:
  // Takes the error at once, before another call on the file system can replace it.
  void failed() {
    load = Load::kFailed;
    error = fs_->last_error();
  }
  FileSystem* fs_ = nullptr;
  FileHandle h_ = kNoFile;
  int64_t length_ = 0;
  uint8_t head_[kFileHeaderSize] = {};
  size_t head_size_ = 0;
};

bool all_zero(ConstBytes b) {
  for (uint8_t c : b)
    if (c != 0) return false;
  return true;
}

// Bytes outside printable ASCII are written as hex, so a damaged tag cannot put control characters
// into a finding: the bytes 'P' and 1 give P\x01. The two bytes need not end with a NUL, which is
// why the loop counts instead of looking for an end.
std::string tag_text(const char tag[2]) {
  std::string s;
  for (int i = 0; i < 2; ++i) {
    const auto c = static_cast<unsigned char>(tag[i]);
    s += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : text_printf("\\x%02X", c);
  }
  return s;
}

// A power of two has a single bit set, and subtracting 1 clears it and sets the bits below: 64 &
// 63 is 0, but 96 & 95 is 64. Zero and negative sizes from a damaged record are refused first,
// since 0 & -1 would give 0 as well.
bool is_power_of_two(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// Takes the packed value apart and packs the parts again; a value that does not come back the same
// is not a date. The callers let 0, the missing date, pass before they ask.
bool valid_date(PackedDate d) {
  return make_date(date_year(d), date_month(d), date_day(d)) == d;
}

bool valid_state(std::string_view s) {
  return is_state_code(s);
}

// An empty rank is allowed. Otherwise it is I1, I2 or N with 1 to 20: "N7" and "N20" pass, "N21"
// fails the range and "N07" fails on its leading zero. The length limit keeps the number to two
// digits.
bool valid_rank(std::string_view r) {
  if (r.empty()) return true;
  if (r == "I1" || r == "I2") return true;
  if (r.size() < 2 || r.size() > 3 || r[0] != 'N') return false;
  int n = 0;
  for (char c : r.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return r[1] != '0' && n >= 1 && n <= 20;
}

std::string venue_name(int t) {
  return tourn_dir_name(t) + "/VENUE.DTA";
}
// The number has two digits, so event 7 is E07.DTA in its tournament's folder. The name is
// relative to the data folder; findings show it in this form, and path() puts the folder in front
// for opening.
std::string event_name(int t, int k) {
  return tourn_dir_name(t) + text_printf("/E%02d.DTA", k);
}

// What one record index pair looks like, and how its records are judged.
enum class PairKind { kPlayers, kPostcodes };

// Holds the facts that differ between the two pairs, so that one check_pair serves both. An index
// entry takes 2 bytes for players, just the number, and 4 for postcodes, where the postcode is
// carried beside the number.
struct PairLayout {
  PairKind kind;
  const char* data_name;
  uint16_t data_magic;
  const char* data_tag;
  int record_size;
  const char* index_name;
  uint16_t index_magic;
  const char* index_tag;
  int entry_size;
  int capacity;
};

constexpr PairLayout kPlayerPair = {
    PairKind::kPlayers, "PLAYER.DTA", kMagicData, "PD", kPlayerRecordSize,
    "PLAYER.NDX",       kMagicIndex,  "PN",       2,    kPlayerCapacity};
// Both files of this pair carry kMagicIndex, so the tags CD and CN tell the data from the index
// here; for players the magic differs as well.
constexpr PairLayout kPostcodePair = {
    PairKind::kPostcodes, "POSTCODE.DTA", kMagicIndex, "CD", kPostcodeRecordSize,
    "POSTCODE.NDX",       kMagicIndex,    "CN",        4,    kPostcodeCapacity};

// A pair as read: the headers, the data file and which numbers are live
// records that hold their own number.
struct Pair {
  bool data_ok = false;  // data file read and its header sound
  // Set back to false when a later read of the data file fails. While it is false, player numbers
  // in event files are not tested for being live, because is_live could not answer for them.
  bool usable = false;   // both sound: the entries and records were judged
  FileHeader data_header;
  int slots = 0;
  FileBlocks data;
  std::vector<char> live;  // by number: a live record that holds its number
  // By player number: bit t-1 set when the event set of tournament t is not
  // empty (the player pair only).
  std::vector<uint16_t> entered;
  // The event sets of the players entered in a tournament whose event files
  // the check reads: kTournamentCount sets each, from sets_at[number] on
  // (-1: none kept).
  std::vector<int32_t> sets_at;
  // One flat list: with 16 tournaments the third player kept has sets_at 32, and its set for
  // tournament 5 is sets[36].
  std::vector<uint64_t> sets;
  // The key of every slot, by number, as the player pair's key cache holds
  // them (the player pair only).
  std::vector<PlayerKeySlot> keys;
  int live_count = 0;

  bool is_live(int number) const {
    // The number may come straight from a damaged file, so the bounds are tested first. live has
    // no elements until check_entries has sized it, and until then no number is live.
    return number > 0 && number < static_cast<int>(live.size()) && live[size_t(number)] != 0;
  }
  // The bits of a live player's event set for tournament t.
  uint64_t event_bits(int number, int t) const {
    // A clear bit answers 0 without a look-up. The sets themselves are stored just for players
    // entered in a tournament of kept_sets(); for others the answer is 0 as well. The number must
    // lie within the slots and t within 1 to kTournamentCount.
    if ((entered[size_t(number)] & (1u << (t - 1))) == 0) return 0;
    const int32_t at = sets_at[size_t(number)];
    return at < 0 ? 0 : sets[size_t(at) + size_t(t - 1)];
  }
};

// The venues of one tournament as its venue file holds them.
struct Venues {
  // False until the venue file was read with a sound header. While it is false, allocations are
  // counted without asking whether the venue exists.
  bool known = false;
  // Indexed by venue number, with element 0 unused.
  bool used[kVenueCount + 1] = {};
  VenueRecord records[kVenueCount + 1];
};

// Matches counted from the draws, per venue.
struct VenueCounts {
  int allocated[kVenueCount + 1] = {};
  int unplayed[kVenueCount + 1] = {};
};

// What a tournament's event files add up to.
struct EventTotals {
  // Matches given a day and time, for the clashes of the schedule, with
  // the file and the record each was read from.
  std::vector<Booking> bookings;
  // Runs parallel to bookings: a clash names its bookings by index, and the same index finds the
  // file and the record here.
  std::vector<std::pair<std::string, std::string>> booked_at;
  bool complete = true;  // every event file was read and its blocks judged
  long entries = 0;
  long matches = 0;
  long unplayed = 0;
  std::map<int, NumberSet> holders;  // player -> events whose entries or draw hold them
  VenueCounts venues;
};

// Which files a check judges.
enum class CheckScope { kAll, kPermanent, kTournament };

// One object makes one check: run() fills members that later steps read, and nothing resets them
// for a second run. players_ must be filled before the event files are read, and holders_ and
// known_ before the last pass over the players. The result belongs to the caller and has to
// outlive the object.
class Checker {
 public:
  Checker(const std::string& dir, CheckResult& out, CheckScope scope = CheckScope::kAll,
          int tournament = 0, std::vector<PlayerKeySlot>* keys = nullptr)
      : dir_(dir.empty() ? "." : dir),
        out_(out),
        scope_(scope),
        only_(tournament),
        keys_out_(keys) {}

  void run() {
    // A folder that cannot be opened leaves ran false with the DOS error as the reason, which
    // later becomes exit status 2.
    if (!folder_exists()) return;
    FileImage tourn = read_file(path(kTournFileName));
    // TOURN.DTA counts as present even when it cannot be read, since that is a finding and not an
    // empty folder. One of the five files is enough to go on; a full check then reports the absent
    // ones as missing.
    const bool any = tourn.load != Load::kMissing || exists(kPlayerPair.data_name) ||
                     exists(kPlayerPair.index_name) || exists(kPostcodePair.data_name) ||
                     exists(kPostcodePair.index_name);
    if (!any) {
      out_.failure = "no data files in " + dir_;
      return;
    }
    out_.ran = true;
    // A tournament's check reads the permanent files for what its own files
    // refer to, but judged them at start already.
    muted_ = scope_ == CheckScope::kTournament;
    // Marks where the player pair's findings begin. keep_player_keys judges the findings from here
    // to the end of the list, so it has to run before another check adds to them.
    const size_t before = out_.findings.size();
    check_pair(kPlayerPair, players_);
    keep_player_keys(before);
    if (scope_ != CheckScope::kTournament) check_pair(kPostcodePair, postcodes_);
    check_tourn_file(tourn);
    muted_ = false;
    // Comes last, since it compares the players with holders_ and known_, which the tournaments'
    // checks fill. Findings are recorded again by now, as this comparison is part of a
    // tournament's check, too.
    check_players_against_events();
  }

 private:
  // ---- findings ----
  void problem(const std::string& file, const std::string& where, const std::string& text,
               CheckFault fault = CheckFault::kDamage) {
    // Findings of both kinds pass through these two functions, so muted_ silences a step without
    // changing what it gathers for later ones.
    if (!muted_) out_.findings.push_back({CheckSeverity::kProblem, file, where, text, fault});
  }
  void warning(const std::string& file, const std::string& where, const std::string& text,
               CheckFault fault) {
    if (!muted_) out_.findings.push_back({CheckSeverity::kWarning, file, where, text, fault});
  }

  std::string path(const std::string& name) const { return join_path(dir_, name); }

  // Opens the folder itself as if it were a file, so the file system's open_read has to accept a
  // folder.
  bool folder_exists() {
    FileSystem& fs = files();
    const FileHandle h = fs.open_read(dir_);
    if (h == kNoFile) {
      out_.failure = dos_error_text(fs.last_error());
      return false;
    }
    fs.close(h);
    return true;
  }

  bool exists(const std::string& name) {
    FileSystem& fs = files();
    const FileHandle h = fs.open_read(path(name));
    // False for whatever reason the open failed. check_no_files_of asks last_error() afterwards to
    // tell a missing folder from another error, so no other file call may follow a failed open
    // here.
    if (h == kNoFile) return false;
    fs.close(h);
    return true;
  }

  // Reports a file that is missing or cannot be read; true when it was read.
  bool loaded(const std::string& name, const FileImage& img,
              CheckFault fault = CheckFault::kUnreadable) {
    return loaded(name, img.load, img.error, fault);
  }
  bool loaded(const std::string& name, Load load, int error,
              CheckFault fault = CheckFault::kUnreadable) {
    // True just for kOk, so callers can stop at once and an unreadable file gives a single
    // finding. fault lets an index be reported as kIndex whatever kept it from being read.
    switch (load) {
      case Load::kOk:
        return true;
      case Load::kMissing:
        problem(name, "", "missing", fault);
        return false;
      case Load::kTooLarge:
        // Read, it would not fit in memory; as a file one byte too long it
        // is damage (an index is rebuilt from its records).
        problem(name, "", "far too large for a data file",
                fault == CheckFault::kUnreadable ? CheckFault::kDamage : fault);
        return false;
      case Load::kFailed:
        problem(name, "", std::string("cannot be read: ") + dos_error_text(error), fault);
        return false;
    }
    return false;
  }

  // Checks a header against what the file must hold, in a fixed order; one
  // finding for the first check that fails. True when the header is sound.
  bool header_sound(const std::string& name, const FileImage& img, const HeaderExpect& expect,
                    FileHeader& out, CheckFault fault = CheckFault::kDamage) {
    return header_sound(name, img.length(), img.bytes(), expect, out, fault);
  }
  // head: the file's first bytes, a header's worth when the file has one.
  bool header_sound(const std::string& name, int64_t length, ConstBytes head,
                    const HeaderExpect& expect, FileHeader& out,
                    CheckFault fault = CheckFault::kDamage) {
    // Tested before decode_header, which needs the bytes of a whole header.
    if (length < kFileHeaderSize) {
      problem(name, "header",
              text_printf("file of %lld bytes is shorter than its header",
                          static_cast<long long>(length)),
              fault);
      return false;
    }
    const CheckFault kind = fault;
    // out is filled even when the header then turns out unsound, so callers may rely on it just
    // after a true result.
    out = decode_header(head);
    const FileHeader& h = out;
    const HeaderFault hfault = check_header(h, expect, length);
    std::string detail;
    switch (hfault) {
      case HeaderFault::kNone:
        return true;
      // There are no numbers to add, as the length test at the top has already dealt with a file
      // shorter than its header.
      case HeaderFault::kShort:
        break;
      case HeaderFault::kMagic:
        detail = text_printf(" 0x%04X (0x%04X expected)", h.magic, expect.magic);
        break;
      case HeaderFault::kTag:
        detail = " \"" + tag_text(h.tag) + "\" (\"" + expect.tag + "\" expected)";
        break;
      case HeaderFault::kRecordSize:
        detail = text_printf(" %d (%d expected)", h.record_size, expect.record_size);
        break;
      case HeaderFault::kSlots:
        // A fixed_slots of 0 or more asks for exactly that count; otherwise max_slots gives the
        // upper end of a range.
        detail = expect.fixed_slots >= 0
                     ? text_printf(" %d (%d expected)", h.slots, expect.fixed_slots)
                     : text_printf(" %d (0 to %d allowed)", h.slots, expect.max_slots);
        break;
      case HeaderFault::kLive:
        detail = expect.live_counted ? text_printf(" %d with %d slots", h.live, h.slots)
                                     : text_printf(" %d (0 expected)", h.live);
        break;
      case HeaderFault::kTournament:
        detail = text_printf(" %d (%d expected)", h.tournament, expect.tournament);
        break;
      case HeaderFault::kLength: {
        // Files whose slot count does not describe the body give body_bytes. For the rest the body
        // is slots times record size, so 10 slots of 64 bytes count 640 bytes after the header.
        const int64_t body =
            expect.body_bytes >= 0 ? expect.body_bytes : int64_t{h.slots} * int64_t{h.record_size};
        detail = text_printf(": %lld bytes, the header counts %lld", static_cast<long long>(length),
                             static_cast<long long>(kFileHeaderSize + body));
        break;
      }
    }
    problem(name, "header", header_fault_text(hfault) + detail, kind);
    return false;
  }

  // A file that must be exactly `want` bytes long (its header said it may
  // not be shorter).
  void exact_length(const std::string& name, const FileImage& img, int64_t want) {
    exact_length(name, img.length(), want);
  }
  void exact_length(const std::string& name, int64_t length, int64_t want) {
    // In practice this finds a file longer than its header accounts for. The check goes on, since
    // what the header counts can still be read.
    if (length != want) {
      problem(name, "header",
              text_printf("file of %lld bytes, %lld expected", static_cast<long long>(length),
                          static_cast<long long>(want)));
    }
  }

  // ---- record index pairs ----
  void check_pair(const PairLayout& expect, Pair& pair) {
    // The data file is opened for reading in blocks, while the index is loaded whole, because its
    // entries are gone through by position and then matched with records in another order.
    FileBlocks& data = pair.data;
    data.open(path(expect.data_name));
    const FileImage index = read_file(path(expect.index_name));
    FileHeader dh;
    FileHeader ih;
    HeaderExpect ds{.magic = expect.data_magic,
                    .tag = expect.data_tag,
                    .record_size = static_cast<int16_t>(expect.record_size),
                    .max_slots = expect.capacity,
                    .live_counted = true,
                    .tournament = 0};
    // The index header repeats the counts of the data header, so it is judged by the same limits,
    // with its own magic, tag and entry size.
    HeaderExpect is = ds;
    is.magic = expect.index_magic;
    is.tag = expect.index_tag;
    is.record_size = static_cast<int16_t>(expect.entry_size);
    // The && keeps a missing file from being reported again for its header. Both files are judged
    // before either result is acted on, so one run names the faults of both.
    const bool data_ok = loaded(expect.data_name, data.load, data.error) &&
                         header_sound(expect.data_name, data.length(), data.head(), ds, dh);
    const bool index_ok = loaded(expect.index_name, index, CheckFault::kIndex) &&
                          header_sound(expect.index_name, index, is, ih, CheckFault::kIndex);
    if (data_ok) {
      // The offset of the slot after the last one equals the length of a file holding exactly
      // dh.slots records.
      exact_length(expect.data_name, data.length(), slot_offset(dh.slots + 1, expect.record_size));
      // Set without regard to the index, because the stamp of TOURN.DTA is later compared with
      // this header alone.
      pair.data_ok = true;
      pair.data_header = dh;
    }
    if (index_ok) {
      // The entries, and the terminator once a write has reached the end.
      const int64_t bare = slot_offset(ih.slots + 1, expect.entry_size);
      // Two lengths are accepted: 10 player entries of 2 bytes take 20 bytes after the header, or
      // 22 with the terminator.
      if (index.length() != bare && index.length() != bare + expect.entry_size) {
        problem(
            expect.index_name, "header",
            text_printf("file of %lld bytes holds neither %d entries nor %d with the terminator",
                        static_cast<long long>(index.length()), ih.slots, ih.slots + 1),
            CheckFault::kIndex);
      } else if (index.length() == bare + expect.entry_size &&
                 !all_zero(index.bytes().subspan(size_t(bare)))) {
        problem(expect.index_name, text_printf("entry %d", ih.slots), "the terminator is not zero",
                CheckFault::kIndex);
      }
    }
    if (!data_ok || !index_ok) return;
    // Both headers count the same records, so a difference means that the index does not describe
    // the data as it stands. The entries are still judged when the data file has enough slots for
    // them.
    if (dh.slots != ih.slots || dh.live != ih.live) {
      problem(expect.index_name, "header",
              text_printf("counts %d slots and %d live, %s counts %d and %d", ih.slots, ih.live,
                          expect.data_name, dh.slots, dh.live),
              CheckFault::kIndex);
    }
    if (dh.stamp != ih.stamp) {
      const std::string text =
          text_printf("stamp %u differs from %s (%u)", ih.stamp, expect.data_name, dh.stamp);
      // The program refuses a player pair whose stamps differ, but only
      // warns about a postcode pair.
      if (expect.kind == PairKind::kPostcodes) {
        warning(expect.index_name, "header", text, CheckFault::kStamp);
      } else {
        problem(expect.index_name, "header", text, CheckFault::kStamp);
      }
    }
    // When the data file has more slots than the index, the check goes on, limited to the slots
    // the index counts.
    if (dh.slots < ih.slots) return;  // reported: the data file lacks slots the index counts
    pair.usable = true;
    check_entries(expect, pair, index, ih);
  }

  void check_entries(const PairLayout& expect, Pair& pair, const FileImage& index,
                     const FileHeader& ih) {
    // Works in three passes: the index alone (each number once, live entries first, free ones
    // after), then the data file in file order to note facts and keys by number, then the live and
    // free entries again to compare them with those facts. The middle pass spares a seek for each
    // entry, since the index names records in key order and not in file order.
    const int slots = ih.slots;
    const int live = ih.live;
    const size_t es = static_cast<size_t>(expect.entry_size);
    const char* noun = expect.kind == PairKind::kPlayers ? "player" : "postcode";
    pair.slots = slots;
    // One element more than there are slots, so that a record's number is its index; element 0
    // stays unused.
    pair.live.assign(size_t(slots) + 1, 0);
    if (expect.kind == PairKind::kPlayers) pair.entered.assign(size_t(slots) + 1, 0);

    struct Entry {
      int position;
      int number;
      int extra;
    };
    std::vector<Entry> live_entries;
    std::vector<Entry> free_entries;
    // live comes from the file's header, so it is held between 0 and slots before it sizes a
    // vector.
    live_entries.reserve(size_t(std::clamp(live, 0, slots)));
    free_entries.reserve(size_t(slots - std::clamp(live, 0, slots)));
    // By number: how the index holds it.
    enum : char { kUnseen = 0, kLiveEntry = 1, kFreeEntry = 2 };
    std::vector<char> seen(size_t(slots) + 1, kUnseen);
    for (int i = 0; i < slots; ++i) {
      const ConstBytes e = index.bytes().subspan(kFileHeaderSize + size_t(i) * es, es);
      const IndexEntry entry = decode_index_entry(e);
      const uint16_t raw = entry.number;
      const int extra = entry.extra;
      // A flag in the stored value marks a free entry; the record number is what remains without
      // it.
      const bool is_free = (raw & kFreeNumber) != 0;
      const int number = raw & ~kFreeNumber;
      // The location is formatted only for a finding.
      const auto where = [i] { return text_printf("entry %d", i); };
      // The position decides what an entry must be: with 5 slots and 3 live, entries 0 to 2 must
      // be unmarked and entries 3 and 4 marked. A misplaced entry is left out of both lists, so
      // its number can turn up below as neither live nor free.
      if (i < live && is_free) {
        problem(expect.index_name, where(), text_printf("live entry holds free number %d", number),
                CheckFault::kIndex);
        continue;
      }
      if (i >= live && !is_free) {
        problem(expect.index_name, where(),
                text_printf("entry after the live ones holds %d without the free mark", raw),
                CheckFault::kIndex);
        continue;
      }
      if (number < 1 || number > slots) {
        problem(expect.index_name, where(), text_printf("number %d outside 1 to %d", number, slots),
                CheckFault::kIndex);
        continue;
      }
      // The first entry to name a number keeps it. The later passes therefore meet a number at
      // most once, and what is noted by number stays unambiguous.
      if (seen[size_t(number)] != kUnseen) {
        problem(expect.index_name, where(), text_printf("number %d appears twice", number),
                CheckFault::kIndex);
        continue;
      }
      seen[size_t(number)] = i < live ? kLiveEntry : kFreeEntry;
      (i < live ? live_entries : free_entries).push_back({i, number, extra});
    }
    // The index has as many entries as there are numbers, so an entry that was left out above
    // leaves at least one number unnamed. Those numbers are listed here.
    for (int k = 1; k <= slots; ++k) {
      if (seen[size_t(k)] == kUnseen)
        problem(expect.index_name, "", text_printf("number %d is neither live nor free", k),
                CheckFault::kIndex);
    }

    // One pass over the data file in file order, a block at a time, judges
    // each record on its bytes in place and keeps what the index order
    // needs: its key, and whether it holds its own number, shows a field
    // fault, or (a free slot) is empty. A record is read again and decoded
    // whole only for a finding.
    const bool players = expect.kind == PairKind::kPlayers;
    // kOwn says that a live slot holds its own number, kPlain that its fields need no finding, and
    // kZero that a free slot is empty. A slot that fails its test, or that no entry names, keeps
    // the bit clear.
    enum : uint8_t { kOwn = 1, kPlain = 2, kZero = 4 };
    std::vector<uint8_t> facts(size_t(slots) + 1, 0);
    std::vector<PlayerKeySlot>& player_keys = pair.keys;
    player_keys.assign(players ? size_t(slots) + 1 : 0, PlayerKeySlot{});
    std::vector<PostcodeKey> postcode_keys(players ? 0 : size_t(slots) + 1);
    if (players) pair.sets_at.assign(size_t(slots) + 1, -1);
    const uint16_t kept = kept_sets();
    const bool read = pair.data.each_record(expect.record_size, slots, [&](int n, ConstBytes rec) {
      const char held = seen[size_t(n)];
      if (held == kFreeEntry) {
        if (all_zero(rec)) facts[size_t(n)] = kZero;
        return;
      }
      // A record holding another number keeps facts of 0. Its key and event sets are not taken,
      // since they cannot be assigned to the number the index names.
      if (held != kLiveEntry || get_i16le(rec, 0) != n) return;
      uint8_t f = kOwn;
      if (players) {
        player_keys[size_t(n)] = PlayerKeySlot{player_key_of(rec), true};
        uint16_t& sets = pair.entered[size_t(n)];
        if (player_fields_plain(rec, sets)) f |= kPlain;
        // Sets are stored for a player just when one of them will be compared later, which keeps
        // the list short. The whole row of the player is then stored, so that event_bits can find
        // a set by its tournament number.
        if ((sets & kept) != 0) {
          // Noted before the sets are appended, so it is the index of the first of them.
          pair.sets_at[size_t(n)] = static_cast<int32_t>(pair.sets.size());
          for (int t = 0; t < kTournamentCount; ++t)
            pair.sets.push_back(
                get_u64le(rec, player_at::kTournEvents.offset + size_t(t) * sizeof(NumberSet)));
        }
      } else {
        postcode_keys[size_t(n)] = postcode_key_of(rec);
        if (postcode_fields_plain(rec)) f |= kPlain;
      }
      facts[size_t(n)] = f;
    });
    // A read error ends the work on the pair: the facts of the unread records would be 0 and would
    // look like faults of those records.
    if (!read) {
      problem(expect.data_name, "",
              std::string("cannot be read: ") + dos_error_text(pair.data.error),
              CheckFault::kUnreadable);
      pair.usable = false;
      return;
    }

    // Every live entry names a record that holds its own number, in strict
    // key order; every free number names an empty slot. The keys are
    // compared as the index compares them.
    std::vector<uint8_t> rec(size_t(expect.record_size));
    // The last entry whose record could be used. An entry whose slot holds another number is
    // passed over, so its neighbours are still compared with each other.
    const Entry* prev = nullptr;
    for (const Entry& e : live_entries) {
      const uint8_t f = facts[size_t(e.number)];
      if ((f & kOwn) == 0) {
        // The record is read again for the text of the finding, because the pass over the blocks
        // kept no record bytes.
        if (!reread(expect, pair, e.number, rec)) return;
        problem(expect.data_name, text_printf("%s %d", noun, e.number),
                text_printf("slot holds number %d, but index entry %d names it", get_i16le(rec, 0),
                            e.position));
        continue;
      }
      pair.live[size_t(e.number)] = 1;
      pair.live_count++;
      if (!players) {
        const int pc = postcode_keys[size_t(e.number)].postcode;
        // The index repeats the postcode beside the number. The record is taken as the original,
        // so a difference is put down to the index.
        if (e.extra != pc) {
          problem(expect.index_name, text_printf("entry %d", e.position),
                  text_printf("carries postcode %d, postcode record %d holds %d", e.extra, e.number,
                              pc),
                  CheckFault::kIndex);
        }
      }
      if (prev != nullptr) {
        const size_t a = size_t(prev->number);
        const size_t b = size_t(e.number);
        // Keys must rise strictly from entry to entry, so a result of 0 is a fault as well as a
        // positive one.
        const int c = players ? player_key_compare(player_keys[a].key, player_keys[b].key)
                              : postcode_key_compare(postcode_keys[a], postcode_keys[b]);
        if (c == 0) {
          // Two records with one key: the records are at fault, not the index.
          problem(
              expect.index_name, text_printf("entry %d", e.position),
              text_printf("%s %d has the same key as %s %d", noun, e.number, noun, prev->number));
        } else if (c > 0) {
          problem(expect.index_name, text_printf("entry %d", e.position),
                  text_printf("%s %d is out of key order after %s %d", noun, e.number, noun,
                              prev->number),
                  CheckFault::kIndex);
        }
      }
      // Moves on even after an order fault, so a misplaced key does not drag the rest along: for
      // the keys 1, 5, 3, 4 just the 3 is reported.
      prev = &e;
      // Decoding is left to the records that failed the quick test on their bytes; the full check
      // then names the fields at fault.
      if ((f & kPlain) == 0) {
        if (!reread(expect, pair, e.number, rec)) return;
        if (players) {
          check_player_fields(e.number, decode_player(rec));
        } else {
          check_postcode_fields(e.number, decode_postcode(rec));
        }
      }
    }
    for (const Entry& e : free_entries) {
      if ((facts[size_t(e.number)] & kZero) == 0) {
        problem(expect.data_name, text_printf("slot %d", e.number),
                "on the free list but not empty");
      }
      if (e.extra != 0) {
        problem(expect.index_name, text_printf("entry %d", e.position),
                text_printf("free entry carries postcode %d", e.extra), CheckFault::kIndex);
      }
    }
  }

  // Reads the record in slot number again for a finding's details; a read
  // that fails is a finding of its own, and the pair is not judged further.
  bool reread(const PairLayout& expect, Pair& pair, int number, std::vector<uint8_t>& rec) {
    // Callers stop at once on false, because the file is marked failed by then and further reads
    // would be refused.
    if (pair.data.read_record(number, rec)) return true;
    problem(expect.data_name, "", std::string("cannot be read: ") + dos_error_text(pair.data.error),
            CheckFault::kUnreadable);
    pair.usable = false;
    return false;
  }

  // The tournaments whose players' event sets the players' pass compares
  // with the event files, by bit t-1: none for the files opened at start.
  uint16_t kept_sets() const {
    // Bit t-1 stands for tournament t: a full check gives 65535 for 16 tournaments, a check of
    // tournament 3 gives 4. A tournament number out of range gives no bits, so no sets are stored.
    switch (scope_) {
      case CheckScope::kAll:
        return static_cast<uint16_t>((1u << kTournamentCount) - 1);
      case CheckScope::kTournament:
        return only_ >= 1 && only_ <= kTournamentCount ? static_cast<uint16_t>(1u << (only_ - 1))
                                                       : 0;
      case CheckScope::kPermanent:
        return 0;
    }
    return 0;
  }

  // True when check_player_fields would find nothing in the record's
  // bytes: the test of every record at start, made without decoding it.
  // Notes which event sets are not empty in entered.
  static bool player_fields_plain(ConstBytes rec, uint16_t& entered) {
    // Tourns holds exactly the tournaments whose event sets are not empty,
    // and none beyond the last tournament.
    uint16_t sets = 0;
    const uint8_t* events = rec.data() + player_at::kTournEvents.offset;
    for (int t = 0; t < kTournamentCount; ++t) {
      // Whether a set is empty does not depend on the order of its bytes:
      // eight at once.
      uint64_t bits = 0;
      // Copied with memcpy because the set may lie at an address that is not aligned for a 64-bit
      // read.
      std::memcpy(&bits, events + size_t(t) * sizeof bits, sizeof bits);
      sets = static_cast<uint16_t>(sets | (bits != 0 ? 1u << t : 0u));
    }
    // Stored before the tests that may return false, because the caller needs the event sets of a
    // faulty record as well.
    entered = sets;
    const uint8_t sex = rec[player_at::kSex.offset];
    if (sex != 'M' && sex != 'F') return false;
    const PackedDate born = get_u16le(rec, player_at::kBorn.offset);
    if (born != 0 && !valid_date(born)) return false;
    const int pcode = get_i16le(rec, player_at::kPcode.offset);
    if (pcode < 0 || pcode > 9999) return false;
    if (get_u32le(rec, player_at::kPlayerId.offset) > 9999999) return false;
    const auto* rank = reinterpret_cast<const char*>(rec.data() + player_at::kRank.offset);
    // A first byte of 0 is an empty rank, which is allowed. The search for the end stops one byte
    // short of the field, so a field without a NUL does not run on into the next one.
    if (rank[0] != 0 &&
        !valid_rank(std::string_view(rank, strnlen(rank, player_at::kRank.size - 1))))
      return false;
    // One comparison covers the faults of Tourns in both directions: event sets for tournaments 1
    // and 3 give 5, and Tourns must then be 5 as a 64-bit value. Neither a missing member nor one
    // above 16 passes.
    return get_u64le(rec, player_at::kTourns.offset) == sets;
  }

  static bool postcode_fields_plain(ConstBytes rec) {
    // Reads the record where it lies: the postcode at offset 2, the locality from 4 and the state
    // from 30. The limits must stay the same as in check_postcode_fields, or a fault would be seen
    // in one place and not in the other.
    const int postcode = get_i16le(rec, 2);
    if (postcode < 800 || postcode > 9999) return false;
    const auto* state = reinterpret_cast<const char*>(rec.data() + 30);
    return rec[4] != 0 && valid_state(std::string_view(state, strnlen(state, 3)));
  }

  // Runs on records that failed the quick test and adds one finding for each rule that is broken.
  // Faults of single fields are kValue; a disagreement between Tourns and the event sets is
  // kDerived, since the one can be worked out from the other.
  void check_player_fields(int n, const PlayerRecord& p) {
    const std::string where = text_printf("player %d", n);
    const char* f = kPlayerPair.data_name;
    constexpr CheckFault kV = CheckFault::kValue;
    if (!((p.sex[0] == 'M' || p.sex[0] == 'F') && p.sex[1] == 0))
      problem(f, where, "sex \"" + std::string(text_of(p.sex)) + "\" is neither M nor F", kV);
    if (p.born != 0 && !valid_date(p.born))
      problem(f, where, text_printf("birth date 0x%04X is not a date", p.born), kV);
    if (p.pcode < 0 || p.pcode > 9999)
      problem(f, where, text_printf("postcode %d outside 0 to 9999", p.pcode), kV);
    if (p.player_id > 9999999)
      problem(f, where, text_printf("player ID %u above 9999999", p.player_id), kV);
    if (!valid_rank(text_of(p.rank)))
      problem(f, where, "rank \"" + std::string(text_of(p.rank)) + "\" is not I1, I2 or N1 to N20",
              kV);
    // The set has room for 64 numbers but the tournaments end at 16, so the rest must be clear.
    for (int t = kTournamentCount + 1; t <= 64; ++t) {
      if (set_test(p.tourns, t))
        problem(f, where, text_printf("Tourns holds %d, beyond tournament 16", t),
                CheckFault::kDerived);
    }
    for (int t = 1; t <= kTournamentCount; ++t) {
      const bool member = set_test(p.tourns, t);
      const bool entered = !set_empty(p.tourn_events[t - 1]);
      if (member && !entered)
        problem(f, where,
                text_printf("Tourns holds %d, but its event set for tournament %d is empty", t, t),
                CheckFault::kDerived);
      if (!member && entered)
        problem(f, where,
                text_printf("event set for tournament %d is not empty, but Tourns lacks %d", t, t),
                CheckFault::kDerived);
    }
  }

  void check_postcode_fields(int n, const PostcodeRecord& r) {
    const std::string where = text_printf("postcode %d", n);
    const char* f = kPostcodePair.data_name;
    constexpr CheckFault kV = CheckFault::kValue;
    if (r.postcode < 800 || r.postcode > 9999)
      problem(f, where, text_printf("postcode %d outside 800 to 9999", r.postcode), kV);
    if (!valid_state(text_of(r.state)))
      problem(f, where, "state \"" + std::string(text_of(r.state)) + "\" is not a state code", kV);
    if (r.locality[0] == 0) problem(f, where, "no locality", kV);
  }

  // ---- TOURN.DTA and the tournaments ----
  void check_tourn_file(const FileImage& img) {
    const char* name = kTournFileName;
    if (!loaded(name, img)) return;
    // The header of this file counts no slots, hence fixed_slots 0; the size of the file is fixed
    // instead, and body_bytes gives it.
    const HeaderExpect expect{.magic = kMagicData,
                              .tag = "KV",
                              .record_size = kTournamentRecordSize,
                              .fixed_slots = 0,
                              .tournament = 0,
                              .body_bytes = kTournFileSize - kFileHeaderSize};
    FileHeader h;
    if (!header_sound(name, img, expect, h)) return;
    exact_length(name, img, kTournFileSize);
    // The comparison needs the header of the player data file. If that was not read soundly, its
    // stamp is unknown and nothing is said here.
    if (players_.data_ok && h.stamp != players_.data_header.stamp) {
      warning(name, "header",
              text_printf("stamp %u differs from the player files' stamp %u", h.stamp,
                          players_.data_header.stamp),
              CheckFault::kStamp);
    }
    for (int t = 1; t <= kTournamentCount; ++t) {
      // In a tournament's check the other slots keep kUnknown, so the players' sets for them are
      // not judged either.
      if (scope_ == CheckScope::kTournament && t != only_) continue;
      const ConstBytes slot = img.bytes().subspan(
          kFileHeaderSize + size_t(t - 1) * kTournamentSlotSize, kTournamentSlotSize);
      check_slot(t, slot);
    }
  }

  void check_slot(int t, ConstBytes slot) {
    const TournamentRecord r = decode_tournament(slot.first<kTournamentRecordSize>());
    uint32_t stamps[kTournamentStampCount];
    // Element 0 is the stamp of the venue file and element k that of event k; check_tournament
    // hands them on in this way.
    for (int k = 0; k < kTournamentStampCount; ++k)
      stamps[k] = get_u32le(slot, tourn_stamp_offset(k));
    const std::string where = text_printf("tournament %d", t);
    if (r.number == 0) {
      // Remembered for the last pass over the players, where an event set for a tournament with an
      // empty slot is a fault.
      slot_state_[t] = SlotState::kEmpty;
      if (!all_zero(slot)) problem(kTournFileName, where, "empty slot is not all zero");
      // This looks outside TOURN.DTA into the tournament's folder, so just the full check does it.
      if (scope_ == CheckScope::kAll) check_no_files_of(t);
      return;
    }
    // The slot's files are not looked at: its state stays kUnknown and known_ stays false, so the
    // players' sets for this tournament are not judged against it.
    if (r.number != t) {
      problem(kTournFileName, where, text_printf("slot holds number %d", r.number));
      return;
    }
    out_.tournaments++;
    check_tournament(t, r, stamps);
  }

  // The folder of a tournament that does not exist holds no data files.
  // Most such folders are not there at all: one look at the folder spares
  // the 65 looks for files inside it.
  void check_no_files_of(int t) {
    if (!exists(tourn_dir_name(t))) {
      const int error = files().last_error();
      // With another error the look goes on to the single files, because a folder that cannot be
      // opened may still hold files that can.
      if (error == dos::kFileNotFound || error == dos::kPathNotFound) return;
    }
    if (exists(venue_name(t)))
      problem(venue_name(t), "", "file of a tournament that does not exist", CheckFault::kValue);
    for (int k = 1; k <= kEventCount; ++k) {
      if (exists(event_name(t, k)))
        problem(event_name(t, k), "", "file of a tournament that does not exist",
                CheckFault::kValue);
    }
  }

  void check_tournament(int t, const TournamentRecord& r, const uint32_t* stamps) {
    const std::string where = text_printf("tournament %d", t);
    const char* f = kTournFileName;
    // events repeats the size of event_set, so it can be worked out again and a difference is
    // kDerived.
    if (r.events != set_count(r.event_set)) {
      problem(f, where,
              text_printf("events %d, event_set holds %d", r.events, set_count(r.event_set)),
              CheckFault::kDerived);
    }
    // singles_set and doubles_set have to split event_set: an event of the tournament is in
    // exactly one of the two, and neither holds a number that event_set lacks.
    for (int k = 1; k <= kEventCount; ++k) {
      const bool in_all = set_test(r.event_set, k);
      const bool d = set_test(r.doubles_set, k);
      const bool s = set_test(r.singles_set, k);
      if (in_all && d && s)
        problem(f, where, text_printf("event %d is in both singles_set and doubles_set", k));
      if (in_all && !d && !s)
        problem(f, where, text_printf("event %d is in neither singles_set nor doubles_set", k));
      if (!in_all && (d || s))
        problem(f, where,
                text_printf("event %d is in %s but not in event_set", k,
                            d ? "doubles_set" : "singles_set"));
      if (!in_all && stamps[k] != 0)
        problem(f, where,
                text_printf("stamp of event %d is set, but the tournament has no event %d", k, k),
                CheckFault::kValue);
    }
    constexpr CheckFault kV = CheckFault::kValue;
    if (r.max_age < 0 || r.max_age > 99)
      problem(f, where, text_printf("max_age %d outside 0 to 99", r.max_age), kV);
    if (r.min_age < 0 || r.min_age > 99)
      problem(f, where, text_printf("min_age %d outside 0 to 99", r.min_age), kV);
    if (r.group < 0 || r.group > 9)
      problem(f, where, text_printf("points category %d outside 0 to 9", r.group), kV);
    if (r.state[0] != 0 && !valid_state(text_of(r.state)))
      problem(f, where, "state \"" + std::string(text_of(r.state)) + "\" is not a state code", kV);

    // The check of the permanent files ends here, before the tournament's own files. known_ stays
    // false, so the last pass compares no entries with the players.
    if (scope_ == CheckScope::kPermanent) return;
    muted_ = false;  // the tournament's own files from here on

    Venues venues;
    // Comes before the events, because their matches are tested against the venues found here.
    check_venue_file(t, stamps[0], venues);

    EventTotals totals;
    for (int k = 1; k <= kEventCount; ++k) {
      if (set_test(r.event_set, k)) {
        out_.events++;
        // An event file that cannot be judged marks the totals as incomplete, but the loop goes on
        // so that the other files are still checked.
        if (!check_event_file(t, k, r, stamps[k], venues, totals)) totals.complete = false;
      } else if (exists(event_name(t, k))) {
        problem(event_name(t, k), "",
                text_printf("file of an event that tournament %d does not have", t),
                CheckFault::kValue);
      }
    }
    known_[t] = totals.complete;
    // Clashes are looked for among the matches that could be read, even when an event file failed;
    // a clash between two known matches does not depend on the others.
    check_bookings(totals);
    // What was counted goes to the caller beside the findings. The venue counts are handed over
    // even when an event file failed, while counted.counted is set just for complete totals, so it
    // has to be asked first.
    CountedTournament& counted = out_.counted[size_t(t)];
    counted.venues_counted = venues.known;
    for (int v = 1; v <= kVenueCount; ++v) {
      counted.allocated[size_t(v)] = totals.venues.allocated[v];
      counted.unplayed[size_t(v)] = totals.venues.unplayed[v];
    }
    // With an event left out the sums would be too low and would raise findings against counters
    // that may be right.
    if (!totals.complete) return;
    counted.counted = true;
    counted.holders = totals.holders;
    holders_[t] = totals.holders;
    if (r.entries != totals.entries)
      problem(f, where,
              text_printf("entries %d, its events add up to %ld", r.entries, totals.entries),
              CheckFault::kDerived);
    // holders has one element for each player number, so a player in three events counts once
    // here, although each of those events counts an entry for the player.
    if (r.players != static_cast<long>(totals.holders.size())) {
      problem(f, where,
              text_printf("players %d, its events hold %zu different players", r.players,
                          totals.holders.size()),
              CheckFault::kDerived);
    }
    if (r.matches != totals.matches)
      problem(f, where,
              text_printf("matches %d, its events add up to %ld", r.matches, totals.matches),
              CheckFault::kDerived);
    if (r.unplayed != totals.unplayed)
      problem(f, where,
              text_printf("unplayed %d, its events add up to %ld", r.unplayed, totals.unplayed),
              CheckFault::kDerived);
    // Without the venue file there are no stored counters to compare with the draws.
    if (!venues.known) return;
    for (int v = 1; v <= kVenueCount; ++v) {
      if (!venues.used[v]) continue;
      const VenueRecord& vr = venues.records[v];
      if (vr.matches != totals.venues.allocated[v]) {
        problem(venue_name(t), text_printf("venue %d", v),
                text_printf("matches %d, its draws allocate %d to it", vr.matches,
                            totals.venues.allocated[v]),
                CheckFault::kDerived);
      }
      if (vr.remaining != totals.venues.unplayed[v]) {
        problem(venue_name(t), text_printf("venue %d", v),
                text_printf("remaining %d, its draws count %d unplayed there", vr.remaining,
                            totals.venues.unplayed[v]),
                CheckFault::kDerived);
      }
    }
  }

  void check_venue_file(int t, uint32_t stamp, Venues& venues) {
    const std::string name = venue_name(t);
    const FileImage img = read_file(path(name));
    // An early return here or below leaves venues.known false, which turns off the tests that ask
    // whether a venue exists and those of its counters.
    if (!loaded(name, img)) return;
    const HeaderExpect expect{.magic = kMagicIndex,
                              .tag = "VD",
                              .record_size = kVenueRecordSize,
                              .fixed_slots = kVenueCount,
                              .tournament = t,
                              .body_bytes = kVenueFileSize - kFileHeaderSize};
    FileHeader h;
    if (!header_sound(name, img, expect, h)) return;
    exact_length(name, img, kVenueFileSize);
    if (h.stamp != stamp)
      problem(name, "header",
              text_printf("stamp %u differs from its stamp in TOURN.DTA (%u)", h.stamp, stamp),
              CheckFault::kStamp);
    // Set once the header is sound. A slot found faulty below stays unused, so a match allocated
    // to it is reported as one at a venue that does not exist.
    venues.known = true;
    for (int v = 1; v <= kVenueCount; ++v) {
      const ConstBytes rec =
          img.bytes().subspan(size_t(slot_offset(v, kVenueRecordSize)), kVenueRecordSize);
      const VenueRecord vr = decode_venue(rec.first<kVenueRecordSize>());
      if (vr.number == 0) {
        if (!all_zero(rec))
          problem(name, text_printf("venue %d", v), "unused slot is not all zero");
        continue;
      }
      if (vr.number != v) {
        problem(name, text_printf("venue %d", v), text_printf("slot holds number %d", vr.number));
        continue;
      }
      // There is no continue here: the venue exists and is kept, and its two counters are compared
      // with the draws later.
      if (vr.remaining > vr.matches) {
        problem(name, text_printf("venue %d", v),
                text_printf("remaining %u above its matches %u", vr.remaining, vr.matches),
                CheckFault::kDerived);
      }
      venues.used[v] = true;
      venues.records[v] = vr;
    }
  }

  // ---- event files ----
  struct EventContext {
    int t;
    int k;
    std::string name;
    EventRecord e;
    bool doubles;
    // These pointers are borrowed from check_tournament and from the result. The check functions
    // take the context as const but still add to totals and counted through it.
    const Venues* venues;
    EventTotals* totals;
    CountedEvent* counted;
  };

  // Judges event file k and adds it to the totals; false when its blocks
  // could not be read, which leaves the tournament's totals unknown.
  bool check_event_file(int t, int k, const TournamentRecord& r, uint32_t stamp,
                        const Venues& venues, EventTotals& totals) {
    const std::string name = event_name(t, k);
    const FileImage img = read_file(path(name));
    if (!loaded(name, img)) return false;
    const HeaderExpect expect{.magic = kMagicEvent,
                              .tag = "ED",
                              .record_size = kEventRecordSize,
                              .fixed_slots = 0,
                              .tournament = t,
                              .body_bytes = kEventRecordSize};
    FileHeader h;
    if (!header_sound(name, img, expect, h)) return false;
    if (h.stamp != stamp)
      problem(name, "header",
              text_printf("stamp %u differs from its stamp in TOURN.DTA (%u)", h.stamp, stamp),
              CheckFault::kStamp);
    const EventRecord e = decode_event(img.bytes().subspan<kFileHeaderSize, kEventRecordSize>());
    const std::string where = "event record";
    // A record of another event cannot be counted under k, so the tournament's totals are given up
    // as incomplete.
    if (e.number != k) {
      problem(name, where, text_printf("holds number %d", e.number));
      return false;
    }
    // After a type that is neither S nor D has been reported, the event is handled as singles, so
    // a partner in it is a fault.
    const bool doubles = e.type[0] == 'D';
    if (!((e.type[0] == 'S' || e.type[0] == 'D') && e.type[1] == 0)) {
      problem(name, where, "type \"" + std::string(text_of(e.type)) + "\" is neither S nor D");
    } else if (!set_test(doubles ? r.doubles_set : r.singles_set, k)) {
      // Reported against TOURN.DTA and not against the event file, since the sets there can be
      // worked out from the type.
      problem(kTournFileName, text_printf("tournament %d", t),
              text_printf("event %d of type %c is not in %s", k, e.type[0],
                          doubles ? "doubles_set" : "singles_set"));
    }
    const char sex = e.sex[0];
    constexpr CheckFault kV = CheckFault::kValue;
    if (!((sex == 'F' || sex == 'M' || sex == 'X' || sex == 'H') && e.sex[1] == 0))
      problem(name, where, "sex \"" + std::string(text_of(e.sex)) + "\" is not F, M, X or H", kV);
    else if (sex == 'H' && e.type[0] == 'S')
      problem(name, where, "sex H is for doubles events only", kV);
    if (e.max_age > 99) problem(name, where, text_printf("max_age %u above 99", e.max_age), kV);
    if (e.min_age > 99) problem(name, where, text_printf("min_age %u above 99", e.min_age), kV);
    // 0 passes and 1 does not: the accepted values are 0 and 2 to 256.
    if (e.max_entries == 1 || e.max_entries > kMaxEntries)
      problem(name, where, text_printf("max_entries %u outside 2 to 256", e.max_entries), kV);
    if (e.entries > kMaxEntries)
      problem(name, where, text_printf("entries %u above 256", e.entries), CheckFault::kDerived);

    // Must come before the blocks are cut out of the file below. It settles that the file is long
    // enough for main_count and fic_count records of the sizes the event record gives.
    if (!layout_sound(name, e, img.length())) return false;
    CountedEvent& counted = out_.counted[size_t(t)].events[size_t(k)];
    EventContext c{t, k, name, e, doubles, &venues, &totals, &counted};
    const ConstBytes area = img.bytes().subspan(kEventHeaderBlock);
    // The main block comes first and the FIC block follows it directly: 63 nodes of 32 bytes would
    // put the FIC at byte 2016 of the area.
    const size_t main_bytes = size_t(e.main_count) * e.main_size;
    DrawData d;
    d.main.assign(area.begin(), area.begin() + std::ptrdiff_t(main_bytes));
    d.main_count = e.main_count;
    d.draw_kind = e.draw_kind;
    if (e.fic_count != 0) {
      const ConstBytes fic = area.subspan(main_bytes, size_t(e.fic_count) * e.fic_size);
      d.fic.assign(fic.begin(), fic.end());
      d.fic_count = e.fic_count;
    }
    Draw m;
    (void)draw_decode_stored(d, m);
    bool judged = true;
    // The facts are used without a test for null, because layout_sound has already turned away a
    // draw kind that is no main draw kind.
    const DrawShape shape = draw_kind_facts(e.draw_kind)->shape;
    switch (shape) {
      case DrawShape::kEntryList:
        check_entry_list(c, m.entries);
        break;
      case DrawShape::kGroups:
        judged = check_groups(c, m.group);
        break;
      default:
        judged = check_tree(c, m.main);
        break;
    }
    const std::vector<DrawNode>& tree = m.main;
    const std::vector<DrawNode>& fic_nodes = m.fic;
    if (e.fic_count != 0) check_fic(c, fic_nodes);
    // Loser links differ by shape: in a draw of sections they stay within the main block, in the
    // other trees they lead from the main block to the FIC.
    if (shape == DrawShape::kSections) {
      check_sections(c, tree);
    } else if (!tree.empty()) {
      check_fic_links(c, tree, fic_nodes);
    }
    if (!tree.empty()) check_progression(c, tree, fic_nodes, shape == DrawShape::kSections);
    counted.counted = judged;
    // The tournament's totals add up the counters stored in the event record, not the matches
    // counted from the draw. A wrong event counter is thus reported at the event, while TOURN.DTA
    // is measured against the records it sums.
    totals.entries += e.entries;
    totals.matches += e.main_matches + e.fic_matches;
    totals.unplayed += e.main_unplayed + e.fic_unplayed;
    return judged;
  }

  // Status, draw kind, block sizes and the file's length agree. False when
  // the blocks cannot be read as the record describes them.
  bool layout_sound(const std::string& name, const EventRecord& e, int64_t length) {
    const std::string where = "event record";
    // Faults are collected and the function goes on, so one run can name several. This turns false
    // for a record size that would make the blocks be read wrongly.
    bool sound = true;
    const bool drawn = e.draw_kind != 0;
    // The five low bits are the known flags; 0x25, for example, has the unknown bit 0x20 set and
    // is reported.
    if ((e.status & ~0x1F) != 0)
      problem(name, where, text_printf("unknown status bits 0x%02X", e.status), CheckFault::kValue);
    if (((e.status & kStatusDrawn) != 0) != drawn) {
      problem(name, where,
              drawn ? text_printf("draw kind %u, but the drawn flag is clear", e.draw_kind)
                    : std::string("drawn flag set, but no draw kind"));
    }
    if (!drawn && (e.status & (kStatusMainResults | kStatusHandEdited)) != 0)
      problem(name, where,
              text_printf("status 0x%02X claims results or edits of no draw", e.status),
              CheckFault::kValue);
    const EventLayoutCheck layout = check_event_layout(e, length);
    // Without a main draw kind there is no record size to expect, so nothing further is judged.
    if (layout.has(kLayoutNoMainKind)) {
      problem(name, where, text_printf("draw kind %u is not a main draw kind", e.draw_kind));
      return false;
    }
    if (layout.has(kLayoutMainSize)) {
      problem(name, where,
              text_printf("main_size %u does not fit draw kind %u (%d expected)", e.main_size,
                          e.draw_kind, layout.main_size));
      sound = false;
    }
    if (!drawn && (e.main_matches != 0 || e.main_unplayed != 0))
      problem(name, where,
              text_printf("undrawn event counts %u matches, %u unplayed", e.main_matches,
                          e.main_unplayed),
              CheckFault::kDerived);
    if (layout.has(kLayoutLongEntryList))
      problem(name, where, text_printf("entry list of %u records, above 256", e.main_count));

    const bool has_fic = e.fic_count != 0;
    const bool fic_flag = (e.status & kStatusFic) != 0;
    if (has_fic != fic_flag) {
      problem(name, where,
              has_fic ? std::string("FIC nodes stored, but the FIC flag is clear")
                      : std::string("FIC flag set, but no FIC nodes stored"));
    }
    if ((e.status & kStatusFicResults) != 0 && !fic_flag)
      problem(name, where, "FIC results flag set without a FIC", CheckFault::kValue);
    if (has_fic) {
      if (layout.has(kLayoutFicSize)) {
        problem(name, where, text_printf("fic_size %u (32 expected)", e.fic_size));
        sound = false;
      }
      if (e.fic_kind != to_int(DrawKind::kFic))
        problem(name, where, text_printf("fic_kind %u (2 expected)", e.fic_kind));
      // A FIC after entries or groups cannot be read as the file lays it out;
      // one on another tree is one the program never builds.
      if (layout.has(kLayoutFicOnKind) || !draw_kind_facts(e.draw_kind)->takes_fic)
        problem(name, where,
                text_printf("a FIC on draw kind %u (TA or Masters only)", e.draw_kind));
    } else if (layout.has(kLayoutStrayFicSize) || e.fic_size != 0 || e.fic_kind != 0 ||
               e.fic_entries != 0 || e.fic_draw_size != 0 || e.fic_matches != 0 ||
               e.fic_unplayed != 0) {
      problem(name, where, "FIC fields set, but no FIC nodes stored");
    }
    // Left until here so that the FIC fields are reported as well. With wrong record sizes the
    // length test below would mean nothing.
    if (!sound) return false;

    const int64_t need = layout.need;
    if (layout.has(kLayoutShort)) {
      problem(name, "header",
              text_printf("file of %lld bytes, its blocks need %lld",
                          static_cast<long long>(length), static_cast<long long>(need)));
      return false;
    }
    // Withdrawals leave old entries beyond the list of an undrawn event; a
    // saved draw ends the file.
    const bool fits = drawn ? length == need : (length - kEventHeaderBlock) % kEntryRecordSize == 0;
    if (!fits) {
      problem(name, "header",
              text_printf("file of %lld bytes, its blocks need %lld",
                          static_cast<long long>(length), static_cast<long long>(need)));
    }
    // True even after the length finding, since the file holds at least the blocks and they can be
    // read.
    return true;
  }

  // A player number from a block: a live player, or a finding.
  void player_ref(const EventContext& c, const std::string& where, int number, bool partner) {
    // A number that cannot be a player is reported and not added to holders, so it does not count
    // among the tournament's players.
    if (number <= 0) {
      problem(c.name, where,
              text_printf("%s %d is not a player number", partner ? "partner" : "player", number));
      return;
    }
    // If the player pair was not usable, nothing is said about who is live; otherwise one damaged
    // index would raise a finding for each number in the event files.
    if (players_.usable && !players_.is_live(number)) {
      problem(c.name, where,
              text_printf("%s %d is not a live player", partner ? "partner" : "player", number));
    }
    // Done for a number that is not live, too, so it counts among the tournament's different
    // players. The same event added twice changes nothing, as it is a set.
    set_add(c.totals->holders[number], c.k);
  }

  void book(const EventContext& c, const std::string& where, bool fic, int match, int venue,
            uint16_t date, uint16_t time, uint16_t court, bool played, std::vector<int> players) {
    // A match without a day or without a time takes no part in the search for clashes. The two
    // lists below have to grow together, because check_bookings uses one index for both.
    if (date == 0 || time == 0) return;
    c.totals->bookings.push_back(
        {c.k, fic, match, venue, date, time, court, played, std::move(players)});
    c.totals->booked_at.emplace_back(c.name, where);
  }

  // Warnings, for a schedule the program accepts all the same (the rules
  // are those match allocation asks about, data/clashes.h).
  void check_bookings(const EventTotals& totals) {
    const std::vector<Booking>& bookings = totals.bookings;
    // The finding is placed at the clash's own booking and names the earlier one by match and
    // event, so that both can be found from one line.
    for (const Clash& clash : find_clashes(bookings)) {
      const Booking& b = bookings[clash.booking];
      const Booking& first = bookings[clash.earlier];
      const auto& [file, where] = totals.booked_at[clash.booking];
      if (clash.kind == ClashKind::kCourt) {
        warning(
            file, where,
            text_printf("match %d is on court %u of venue %d at the same day and time as match %d "
                        "of event %d",
                        b.match, b.court, b.venue, first.match, first.event),
            CheckFault::kValue);
      } else {
        warning(
            file, where,
            text_printf("player %d is due in match %d and in match %d of event %d at the same day "
                        "and time",
                        clash.player, b.match, first.match, first.event),
            CheckFault::kValue);
      }
    }
  }

  void count_venue(const EventContext& c, const std::string& where, int match, int venue,
                   bool played) {
    // Venue 0 is a match that has no venue. A number that is out of range, or that names no venue
    // of a known file, is reported and not counted, so the counters are indexed by numbers from 1
    // to 40.
    if (venue == 0) return;
    if (venue < 1 || venue > kVenueCount) {
      problem(c.name, where, text_printf("match %d has venue %d, outside 1 to 40", match, venue));
      return;
    }
    if (c.venues->known && !c.venues->used[venue]) {
      problem(c.name, where,
              text_printf("match %d is allocated to venue %d, which does not exist", match, venue));
      return;
    }
    c.totals->venues.allocated[venue]++;
    if (!played) c.totals->venues.unplayed[venue]++;
  }

  void check_entry_list(const EventContext& c, std::span<const EntryRecord> list) {
    const EventRecord& e = c.e;
    if (e.entries != e.main_count)
      problem(c.name, "event record",
              text_printf("entries %u, the entry list holds %u", e.entries, e.main_count),
              CheckFault::kDerived);
    // The caller is given the length of the list itself, whatever the entries counter says.
    c.counted->entries = e.main_count;
    std::map<int, int> entered;  // player -> entry
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
      const EntryRecord& en = list[size_t(i)];
      const std::string where = text_printf("entry %d", i + 1);
      player_ref(c, where, en.player, false);
      if (c.doubles) {
        player_ref(c, where, en.partner, true);
        if (en.partner == en.player)
          problem(c.name, where, text_printf("player %d is partnered with itself", en.player));
      } else if (en.partner != 0) {
        problem(c.name, where, text_printf("partner %d in a singles event", en.partner));
      }
      if (en.seed < 0 || en.seed > 16)
        problem(c.name, where, text_printf("seed %d outside 0 to 16", en.seed), CheckFault::kValue);
      for (int p : {int{en.player}, int{en.partner}}) {
        // Passes over an absent partner. A player partnered with itself is passed over in both
        // rounds, because that was reported above and would show up as a duplicate of its own
        // entry.
        if (p <= 0 || (p == en.partner && p == en.player)) continue;
        // emplace keeps the first entry of a player: number 12 in entries 3 and 9 is reported at
        // entry 9, which names entry 3. It makes no difference whether the number stands there as
        // player or as partner.
        const auto [it, added] = entered.emplace(p, i + 1);
        if (!added)
          problem(c.name, where, text_printf("player %d is also in entry %d", p, it->second));
      }
    }
  }

  // Knockout-style trees (TA, Masters, Compass, KEL): the counts the event
  // record keeps agree with the nodes.
  bool check_tree(const EventContext& c, std::span<const DrawNode> block) {
    const EventRecord& e = c.e;
    const int n = e.draw_size;
    const std::string where = "event record";
    bool shaped = true;
    // A knockout tree for n places has n leaves and n - 1 matches above them, so 2n - 1 nodes: 8
    // places make 15. A Masters tree comes in three sizes. With sections the main tree takes the
    // first 2n - 1 nodes and others follow, hence just a lower bound.
    switch (draw_kind_facts(e.draw_kind)->shape) {
      case DrawShape::kTree:
        shaped = is_power_of_two(n) && n <= 512 && e.main_count == 2 * n - 1;
        break;
      case DrawShape::kMastersTree:
        shaped = (n == 32 || n == 64 || n == 128) && e.main_count == 2 * n - 1;
        break;
      default:  // sections follow the main section's tree
        shaped = is_power_of_two(n) && n <= 512 && e.main_count >= 2 * n - 1;
        break;
    }
    // A wrong shape is reported but does not end the check, as check_nodes goes by the number of
    // nodes there are and not by the draw size.
    if (!shaped) {
      problem(c.name, where,
              text_printf("%u nodes do not fit a draw of kind %u with draw size %d", e.main_count,
                          e.draw_kind, n));
    }
    int placed = 0;
    // The counts come from the nodes themselves and are then set against the counters of the event
    // record. Those can be worked out again, so the differences are kDerived.
    const NodeCounts counts = check_nodes(c, block, "node", e.main_matches, &placed);
    if (counts.matches != e.main_matches)
      problem(c.name, where,
              text_printf("main_matches %u, the draw numbers %d", e.main_matches, counts.matches),
              CheckFault::kDerived);
    if (counts.unplayed != e.main_unplayed) {
      problem(c.name, where,
              text_printf("main_unplayed %u, the draw counts %d unplayed", e.main_unplayed,
                          counts.unplayed),
              CheckFault::kDerived);
    }
    if (placed != e.entries)
      problem(c.name, where, text_printf("entries %u, the draw places %d", e.entries, placed),
              CheckFault::kDerived);
    c.counted->entries = placed;
    c.counted->main_matches = counts.matches;
    c.counted->main_unplayed = counts.unplayed;
    // A repeated number is not counted, so highest equal to matches means that the numbers run
    // from 1 without a gap. Matches 1, 2 and 4 give a count of 3 but a highest of 4, and the draw
    // is not whole.
    c.counted->main_whole = counts.highest == counts.matches;
    return true;
  }

  void check_fic(const EventContext& c, std::span<const DrawNode> block) {
    const EventRecord& e = c.e;
    if (!is_power_of_two(e.fic_draw_size) || e.fic_count != 2 * e.fic_draw_size - 1) {
      problem(c.name, "event record",
              text_printf("%u FIC nodes do not fit a FIC draw size of %d", e.fic_count,
                          e.fic_draw_size));
    }
    int fed = 0;
    // A FIC node with a link is a place fed by the loser of a main match; the link is the index of
    // that match's node in the main block.
    for (const DrawNode& n : block) fed += n.link != 0;
    if (fed != e.fic_entries)
      problem(c.name, "event record",
              text_printf("fic_entries %u, the FIC feeds %d places", e.fic_entries, fed));
    // No count of placed entries is asked for, because the places of the FIC are filled by losers
    // and not by entries.
    const NodeCounts counts = check_nodes(c, block, "FIC node", e.fic_matches, nullptr);
    c.counted->fic_matches = counts.matches;
    c.counted->fic_unplayed = counts.unplayed;
    c.counted->fic_whole = counts.highest == counts.matches;
    if (counts.matches != e.fic_matches)
      problem(c.name, "event record",
              text_printf("fic_matches %u, the FIC numbers %d", e.fic_matches, counts.matches),
              CheckFault::kDerived);
    if (counts.unplayed != e.fic_unplayed) {
      problem(c.name, "event record",
              text_printf("fic_unplayed %u, the FIC counts %d unplayed", e.fic_unplayed,
                          counts.unplayed),
              CheckFault::kDerived);
    }
  }

  struct NodeCounts {
    int matches = 0;
    int unplayed = 0;
    int highest = 0;  // the highest match number seen
  };

  // Loser links: every match that hands its loser on names a place among
  // `places` that names it back, and every place that waits for a loser
  // names such a match; a place still waiting holds 0x8000 + that match's
  // number.
  void check_links(const EventContext& c, std::span<const DrawNode> matches, const char* match_noun,
                   std::span<const DrawNode> places, const char* place_noun) {
    // Tests the links from both ends, because either end can be wrong alone: the first loop starts
    // from the matches, the second from the places. For a draw of sections both spans are the same
    // nodes.
    const int match_count = static_cast<int>(matches.size());
    const int place_count = static_cast<int>(places.size());
    for (int i = 0; i < match_count; ++i) {
      const DrawNode& m = matches[i];
      // A link of 0 on a match means that its loser goes nowhere.
      if (m.match == 0 || m.link == 0) continue;
      const std::string where = text_printf("%s %d", match_noun, i);
      if (m.link < 0 || m.link >= place_count) {
        problem(c.name, where,
                text_printf("match %d hands its loser to %s %d of %d", m.match, place_noun, m.link,
                            place_count));
      } else if (places[m.link].link != i) {
        problem(c.name, where,
                text_printf("match %d hands its loser to %s %d, which names %d", m.match,
                            place_noun, m.link, places[m.link].link));
      }
    }
    for (int j = 0; j < place_count; ++j) {
      const DrawNode& p = places[j];
      // Passes over nodes that are matches, and places that have no link and hold no placeholder.
      // A negative player is a placeholder: for match 5 it is 0x8005, which as a signed 16-bit
      // number is -32763.
      if (p.match != 0 || (p.link == 0 && p.player >= 0)) continue;
      const std::string where = text_printf("%s %d", place_noun, j);
      // Node 0 is refused as a source together with indexes out of range, because 0 is how an
      // absent link is stored. The test also guards the use of p.link as an index below.
      if (p.link <= 0 || p.link >= match_count || matches[p.link].match == 0) {
        problem(c.name, where,
                text_printf("waits for a loser from %s %d, which is no match", match_noun, p.link));
        continue;
      }
      const DrawNode& m = matches[p.link];
      if (m.link != j)
        problem(c.name, where,
                text_printf("waits for the loser of match %d, which names %d", m.match, m.link));
      // Asked just while the place still waits. Once a player stands there, check_tree_results
      // compares that player with the loser of the match.
      if (p.player < 0 && placeholder_match(p.player) != m.match) {
        problem(c.name, where,
                text_printf("holds the loser's place of match %d, but is linked to match %d",
                            placeholder_match(p.player), m.match));
      }
    }
  }

  // Compass and KEL: the sections as readers rebuild them, each a whole
  // tree, the main one first and of the draw's size, and every loser's place
  // fed from a match of its own section's parent.
  void check_sections(const EventContext& c, const std::vector<DrawNode>& nodes) {
    const EventRecord& e = c.e;
    const std::vector<SectionInfo> sections = section_list(nodes);
    // Without a main section at node 0 there is nothing to measure the others against, and
    // sections[0] is used further down.
    if (sections.empty() || sections[0].first != 0) {
      problem(c.name, "node 0", "the draw does not begin with its main section's final");
      return;
    }
    if (sections[0].nodes != 2 * e.draw_size - 1) {
      problem(c.name, "section 1",
              text_printf("%u nodes, draw size %d needs %d", sections[0].nodes, e.draw_size,
                          2 * e.draw_size - 1));
    }
    if (e.draw_kind == to_int(DrawKind::kCompass) && sections.size() > 8)
      problem(c.name, "event record",
              text_printf("%zu sections, a Compass draw has 8", sections.size()));
    // Gives for each node the number of its section. Sections are numbered from 1, so the element
    // of sections for node j is at section_of[j] - 1.
    std::vector<int> section_of(nodes.size(), 0);
    for (const SectionInfo& s : sections) {
      const std::string where = text_printf("section %u", s.number);
      // A whole knockout tree has one node less than a power of two: 15 nodes pass because 16 is
      // one. The smallest is a single match with its two sides, 3 nodes.
      if (!is_power_of_two(s.nodes + 1) || s.nodes < 3)
        problem(c.name, where, text_printf("%u nodes make no knockout tree", s.nodes));
      if (s.number > 1 && s.parent == 0)
        problem(c.name, where, "no earlier section is larger, so none can feed it");
      for (int k = 0; k < s.nodes; ++k) section_of[size_t(s.first) + k] = s.number;
    }
    check_links(c, nodes, "node", nodes, "node");
    // Entries are placed in the main section. A player in a later section has come there by losing
    // a match, so the placed mark does not belong there.
    for (size_t j = sections[0].nodes; j < nodes.size(); ++j) {
      if ((nodes[j].state & kNodePlaced) != 0 && nodes[j].player > 0)
        problem(c.name, text_printf("node %zu", j), "an entry placed outside the main section");
    }
    for (size_t j = 0; j < nodes.size(); ++j) {
      const DrawNode& p = nodes[j];
      // Leaves the places whose link can be used as an index; other links of waiting places have
      // been reported by check_links. What remains is whether the feeding match lies in this
      // section's parent.
      if (p.match != 0 || p.link <= 0 || size_t(p.link) >= nodes.size()) continue;
      const SectionInfo& into = sections[size_t(section_of[j] - 1)];
      if (section_of[size_t(p.link)] != into.parent) {
        problem(c.name, text_printf("node %zu", j),
                text_printf("section %u is fed from section %d, not from section %u", into.number,
                            section_of[size_t(p.link)], into.parent));
      }
    }
  }

  // What results leave in a knockout tree: a played match holds a well
  // formed result and its winner, one side below it won and the other lost,
  // and its loser stands in the place it feeds; an unplayed match holds no
  // entry, no result and no marks below it, and its loser's place still
  // waits. Matches of the FIC are judged the same way in their own tree.
  void check_progression(const EventContext& c, const std::vector<DrawNode>& main,
                         const std::vector<DrawNode>& fic, bool sections) {
    // Notes for each node where its tree begins and how many nodes it has. Without sections the
    // whole block is one tree from node 0; with sections the values are replaced section by
    // section below.
    std::vector<int> first(main.size(), 0);
    std::vector<int> size(main.size(), static_cast<int>(main.size()));
    if (sections) {
      for (const SectionInfo& s : section_list(main)) {
        const size_t end = std::min<size_t>(size_t(s.first) + s.nodes, main.size());
        for (size_t i = s.first; i < end; ++i) {
          first[i] = s.first;
          size[i] = static_cast<int>(end) - s.first;
        }
      }
    }
    // In a draw of sections the losers' places are in the same block, in the other trees they are
    // in the FIC.
    const std::vector<DrawNode>& places = sections ? main : fic;
    check_tree_results(c, main, first, size, "node", &places, sections ? "node" : "FIC node");
    std::vector<int> fic_first(fic.size(), 0);
    std::vector<int> fic_size(fic.size(), static_cast<int>(fic.size()));
    // Losers of FIC matches go nowhere, so no places are given and that comparison is left out.
    check_tree_results(c, fic, fic_first, fic_size, "FIC node", nullptr, nullptr);
  }

  void check_tree_results(const EventContext& c, const std::vector<DrawNode>& nodes,
                          const std::vector<int>& first, const std::vector<int>& size,
                          const char* noun, const std::vector<DrawNode>* places,
                          const char* place_noun) {
    constexpr uint16_t kDecided = kNodeWon | kNodeLost;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const DrawNode& m = nodes[i];
      if (m.match <= 0) continue;
      const int local = static_cast<int>(i) - first[i];
      // The sides of a match follow from its index inside its own tree. In a section that begins
      // at node 15 and has 7 nodes, node 17 has local index 2, and its sides are 15 + 2 * 2 + 1 =
      // 20 and 21.
      const size_t a = size_t(first[i] + 2 * local + 1);
      if (int(a) + 1 >= first[i] + size[i]) continue;  // no sides: judged by the tree's shape
      const DrawNode& x = nodes[a];
      const DrawNode& y = nodes[a + 1];
      const std::string where = text_printf("%s %zu", noun, i);
      const bool played = (m.state & kNodePlayed) != 0;
      const DrawNode* place = nullptr;
      // Stays null for a match whose loser goes nowhere and for a link outside the block, which
      // check_links has reported already.
      if (places != nullptr && m.link > 0 && size_t(m.link) < places->size())
        place = &(*places)[size_t(m.link)];
      if (!played) {
        if (m.player != 0)
          problem(c.name, where,
                  text_printf("match %d has no result but holds player %d", m.match, m.player));
        if (!result_empty(m.result))
          problem(c.name, where,
                  text_printf("match %d holds a result but is not marked played", m.match));
        if (((x.state | y.state) & kDecided) != 0)
          problem(c.name, where,
                  text_printf("match %d has no result but a side of it is marked won or lost",
                              m.match));
        // The place must still hold the placeholder of exactly this match; a player there would
        // have moved on without a result.
        if (place != nullptr && place->player != loser_placeholder(m.match)) {
          problem(c.name, where,
                  text_printf("match %d has no result but %s %d holds player %d", m.match,
                              place_noun, m.link, place->player));
        }
        continue;
      }
      // A missing or malformed result does not end the check, because the winner is taken from the
      // marks on the two sides and not from the score.
      if (result_empty(m.result)) {
        problem(c.name, where,
                text_printf("match %d is marked played but holds no result", m.match));
      } else if (check_result(m.result) != ResultFault::kNone) {
        problem(c.name, where,
                text_printf("match %d holds a result that is not well formed", m.match));
      }
      const uint16_t fx = x.state & kDecided;
      const uint16_t fy = y.state & kDecided;
      // One side must be marked won and the other lost. With other marks the winner and the loser
      // are not known, so the comparisons below are left out.
      if (!((fx == kNodeWon && fy == kNodeLost) || (fx == kNodeLost && fy == kNodeWon))) {
        problem(
            c.name, where,
            text_printf("match %d is played but its sides are not one won and one lost", m.match));
        continue;
      }
      const DrawNode& won = fx == kNodeWon ? x : y;
      const DrawNode& lost = fx == kNodeWon ? y : x;
      // A played match holding nobody is reported with the node counts.
      if (m.player > 0 && (m.player != won.player || m.partner != won.partner))
        problem(c.name, where,
                text_printf("match %d holds player %d, its winner is %d", m.match, m.player,
                            won.player));
      // The partner is compared along with the player, so a doubles pair has to move on together.
      if (place != nullptr && (place->player != lost.player || place->partner != lost.partner)) {
        problem(c.name, where,
                text_printf("match %d was lost by player %d, but %s %d holds %d", m.match,
                            lost.player, place_noun, m.link, place->player));
      }
    }
  }

  // TA and Masters: main matches hand their losers to the FIC only, and
  // the FIC's fed places name their main matches.
  void check_fic_links(const EventContext& c, const std::vector<DrawNode>& main,
                       const std::vector<DrawNode>& fic) {
    check_links(c, main, "node", fic, "FIC node");
  }

  NodeCounts check_nodes(const EventContext& c, std::span<const DrawNode> block, const char* noun,
                         int numbered, int* placed) {
    NodeCounts counts;
    // One mark for each match number the event record allows, with element 0 unused. A number has
    // to pass the range test below before it is used as an index.
    std::vector<char> seen(size_t(numbered) + 1, 0);
    const int count = static_cast<int>(block.size());
    for (int i = 0; i < count; ++i) {
      const DrawNode& node = block[size_t(i)];
      const std::string where = text_printf("%s %d", noun, i);
      // Negative values are placeholders for losers still to come and 0 is an empty node; neither
      // refers to a player.
      if (node.player > 0) player_ref(c, where, node.player, false);
      if (node.partner != 0) {
        if (!c.doubles) {
          problem(c.name, where, text_printf("partner %d in a singles event", node.partner));
        } else {
          player_ref(c, where, node.partner, true);
        }
      }
      if (node.seed > 16)
        problem(c.name, where, text_printf("seed %u above 16", node.seed), CheckFault::kValue);
      // Entries are counted by their placed mark, since a winner's number stands again in the
      // nodes above and would otherwise be counted more than once.
      if (placed != nullptr && (node.state & kNodePlaced) != 0 && node.player > 0) ++*placed;
      if (node.match == 0) continue;
      if (node.match < 0 || node.match > numbered) {
        problem(c.name, where,
                text_printf("match number %d outside 1 to %d", node.match, numbered));
        continue;
      }
      // A repeated number is reported but neither counted nor booked, so counts.matches is the
      // number of different match numbers in range.
      if (seen[size_t(node.match)]) {
        problem(c.name, where, text_printf("match number %d appears twice", node.match));
        continue;
      }
      seen[size_t(node.match)] = 1;
      counts.matches++;
      counts.highest = std::max(counts.highest, int{node.match});
      const bool played = (node.state & kNodePlayed) != 0;
      if (!played) counts.unplayed++;
      if (played && node.player <= 0)
        problem(c.name, where,
                text_printf("match %d is marked played but holds no winner", node.match));
      count_venue(c, where, node.match, node.venue, played);
      // The two places that meet here, by the node's position in its tree.
      std::vector<int> players;
      // position is taken as the node's index inside its own tree, so the sides lie position + 1
      // and position + 2 nodes further on: node 17 at position 2 has its sides at 20 and 21. A
      // negative position is passed over.
      for (int side = 1; side <= 2 && node.position >= 0; ++side) {
        const int child = i + node.position + side;
        if (child >= count) break;
        const DrawNode& n = block[size_t(child)];
        // Placeholders and empty places are left out, so a match with one known side is booked for
        // the players of that side.
        for (int p : {int{n.player}, int{n.partner}})
          if (p > 0) players.push_back(p);
      }
      // The wording of noun decides the FIC flag of the booking, so callers have to pass exactly
      // "FIC node" for a FIC block.
      book(c, where, std::string_view(noun) == "FIC node", node.match, node.venue, node.date,
           node.time, node.court, played, std::move(players));
    }
    return counts;
  }

  // Round robin groups: numbers, counts, slots and matches.
  bool check_groups(const EventContext& c, std::span<const GroupRecord> block) {
    const EventRecord& e = c.e;
    if (e.main_count != e.draw_size) {
      problem(c.name, "event record",
              text_printf("%u groups stored, draw size %d", e.main_count, e.draw_size));
    }
    // The groups are as many as their players need at group_size a group,
    // and none holds more than group_size; hand edits only exchange players,
    // so sizes stay as dealt, never more than one apart.
    const int size = e.group_size;
    // Turns off the comparisons that need a group size in range, so one bad group_size is not
    // reported again for each group.
    const bool size_known = size >= kSmallestGroup && size <= kLargestGroup;
    if (!size_known)
      problem(c.name, "event record", text_printf("group_size %d outside 2 to 8", size));
    bool all_read = true;
    // Starts above the largest possible group, and largest at 0. If no group can be read the
    // difference is negative and the last test stays silent.
    int smallest = kGroupSlots + 1;
    int largest = 0;
    std::map<int, int> grouped;  // player -> group
    int players = 0;
    int matches = 0;
    int unplayed = 0;
    int highest = 0;
    std::vector<char> seen(size_t(e.main_matches) + 1, 0);
    for (int g = 0; g < static_cast<int>(block.size()); ++g) {
      const GroupRecord& rec = block[size_t(g)];
      const std::string where = text_printf("group %d", g + 1);
      if (rec.number != g + 1)
        problem(c.name, where, text_printf("holds group number %u", rec.number));
      const int np = rec.players;
      const int nm = rec.matches;
      // These two numbers bound the loops over slots and matches below, so values that do not fit
      // end the work on this group. all_read then stops the comparison of the number of groups, as
      // the players counted would be too few.
      if (np < 0 || np > kGroupSlots || nm < 0 || nm > kGroupMatchSlots) {
        problem(c.name, where, text_printf("%d players and %d matches do not fit a group", np, nm));
        all_read = false;
        continue;
      }
      // Each player meets each other one once: 5 players make 5 * 4 / 2 = 10 matches.
      const int want = np * (np - 1) / 2;
      if (nm != want)
        problem(c.name, where,
                text_printf("%d matches for %d players (%d expected)", nm, np, want));
      if (np < 1 || (size_known && np > size))
        problem(c.name, where, text_printf("%d players in groups of %d", np, size));
      smallest = std::min(smallest, np);
      largest = std::max(largest, np);
      players += np;
      // Runs over the slots of the whole record and not just over the group's players, because the
      // slots behind the last player have to be empty.
      for (int s = 0; s < kGroupSlots; ++s) {
        const std::string at = where + text_printf(" slot %d", s + 1);
        const EntryRecord& slot = rec.slots[size_t(s)];
        if (s >= np) {
          if (slot.player != 0 || slot.partner != 0 || slot.seed != 0)
            problem(c.name, at,
                    text_printf("holds player %d beyond the group's %d", slot.player, np));
          continue;
        }
        player_ref(c, at, slot.player, false);
        if (c.doubles) {
          player_ref(c, at, slot.partner, true);
        } else if (slot.partner != 0) {
          problem(c.name, at, text_printf("partner %d in a singles event", slot.partner));
        }
        if (slot.seed < 0 || slot.seed > 16)
          problem(c.name, at, text_printf("seed %d outside 0 to 16", slot.seed),
                  CheckFault::kValue);
        for (int p : {int{slot.player}, int{slot.partner}}) {
          // As in the entry list, an absent partner is passed over, and so is a player paired with
          // itself.
          if (p <= 0 || (p == slot.partner && p == slot.player)) continue;
          const auto [it, added] = grouped.emplace(p, g + 1);
          if (!added)
            problem(c.name, at, text_printf("player %d is also in group %d", p, it->second));
        }
      }
      // The order of play depends on the number of players alone. A match beyond the end of the
      // schedule has nothing to be compared with, so the loop tests the bound before it looks
      // there.
      const std::span<const SchedulePair> schedule = group_schedule(np);
      for (int m = 0; m < nm; ++m) {
        const MatchRecord& mr = rec.match[size_t(m)];
        const std::string at = where + text_printf(" match %d", m + 1);
        const int a = mr.slot_a;
        const int b = mr.slot_b;
        const int winner = mr.winner;
        const int number = mr.event_match;
        const bool played = (mr.flags & kMatchPlayed) != 0;
        // Slots are counted from 1 within the group. A bad slot is reported here and passed over
        // when the players are collected for the booking.
        if (a < 1 || a > np || b < 1 || b > np || a == b) {
          problem(c.name, at, text_printf("slots %d and %d do not fit %d players", a, b, np));
        } else if (size_t(m) < schedule.size() &&
                   (a != schedule[size_t(m)].a || b != schedule[size_t(m)].b)) {
          problem(c.name, at,
                  text_printf("slots %d-%d, the schedule plays %u-%u", a, b, schedule[size_t(m)].a,
                              schedule[size_t(m)].b));
        }
        if (mr.number != m + 1)
          problem(c.name, at, text_printf("numbered %u within its group", mr.number));
        if (winner != 0 && winner != a && winner != b)
          problem(c.name, at, text_printf("winner slot %d is neither %d nor %d", winner, a, b));
        // The winner slot and the played flag tell the same thing twice and have to agree.
        if ((winner != 0) != played)
          problem(c.name, at,
                  played ? std::string("marked played without a winner")
                         : std::string("has a winner but is not marked played"));
        if (played && (result_empty(mr.result) || check_result(mr.result) != ResultFault::kNone))
          problem(c.name, at, "is played but holds no well formed result");
        if (!played && !result_empty(mr.result))
          problem(c.name, at, "holds a result but is not marked played");
        // This is the match's number in the whole event, while mr.number above counts within the
        // group. It indexes seen, so a number out of range is turned away first.
        if (number < 1 || number > e.main_matches) {
          problem(c.name, at,
                  text_printf("match number %d outside 1 to %u", number, e.main_matches));
          continue;
        }
        if (seen[size_t(number)]) {
          problem(c.name, at, text_printf("match number %d appears twice", number));
          continue;
        }
        seen[size_t(number)] = 1;
        matches++;
        highest = std::max(highest, number);
        if (!played) unplayed++;
        count_venue(c, at, number, mr.venue, played);
        std::vector<int> sides;
        for (int slot : {a, b}) {
          if (slot < 1 || slot > np) continue;
          const EntryRecord& en = rec.slots[size_t(slot - 1)];
          for (int p : {int{en.player}, int{en.partner}})
            if (p > 0) sides.push_back(p);
        }
        // A group's match is never one of the FIC, hence the false.
        book(c, at, false, number, mr.venue, mr.day, mr.time, mr.court, played, std::move(sides));
      }
    }
    if (matches != e.main_matches)
      problem(c.name, "event record",
              text_printf("main_matches %u, the groups number %d", e.main_matches, matches),
              CheckFault::kDerived);
    if (unplayed != e.main_unplayed) {
      problem(
          c.name, "event record",
          text_printf("main_unplayed %u, the groups count %d unplayed", e.main_unplayed, unplayed),
          CheckFault::kDerived);
    }
    if (players != e.entries)
      problem(c.name, "event record",
              text_printf("entries %u, the groups hold %d", e.entries, players),
              CheckFault::kDerived);
    c.counted->entries = players;
    c.counted->main_matches = matches;
    c.counted->main_unplayed = unplayed;
    c.counted->main_whole = highest == matches;
    // Divides and rounds up: 14 players in groups of 4 give (14 + 3) / 4 = 4 groups. The division
    // is made just for a known size, so it cannot be by 0.
    if (const int want = size_known ? (players + size - 1) / size : 0;
        all_read && size_known && e.main_count != want) {
      problem(c.name, "event record",
              text_printf("%u groups stored, %d players make %d groups of at most %d", e.main_count,
                          players, want, size));
    }
    if (largest - smallest > 1)
      problem(c.name, "event record",
              text_printf("groups of %d to %d players (at most one apart)", smallest, largest));
    return true;
  }

  // ---- players against the tournaments' entries ----
  void check_players_against_events() {
    // These counts go to the summary line, even when the player pair could not be used and the
    // comparison is left out.
    out_.players = players_.live_count;
    out_.postcodes = postcodes_.live_count;
    if (!players_.usable) return;
    // The two masks repeat slot_state_ and known_ as bits, so events_agree can test a player's
    // sets against the empty slots with one AND. Tournament 3 is bit 2, the value 4. A slot that
    // was damaged or passed over is in neither mask and is not judged.
    empty_slots_ = 0;
    known_slots_ = 0;
    for (int t = 1; t <= kTournamentCount; ++t) {
      const auto bit = static_cast<uint16_t>(1u << (t - 1));
      if (slot_state_[t] == SlotState::kEmpty) {
        empty_slots_ |= bit;
      } else if (known_[t]) {
        known_slots_ |= bit;
      }
    }
    for (int n = 1; n <= players_.slots; ++n) {
      if (!players_.is_live(n)) continue;
      // A player whose sets agree is settled from what is kept in memory; the record is read again
      // just for one with something to report.
      if (events_agree(n)) continue;
      std::vector<uint8_t> rec(kPlayerRecordSize);
      if (!players_.data.read_record(n, rec)) {
        problem(kPlayerPair.data_name, "",
                std::string("cannot be read: ") + dos_error_text(players_.data.error),
                CheckFault::kUnreadable);
        return;
      }
      const PlayerRecord p = decode_player(rec);
      const std::string where = text_printf("player %d", n);
      for (int t = 1; t <= kTournamentCount; ++t) {
        const NumberSet& have = p.tourn_events[t - 1];
        if (slot_state_[t] == SlotState::kEmpty) {
          // A tournament's check says nothing about sets for a tournament that does not exist; the
          // other scopes do.
          if (scope_ != CheckScope::kTournament && !set_empty(have))
            problem(kPlayerPair.data_name, where,
                    text_printf("holds events of tournament %d, which does not exist", t),
                    CheckFault::kDerived);
          continue;
        }
        if (!known_[t]) continue;
        // Stays empty when neither an entry nor a draw holds the player, and then each event in
        // have is reported as one too many.
        NumberSet want;
        const auto it = holders_[t].find(n);
        if (it != holders_[t].end()) want = it->second;
        // Goes through the events one by one in both directions, so that the finding can name the
        // event: one text for a member without an entry, another for an entry without its member.
        for (int k = 1; k <= kEventCount; ++k) {
          const bool h = set_test(have, k);
          const bool w = set_test(want, k);
          if (h && !w) {
            problem(kPlayerPair.data_name, where,
                    text_printf(
                        "event set of tournament %d holds event %d, but no entry of it holds the "
                        "player",
                        t, k),
                    CheckFault::kDerived);
          } else if (w && !h) {
            problem(kPlayerPair.data_name, where,
                    text_printf("entered in event %d of tournament %d, but its event set lacks %d",
                                k, t, k),
                    CheckFault::kDerived);
          }
        }
      }
    }
  }

  // True when the loop below would find nothing for player n, tested on
  // the record's bytes.
  bool events_agree(int n) const {
    // Has to stay in step with the loop in check_players_against_events: a needless false costs a
    // read, but a wrong true would hide a finding.
    const uint16_t sets = players_.entered[size_t(n)];
    if (scope_ != CheckScope::kTournament && (sets & empty_slots_) != 0) return false;
    // This is the case in a check of the permanent files, where no event file is counted.
    if (known_slots_ == 0) return true;
    for (int t = 1; t <= kTournamentCount; ++t) {
      if ((known_slots_ & (1u << (t - 1))) == 0) continue;
      const uint64_t have = players_.event_bits(n, t);
      uint64_t want = 0;
      const auto it = holders_[t].find(n);
      // The set's bytes are read as the same little-endian value that event_bits returns, so equal
      // sets give equal numbers.
      if (it != holders_[t].end()) want = get_u64le(it->second.bits, 0);
      if (have != want) return false;
    }
    return true;
  }

  // Hands the player pair's keys to the caller that asked for them when
  // the pair was read whole and nothing found since `before` refuses it or
  // leaves it unread; else lets them go.
  void keep_player_keys(size_t before) {
    // Wrong field values and derived sets leave the keys usable. Damage, a faulty index, a
    // differing stamp or an unreadable file does not, even if it is a single finding.
    bool whole = players_.usable && keys_out_ != nullptr;
    for (size_t i = before; whole && i < out_.findings.size(); ++i) {
      const CheckFault f = out_.findings[i].fault;
      whole = out_.findings[i].severity != CheckSeverity::kProblem || f == CheckFault::kValue ||
              f == CheckFault::kDerived;
    }
    if (whole) {
      *keys_out_ = std::move(players_.keys);
    } else {
      // Swapping with an empty vector gives the memory back, which clear() need not do.
      std::vector<PlayerKeySlot>().swap(players_.keys);
    }
  }

  // kUnknown comes first, so it is what the empty initialiser of slot_state_ gives. It stands for
  // occupied, damaged and unvisited slots alike.
  enum class SlotState { kUnknown, kEmpty };

  std::string dir_;
  CheckResult& out_;
  CheckScope scope_;
  int only_;                              // the tournament of a kTournament check
  std::vector<PlayerKeySlot>* keys_out_;  // where the player pair's keys go, if anywhere
  bool muted_ = false;                    // findings are not recorded
  Pair players_;
  Pair postcodes_;
  SlotState slot_state_[kTournamentCount + 1] = {};
  // Set when the event files of a tournament could be judged completely; the players' sets for
  // another one are not compared with its entries.
  bool known_[kTournamentCount + 1] = {};
  // By bit t-1, for the players' pass: the tournaments whose slot is empty,
  // and those whose event files were counted.
  uint16_t empty_slots_ = 0;
  uint16_t known_slots_ = 0;
  // Indexed by tournament number, with element 0 unused, and filled just for tournaments whose
  // totals are complete.
  std::map<int, NumberSet> holders_[kTournamentCount + 1];
};

}  // namespace

// Reports through the result alone: a folder that cannot be checked comes back with ran false and
// a text in failure.
CheckResult check_data_folder(const std::string& dir) {
  CheckResult r;
  Checker(dir, r).run();
  return r;
}

// keys may be null. It is filled when the player pair was found whole; otherwise the caller's
// vector is left as it was, so the caller has to see whether the keys arrived.
CheckResult check_permanent_files(const std::string& dir, std::vector<PlayerKeySlot>* keys) {
  CheckResult r;
  Checker(dir, r, CheckScope::kPermanent, 0, keys).run();
  return r;
}

// Reports on the venue and event files of tournament t, the counters in its TOURN.DTA slot that
// these add up to, and the players' event sets for it. The permanent files are still read for
// reference, but their own faults are not recorded.
CheckResult check_tournament_files(const std::string& dir, int t) {
  CheckResult r;
  Checker(dir, r, CheckScope::kTournament, t).run();
  return r;
}

// Gives the file, the place if there is one, and the text: "TOURN.DTA tournament 3: entries 40,
// its events add up to 41". A warning has "warning: " before its text; a problem has no such word.
std::string check_finding_line(const CheckFinding& f) {
  std::string s = f.file;
  if (!f.where.empty()) s += " " + f.where;
  s += ": ";
  if (f.severity == CheckSeverity::kWarning) s += "warning: ";
  return s + f.text;
}

// A folder that was not checked gives the reason instead of counts. Otherwise the line reads like
// "kvcheck: .: sound, 1 warning (120 players, 1 postcode, 2 tournaments, 9 events)", so warnings
// alone leave the verdict at sound.
std::string check_summary_line(const CheckResult& r, const std::string& dir) {
  const std::string folder = dir.empty() ? "." : dir;
  if (!r.ran) return "kvcheck: cannot check " + folder + ": " + r.failure;
  auto plural = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  const std::string what = "(" + plural(r.players, "player", "players") + ", " +
                           plural(r.postcodes, "postcode", "postcodes") + ", " +
                           plural(r.tournaments, "tournament", "tournaments") + ", " +
                           plural(r.events, "event", "events") + ")";
  std::string verdict = r.problems() == 0 ? "sound" : plural(r.problems(), "problem", "problems");
  if (r.warnings() > 0) verdict += ", " + plural(r.warnings(), "warning", "warnings");
  return "kvcheck: " + folder + ": " + verdict + " " + what;
}

int check_exit_status(const CheckResult& r) {
  // Warnings alone give 0, so a script sees such a folder as sound; 2 is kept for a check that did
  // not run.
  if (!r.ran) return 2;
  return r.problems() == 0 ? 0 : 1;
}

int kvcheck_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dir = ".";
  bool have_dir = false;
  // Arguments are taken in order, so --help is answered even after a folder. A second folder, or
  // another argument that begins with a dash, ends with status 2, while a lone "-" is taken as a
  // folder name.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << "Usage: kvcheck [--repair] [DIR]\n"
             "       kvcheck --history [DIR]\n"
             "       kvcheck --undo [--yes] [DIR]\n"
             "       kvcheck --redo [--yes] [DIR]\n"
             "       kvcheck --verify-draws [DIR]\n"
             "Checks the kv data files in DIR (default: the current directory) without\n"
             "changing them. Exit status: 0 sound, 1 problems found, 2 could not run.\n"
             "With --repair, first mends what the entries and draws determine (indexes,\n"
             "stamps, counters, players' event sets), keeping the old files in a backup\n"
             "folder, and reports what it mended and what is left.\n"
             "--history lists the changes kept in KV.HST, newest first; --undo undoes the\n"
             "last change and --redo does the last one undone again (asking first on a\n"
             "terminal; --yes answers for a script). --verify-draws draws every recorded\n"
             "draw again from its seed and says whether the stored draw is what it gives.\n";
      return 0;
    }
    if ((!a.empty() && a[0] == '-' && a != "-") || have_dir) {
      err << "kvcheck: unexpected argument \"" << a << "\"\nUsage: kvcheck [--repair] [DIR]\n";
      return 2;
    }
    dir = a;
    have_dir = true;
  }
  const CheckResult r = check_data_folder(dir);
  for (const CheckFinding& f : r.findings) out << check_finding_line(f) << "\n";
  // What a change that did not finish left is not the folder's last word.
  if (r.ran) {
    // A notice beside the findings; it does not change the exit status.
    if (journal_waits(dir)) {
      out << kJournalName
          << ": a change that did not finish waits here; the journal will put it back at the "
             "next start (or kvcheck --repair)\n";
    }
  }
  (r.ran ? out : err) << check_summary_line(r, dir) << "\n";
  // The status goes with the stream chosen above: 2 with a summary on err, 0 and 1 with one on
  // out.
  return check_exit_status(r);
}

}  // namespace kv
