// The history of the changes stored in a data folder, in KV.HST beside the
// journal, so that the last changes can be undone and redone.
//
// Once installed (history_install), every outermost change that collects
// something adds one entry as it commits: when, a line the user can read
// (history_describe), and for every file it touches the bytes it overwrites
// and the bytes it writes. The entry is written as part of the same change,
// so a change and its entry reach the disk together or not at all.
//
// Entries 1..cursor are done; those after the cursor were undone and can be
// redone until a new change is made, which drops them. Undo puts the files
// of the entry at the cursor back as they were before it, as one change,
// and moves the cursor back; it is refused when the files no longer hold
// what that change wrote. Redo does the opposite. The file keeps the most
// recent entries within kHistoryLimit bytes: when an entry would pass it,
// the oldest are dropped first. A change too large to keep whole leaves an
// entry with its line only, which no undo goes past.
//
// File layout (integers little-endian):
//   offset  size  field
//   0       8     magic "KVHISTRY"
//   8       4     version (1)
//   12      4     entry count
//   16      4     cursor: the entries done (0..count)
//   20      4     offset of the end of entry `cursor`
//   24      4     offset of the end of the last entry
//   28      4     CRC-32 of bytes 0..27
//   32      ...   entries, one after another
// Entry layout:
//   0       4     entry size s (this head included)
//   4       4     CRC-32 of bytes 8..s
//   8       8     time, milliseconds since 1970 (UTC)
//   16      1     flags: 1 the files' bytes are kept (undoable)
//   17      1     reserved (0)
//   18      2     line length d (1..200)
//   20      4     file count k
//   24      d     the line
//   24+d    2     note count n, then n notes: length (2), text
//   ...     ...   k files:
//     0     1     kind: 1 changed, 2 created, 3 removed, 4 made directory
//     1     1     reserved (0)
//     2     2     name length p (1..kJournalMaxName)
//     4     8     length before (0 for kinds 2 and 4)
//     12    8     length after (0 for kinds 3 and 4)
//     20    4     range count r (kind 1; else 0)
//     24    p     name, relative to the folder
//     then, kind 1: r ranges, each offset (8), bytes before b (4), bytes
//     after a (4), the b bytes it held, the a bytes it holds;
//     kind 2: the whole file after; kind 3: the whole file before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

constexpr const char* kHistoryName = "KV.HST";
// The most the history keeps, in bytes (the README names it).
constexpr int64_t kHistoryLimit = 8 << 20;
constexpr size_t kHistoryHeadSize = 32;
constexpr size_t kHistoryEntryHeadSize = 24;
constexpr size_t kHistoryFileHeadSize = 24;
constexpr size_t kHistoryLineMax = 200;
constexpr size_t kHistoryNotesMax = 64;

enum class HistoryKind : uint8_t { kChanged = 1, kCreated = 2, kRemoved = 3, kMadeDir = 4 };

struct HistoryRange {
  int64_t offset = 0;
  std::vector<uint8_t> before;  // the bytes below the old length
  std::vector<uint8_t> after;   // the bytes below the new length
  bool operator==(const HistoryRange&) const = default;
};

struct HistoryFile {
  HistoryKind kind = HistoryKind::kChanged;
  std::string name;
  int64_t length_before = 0;
  int64_t length_after = 0;
  std::vector<HistoryRange> ranges;  // kChanged
  std::vector<uint8_t> bytes;        // kCreated: after; kRemoved: before
  bool operator==(const HistoryFile&) const = default;
};

struct HistoryEntry {
  int64_t time_ms = 0;
  bool kept = true;  // the files' bytes are held: the entry can be undone
  std::string line;
  // What the operation records beside its bytes (a draw: its random seed
  // and the digest of what it was drawn from), one text per note.
  std::vector<std::string> notes;
  std::vector<HistoryFile> files;
  bool operator==(const HistoryEntry&) const = default;
};

std::vector<uint8_t> encode_history_entry(const HistoryEntry& e);
// False for bytes that are no sound entry (sizes, kinds, names, checksum).
[[nodiscard]] bool decode_history_entry(const std::vector<uint8_t>& bytes, HistoryEntry& out);

// Records a history entry for every change from now on (kv, kvcheck --undo).
void history_install();
void history_uninstall();
bool history_installed();
// While one lives, changes leave no entry (the sample's filling, a repair:
// not the user's edits, and kept apart by their own means).
class HistoryPause {
 public:
  HistoryPause();
  ~HistoryPause();
  HistoryPause(const HistoryPause&) = delete;
  HistoryPause& operator=(const HistoryPause&) = delete;
};

// The line of the change being made. The line given in the least nested
// change counts, and of those given at one depth the last: an operation
// describes itself and the operations it calls are passed over, and of a
// row of operations inside one change the last names it (withdrawals, then
// the player's deletion). Without one the entry names the files.
void history_describe(std::string_view line);

// The line of the change being made when no operation gives one with
// history_describe (a record saved for an operation or on its own: the
// first such line counts).
void history_describe_fallback(std::string_view line);

// Adds a note to the entry of the change being made (kept even when the
// change is too large for its bytes to be kept).
void history_note(std::string_view note);

struct HistoryList {
  std::vector<HistoryEntry> entries;  // oldest first
  uint32_t cursor = 0;                // entries done
  bool damaged = false;               // entries past a damaged one were dropped
};
// Reads the history of dir. A missing file is an empty history; a damaged
// one gives the entries before the damage. False when it cannot be read.
[[nodiscard]] bool history_read(const std::string& dir, HistoryList& out);
// As history_read for a reader that wants only some notes of the entries
// done (a draw's seed for its printed sheet): each entry comes with its time
// and line, and with its notes only when one of them is wanted, its files
// never. Only an entry with a wanted note has its checksum checked (one
// that fails ends the history there, as in history_read), so a long history
// costs a walk over its entries' heads rather than a reading of every
// byte it keeps.
[[nodiscard]] bool history_read_notes(const std::string& dir, bool (*wanted)(std::string_view note),
                                      HistoryList& out);

enum class UndoResult {
  kDone,
  kNothing,  // no change to undo (or to redo)
  kNotKept,  // the change was too large to keep
  kChanged,  // the files no longer hold what the change left: reason says which
  kFailed,   // a file call failed (reported); the files are as before
};
// The most the history keeps now: kHistoryLimit, or what a test set.
int64_t history_limit();
// Tests: the history keeps at most `bytes` (0 or less: kHistoryLimit again).
void set_history_limit_for_tests(int64_t bytes);
// True once after a change found damaged entries in the history and dropped
// them with those after it (the data files were not touched): the program
// says so once.
bool history_take_dropped();
// Forgets what this process learned of a history (as a restart does).
void history_reset();

// Takes a file back through entries [first, end) of a history, the last
// first: bytes and exists hold the file `name` (relative to the folder) as
// it is after entry end - 1 and receive it as it was before entry first.
// False, with the reason, when an entry on the way is not kept or the bytes
// do not hold what it wrote.
[[nodiscard]] bool history_rewind(const std::vector<HistoryEntry>& entries, size_t first,
                                  size_t end, const std::string& name, std::vector<uint8_t>& bytes,
                                  bool& exists, std::string& reason);

// Undoes the last change done (or redoes the last one undone) in dir, as one
// change; line receives the entry's line, reason the cause of a refusal.
[[nodiscard]] UndoResult history_undo(const std::string& dir, std::string& line,
                                      std::string& reason);
[[nodiscard]] UndoResult history_redo(const std::string& dir, std::string& line,
                                      std::string& reason);
// The line of the change an undo (or a redo) would take, or empty.
std::string history_next_undo(const std::string& dir);
std::string history_next_redo(const std::string& dir);

}  // namespace kv
