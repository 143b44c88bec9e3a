// PlayerColumns: the short fields of every player that selections filter
// and sort on, held in memory one array per field by record number, so that
// a selection over them reads 8 bytes a player, not the 354-byte records.
//
// Per slot 1..slots (slot 0 and the slots past the last, up to a multiple of
// kColumnBlock, hold zeros and are nobody's):
//   state    1 byte    the state field's 4 bytes, as a code into state_texts()
//   sex      1 byte    the sex field's first byte (the only one compared)
//   born     2 bytes   as stored
//   pcode    2 bytes   as stored
//   tourns   2 bytes   the tournament set's first two bytes (tournaments 1-16)
//   own      1 bit     the slot holds its own number (a live record's does)
// 8 bytes and a bit a slot: a full player file's 30000 take 240 KB.
//
// Like the key cache (data/key_cache.h) the columns fill themselves on first
// use with one pass over the data file, follow every record the pair writes
// (they are the pair's watch and pass all they hear on to the watch it had
// before), and forget everything (to be read again on next use) when a write
// fails, the pair is opened, closed or forgotten, or a change was rolled back
// since the fill (change_rollbacks() moved). The state codes hold up to 256
// different state fields; past that the state column is not in use
// (state_coded() false) until the next fill.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "data/bytes.h"
#include "data/record_index.h"

namespace kv {

// The columns are kept in blocks of this many slots.
constexpr int kColumnBlock = 64;
static_assert(kColumnBlock % 64 == 0);  // whole words of own bits

class PlayerColumns final : public RecordWatch {
 public:
  using StateText = std::array<uint8_t, 4>;

  // next: the watch the index had before (nullptr: none), told of every
  // record after the columns.
  PlayerColumns(RecordIndex& index, RecordWatch* next);
  ~PlayerColumns() override;
  PlayerColumns(const PlayerColumns&) = delete;
  PlayerColumns& operator=(const PlayerColumns&) = delete;

  // True when the columns hold every slot, filling them first when they are
  // empty or out of date; false when the pair is closed, the columns are
  // switched off or the fill failed.
  [[nodiscard]] bool ready();
  // Off, the columns stay empty (ready() answers false).
  void set_enabled(bool on);

  // Slots held, a multiple of kColumnBlock (numbers 0 .. size()-1).
  size_t size() const { return born_.size(); }
  const uint8_t* state() const { return state_.data(); }
  const uint8_t* sex() const { return sex_.data(); }
  const uint16_t* born() const { return born_.data(); }
  const uint16_t* pcode() const { return pcode_.data(); }
  const uint16_t* tourns() const { return tourns_.data(); }
  // Bit k % 64 of word k / 64: slot k holds its own number.
  const uint64_t* own() const { return own_.data(); }
  bool owns(size_t number) const {
    return number < size() && ((own_[number / 64] >> (number % 64)) & 1u) != 0;
  }
  // The state field of each code in use.
  std::span<const StateText> state_texts() const { return state_texts_; }
  bool state_coded() const { return state_coded_; }

  // The bytes the columns hold of slot `number` put back at their places in
  // a record (kPlayerRecordSize bytes); every other byte is left alone.
  void put_into(size_t number, Bytes record) const;

  void record_written(int number, ConstBytes record) override;
  void records_unknown() override;

 private:
  void put(size_t number, ConstBytes record);
  void grow(size_t slots);
  void drop();

  RecordIndex& index_;
  RecordWatch* next_;
  std::vector<uint8_t> state_;
  std::vector<uint8_t> sex_;
  std::vector<uint16_t> born_;
  std::vector<uint16_t> pcode_;
  std::vector<uint16_t> tourns_;
  std::vector<uint64_t> own_;
  std::vector<StateText> state_texts_;
  bool state_coded_ = true;
  bool warm_ = false;
  bool enabled_ = true;
  uint64_t rollbacks_ = 0;  // change_rollbacks() when filled
};

}  // namespace kv
