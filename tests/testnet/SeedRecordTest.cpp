// The record of seeded entries: over the starts of one store, a seed that
// changes reaches the rows nobody changed and leaves the others; a store
// with no record tells its unchanged rows by the digests of earlier seeds;
// what the seed drops goes where it is unchanged; every write keeps to the
// folder's calendar; a date a person moved by whole days is the person's;
// a record an earlier build made goes on telling its unchanged rows.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/Crypto.h"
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

// A person's change by whole days is a change: a date moved two days at
// the same hour and an expiry extended by 30 days stay when the seed
// changes, as a changed title does, while the seed's own shift by days
// (another start, another day) reads as the seed's.
TEST_F(SeedRecordTest, ADateAPersonMovedByWholeDaysStaysWhenTheSeedChanges) {
  auto entry = [](const std::string& text, int64_t expiry) {
    Json::Value c = content(text);
    c["expire_time"] = Json::Int64(expiry);
    return c;
  };
  auto start = [&](std::map<std::string, Json::Value> seed, int64_t shift) {
    std::vector<SeedRecord::Entry> entries;
    for (auto& [id, c] : seed) {
      testnet::seedtime::shiftTimes(c, shift);
      entries.push_back({id, c});
    }
    std::string error;
    ASSERT_TRUE(SeedRecord(store_).apply("item", entries, shift, rows_, &error)) << error;
  };
  const int64_t expiry = kWritten + 90 * kDay;
  const std::map<std::string, Json::Value> first = {
      {"moved", entry("M1", expiry)}, {"extended", entry("E1", expiry)}, {"retitled", entry("R1", expiry)},
      {"untouched", entry("U1", expiry)}};
  start(first, 5 * kDay);
  // The person's changes, by whole days and of a title.
  Json::Value moved = *rows_.read("moved");
  moved["create_time"] = Json::Int64(moved["create_time"].asInt64() + 2 * kDay);
  put("moved", moved);
  Json::Value extended = *rows_.read("extended");
  extended["expire_time"] = Json::Int64(extended["expire_time"].asInt64() + 30 * kDay);
  put("extended", extended);
  Json::Value retitled = *rows_.read("retitled");
  retitled["text"] = "a person's title";
  put("retitled", retitled);
  // A later start, days later, with the same seed: nothing to write.
  writes_ = 0;
  start(first, 9 * kDay);
  EXPECT_EQ(writes_, 0);
  // The seed changes every entry.
  start({{"moved", entry("M2", expiry)},
         {"extended", entry("E2", expiry)},
         {"retitled", entry("R2", expiry)},
         {"untouched", entry("U2", expiry)}},
        12 * kDay);
  EXPECT_EQ(*rows_.read("moved"), moved) << "the date moved two days";
  EXPECT_EQ(*rows_.read("extended"), extended) << "the expiry extended";
  EXPECT_EQ(*rows_.read("retitled"), retitled);
  Json::Value untouched = entry("U2", expiry);
  testnet::seedtime::shiftTimes(untouched, 5 * kDay);
  EXPECT_EQ(*rows_.read("untouched"), untouched) << "written again on the folder's calendar";
}

// A record an earlier build made holds only the digest of what it wrote in
// its times of day. A changed seed still reaches its unchanged rows by it;
// while the seed is as it was, a start learns what that seed wrote, and
// from then on a change of whole days is told too (one made under the
// earlier build as well).
TEST_F(SeedRecordTest, ARecordOfAnEarlierBuildKeepsTellingItsUnchangedRows) {
  // The store as that build left it: the first version of the record.
  std::string error;
  ASSERT_TRUE(store_.ensureSchema(
      "seed_record", 1,
      {"CREATE TABLE seed_record (kind TEXT NOT NULL, id TEXT NOT NULL, seed_digest TEXT NOT NULL, "
       "content_digest TEXT NOT NULL, PRIMARY KEY (kind, id))",
       "CREATE TABLE seed_earlier (kind TEXT NOT NULL, id TEXT NOT NULL, digest TEXT NOT NULL, "
       "PRIMARY KEY (kind, id, digest))",
       "CREATE TABLE seed_folder (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"},
      &error))
      << error;
  ASSERT_TRUE(store_.execute("INSERT INTO seed_folder (key, value) VALUES ('day_shift', ?)", {Json::Int64(4 * kDay)}));
  const auto written = [](const std::string& text) {
    Json::Value c = content(text);
    testnet::seedtime::shiftTimes(c, 4 * kDay);
    return c;
  };
  for (const char* id : {"a", "b", "c"}) {
    const Json::Value c = written(std::string("seeded ") + id);
    put(id, c);
    ASSERT_TRUE(store_.execute(
        "INSERT INTO seed_record (kind, id, seed_digest, content_digest) VALUES ('item', ?, ?, ?)",
        {id, plat::Crypto::sha1Hex(plat::json::write(content(std::string("seeded ") + id), plat::json::Style::kCompact)),
         SeedRecord::contentDigest(c)}));
  }
  // Under that build a person moved b by a day, which its digest cannot
  // tell.
  Json::Value b = written("seeded b");
  b["create_time"] = Json::Int64(b["create_time"].asInt64() + kDay);
  put("b", b);

  // The first start of this build: a's seed changed, b's and c's not.
  seed({{"a", "A2"}, {"b", "seeded b"}, {"c", "seeded c"}}, 7 * kDay);
  EXPECT_EQ(texts()["a"], "A2") << "an unchanged row, told by its times of day";
  EXPECT_EQ(timeOf("a"), kWritten + 4 * kDay) << "on the folder's calendar";
  for (const auto& r : SeedRecord(store_).recorded()) {
    EXPECT_FALSE(r.writtenDigest.empty()) << r.id << ": what its seed wrote is known now";
  }
  // Now a person moves c by two days; then the seed changes b and c.
  Json::Value c = *rows_.read("c");
  c["create_time"] = Json::Int64(c["create_time"].asInt64() + 2 * kDay);
  put("c", c);
  seed({{"a", "A2"}, {"b", "B3"}, {"c", "C3"}}, 8 * kDay);
  EXPECT_EQ(*rows_.read("c"), c) << "the person's date stays";
  EXPECT_EQ(*rows_.read("b"), b) << "and the day moved under the earlier build: its seed wrote another";
}

}  // namespace
