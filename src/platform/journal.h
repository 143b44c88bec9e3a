// Changes that reach the disk all or nothing, through a rollback journal.
//
// The file layer's top (files()) is this module. Outside a change it passes
// every call to the file system in place (set_files). While a change is
// open, writes, truncations, creations, removals and new directories are
// collected in memory, and reads, lengths and opens see them. When the
// outermost change commits, it costs at most three syncs of files:
//   1. the journal KV.JNL is written in the change's folder, holding the
//      bytes every collected write will overwrite, each touched file's
//      length, the names of the files to create, the whole bytes of the
//      files to remove and the directories to make, then a checksum of all
//      of it and a closing marker, and is synced once (sync 1). A journal
//      torn by a crash before that sync fails its checksum and is never
//      played back: no data file was touched yet.
//   2. the directories are made, the data files written, created and
//      removed, and every data file written is synced: one file with its
//      own fsync, several on one file system with one syncfs (sync 2).
//   3. the commit record is made durable (sync 3), and from then on the
//      change stands whatever happens:
//      - with the history installed, the change's history entry (KV.HST,
//        platform/history.h) is the commit record. The journal holds a
//        commit entry naming the ranges of KV.HST the change writes, the
//        length it leaves and the checksum of the bytes it puts there.
//        KV.HST is written only now, after the data files are on the disk,
//        and synced. A journal whose commit entry KV.HST holds is done:
//        its head is cleared (16 zero bytes) without a sync of its own, and
//        a crash that brings the old head back brings a journal that
//        playback finds done and leaves unplayed.
//      - without a history entry (none installed, paused, or one that
//        writes what KV.HST holds already), the journal's head is cleared
//        and synced: that is the moment the change counts as done.
// The journal stays in place between changes and is written over by the
// next one, which replaces the last journal whole before touching a data
// file. Directories are flushed only when a name is made or taken away:
// the journal's first creation, a data file or folder created or removed.
// A read, seek or length call that fails inside a change (what the change
// read may be wrong) makes it end unwritten. A failure in step 2, or of the
// commit record in step 3, puts every file back from the journal at once;
// a failed sync is never asked again as if it had worked. Once the commit
// record is durable the change is done: a failed flush of a cleared head is
// offered again (the change's retry question), never rolled back; left
// unflushed, a power cut can only bring the journal back, which then puts
// the files back as before the change. A complete journal found later (the
// process died in step 2 or 3) is played back the same way unless its
// commit entry holds; one without its marker or with a wrong checksum was
// torn in step 1, before any data file was touched, and is removed.
//
// Only the data folder's own files are ever named: TOURN.DTA, PLAYER.DTA,
// PLAYER.NDX, POSTCODE.DTA, POSTCODE.NDX, the tournament folders T01 ...
// T16 and in them VENUE.DTA and E01.DTA ... E64.DTA, each no larger than
// kLargestDataFile. A change naming anything else is refused before its
// journal is written, and so is a journal that does (an absolute name, a
// "..", a NUL, a folder entry for a file or the reverse, a region beyond
// the largest file): playback then touches nothing, leaves the journal
// where it is and says why. So is a KV.JNL that is not a plain file (a
// pipe, a folder); it is opened without waiting.
//
// Journal layout (all integers little-endian):
//   offset  size  field
//   0       8     magic "KVJOURNL"
//   8       4     version (1; 2 when it holds a commit entry)
//   12      4     entry count
//   16      ...   entries, one after another
//   end-16  4     entry count again
//   end-12  4     CRC-32 of every byte before it
//   end-8   8     marker "KVJDONE!"
// Entry layout:
//   0       2     kind: 1 length, 2 region, 3 removed file, 4 created file,
//                 5 made directory, 6 commit record
//   2       2     name length p (1..1024); the name is relative to the
//                 journal's folder
//   4       8     length: the file's length before the change (kind 1);
//                 region: the offset of the bytes; commit record: the
//                 file's length after the change; else 0
//   12      4     byte count b (kinds 2, 3 and 6; else 0)
//   16      p     name
//   16+p    b     bytes: a region's bytes before the change (kind 2), the
//                 removed file's whole contents (kind 3); a commit record
//                 (kind 6, KV.HST only): the CRC-32 (4) of the bytes the
//                 change writes into the file, range by range, the range
//                 count r (4), then r ranges, each offset (8) and length (8)
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace kv {

constexpr const char* kJournalName = "KV.JNL";

// Where a change or a playback failed: the file's name (relative to the
// folder, as the journal holds it) and the DOS error code of the call.
struct FileFault {
  std::string name;
  int code = 0;
  // Why, in words, where no DOS code says it (a journal playback refused);
  // empty otherwise.
  std::string reason;
};

// No data file comes near this size; a larger one is never a data file.
constexpr int64_t kLargestDataFile = int64_t{64} << 20;

// The file layer every module uses (files() answers it).
FileSystem& journal_files();

// Opens a change over the folder dir (the journal goes there). Changes
// nest: only the outermost commit writes.
void begin_change(const std::string& dir);
int change_depth();
// Counts the collected calls that change something (writes, creations,
// removals, new directories) since start; a nested change that ends
// unwritten compares it with its start.
uint64_t change_mutations();
// Counts the outermost changes begun: the number of the open one.
uint64_t change_number();
// Counts the outermost changes that collected changes and ended without
// applying them (abandoned, failed, rolled back), and the complete journals
// played back. Memory that mirrors a file (a cache of its records) notes
// the count when it reads the file and reads again once it differs.
uint64_t change_rollbacks();
// True when a read inside the open change failed (it will end unwritten).
bool change_failed();

enum class ChangeResult {
  kApplied,         // on the disk (or nothing to write; or an inner change ended)
  kAbandoned,       // an inner change was abandoned after writing, or a read
                    // failed inside the change: nothing written
  kFailed,          // a call failed; every file is as before the change
  kRollbackFailed,  // a call failed and so did putting the files back: the
                    // journal stays for the next start, and the next
                    // change plays it back first
};
// Ends the change; the fault says which call failed.
[[nodiscard]] ChangeResult commit_change(FileFault& fault);

// The faults of a disk the user may be able to clear (write-protected, not
// ready, a write, read or seek fault, a general failure: DOS codes 19-31),
// as against a full disk or a missing file.
bool is_critical_error(int code);
// Asked when the outermost change failed on such a fault, once every file
// is back as before the change: true writes the whole change again, false
// lets it fail. Without one the change fails at once.
using ChangeRetry = bool (*)(const FileFault& fault);
void set_change_retry(ChangeRetry ask);
ChangeRetry change_retry();
// Ends the change without writing. An inner change that collected writes
// makes the outer one end unwritten too.
void abandon_change();

// What the open change does to one file (or directory), as the commit hook
// sees it: names are relative to the change's folder.
struct ChangedFile {
  std::string name;
  bool made_dir = false;    // a directory the change makes (nothing else set)
  bool existed = false;     // before the change
  bool exists = false;      // after it
  int64_t base_length = 0;  // the length before (0 when it did not exist)
  int64_t length = 0;       // the length after (0 when it will not exist)
  // The byte ranges [first, second) the change writes or cuts away, in
  // order, not overlapping.
  std::vector<std::pair<int64_t, int64_t>> ranges;
};
// Called once as the outermost change that collected something commits,
// before anything is written, with the change's folder. It may read the
// change (change_files, change_read_on_disk, reads through files()) and add
// writes of its own, which become part of the same change: both reach the
// disk, or neither does. A hook that fails says which call failed; the
// change then fails as a failed write would, with nothing written.
using CommitHook = bool (*)(const std::string& dir, FileFault& fault);
void set_commit_hook(CommitHook hook);
CommitHook commit_hook();
// The files the open change touches, for the commit hook.
std::vector<ChangedFile> change_files();
// Reads out.size() bytes at offset of a file as the disk holds it now,
// below the open change. False when that cannot be done.
[[nodiscard]] bool change_read_on_disk(const std::string& name, int64_t offset,
                                       std::vector<uint8_t>& out);

enum class Playback {
  kNone,       // no journal
  kRestored,   // a complete journal was played back and removed
  kDiscarded,  // a torn journal was removed
  kFailed,     // the journal could not be read, played back or removed
};
// True when a journal's first n bytes are those of an idle journal.
bool journal_is_idle(const uint8_t* head, size_t n);
// True when dir holds a journal that is not idle (a change that did not
// finish, or a torn journal): the next start plays it back or drops it.
bool journal_waits(const std::string& dir);
// Removes the idle journal of dir as its files are closed (the end of a
// session), so the folder holds only its data; a journal that waits stays.
// True when none is left idle there.
bool journal_put_away(const std::string& dir);

// Plays back a journal left in dir (at start, and by a repair tool). Must
// not be called while a change is open.
[[nodiscard]] Playback play_back_journal(const std::string& dir, FileFault& fault);

// The journal codec.
enum class JournalKind : uint16_t {
  kLength = 1,
  kRegion = 2,
  kRemovedFile = 3,
  kCreatedFile = 4,
  kMadeDir = 5,
  kCommitRecord = 6,
};
struct JournalEntry {
  JournalKind kind = JournalKind::kLength;
  std::string name;
  int64_t offset = 0;  // kLength: the length; kRegion: the offset
  std::vector<uint8_t> bytes;
  bool operator==(const JournalEntry&) const = default;
};
constexpr size_t kJournalHeadSize = 16;
constexpr size_t kJournalEntryHeadSize = 16;
constexpr size_t kJournalTailSize = 16;
static_assert(kJournalHeadSize == 8 + 4 + 4);
static_assert(kJournalEntryHeadSize == 2 + 2 + 8 + 4);
static_assert(kJournalTailSize == 4 + 4 + 8);
constexpr size_t kJournalMaxName = 1024;

// Why a journal entry names what a change of the data folder never touches
// (see above); empty when the entry is one a change writes. The name in the
// text has everything but printable ASCII shown as '?'.
std::string journal_entry_refusal(const JournalEntry& e);

std::vector<uint8_t> encode_journal(const std::vector<JournalEntry>& entries);
// False for a journal that is torn or damaged (bad magic, version, sizes,
// counts, checksum or marker).
[[nodiscard]] bool decode_journal(const std::vector<uint8_t>& bytes,
                                  std::vector<JournalEntry>& out);
uint32_t crc32_of(const uint8_t* data, size_t n);
// Goes on with a CRC-32: crc32_more(crc32_of(a), b) is the CRC-32 of a then b.
uint32_t crc32_more(uint32_t crc, const uint8_t* data, size_t n);

// A commit record's contents: the checksum of the bytes the change leaves
// in the ranges, in order, and the ranges (offset, length).
struct CommitRecord {
  uint32_t crc = 0;
  std::vector<std::pair<int64_t, int64_t>> ranges;
};
std::vector<uint8_t> encode_commit_record(const CommitRecord& c);
// False for bytes that are no sound record (sizes, ranges past the largest
// data file).
[[nodiscard]] bool decode_commit_record(const std::vector<uint8_t>& bytes, CommitRecord& out);

}  // namespace kv
