/*
 * Mirrors a few short player fields in arrays indexed by record number, standing as a watch
 * between the record index and the watch it had before. ready() fills the arrays in one pass
 * through grow() and put(); after that record_written() keeps them current, while
 * records_unknown() or a failed fill empties them through drop(). Readers call ready() before each
 * use, since only it notices a rolled back change.
 */
#include "data/player_columns.h"

#include <algorithm>
#include <cstring>

#include "data/file_header.h"
#include "data/player_file.h"
#include "platform/journal.h"

namespace kv {

PlayerColumns::PlayerColumns(RecordIndex& index, RecordWatch* next) : index_(index), next_(next) {
  index_.set_watch(this);
}

PlayerColumns::~PlayerColumns() {
  index_.set_watch(next_);
}

bool PlayerColumns::ready() {
  if (warm_ && rollbacks_ == change_rollbacks()) return true;
  drop();
  if (!enabled_ || !index_.is_open()) return false;
  // Taken before the pass, so that a rollback during the fill leaves rollbacks_ behind the count
  // and the next ready() fills again.
  const uint64_t rollbacks = change_rollbacks();
  grow(static_cast<size_t>(index_.slots()) + 1);
  const bool ok = index_.read_slots(
      [this](int number, ConstBytes bytes) { put(static_cast<size_t>(number), bytes); });
  // A fill inside a change that then fails is caught by the count too.
  if (!ok) {
    drop();
    return false;
  }
  warm_ = true;
  rollbacks_ = rollbacks;
  return true;
}

void PlayerColumns::set_enabled(bool on) {
  enabled_ = on;
  if (!on) drop();
}

void PlayerColumns::put_into(size_t number, Bytes record) const {
  const StateText& state = state_texts_[state_[number]];
  std::memcpy(record.data() + player_at::kState.offset, state.data(), state.size());
  record[player_at::kSex.offset] = sex_[number];
  put_u16le(record, player_at::kBorn.offset, born_[number]);
  put_u16le(record, player_at::kPcode.offset, pcode_[number]);
  put_u16le(record, player_at::kTourns.offset, tourns_[number]);
}

void PlayerColumns::record_written(int number, ConstBytes record) {
  if (warm_) {
    if (number < 1 || record.size() != static_cast<size_t>(kPlayerRecordSize)) {
      drop();
    } else {
      if (static_cast<size_t>(number) >= size()) grow(static_cast<size_t>(number) + 1);
      put(static_cast<size_t>(number), record);
    }
  }
  if (next_ != nullptr) next_->record_written(number, record);
}

void PlayerColumns::records_unknown() {
  drop();
  if (next_ != nullptr) next_->records_unknown();
}

void PlayerColumns::put(size_t number, ConstBytes record) {
  StateText state;
  std::memcpy(state.data(), record.data() + player_at::kState.offset, state.size());
  // The few states in use are found at once; a new one takes the next code.
  auto code = std::find(state_texts_.begin(), state_texts_.end(), state);
  if (code == state_texts_.end()) {
    // A code is one byte, so 256 texts are the limit. A 257th text gets code 0 as a mere filler,
    // and state_coded_ tells readers that the codes no longer tell states apart.
    if (state_texts_.size() < 256) {
      state_texts_.push_back(state);
      code = state_texts_.end() - 1;
    } else {
      state_coded_ = false;
      code = state_texts_.begin();
    }
  }
  state_[number] = static_cast<uint8_t>(code - state_texts_.begin());
  sex_[number] = record[player_at::kSex.offset];
  born_[number] = get_u16le(record, player_at::kBorn.offset);
  pcode_[number] = get_u16le(record, player_at::kPcode.offset);
  tourns_[number] = get_u16le(record, player_at::kTourns.offset);
  const uint64_t bit = uint64_t{1} << (number % 64);
  // The bit is written both ways, because a rewritten slot may stop holding its own number.
  if (record_is(record, static_cast<int>(number))) {
    own_[number / 64] |= bit;
  } else {
    own_[number / 64] &= ~bit;
  }
}

// Room for slots 0 .. slots-1 and up to the end of their last block; the
// new slots hold zeros, their state code 0 that of an empty state field.
void PlayerColumns::grow(size_t slots) {
  // Rounds up to whole blocks: 101 slots give (101 + 63) / 64 * 64 = 128, which needs two words of
  // own bits.
  const size_t n = (slots + kColumnBlock - 1) / kColumnBlock * kColumnBlock;
  if (n <= size()) return;
  if (state_texts_.empty()) state_texts_.push_back(StateText{});
  state_.resize(n, 0);
  sex_.resize(n, 0);
  born_.resize(n, 0);
  pcode_.resize(n, 0);
  tourns_.resize(n, 0);
  own_.resize(n / 64, 0);
}

void PlayerColumns::drop() {
  warm_ = false;
  state_coded_ = true;
  // Swapping with an empty vector gives the memory back, which clear() need not do. Pointers taken
  // earlier from born() and the like are dead after this.
  std::vector<uint8_t>().swap(state_);
  std::vector<uint8_t>().swap(sex_);
  std::vector<uint16_t>().swap(born_);
  std::vector<uint16_t>().swap(pcode_);
  std::vector<uint16_t>().swap(tourns_);
  std::vector<uint64_t>().swap(own_);
  std::vector<StateText>().swap(state_texts_);
}

}  // namespace kv
