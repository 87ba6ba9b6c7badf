// AppServerStore: the app server's data (users, courses, balances and the
// like) in one embedded SQLite file, so that a host runs against the server
// with no other set-up. Each feature of the server creates its own tables
// through ensureSchema(); statements take bound parameters only.
// A file whose store does not read whole (checked before it opens and by
// PRAGMA quick_check after) is set aside beside itself, with its log and
// index, and a new store starts. A write the disk refuses fails its
// statement, is told to plat::StorageTrouble and marks the calling thread
// (takeRefusedWrite), so that the request that made it is answered as a
// failure. The log is folded into the store file when it closes.
// Thread-safe (the server answers on several threads).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

struct sqlite3;
struct sqlite3_stmt;

namespace testnet {

class AppServerStore {
 public:
  AppServerStore() = default;
  ~AppServerStore();
  AppServerStore(const AppServerStore&) = delete;
  AppServerStore& operator=(const AppServerStore&) = delete;

  // Opens (creating when missing) the file at `path`; ":memory:" keeps the
  // data in memory only.
  bool open(const std::string& path, std::string* error);
  void close();
  bool isOpen() const;
  const std::string& path() const { return path_; }

  // Brings the tables of `module` to `version`: when the stored version is
  // lower, runs `statements` in one transaction and stores the new version.
  bool ensureSchema(const std::string& module, int version,
                    const std::vector<std::string>& statements, std::string* error);
  // 0 when the module has no tables yet.
  int schemaVersion(const std::string& module);

  // One statement; parameters bind in order (strings, integers, reals, null).
  bool execute(const std::string& sql, const std::vector<Json::Value>& params = {},
               std::string* error = nullptr);
  // Rows as objects keyed by column name.
  std::vector<Json::Value> query(const std::string& sql,
                                 const std::vector<Json::Value>& params = {},
                                 std::string* error = nullptr);
  int64_t lastInsertRowId();
  // Whether a write of a store was refused on the calling thread since its
  // last call (which clears it).
  static bool takeRefusedWrite();

  // Runs `body` in a transaction; commits when it returns true. Inside
  // another transaction (on the same thread) it is a part of that one:
  // false takes back only what `body` did, and the outer one decides.
  bool transaction(const std::function<bool()>& body);

 private:
  bool openChecked(const std::string& path, std::string* error);
  bool run(const std::string& sql, const std::vector<Json::Value>& params,
           std::vector<Json::Value>* rows, std::string* error);
  mutable std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;  // compiled once per text
  int depth_ = 0;  // transactions open on the thread that holds the lock
  std::string path_;
};

}  // namespace testnet
