// SqliteFiles: what the stores of the system (the message store, the local
// server set's store) check of their SQLite files before and after they
// open them, and how they put a damaged one aside.
//
// Before opening, the files are read as bytes (SQLite reads past damage
// silently: a store file cut off, emptied or written over while its
// write-ahead log held its pages opens as an empty store, and a log with a
// damaged frame loses every frame after it without a word):
// - the store file: an existing file shorter than a database's header, one
//   that does not start with SQLite's header, or one shorter than the pages
//   its header says it holds;
// - its write-ahead log ("-wal"): a header that does not check while frames
//   follow it, a frame that does not check followed by frames that carry
//   the log's chain on (written after it, so the break is damage, not a
//   write cut short by a crash), or fewer whole frames than the log's index
//   ("-shm") says the log holds.
// After opening, PRAGMA quick_check (linear in the file) reads every page.
//
// Stateless; the functions of the byte checks never throw nor read past
// what they are given. Owned by the platform layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace plat::sqlite_files {

// The side files SQLite keeps beside a database in write-ahead-log mode.
inline constexpr const char* kWalSuffix = "-wal";
inline constexpr const char* kShmSuffix = "-shm";

// What is wrong with a store's files, as checked before opening.
struct Damage {
  // The store file itself: the store is set aside whole.
  bool store = false;
  std::string why;
};

// The check of the store at `path` and its side files; none when they
// would read whole (also when there is no store yet).
std::optional<Damage> damageBeforeOpen(const std::string& path);

// The same over bytes: the store file's size and its first bytes (at
// least its first 100 when it holds that many), its log and its index
// (empty when absent).
std::optional<Damage> damageOf(uint64_t storeSize, std::string_view storeHead, std::string_view wal,
                               std::string_view shm);

// PRAGMA quick_check on an open connection: none when it answers "ok",
// else its first finding.
std::optional<std::string> quickCheckFailure(sqlite3* db);

// Folds the write-ahead log into the store file and empties it, so that
// the store file alone holds what was written; false when a reader or the
// disk kept it from completing.
bool checkpoint(sqlite3* db);

// Moves the store's log and index (those that exist) to `target` plus the
// same suffix.
void moveSideFiles(const std::string& path, const std::string& target);

// Sets a damaged store aside as FileManager::setAsideDamaged names it
// (with a line of the report): the store file with its log and index when
// the store file is damaged, else the log and the index alone.
void setAsideDamaged(const std::string& path, const Damage& damage);

// Whether an SQLite result code says the disk refused a write, and whether
// it says it was full.
bool isRefusedWrite(int resultCode);
bool isFull(int resultCode);

}  // namespace plat::sqlite_files
