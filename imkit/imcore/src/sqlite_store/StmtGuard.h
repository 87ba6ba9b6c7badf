// StmtGuard: finalizes a prepared SQLite statement when it goes out of
// scope, so that every path out of a store operation releases its
// statement. It watches the handle's address: an operation that runs
// several statements finalizes one and empties the handle (Reset) before it
// prepares the next, and a guard whose handle is still empty finalizes
// nothing.
#pragma once

struct sqlite3_stmt;

namespace imcore {

class StmtGuard {
 public:
  explicit StmtGuard(sqlite3_stmt** stmt) : stmt_(stmt) {}
  virtual ~StmtGuard();
  StmtGuard(const StmtGuard&) = delete;
  StmtGuard& operator=(const StmtGuard&) = delete;

  // Finalizes the statement now and empties the handle.
  void Reset();

 private:
  sqlite3_stmt** stmt_;
};

}  // namespace imcore
