/*
 * Gives each store test its own folder with an open store, and reaches the store's file through
 * raw SQLite. Every raw helper opens a connection and closes it before returning, so none outlives
 * a call. QueryFile and DumpTable give exact, typed dumps and report errors as test failures,
 * while QueryText and ExecFile leave the judgement to the caller.
 */
#include "StoreTestSupport.h"

#include "platform/FileManager.h"
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace imcore::testing {

std::string MakeTempFolder(const std::string& tag) {
  // The process id keeps test processes that share the temporary directory apart.
  return plat::FileManager::createUniqueFolder(::testing::TempDir(),
                                               "sqlite_store_" + tag + "_" + std::to_string(getpid()) + "_");
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // The path is empty when SetUp got no folder. The error_code overload keeps a failed removal
  // from throwing during teardown.
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string HexOf(const void* data, int size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that 0xfe gives the indexes 15 and 14; a signed byte could index before the
  // digits.
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

std::vector<std::vector<std::string>> QueryFile(const std::string& path, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path;
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // The prefix keeps equal-looking values apart: integer 1 becomes "i:1", text "1" becomes
        // "t:31".
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            row.push_back("i:" + std::to_string(sqlite3_column_int64(stmt, i)));
            break;
          case SQLITE_NULL:
            row.push_back("n");
            break;
          case SQLITE_TEXT:
            row.push_back("t:" + HexOf(sqlite3_column_text(stmt, i), sqlite3_column_bytes(stmt, i)));
            break;
          default:
            row.push_back("b:" + HexOf(sqlite3_column_blob(stmt, i), sqlite3_column_bytes(stmt, i)));
            break;
        }
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

std::vector<std::vector<std::string>> DumpTable(const std::string& path, const std::string& table) {
  const auto columns = QueryFile(path, "select count(*) from pragma_table_info('" + table + "')");
  std::string order;
  // The count arrives as "i:3", so the prefix is cut off; 3 columns then give "order by 1,2,3". An
  // unknown table counts 0 columns, and the select below reports the failure.
  const int count = columns.empty() ? 0 : std::stoi(columns[0][0].substr(2));
  for (int i = 1; i <= count; ++i) order += (i > 1 ? "," : "") + std::to_string(i);
  return QueryFile(path, "select * from " + table + (order.empty() ? "" : " order by " + order));
}

std::string QueryText(const std::string& path, const std::string& sql) {
  std::string value;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    // A failed open, a bad statement and an empty result all give "" without a test failure.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const void* data = sqlite3_column_blob(stmt, 0);
      // The pointer is null for NULL and for a zero-length blob.
      if (data != nullptr) value.assign(static_cast<const char*>(data), sqlite3_column_bytes(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

bool ExecFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

void StoreTest::SetUp() {
  CoreTest::SetUp();
  StartCore();
  std::string tag = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : tag) {
    // Parameterised tests have names like "Reads/0", and the slash would otherwise split the
    // folder path.
    if (c == '/') c = '_';
  }
  dir_ = MakeTempFolder(tag);
  // A fatal failure here skips the test body but not TearDown, which therefore has to cope with an
  // empty dir_ and a null store_.
  ASSERT_FALSE(dir_.empty());
  path_ = dir_ + "/alice_v4.msgstore";
  store_ = std::make_unique<SqliteMsgStore>();
  ASSERT_TRUE(store_->Open("alice", path_));
}

void StoreTest::TearDown() {
  // The store closes its file before the folder is removed, and the core context goes last.
  store_.reset();
  RemoveTree(dir_);
  CoreTest::TearDown();
}

void StoreTest::Reopen() {
  store_.reset();
  store_ = std::make_unique<SqliteMsgStore>();
  // A failure here returns only from Reopen; the calling test body carries on.
  ASSERT_TRUE(store_->Open("alice", path_));
}

}  // namespace imcore::testing
