// KeyCache: the keys of a RecordIndex's records held in memory, so that a
// search by key compares without reading the data file.
//
// One Key per record number 1..slots, decoded from the slot's bytes by the
// owner's decode, exactly as a comparison that reads the record would
// decode them, together with whether the slot holds its own number. The
// cache fills itself on first use with one pass over the data file
// (RecordIndex::read_slots), follows every record the pair writes, and
// forgets everything (to be read again on next use) when:
//   - a write fails, or the pair is opened, closed or forgotten (the
//     RecordIndex tells it, see RecordWatch);
//   - a change that collected writes ended without applying them, or a
//     journal was played back (change_rollbacks() moved since the fill):
//     the records it followed inside that change never reached the disk.
// A fill that cannot read the file (reported by the file layer) leaves the
// cache empty; the owner then compares by reading records, as without it.
// At start the cache takes the keys the judging of the files read (adopt),
// so the first search makes no pass of its own.
//
// Size: sizeof(Slot) bytes per slot; the player file's 30000 take about
// 1.2 MB.
#pragma once

#include <cstdint>
#include <vector>

#include "data/bytes.h"
#include "data/file_header.h"
#include "data/record_index.h"
#include "platform/journal.h"

namespace kv {

template <typename Key>
struct KeySlot {
  Key key;
  bool own = false;  // the slot holds its own number (a live record's does)
};

// SlotType: KeySlot<Key>, or a type of the same two members that the owner
// names for others (the player file's PlayerKeySlot).
template <typename Key, typename SlotType = KeySlot<Key>>
class KeyCache final : public RecordWatch {
 public:
  using Decode = Key (*)(ConstBytes record);
  using Slot = SlotType;

  KeyCache(RecordIndex& index, Decode decode) : index_(index), decode_(decode) {
    index_.set_watch(this);
  }
  ~KeyCache() override { index_.set_watch(nullptr); }
  KeyCache(const KeyCache&) = delete;
  KeyCache& operator=(const KeyCache&) = delete;

  // True when the cache holds every slot's key, filling it first when it
  // is empty or out of date; false when the pair is closed, the cache is
  // switched off or the fill failed. Asked once before each search.
  bool ready() {
    if (warm_ && rollbacks_ == change_rollbacks()) return true;
    drop();
    if (!enabled_ || !index_.is_open()) return false;
    const uint64_t rollbacks = change_rollbacks();
    slots_.assign(static_cast<size_t>(index_.slots()) + 1, Slot{});
    const bool ok = index_.read_slots([this](int number, ConstBytes bytes) { put(number, bytes); });
    // A fill inside a change that then fails is caught by the count too.
    if (!ok) {
      drop();
      return false;
    }
    warm_ = true;
    rollbacks_ = rollbacks;
    return true;
  }
  bool warm() const { return warm_; }

  // Takes every slot's key as a pass over the data file found them (the
  // start-up judging's, made just before the pair was opened, with nothing
  // written since) in place of a fill of its own: slots[number] for 0 to
  // the index's slots. False, and the cache stays empty, when the pair is
  // closed, the cache is off, or the count differs.
  bool adopt(std::vector<Slot>&& slots) {
    drop();
    if (!enabled_ || !index_.is_open() || slots.size() != static_cast<size_t>(index_.slots()) + 1)
      return false;
    slots_ = std::move(slots);
    warm_ = true;
    rollbacks_ = change_rollbacks();
    return true;
  }

  // The slot of a record number, or nullptr when the cache is empty or the
  // number lies outside it. Valid until the next write or ready().
  const Slot* find(int number) const {
    return warm_ && number > 0 && static_cast<size_t>(number) < slots_.size()
               ? &slots_[static_cast<size_t>(number)]
               : nullptr;
  }

  // Off, the cache stays empty and every search reads records (tests
  // compare the two).
  void set_enabled(bool on) {
    enabled_ = on;
    if (!on) drop();
  }

  void record_written(int number, ConstBytes record) override {
    if (!warm_) return;
    if (number < 1 || record.size() != static_cast<size_t>(index_.layout().record_size)) {
      drop();
      return;
    }
    if (static_cast<size_t>(number) >= slots_.size()) {
      slots_.resize(static_cast<size_t>(number) + 1, Slot{});
    }
    put(number, record);
  }
  void records_unknown() override { drop(); }

 private:
  void put(int number, ConstBytes record) {
    slots_[static_cast<size_t>(number)] = Slot{decode_(record), record_is(record, number)};
  }
  void drop() {
    warm_ = false;
    std::vector<Slot>().swap(slots_);
  }

  RecordIndex& index_;
  Decode decode_;
  std::vector<Slot> slots_;  // by record number; [0] unused
  bool warm_ = false;
  bool enabled_ = true;
  uint64_t rollbacks_ = 0;  // change_rollbacks() when filled
};

}  // namespace kv
