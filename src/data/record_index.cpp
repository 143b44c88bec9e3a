/*
 * Keeps a file of fixed-size records in key order through an array of record numbers, held in
 * memory and mirrored in an index file. The array has three parts: live entries in key order, free
 * numbers in the order they were freed, and a zero terminator; position_ leads back from a live
 * number to its place. Callers supply the key comparison, and index_find leaves its last probe
 * behind for insertion_position, so the two must be called back to back. Inserting and removing
 * change memory first, then stamp both headers and write the parts that changed, whereas
 * index_move leaves the writing to its caller.
 */
#include "data/record_index.h"

#include <algorithm>
#include <cstring>

#include "data/file_error.h"

namespace kv {

RecordIndex::RecordIndex(const IndexLayout& layout) : layout_(layout) {
  clear_memory();
}

void RecordIndex::clear_memory() {
  // An empty pair holds the terminator alone; the arrays grow with the
  // slots in use (make_room), so a small folder does not pay for capacity.
  entries_.assign(1, IndexEntry{});
  // Indexed by record number, with -1 for a number that is not live; place 0 belongs to no record.
  position_.assign(1, -1);
  data_header_ = make_header(layout_.data_magic, layout_.data_tag, layout_.record_size);
  index_header_ = make_header(layout_.index_magic, layout_.index_tag, layout_.entry_size);
  live_ = 0;
  last_probe_ = 0;
  last_cmp_ = 0;
  // Whoever watches the records must drop what it holds, since it may belong to a pair that is no
  // longer open.
  if (watch_ != nullptr) watch_->records_unknown();
}

void RecordIndex::make_room(int slots) {
  // One place more than the slots, for the terminator: 5 slots need 6 entries. Requests above the
  // capacity are cut to it.
  const size_t need = static_cast<size_t>(std::clamp(slots, 0, layout_.capacity)) + 1;
  if (entries_.size() >= need) return;
  // Grow by doubling, up to capacity + 1, so inserts one by one copy
  // the arrays a logarithmic number of times.
  const size_t cap = static_cast<size_t>(layout_.capacity) + 1;
  const size_t grown = std::min(std::max(need, entries_.size() * 2), cap);
  entries_.reserve(grown);
  position_.reserve(grown);
  // New entries are zero and new numbers have no position, so the place behind the last slot is
  // already a terminator.
  entries_.resize(need, IndexEntry{});
  position_.resize(need, -1);
}

void RecordIndex::refuse(const DataFile& f, const char* why) {
  data_message(f.name() + ": " + why);
}

namespace {
bool create_one(DataFile& f, const std::string& dir, const char* name, const FileHeader& h) {
  if (!f.create_new(dir, name)) return false;
  uint8_t b[kFileHeaderSize];
  encode_header(h, b);
  bool ok = f.write_at(0, b);
  // The calls stand left of "&& ok" so that commit and close run even after a failed write, while
  // the first failure still decides the answer.
  ok = f.commit() && ok;
  ok = f.close() && ok;
  return ok;
}
}  // namespace

bool RecordIndex::create_data(const std::string& dir) {
  if (is_open() || data_.is_open()) return false;
  // A local file object, so creating leaves the members closed and the pair still has to be
  // opened.
  DataFile f;
  return create_one(f, dir, layout_.data_name,
                    make_header(layout_.data_magic, layout_.data_tag, layout_.record_size));
}

bool RecordIndex::create_index(const std::string& dir) {
  if (is_open() || index_.is_open()) return false;
  DataFile f;
  return create_one(f, dir, layout_.index_name,
                    make_header(layout_.index_magic, layout_.index_tag, layout_.entry_size));
}

OpenResult RecordIndex::open(const std::string& dir) {
  // Returns without fail(), which would forget the files of the pair that is already open.
  if (data_.is_open() || index_.is_open()) return OpenResult::kFailed;
  clear_memory();
  auto fail = [this] {
    index_.forget();
    data_.forget();
    clear_memory();
    return OpenResult::kFailed;
  };
  dir_ = dir;
  if (!index_.open_rw(dir, layout_.index_name)) return fail();
  if (!data_.open_rw(dir, layout_.data_name)) return fail();

  // Headers: the index first, then the data file, each checked in order.
  struct Side {
    DataFile& file;
    FileHeader& header;
    HeaderExpect expect;
  };
  Side sides[] = {
      {index_,
       index_header_,
       {.magic = layout_.index_magic,
        .tag = layout_.index_tag,
        .record_size = layout_.entry_size,
        .max_slots = layout_.capacity,
        .live_counted = true}},
      // A data file shorter than its slots is damage: every change is
      // written whole or not at all, so records it lacks were lost.
      {data_,
       data_header_,
       {.magic = layout_.data_magic,
        .tag = layout_.data_tag,
        .record_size = layout_.record_size,
        .max_slots = layout_.capacity,
        .live_counted = true}},
  };
  for (Side& s : sides) {
    const int64_t length = s.file.length();
    if (length < 0) return fail();
    // A file too short for a header is not read; it is decoded as zeros and left to check_header.
    uint8_t b[kFileHeaderSize] = {};
    if (length >= kFileHeaderSize && !s.file.read_at(0, b)) return fail();
    s.header = decode_header(b);
    const HeaderFault fault = check_header(s.header, s.expect, length);
    if (fault != HeaderFault::kNone) {
      refuse(s.file, header_fault_text(fault));
      return fail();
    }
  }
  // Has to be set before check_entries, which uses it to tell where the free entries begin.
  live_ = index_header_.live;
  if (!load_entries()) return fail();
  if (!check_entries()) {
    refuse(index_, "index entries are damaged");
    return fail();
  }
  if (data_header_.slots < index_header_.slots) {
    // The data file cannot hold the records the index refers to.
    refuse(data_, header_fault_text(HeaderFault::kSlots));
    return fail();
  }
  // Worked out before the data header takes over the index's counts, which would hide the
  // difference. With 120 slots in the index, a data header of 125 opens with kCountsDiffer and one
  // of 118 was refused above. If the stamps differ as well, kStampsDiffer is the answer.
  const bool counts_differ =
      data_header_.slots != index_header_.slots || data_header_.live != index_header_.live;
  // From here on both headers count what the index holds.
  data_header_.slots = index_header_.slots;
  data_header_.live = index_header_.live;
  if (data_header_.stamp != index_header_.stamp) return OpenResult::kStampsDiffer;
  if (counts_differ) return OpenResult::kCountsDiffer;
  return OpenResult::kOk;
}

// The terminator is not taken from the file: make_room leaves a zero entry behind the last slot.
// With no slots nothing is read.
bool RecordIndex::load_entries() {
  const int slots = index_header_.slots;
  const size_t es = static_cast<size_t>(layout_.entry_size);
  make_room(slots);
  std::vector<uint8_t> raw(static_cast<size_t>(slots) * es);
  if (!raw.empty() && !index_.read_at(kFileHeaderSize, raw)) return false;
  for (int i = 0; i < slots; ++i) {
    entries_[static_cast<size_t>(i)] =
        decode_index_entry(ConstBytes(raw.data() + static_cast<size_t>(i) * es, es));
  }
  return true;
}

// Every number 1..slots appears once: the first live entries plain, the
// rest marked free.
bool RecordIndex::check_entries() {
  // As many entries as numbers, each in range and none repeated, means that no number is missing.
  // With 2 live of 3 slots, "2, 1, free 3" passes and "2, free 3, 1" fails, because a free entry
  // stands among the live ones. Key order is not checked here.
  const int slots = index_header_.slots;
  std::vector<bool> seen(static_cast<size_t>(slots) + 1, false);
  for (int i = 0; i < slots; ++i) {
    const uint16_t raw = entries_[static_cast<size_t>(i)].number;
    const bool free = (raw & kFreeNumber) != 0;
    const int number = raw & ~kFreeNumber;
    if (free != (i >= live_) || number < 1 || number > slots) return false;
    if (seen[static_cast<size_t>(number)]) return false;
    seen[static_cast<size_t>(number)] = true;
    if (!free) position_[static_cast<size_t>(number)] = i;
  }
  return true;
}

bool RecordIndex::close() {
  if (!data_.is_open() && !index_.is_open()) return false;
  bool ok = true;
  if (index_.is_open()) ok = index_.close() && ok;
  if (data_.is_open()) ok = data_.close() && ok;
  clear_memory();
  return ok;
}

void RecordIndex::reset() {
  index_.forget();
  data_.forget();
  clear_memory();
}

// compare answers below zero when the key sought sorts before the entry. The upper bound moves to
// mid, not below it, so the search ends beside the key's place. With 5 entries and a key between
// entries 2 and 3, it probes 2 (above), 3 (below), then 3 again; the last probe says "before 3",
// which is where an insert belongs.
int RecordIndex::index_find(const IndexCompare& compare) {
  last_probe_ = 0;
  last_cmp_ = 0;
  if (live_ == 0) return -1;
  int lo = 0;
  int hi = live_ - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = compare(entries_[static_cast<size_t>(mid)]);
    last_probe_ = mid;
    last_cmp_ = c;
    if (c == 0) return mid;
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  const int c = compare(entries_[static_cast<size_t>(lo)]);
  last_probe_ = lo;
  last_cmp_ = c;
  return c == 0 ? lo : -1;
}

int RecordIndex::index_find_prefix(const IndexCompare& prefix_compare) {
  // A match is passed on as "further left", so index_find never stops early and the last match
  // noted is the leftmost. The position comes from the entry's address, so index_find must hand
  // over the array element itself and not a copy.
  int best = -1;
  index_find([&](const IndexEntry& e) {
    const int c = prefix_compare(e);
    if (c != 0) return c;
    // A match: remember it and keep looking to the left.
    best = static_cast<int>(&e - entries_.data());
    return -1;
  });
  return best;
}

int RecordIndex::index_order(int a, int b) const {
  if (a == b) return 0;
  // A number that is not live counts as position 0, so it compares like the first entry.
  const int pa = std::max(position_of(a), 0);
  const int pb = std::max(position_of(b), 0);
  return pa - pb;
}

void RecordIndex::set_entry(int pos, IndexEntry e) {
  entries_[static_cast<size_t>(pos)] = e;
  // Only live entries get a position, so live_ must already cover pos when this is called;
  // index_insert raises it first.
  if (pos < live_ && (e.number & kFreeNumber) == 0 && e.number != 0) {
    position_[e.number] = pos;
  }
}

int RecordIndex::index_insert(const IndexCompare& compare, Bytes record, int16_t extra) {
  if (!is_open() || live_ >= layout_.capacity) return kIndexFull;
  if (index_find(compare) >= 0) return kIndexDuplicate;
  const int ins = insertion_position();
  // The entry behind the live ones is the number freed longest ago, or the terminator (0) when
  // none is free. It must be read now, since the shift below overwrites it.
  const int cand = entries_[static_cast<size_t>(live_)].number & ~kFreeNumber;
  // A new slot moves the terminator one place on.
  if (cand == 0) make_room(slots() + 1);

  std::copy_backward(entries_.begin() + ins, entries_.begin() + live_,
                     entries_.begin() + live_ + 1);
  ++live_;
  index_header_.live = data_header_.live = static_cast<int16_t>(live_);
  for (int i = ins + 1; i < live_; ++i) position_[entries_[static_cast<size_t>(i)].number] = i;

  int number = cand;
  if (number == 0) {
    number = index_header_.slots + 1;
    index_header_.slots = data_header_.slots = static_cast<int16_t>(number);
  }
  set_entry(ins, IndexEntry{static_cast<uint16_t>(number), extra});
  put_i16le(record, 0, static_cast<int16_t>(number));

  // The data file goes first because open refuses a data header with fewer slots than the index.
  // Stopping in between leaves it with as many or more, which open accepts. The slot count was
  // raised above, as write_record turns down numbers beyond it.
  stamp_headers(new_stamp());
  (void)write_data_header();
  (void)write_record(number, record);
  (void)commit_data();
  (void)write_index_header();
  // Only the entries the insert shifted change; a new slot also moves the
  // terminator.
  (void)write_entries(ins, cand != 0 ? live_ - 1 : slots());
  (void)commit_index();
  return number;
}

int RecordIndex::index_insert_many(std::span<const Bytes> records,
                                   std::span<const IndexCompare> compare,
                                   const std::function<int(size_t, size_t)>& order,
                                   std::span<const int16_t> extras, std::vector<int>& numbers) {
  const size_t n = records.size();
  numbers.clear();
  if (!is_open() || compare.size() != n || (!extras.empty() && extras.size() != n) ||
      static_cast<size_t>(live_) + n > static_cast<size_t>(layout_.capacity)) {
    return kIndexFull;
  }
  if (n == 0) return 0;
  // Where each key belongs among the live entries, and the new keys in
  // key order.
  std::vector<int> at(n);
  // The places refer to the live entries as they are now, before any new one is added. Nothing in
  // memory changes until all keys have passed, so a refusal leaves the index as it was.
  for (size_t i = 0; i < n; ++i) {
    if (index_find(compare[i]) >= 0) return kIndexDuplicate;
    at[i] = insertion_position();
  }
  std::vector<size_t> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = i;
  std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
    if (at[a] != at[b]) return at[a] < at[b];
    return order(a, b) < 0;
  });
  // Equal keys share a place and sort side by side, so comparing neighbours finds a key given
  // twice.
  for (size_t k = 1; k < n; ++k) {
    if (at[sorted[k - 1]] == at[sorted[k]] && order(sorted[k - 1], sorted[k]) == 0) {
      return kIndexDuplicate;
    }
  }
  // Numbers: the free ones, oldest first, then new ones.
  const int old_slots = slots();
  const int free_count = old_slots - live_;
  int next_new = old_slots;
  numbers.resize(n);
  // Numbers follow the order given, not key order. With 4 live of 6 slots and three records, the
  // first two take the free numbers and the third gets 7.
  for (size_t i = 0; i < n; ++i) {
    numbers[i] = static_cast<int>(i) < free_count
                     ? entries_[static_cast<size_t>(live_) + i].number & ~kFreeNumber
                     : ++next_new;
  }
  std::vector<IndexEntry> merged;
  merged.reserve(static_cast<size_t>(next_new) + 1);
  size_t k = 0;
  // New keys go in front of the live entry at their place: places 2 and 0 among A, B, C give new,
  // A, B, new, C. The loop runs one step past the last live entry for keys that sort behind them
  // all.
  for (int j = 0; j <= live_; ++j) {
    for (; k < n && at[sorted[k]] == j; ++k) {
      const size_t i = sorted[k];
      merged.push_back(
          IndexEntry{static_cast<uint16_t>(numbers[i]), extras.empty() ? int16_t{0} : extras[i]});
    }
    if (j < live_) merged.push_back(entries_[static_cast<size_t>(j)]);
  }
  for (int j = live_ + static_cast<int>(std::min<size_t>(n, static_cast<size_t>(free_count)));
       j < old_slots; ++j) {
    merged.push_back(entries_[static_cast<size_t>(j)]);
  }
  const int first = at[sorted[0]];
  make_room(next_new);
  live_ += static_cast<int>(n);
  index_header_.slots = data_header_.slots = static_cast<int16_t>(next_new);
  index_header_.live = data_header_.live = static_cast<int16_t>(live_);
  std::copy(merged.begin(), merged.end(), entries_.begin());
  entries_[merged.size()] = IndexEntry{};
  for (int i = first; i < live_; ++i) position_[entries_[static_cast<size_t>(i)].number] = i;

  stamp_headers(new_stamp());
  (void)write_data_header();
  for (size_t i = 0; i < n; ++i) {
    put_i16le(records[i], 0, static_cast<int16_t>(numbers[i]));
    (void)write_record(numbers[i], records[i]);
  }
  (void)commit_data();
  (void)write_index_header();
  (void)write_entries(first, slots());
  (void)commit_index();
  return static_cast<int>(n);
}

int RecordIndex::index_remove(int number) {
  if (!is_open()) return 0;
  const int p = index_locate(number);
  if (p < 0) return 0;
  const int s = slots();
  // The freed number goes behind the other free ones, to be reissued last. Removing 1 from "2, 1,
  // 3, free 4" gives "2, 3, free 4, free 1"; the slot count stays the same.
  std::copy(entries_.begin() + p + 1, entries_.begin() + s + 1, entries_.begin() + p);
  --live_;
  index_header_.live = data_header_.live = static_cast<int16_t>(live_);
  position_[static_cast<size_t>(number)] = -1;
  for (int i = p; i < live_; ++i) position_[entries_[static_cast<size_t>(i)].number] = i;
  entries_[static_cast<size_t>(s - 1)] = IndexEntry{static_cast<uint16_t>(kFreeNumber | number), 0};

  // Here the index goes first, the reverse of an insert, so that it stops naming the record before
  // the record is zeroed.
  stamp_headers(new_stamp());
  (void)write_index_header();
  (void)write_entries(p, s - 1);
  (void)commit_index();
  std::vector<uint8_t> zero(static_cast<size_t>(layout_.record_size), 0);
  (void)write_data_header();
  (void)write_record(number, zero);
  (void)commit_data();
  return number;
}

RecordIndex::Move RecordIndex::index_move(int number, const IndexCompare& compare, int16_t extra) {
  Move m;
  if (!is_open()) return m;
  const int p = index_locate(number);
  if (p < 0) return m;
  m.from = p;
  // Searches with the entry still at its old place, so the record must not be rewritten before
  // this call: its new key would stand out of order.
  m.equal = index_find(compare);
  const int ins = insertion_position();
  // Taking the entry out moves everything behind it one place down. From 2 with insertion place 6
  // it ends at 5; from 6 with place 2 it ends at 2; places p and p + 1 both mean no move.
  const int q = p < ins ? ins - 1 : ins;
  m.to = q;
  if (m.equal >= 0) return m;
  IndexEntry e = entries_[static_cast<size_t>(p)];
  e.extra = extra;
  if (p < q) {
    std::copy(entries_.begin() + p + 1, entries_.begin() + q + 1, entries_.begin() + p);
  } else if (q < p) {
    std::copy_backward(entries_.begin() + q, entries_.begin() + p, entries_.begin() + p + 1);
  }
  entries_[static_cast<size_t>(q)] = e;
  for (int i = std::min(p, q); i <= std::max(p, q); ++i) {
    position_[entries_[static_cast<size_t>(i)].number] = i;
  }
  m.moved = p != q;
  return m;
}

// Bytes of a slot that the file does not hold (it ends before or inside the
// slot, after a write cut short) read as zero without a report, as they will
// once the file grows past them; a missing slot is thus an empty one. A
// failed read is reported and gives an empty slot too.
bool RecordIndex::read_slot(int number, Bytes out) {
  // Stays -1 for a number outside 1..slots, which thus gives zeros and false. A short read counts
  // as success.
  int64_t got = -1;
  if (number >= 1 && number <= slots()) {
    got = data_.read_some(slot_offset(number, layout_.record_size), out);
  }
  const size_t keep = got > 0 ? static_cast<size_t>(got) : 0;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(keep), out.end(), uint8_t{0});
  return got >= 0;
}

bool RecordIndex::read_record(int number, Bytes out) {
  return read_slot(number, out) && record_is(out, number);
}

void RecordIndex::read_for_compare(const IndexEntry& e, Bytes out) {
  read_slot(e.number & ~kFreeNumber, out);
}

bool RecordIndex::read_slots(const std::function<void(int, ConstBytes)>& visit) {
  const size_t size = static_cast<size_t>(layout_.record_size);
  // About 256 KiB a read: a full player file takes some forty.
  const int block_slots = std::max(1, (256 << 10) / layout_.record_size);
  // The buffer is no larger than the slots need and is used again for each block, so the bytes
  // given to visit hold during the call only.
  std::vector<uint8_t> block(static_cast<size_t>(std::min(block_slots, std::max(slots(), 1))) *
                             size);
  for (int first = 1; first <= slots(); first += block_slots) {
    const int count = std::min(block_slots, slots() - first + 1);
    const Bytes want = Bytes(block).first(static_cast<size_t>(count) * size);
    // A read may move fewer bytes than asked; only none at all is the end.
    size_t got = 0;
    while (got < want.size()) {
      const int64_t n = data_.read_some(
          slot_offset(first, layout_.record_size) + static_cast<int64_t>(got), want.subspan(got));
      // Slots of earlier blocks have been visited by now, so a caller must discard what it
      // gathered when the answer is false.
      if (n < 0) return false;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    // Also clears what the block before left in the buffer; slots past the end of the file are
    // visited as empty ones.
    std::fill(want.begin() + static_cast<std::ptrdiff_t>(got), want.end(), uint8_t{0});
    for (int i = 0; i < count; ++i) {
      visit(first + i, ConstBytes(want.subspan(static_cast<size_t>(i) * size, size)));
    }
  }
  return true;
}

bool RecordIndex::write_record(int number, ConstBytes record) {
  const bool ok = number >= 1 && number <= slots() &&
                  data_.write_at(slot_offset(number, layout_.record_size), record);
  // The watcher gets the new bytes only after a successful write. After a failed one nobody knows
  // what the slot holds, so it is told to forget.
  if (watch_ != nullptr) {
    if (ok) {
      watch_->record_written(number, record);
    } else {
      watch_->records_unknown();
    }
  }
  return ok;
}

bool RecordIndex::write_entries(int first, int last) {
  // An empty range writes nothing and counts as done. Entries 3 to 7 of 4 bytes each go out as one
  // write of 20 bytes, 12 bytes past the header.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(entries_.size()) - 1);
  if (first > last) return true;
  const size_t es = static_cast<size_t>(layout_.entry_size);
  std::vector<uint8_t> raw(static_cast<size_t>(last - first + 1) * es);
  for (int i = first; i <= last; ++i) {
    encode_index_entry(entries_[static_cast<size_t>(i)],
                       Bytes(raw.data() + static_cast<size_t>(i - first) * es, es));
  }
  return index_.write_at(kFileHeaderSize + int64_t{first} * layout_.entry_size, raw);
}

bool RecordIndex::write_data_header() {
  uint8_t b[kFileHeaderSize];
  encode_header(data_header_, b);
  return data_.write_at(0, b);
}

bool RecordIndex::write_index_header() {
  uint8_t b[kFileHeaderSize];
  encode_header(index_header_, b);
  return index_.write_at(0, b);
}

// Both headers take the same stamp because open compares them; this changes memory alone, and the
// caller writes the headers.
void RecordIndex::stamp_headers(uint32_t stamp) {
  data_header_.stamp = stamp;
  index_header_.stamp = stamp;
}

}  // namespace kv
