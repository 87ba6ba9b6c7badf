/*
 * Keeps undelivered report payloads in an SQLite table and hands them back in batches. Adding,
 * fetching and deleting each open the database on demand, then run one statement through
 * withStatement, which prepares and finalises it under the shared lock. A fetched item carries its
 * row id, and deleteItem needs that id to remove the row.
 */
#include "imkit/Vossa/source/QualityReportDAOImp.h"

#include <sqlite3.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "platform/AppPaths.h"

namespace {

// AUTOINCREMENT keeps SQLite from reusing an id, so a late delete cannot hit a newer report. A
// blob stays a blob in a TEXT column, so payload bytes are not converted.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS REPORTS(ID INTEGER PRIMARY KEY AUTOINCREMENT, DATA TEXT)";
constexpr const char* kInsert = "INSERT INTO REPORTS (DATA) VALUES(?)";
constexpr const char* kFetch = "SELECT ID,DATA FROM REPORTS LIMIT %d";
constexpr const char* kDelete = "DELETE FROM REPORTS WHERE ID=%ld";

std::atomic<sqlite3*> gDb{nullptr};
std::mutex gMutex;

// Prepares, hands the statement over and finalises it, under the lock.
template <class Fn>
bool withStatement(const char* sql, Fn&& fn) {
  // Held until the statement is finalised. The mutex is not recursive, so the callable must not
  // open the database or run another statement through this helper.
  std::lock_guard<std::mutex> lock(gMutex);
  sqlite3* db = gDb.load();
  if (db == nullptr) return false;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  const bool ok = fn(stmt);
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

QualityReportDAOImp& QualityReportDAOImp::sharedInstance() {
  static QualityReportDAOImp* dao = new QualityReportDAOImp();
  return *dao;
}

QualityReportDAOImp::~QualityReportDAOImp() { closeForTesting(); }

void QualityReportDAOImp::closeForTesting() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (sqlite3* db = gDb.exchange(nullptr)) sqlite3_close_v2(db);
}

int QualityReportDAOImp::openDB() {
  // A quick test without the lock, repeated under it because another thread may have opened the
  // database in between.
  if (gDb.load() != nullptr) return 0;
  const std::string path = plat::AppPaths::documents() + "/" + kQualityReportDbName;
  std::lock_guard<std::mutex> lock(gMutex);
  if (gDb.load() != nullptr) return 0;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and it must still be closed.
    sqlite3_close_v2(db);
    return -1;
  }
  if (sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return -1;
  }
  // Published only once the table exists, so a thread that sees the handle can prepare its
  // statement at once.
  gDb.store(db);
  return 0;
}

int QualityReportDAOImp::addItem(const QualityReportItem& item) {
  if (openDB() != 0) return -1;
  const bool ok = withStatement(kInsert, [&](sqlite3_stmt* stmt) {
    sqlite3_bind_blob(stmt, 1, item.data.data(), static_cast<int>(item.data.size()),
                      SQLITE_TRANSIENT);
    return sqlite3_step(stmt) == SQLITE_DONE;
  });
  return ok ? 0 : -1;
}

std::vector<QualityReportItem> QualityReportDAOImp::fetchBatchItems(int maxCount) {
  std::vector<QualityReportItem> items;
  if (openDB() != 0) return items;
  char sql[64];
  std::snprintf(sql, sizeof sql, kFetch, maxCount);
  withStatement(sql, [&](sqlite3_stmt* stmt) {
    // Any result other than a row ends the loop, so rows read before an error are still returned.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QualityReportItem item;
      item.key = sqlite3_column_int64(stmt, 0);
      const void* blob = sqlite3_column_blob(stmt, 1);
      const int size = sqlite3_column_bytes(stmt, 1);
      // SQLite gives a null pointer for an empty blob; such a row still yields an item, with its
      // key and empty data.
      if (blob != nullptr && size > 0) item.data.assign(static_cast<const char*>(blob), size);
      items.push_back(std::move(item));
    }
    return true;
  });
  return items;
}

int QualityReportDAOImp::deleteItem(const QualityReportItem& item) {
  if (openDB() != 0) return -1;
  char sql[64];
  std::snprintf(sql, sizeof sql, kDelete, static_cast<long>(item.key));
  // Deleting an id that is no longer there also completes, and so counts as success.
  const bool ok =
      withStatement(sql, [](sqlite3_stmt* stmt) { return sqlite3_step(stmt) == SQLITE_DONE; });
  return ok ? 0 : -1;
}
