// The record of seeded entries: over the starts of one store, a seed that
// changes reaches the rows nobody changed and leaves the others; a store
// with no record tells its unchanged rows by the digests of earlier seeds;
// what the seed drops goes where it is unchanged; every write keeps to the
// folder's calendar.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/Json.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/SeedRecord.h"
#include "testnet/appserver/SeedTime.h"

namespace {

using testnet::SeedRecord;

constexpr int64_t kDay = testnet::seedtime::kDayMillis;
// A time of the seed files, as written.
constexpr int64_t kWritten = 1799000000000;

// A kind of seeded entries over a table of its own: each row the entry's
// content as JSON text.
class SeedRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(store_.open(":memory:", &error)) << error;
    ASSERT_TRUE(store_.execute("CREATE TABLE items (id TEXT PRIMARY KEY, content TEXT NOT NULL)", {}, &error)) << error;
    rows_.read = [this](const std::string& id) -> std::optional<Json::Value> {
      const auto held = store_.query("SELECT content FROM items WHERE id = ?", {id});
      if (held.empty()) return std::nullopt;
      return plat::json::parse(held.front()["content"].asString());
    };
    rows_.write = [this](const SeedRecord::Entry& entry) {
      ++writes_;
      return store_.execute("INSERT OR REPLACE INTO items (id, content) VALUES (?, ?)",
                            {entry.id, plat::json::write(entry.content, plat::json::Style::kCompact)})
                 ? SeedRecord::Outcome::kDone
                 : SeedRecord::Outcome::kFailed;
    };
    rows_.drop = [this](const std::string& id, const Json::Value&) {
      return store_.execute("DELETE FROM items WHERE id = ?", {id}) ? SeedRecord::Outcome::kDone
                                                                    : SeedRecord::Outcome::kFailed;
    };
    rows_.markedBefore = [this](const std::string& id) { return marks_.count(id) > 0; };
  }
  // An entry as its seed file writes it: a text and a time.
  static Json::Value content(const std::string& text, int64_t time = kWritten) {
    Json::Value c(Json::objectValue);
    c["text"] = text;
    c["create_time"] = Json::Int64(time);
    return c;
  }
  // One start: the seed's entries, their times moved by `shift`.
  void seed(std::map<std::string, std::string> texts, int64_t shift = 0) {
    std::vector<SeedRecord::Entry> entries;
    for (const auto& [id, text] : texts) {
      Json::Value moved = content(text);
      testnet::seedtime::shiftTimes(moved, shift);
      entries.push_back({id, moved});
    }
    std::string error;
    ASSERT_TRUE(SeedRecord(store_).apply("item", entries, shift, rows_, &error)) << error;
  }
  // The rows' texts by id.
  std::map<std::string, std::string> texts() {
    std::map<std::string, std::string> out;
    for (const auto& row : store_.query("SELECT id, content FROM items")) {
      out[row["id"].asString()] = (*plat::json::parse(row["content"].asString()))["text"].asString();
    }
    return out;
  }
  void put(const std::string& id, const Json::Value& c) {
    ASSERT_TRUE(store_.execute("INSERT OR REPLACE INTO items (id, content) VALUES (?, ?)",
                               {id, plat::json::write(c, plat::json::Style::kCompact)}));
  }
  int64_t timeOf(const std::string& id) {
    return (*rows_.read(id))["create_time"].asInt64();
  }
  testnet::AppServerStore store_;
  SeedRecord::Rows rows_;
  std::set<std::string> marks_;
  int writes_ = 0;
};

TEST_F(SeedRecordTest, ASeedThatChangesReachesTheRowsNobodyChangedSince) {
  using Texts = std::map<std::string, std::string>;
  seed({{"a", "A1"}, {"b", "B1"}, {"c", "C1"}});
  EXPECT_EQ(texts(), (Texts{{"a", "A1"}, {"b", "B1"}, {"c", "C1"}}));
  // A person changes b and deletes c.
  put("b", content("B by a person"));
  ASSERT_TRUE(store_.execute("DELETE FROM items WHERE id = 'c'"));
  writes_ = 0;
  seed({{"a", "A1"}, {"b", "B1"}, {"c", "C1"}});
  EXPECT_EQ(writes_, 0) << "a seed as it was writes nothing";

  struct Start {
    const char* what;
    Texts seed;
    Texts after;
  };
  const Start starts[] = {
      {"every entry changed and one added: the unchanged row is written again, the changed and the deleted stay",
       {{"a", "A2"}, {"b", "B2"}, {"c", "C2"}, {"d", "D1"}},
       {{"a", "A2"}, {"b", "B by a person"}, {"d", "D1"}}},
      {"b and c dropped: the person's b stays", {{"a", "A2"}, {"d", "D1"}}, {{"a", "A2"}, {"b", "B by a person"}, {"d", "D1"}}},
      {"a dropped: a row nobody changed goes", {{"d", "D1"}}, {{"b", "B by a person"}, {"d", "D1"}}},
      {"a back: a new entry again", {{"a", "A3"}, {"d", "D1"}}, {{"a", "A3"}, {"b", "B by a person"}, {"d", "D1"}}},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.what);
    seed(start.seed);
    EXPECT_EQ(texts(), start.after);
  }
}

// Rows a build before the record wrote: each counts as unchanged where it
// equals the content of an earlier seed or of the current one (on any
// day: its times may have been moved by other whole days), else as the
// person's; absent rows tell a deletion by the kind's marks, or, in a
// store seeded before the marks, by the earlier seeds.
TEST_F(SeedRecordTest, AStoreWithoutRecordTellsItsUnchangedRowsByTheEarlierSeeds) {
  Json::Value earlier(Json::objectValue);
  for (const char* id : {"old", "personal", "marked", "unmarked", "gone", "gone-changed"}) {
    earlier[id] = SeedRecord::contentDigest(content(std::string("earlier ") + id));
  }
  Json::Value seeds(Json::arrayValue);
  seeds.append(Json::Value(Json::objectValue));
  seeds[0]["entries"]["item"] = earlier;
  std::string error;
  ASSERT_TRUE(SeedRecord(store_).keepEarlierSeeds(seeds, &error)) << error;
  // As the earlier build left the store, its times moved by 40 days.
  put("old", content("earlier old", kWritten + 40 * kDay));
  put("personal", content("changed by a person", kWritten + 40 * kDay));
  put("same", content("current same", kWritten + 40 * kDay));
  put("gone", content("earlier gone", kWritten + 40 * kDay));
  put("gone-changed", content("a person's after all", kWritten + 40 * kDay));
  marks_ = {"marked"};

  struct Case {
    bool seededBeforeMarks;
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {false,
       {{"old", "current old"}, {"personal", "changed by a person"}, {"same", "current same"}, {"unmarked", "current unmarked"},
        {"new", "current new"}, {"gone-changed", "a person's after all"}}},
      // Before the marks, an earlier seed's entry the store lacks was
      // deleted; one no earlier seed had is new.
      {true,
       {{"old", "current old"}, {"personal", "changed by a person"}, {"same", "current same"}, {"new", "current new"},
        {"gone-changed", "a person's after all"}}},
  };
  const auto before = store_.query("SELECT id, content FROM items");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seededBeforeMarks ? "seeded before the marks" : "with marks");
    ASSERT_TRUE(store_.execute("DELETE FROM items"));
    ASSERT_TRUE(store_.execute("DELETE FROM seed_record"));
    for (const auto& row : before) ASSERT_TRUE(store_.execute("INSERT INTO items VALUES (?, ?)", {row["id"], row["content"]}));
    rows_.seededBeforeMarks = c.seededBeforeMarks;
    const std::map<std::string, std::string> current = {{"old", "current old"},         {"personal", "current personal"},
                                                        {"same", "current same"},       {"marked", "current marked"},
                                                        {"unmarked", "current unmarked"}, {"new", "current new"}};
    seed(current);
    EXPECT_EQ(texts(), c.after);
    EXPECT_EQ(timeOf("old"), kWritten) << "written again on the store's calendar";
    // From now on the record knows them: a second start changes nothing.
    writes_ = 0;
    seed(current);
    EXPECT_EQ(writes_, 0);
    EXPECT_EQ(texts(), c.after);
  }
}

// The store keeps the day shift of the first start that seeds it: what a
// later start writes (a new entry, one written again) keeps to the same
// calendar, as a time of day keeps its hour.
TEST_F(SeedRecordTest, WhatALaterStartWritesKeepsTheFirstStartsCalendar) {
  seed({{"a", "A1"}}, 3 * kDay);
  EXPECT_EQ(timeOf("a"), kWritten + 3 * kDay);
  seed({{"a", "A2"}, {"b", "B1"}}, 10 * kDay);
  EXPECT_EQ(texts(), (std::map<std::string, std::string>{{"a", "A2"}, {"b", "B1"}}));
  EXPECT_EQ(timeOf("a"), kWritten + 3 * kDay);
  EXPECT_EQ(timeOf("b"), kWritten + 3 * kDay);
  // A seed whose only change is its entry's day is a change too.
  Json::Value a = content("A2");
  Json::Value b = content("B1", kWritten + kDay);
  testnet::seedtime::shiftTimes(a, 10 * kDay);
  testnet::seedtime::shiftTimes(b, 10 * kDay);
  std::string error;
  ASSERT_TRUE(SeedRecord(store_).apply("item", {{"a", a}, {"b", b}}, 10 * kDay, rows_, &error)) << error;
  EXPECT_EQ(timeOf("b"), kWritten + 3 * kDay + kDay);
}

}  // namespace
