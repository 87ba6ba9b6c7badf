#include "testnet/appserver/AppServerStore.h"

#include <sqlite3.h>

#include "platform/SqliteFiles.h"
#include "platform/StorageTrouble.h"

namespace testnet {
namespace {
constexpr const char* kSchemaTable =
    "CREATE TABLE IF NOT EXISTS schema_versions (module TEXT PRIMARY KEY, version INTEGER NOT NULL)";
constexpr const char* kMemory = ":memory:";

// Whether a write was refused on this thread since it last asked.
thread_local bool writeRefusedHere = false;
}  // namespace

AppServerStore::~AppServerStore() { close(); }

bool AppServerStore::takeRefusedWrite() {
  const bool refused = writeRefusedHere;
  writeRefusedHere = false;
  return refused;
}

bool AppServerStore::open(const std::string& path, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  close();
  // A store whose files do not read whole is set aside (with a line of the
  // report) and the server starts on a new one, which its owner seeds
  // again: SQLite would read past the damage and write on into it.
  if (path != kMemory) {
    if (const auto damage = plat::sqlite_files::damageBeforeOpen(path)) {
      plat::sqlite_files::setAsideDamaged(path, *damage);
    }
  }
  if (!openChecked(path, error)) return false;
  if (path != kMemory) {
    if (const auto finding = plat::sqlite_files::quickCheckFailure(db_)) {
      sqlite3_close(db_);
      db_ = nullptr;
      plat::sqlite_files::setAsideDamaged(path, {true, "PRAGMA quick_check: " + *finding});
      if (!openChecked(path, error)) return false;
    }
  }
  path_ = path;
  // The local server set's data is made again from its content at need: a
  // write never waits for the disk (a crash of the server keeps the file
  // whole; only a power loss may lose the last writes), also while the file
  // is turned to the write-ahead log.
  run("PRAGMA synchronous=OFF", {}, nullptr, nullptr);
  if (path != kMemory) run("PRAGMA journal_mode=WAL", {}, nullptr, nullptr);
  if (!run(kSchemaTable, {}, nullptr, error)) {
    close();
    return false;
  }
  return true;
}

bool AppServerStore::openChecked(const std::string& path, std::string* error) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  return true;
}

void AppServerStore::close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_) {
    // The store file alone holds what was written once it closes.
    if (path_ != kMemory) plat::sqlite_files::checkpoint(db_);
    sqlite3_close(db_);
  }
  db_ = nullptr;
}

bool AppServerStore::isOpen() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return db_ != nullptr;
}

bool AppServerStore::run(const std::string& sql, const std::vector<Json::Value>& params,
                         std::vector<Json::Value>* rows, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  // Each statement text is compiled once and kept until the store closes:
  // requests run the same few statements over and over.
  sqlite3_stmt*& stmt = statements_[sql];
  if (!stmt && sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                  nullptr) != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    statements_.erase(sql);
    return false;
  }
  if (!stmt) {  // only white space or comments
    statements_.erase(sql);
    if (error) *error = "no statement";
    return false;
  }
  // Leaves the kept statement ready for its next use.
  struct Rewind {
    sqlite3_stmt* stmt;
    ~Rewind() {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  } rewind{stmt};
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const Json::Value& p = params[i];
    if (p.isNull()) {
      sqlite3_bind_null(stmt, index);
    } else if (p.isBool()) {
      sqlite3_bind_int(stmt, index, p.asBool() ? 1 : 0);
    } else if (p.isInt64() || p.isUInt64()) {
      sqlite3_bind_int64(stmt, index, p.asInt64());
    } else if (p.isDouble()) {
      sqlite3_bind_double(stmt, index, p.asDouble());
    } else if (p.isString()) {
      const std::string text = p.asString();
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else {
      if (error) *error = "unsupported parameter type";
      return false;
    }
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!rows) continue;
    Json::Value row(Json::objectValue);
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const char* name = sqlite3_column_name(stmt, c);
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          row[name] = Json::Int64(sqlite3_column_int64(stmt, c));
          break;
        case SQLITE_FLOAT:
          row[name] = sqlite3_column_double(stmt, c);
          break;
        case SQLITE_NULL:
          row[name] = Json::nullValue;
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row[name] = std::string(text ? text : "", sqlite3_column_bytes(stmt, c));
        }
      }
    }
    rows->push_back(std::move(row));
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok && error) *error = sqlite3_errmsg(db_);
  if (!ok && plat::sqlite_files::isRefusedWrite(rc)) {
    // The request that made it is answered as failed, never as done.
    writeRefusedHere = true;
    plat::StorageTrouble::writeRefused(path_, plat::sqlite_files::isFull(rc), sqlite3_errstr(rc));
  } else if (ok && !sqlite3_stmt_readonly(stmt)) {
    plat::StorageTrouble::writeDone(path_);
  }
  return ok;
}

bool AppServerStore::execute(const std::string& sql, const std::vector<Json::Value>& params,
                             std::string* error) {
  return run(sql, params, nullptr, error);
}

std::vector<Json::Value> AppServerStore::query(const std::string& sql,
                                               const std::vector<Json::Value>& params,
                                               std::string* error) {
  std::vector<Json::Value> rows;
  if (!run(sql, params, &rows, error)) rows.clear();
  return rows;
}

int64_t AppServerStore::lastInsertRowId() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool AppServerStore::transaction(const std::function<bool()>& body) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Inside another transaction of this thread (the lock is held for the
  // whole of the outer one): a savepoint, whose failure takes back only
  // its own work and leaves the outer one to commit or not.
  const std::string savepoint = "nested_" + std::to_string(depth_);
  const bool nested = depth_ > 0;
  if (!run(nested ? "SAVEPOINT " + savepoint : std::string("BEGIN IMMEDIATE"), {}, nullptr, nullptr)) return false;
  ++depth_;
  const bool done = body();
  --depth_;
  if (nested) {
    if (done && run("RELEASE " + savepoint, {}, nullptr, nullptr)) return true;
    run("ROLLBACK TO " + savepoint, {}, nullptr, nullptr);
    run("RELEASE " + savepoint, {}, nullptr, nullptr);
    return false;
  }
  if (done && run("COMMIT", {}, nullptr, nullptr)) return true;
  run("ROLLBACK", {}, nullptr, nullptr);
  return false;
}

int AppServerStore::schemaVersion(const std::string& module) {
  auto rows = query("SELECT version FROM schema_versions WHERE module = ?", {module});
  return rows.empty() ? 0 : rows.front()["version"].asInt();
}

bool AppServerStore::ensureSchema(const std::string& module, int version,
                                  const std::vector<std::string>& statements, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (schemaVersion(module) >= version) return true;
  std::string failure;
  const bool ok = transaction([&] {
    for (const auto& sql : statements) {
      if (!run(sql, {}, nullptr, &failure)) return false;
    }
    return run("INSERT OR REPLACE INTO schema_versions (module, version) VALUES (?, ?)",
               {module, version}, nullptr, &failure);
  });
  if (!ok && error) *error = failure.empty() ? "transaction failed" : failure;
  return ok;
}

}  // namespace testnet
