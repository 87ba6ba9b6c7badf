// StmtCache and StmtGuard: the message store's prepared statements.
//
// StmtCache keeps one compiled statement per constant statement text of one
// connection, made at its first use and finalized when the connection
// closes, so that a store operation binds and steps a statement instead of
// compiling it again. The statement texts are the store's constants: the
// cache knows them by address.
//
// StmtGuard hands one statement to one operation and takes it back when it
// goes out of scope: a statement of the cache is reset and its bindings are
// cleared (so it holds no read snapshot and no bound bytes), a statement
// compiled for a second user while the cached one is still handed out is
// finalized. An operation that runs several statements in turn calls Reset
// between them. Both are used under the store's mutex.
#pragma once

#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace imcore {

class StmtCache {
 public:
  StmtCache() = default;
  ~StmtCache();
  StmtCache(const StmtCache&) = delete;
  StmtCache& operator=(const StmtCache&) = delete;

  // Finalizes every statement; to be called before the connection closes.
  void Clear();

 private:
  friend class StmtGuard;
  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool handedOut = false;
  };
  std::unordered_map<const char*, Entry> entries_;
};

class StmtGuard {
 public:
  explicit StmtGuard(sqlite3_stmt** stmt) : stmt_(stmt) {}
  ~StmtGuard();
  StmtGuard(const StmtGuard&) = delete;
  StmtGuard& operator=(const StmtGuard&) = delete;

  // Puts the statement of `sql` into the guarded handle: the cached one, or
  // one compiled now. Answers SQLite's result code; `tail` as
  // sqlite3_prepare_v2 gives it.
  int Prepare(StmtCache& cache, sqlite3* db, const char* sql, const char** tail);
  // Gives the statement back now and empties the handle.
  void Reset();

 private:
  sqlite3_stmt** stmt_;
  StmtCache::Entry* entry_ = nullptr;
};

}  // namespace imcore
