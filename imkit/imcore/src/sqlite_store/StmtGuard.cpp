#include "imkit/imcore/src/sqlite_store/StmtGuard.h"

#include <sqlite3.h>

namespace imcore {

StmtCache::~StmtCache() { Clear(); }

void StmtCache::Clear() {
  for (auto& [sql, entry] : entries_) sqlite3_finalize(entry.stmt);
  entries_.clear();
}

StmtGuard::~StmtGuard() { Reset(); }

int StmtGuard::Prepare(StmtCache& cache, sqlite3* db, const char* sql, const char** tail) {
  Reset();
  if (tail != nullptr) *tail = nullptr;
  StmtCache::Entry& entry = cache.entries_[sql];
  if (entry.stmt != nullptr && !entry.handedOut) {
    entry.handedOut = true;
    entry_ = &entry;
    *stmt_ = entry.stmt;
    return SQLITE_OK;
  }
  sqlite3_stmt* fresh = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql, -1, &fresh, tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(fresh);
    return rc;
  }
  if (entry.stmt == nullptr) {
    entry.stmt = fresh;
    entry.handedOut = true;
    entry_ = &entry;
  }
  *stmt_ = fresh;
  return SQLITE_OK;
}

void StmtGuard::Reset() {
  if (stmt_ == nullptr || *stmt_ == nullptr) return;
  if (entry_ != nullptr) {
    sqlite3_reset(*stmt_);
    sqlite3_clear_bindings(*stmt_);
    entry_->handedOut = false;
    entry_ = nullptr;
  } else {
    sqlite3_finalize(*stmt_);
  }
  *stmt_ = nullptr;
}

}  // namespace imcore
