#include "imkit/imcore/src/sqlite_store/StmtGuard.h"

#include <sqlite3.h>

namespace imcore {

StmtGuard::~StmtGuard() { Reset(); }

void StmtGuard::Reset() {
  if (stmt_ != nullptr && *stmt_ != nullptr) {
    sqlite3_finalize(*stmt_);
    *stmt_ = nullptr;
  }
}

}  // namespace imcore
