/*
 * Runs the store against real SQLite databases: one in a temporary folder, where data has to
 * outlast a close, and in-memory ones elsewhere. Tables are made through versioned schema steps
 * kept per name, and rows then go in and out through statements with bound values. The tests check
 * what remains after a refused schema, a transaction that returns false, nested transactions and a
 * failed statement. Each test opens its own store, so no rows pass from one test to another.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "testnet/appserver/AppServerStore.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using testnet::AppServerStore;

const std::vector<std::string> kUsersV1 = {
    "CREATE TABLE users (uid INTEGER PRIMARY KEY, nickname TEXT NOT NULL)"};
// Alters the table that kUsersV1 creates, so it can run only after it, and only once: SQLite
// refuses to add a column that already exists.
const std::vector<std::string> kUsersV2 = {"ALTER TABLE users ADD COLUMN coins INTEGER DEFAULT 0"};

TEST(AppServerStoreTest, DataAndSchemaSurviveCloseAndReopen) {
  const auto folder = nettest::makeTempFolder("tavolen-store");
  const std::string path = (folder / "appserver.sqlite").string();
  std::string error;
  {
    AppServerStore store;
    ASSERT_TRUE(store.open(path, &error)) << error;
    EXPECT_EQ(store.schemaVersion("users"), 0);
    ASSERT_TRUE(store.ensureSchema("users", 1, kUsersV1, &error)) << error;
    // A nickname that reads like SQL stays a value.
    ASSERT_TRUE(store.execute("INSERT INTO users (uid, nickname) VALUES (?, ?)",
                              {Json::Int64(7), "x'); DROP TABLE users; --"}, &error))
        << error;
    store.close();
    EXPECT_FALSE(store.isOpen());
  }
  // A second store object on the same path, so the version and the row it finds can only have come
  // from the file.
  AppServerStore store;
  ASSERT_TRUE(store.open(path, &error)) << error;
  EXPECT_EQ(store.schemaVersion("users"), 1);
  // Running the same version again changes nothing; a new one upgrades.
  ASSERT_TRUE(store.ensureSchema("users", 1, kUsersV1, &error)) << error;
  ASSERT_TRUE(store.ensureSchema("users", 2, kUsersV2, &error)) << error;
  auto rows = store.query("SELECT uid, nickname, coins FROM users WHERE uid = ?", {Json::Int64(7)});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["nickname"].asString(), "x'); DROP TABLE users; --");
  // The row was inserted before the column existed, so its 0 comes from the column's DEFAULT.
  EXPECT_EQ(rows[0]["coins"].asInt(), 0);
  EXPECT_EQ(store.schemaVersion("users"), 2);
  store.close();
  std::filesystem::remove_all(folder);
}

TEST(AppServerStoreTest, FailedSchemaAndTransactionLeaveNothingBehind) {
  AppServerStore store;
  std::string error;
  ASSERT_TRUE(store.open(":memory:", &error)) << error;
  // The first statement is valid and the second is not, so `half` would remain if the statements
  // were kept one by one.
  EXPECT_FALSE(store.ensureSchema("bad", 1,
                                  {"CREATE TABLE half (a INTEGER)", "CREATE TABLE broken ("},
                                  &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(store.schemaVersion("bad"), 0);
  EXPECT_TRUE(store.query("SELECT name FROM sqlite_master WHERE name = 'half'").empty());

  ASSERT_TRUE(store.ensureSchema("balances", 1,
                                 {"CREATE TABLE balances (uid INTEGER PRIMARY KEY, coins INTEGER)"},
                                 &error));
  // The insert itself is valid; it is the false returned by the function that takes it back.
  EXPECT_FALSE(store.transaction([&] {
    store.execute("INSERT INTO balances VALUES (1, 100)");
    return false;
  }));
  EXPECT_TRUE(store.query("SELECT * FROM balances").empty());
  // Uses uid 1 again, which the primary key would refuse if the row with 100 coins were still
  // there.
  EXPECT_TRUE(store.transaction([&] { return store.execute("INSERT INTO balances VALUES (1, 5)"); }));
  EXPECT_EQ(store.query("SELECT coins FROM balances")[0]["coins"].asInt(), 5);
  EXPECT_FALSE(store.execute("INSERT INTO nowhere VALUES (1)", {}, &error));
}

// A transaction inside another is part of it: the inner one's failure
// takes back its own work only, the outer one's failure takes back all,
// and what both commit stays.
TEST(AppServerStoreTest, ATransactionInsideAnotherIsPartOfIt) {
  AppServerStore store;
  std::string error;
  ASSERT_TRUE(store.open(":memory:", &error)) << error;
  ASSERT_TRUE(store.ensureSchema("users", 1, kUsersV1, &error)) << error;
  auto add = [&](int uid) { return store.execute("INSERT INTO users (uid, nickname) VALUES (?, 'n')", {uid}); };
  auto uids = [&] {
    std::vector<int> out;
    for (const auto& row : store.query("SELECT uid FROM users ORDER BY uid")) out.push_back(row["uid"].asInt());
    return out;
  };
  // Uids 1 and 2 go with the first inner transaction, 3 and 4 are kept from two further levels,
  // and 5 is the outer one's own, which leaves 3, 4, 5.
  EXPECT_TRUE(store.transaction([&] {
    EXPECT_FALSE(store.transaction([&] { return add(1) && add(2) && false; }));
    EXPECT_TRUE(store.transaction([&] { return add(3) && store.transaction([&] { return add(4); }); }));
    return add(5);
  }));
  EXPECT_EQ(uids(), (std::vector<int>{3, 4, 5}));
  EXPECT_FALSE(store.transaction([&] { return store.transaction([&] { return add(6); }) && false; }));
  EXPECT_EQ(uids(), (std::vector<int>{3, 4, 5})) << "the outer failure takes back the inner success";
  EXPECT_TRUE(store.transaction([&] { return add(7); })) << "a transaction after them starts afresh";
  EXPECT_EQ(uids(), (std::vector<int>{3, 4, 5, 7}));
}

// Statements are compiled once and run again: each run starts afresh, also
// after one that failed, and a kept one follows a change of the schema.
TEST(AppServerStoreTest, AStatementRunAgainStartsAfresh) {
  AppServerStore store;
  std::string error;
  ASSERT_TRUE(store.open(":memory:", &error)) << error;
  ASSERT_TRUE(store.ensureSchema("users", 1, kUsersV1, &error)) << error;
  const std::string insert = "INSERT INTO users (uid, nickname) VALUES (?, ?)";
  ASSERT_TRUE(store.execute(insert, {Json::Int64(1), "a"}, &error)) << error;
  EXPECT_FALSE(store.execute(insert, {Json::Int64(1), "b"}, &error)) << "the uid is taken";
  // One value for two placeholders: if "b" or "a" were still bound from an earlier run, uid 2
  // would be inserted with that nickname.
  EXPECT_FALSE(store.execute(insert, {Json::Int64(2)}, &error)) << "a missing value binds no old one";
  ASSERT_TRUE(store.execute(insert, {Json::Int64(2), "c"}, &error)) << error;
  // Run once before the upgrade and once after with identical text, so that the second run meets a
  // statement first used when the table had two columns.
  const std::string select = "SELECT * FROM users WHERE uid = ?";
  ASSERT_EQ(store.query(select, {Json::Int64(2)}).size(), 1u);
  ASSERT_TRUE(store.ensureSchema("users", 2, kUsersV2, &error)) << error;
  const auto rows = store.query(select, {Json::Int64(2)});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["nickname"].asString(), "c");
  // Asks for the member itself, because a missing one would also read as 0 through asInt.
  EXPECT_TRUE(rows[0].isMember("coins")) << "the kept statement sees the new column";
}

}  // namespace
