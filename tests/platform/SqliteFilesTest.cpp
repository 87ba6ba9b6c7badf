// What the stores check of their SQLite files before they open them: a
// store file cut off, emptied or not a database, and a write-ahead log
// damaged where SQLite would drop what follows without a word, each found
// with its reason; a log cut short by a crash and a store closed cleanly
// are whole.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/AppPaths.h"
#include "platform/SqliteFiles.h"

namespace plat::sqlite_files {
namespace {

namespace fs = std::filesystem;

constexpr int kPage = 4096;
constexpr int kFrame = 24 + kPage;

void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

void zero(const std::string& path, std::streamoff at, size_t count) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(at);
  const std::string zeros(count, '\0');
  file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class SqliteFilesTest : public ::testing::Test {
 protected:
  // A store whose last writes are in its log, copied as a kill leaves it
  // (store, log and index as they are while it is open) to `copy`.
  void SetUp() override {
    live_ = home_.path() + "/live.sqlite";
    copy_ = home_.path() + "/copy.sqlite";
    ASSERT_EQ(sqlite3_open(live_.c_str(), &db_), SQLITE_OK);
    exec(db_, "PRAGMA page_size=4096");
    exec(db_, "PRAGMA journal_mode=WAL");
    exec(db_, "PRAGMA wal_autocheckpoint=0");
    exec(db_, "CREATE TABLE m (id INTEGER PRIMARY KEY, t TEXT)");
    exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
    for (int i = 0; i < 40; ++i) {
      exec(db_, "INSERT INTO m (t) VALUES (printf('%.2000c', 'x'))");
    }
    for (const char* side : {"", "-wal", "-shm"}) fs::copy_file(live_ + side, copy_ + side);
  }
  void TearDown() override { sqlite3_close(db_); }
  uint64_t frames() const { return (fs::file_size(copy_ + "-wal") - 32) / kFrame; }

  ScopedTestHome home_;
  sqlite3* db_ = nullptr;
  std::string live_;
  std::string copy_;
};

TEST_F(SqliteFilesTest, AStoreLeftByAKillIsWholeAndACleanCloseLeavesNoLog) {
  ASSERT_GE(frames(), 6u);
  EXPECT_FALSE(damageBeforeOpen(copy_));
  EXPECT_FALSE(damageBeforeOpen(home_.path() + "/none.sqlite")) << "no store yet";
  ASSERT_TRUE(checkpoint(db_));
  EXPECT_EQ(fs::file_size(live_ + "-wal"), 0u);
  EXPECT_FALSE(damageBeforeOpen(live_));
  EXPECT_FALSE(quickCheckFailure(db_));
}

struct DamageCase {
  const char* name;
  std::function<void(const std::string& store, uint64_t frames)> damage;
  // The reason; empty for files that read whole.
  const char* why;
  bool store;
};

class SqliteDamageTest : public SqliteFilesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SqliteDamageTest, IsFoundWithItsReason) {
  GetParam().damage(copy_, frames());
  const auto found = damageBeforeOpen(copy_);
  if (std::string(GetParam().why).empty()) {
    EXPECT_FALSE(found) << found->why;
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(found->why.rfind(GetParam().why, 0), 0u) << found->why;
  EXPECT_EQ(found->store, GetParam().store);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqliteDamageTest,
    ::testing::Values(
        DamageCase{"storeEmptied", [](const std::string& s, uint64_t) { fs::resize_file(s, 0); },
                   "the store file is empty", true},
        DamageCase{"storeCutInHalfBelowItsHeader", [](const std::string& s, uint64_t) { fs::resize_file(s, 50); },
                   "the store file is cut off", true},
        DamageCase{"storeNotADatabase",
                   [](const std::string& s, uint64_t) { std::ofstream(s, std::ios::binary) << std::string(8192, 'q'); },
                   "the store file is not an SQLite database", true},
        DamageCase{"aFrameZeroedInTheMiddle",
                   [](const std::string& s, uint64_t n) { zero(s + "-wal", 32 + (n / 2) * kFrame + 24, kPage); },
                   "a frame of its write-ahead log is damaged", false},
        DamageCase{"theLastFrameCutShortByACrash",
                   [](const std::string& s, uint64_t) {
                     fs::resize_file(s + "-wal", fs::file_size(s + "-wal") - 100);
                     fs::remove(s + "-shm");
                   },
                   "", false},
        DamageCase{"theLogCutInHalfWhileItsIndexNamesItAll",
                   [](const std::string& s, uint64_t n) { fs::resize_file(s + "-wal", 32 + (n / 2) * kFrame); },
                   "its write-ahead log holds", false},
        DamageCase{"theLogsHeaderWrittenOver", [](const std::string& s, uint64_t) { zero(s + "-wal", 0, 32); },
                   "its write-ahead log's header is damaged", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Over bytes, as the fuzz target reads them: nothing but the bytes given.
TEST(SqliteFilesBytesTest, ShortAndStrangeBytesAreAnsweredNeverReadPast) {
  EXPECT_TRUE(damageOf(0, "", "", ""));
  EXPECT_TRUE(damageOf(4096, std::string(10, 'x'), "", ""));
  const auto noPageSize = damageOf(4096, std::string("SQLite format 3\0", 16) + std::string(84, '\0'), "", "");
  ASSERT_TRUE(noPageSize);
  EXPECT_EQ(noPageSize->why, "the store file's header is damaged");
  const std::string head = std::string("SQLite format 3\0", 16) + std::string("\x10\x00", 2) + std::string(82, '\0');
  EXPECT_FALSE(damageOf(4096, head, std::string(31, 'w'), ""));
  EXPECT_FALSE(damageOf(4096, head, std::string(40, 'w'), std::string(3, 's')));
}

}  // namespace
}  // namespace plat::sqlite_files
