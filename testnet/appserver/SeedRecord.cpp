#include "testnet/appserver/SeedRecord.h"

#include <map>
#include <set>

#include "platform/Crypto.h"
#include "platform/Json.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/SeedTime.h"

namespace testnet {

namespace {

constexpr const char* kSeedRecordModule = "seed_record";
constexpr int kSeedRecordVersion = 1;
constexpr const char* kDayShiftKey = "day_shift";

std::string digestOfText(const Json::Value& value) {
  const std::string text = plat::json::write(value, plat::json::Style::kCompact);
  return plat::Crypto::sha1Hex(text);
}

std::string columnText(const Json::Value& row, const char* name) {
  const Json::Value* v = plat::json::find(row, name);
  return v && v->isString() ? v->asString() : std::string();
}

struct Digests {
  std::string seed;
  std::string content;
};

}  // namespace

bool SeedRecord::ensureSchema(std::string* error) {
  return store_.ensureSchema(
      kSeedRecordModule, kSeedRecordVersion,
      {"CREATE TABLE seed_record (kind TEXT NOT NULL, id TEXT NOT NULL, seed_digest TEXT NOT NULL, "
       "content_digest TEXT NOT NULL, PRIMARY KEY (kind, id))",
       "CREATE TABLE seed_earlier (kind TEXT NOT NULL, id TEXT NOT NULL, digest TEXT NOT NULL, "
       "PRIMARY KEY (kind, id, digest))",
       "CREATE TABLE seed_folder (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"},
      error);
}

std::string SeedRecord::contentDigest(const Json::Value& content) {
  Json::Value days = content;
  seedtime::reduceToTimesOfDay(days);
  return digestOfText(days);
}

bool SeedRecord::keepEarlierSeeds(const Json::Value& seeds, std::string* error) {
  if (!ensureSchema(error)) return false;
  return store_.transaction([&] {
    if (!store_.execute("DELETE FROM seed_earlier", {}, error)) return false;
    for (const Json::Value& seed : seeds) {
      const Json::Value* kinds = seed.isObject() ? plat::json::find(seed, "entries") : nullptr;
      if (!kinds || !kinds->isObject()) continue;
      for (const std::string& kind : kinds->getMemberNames()) {
        const Json::Value& ids = (*kinds)[kind];
        if (!ids.isObject()) continue;
        for (const std::string& id : ids.getMemberNames()) {
          if (!ids[id].isString()) continue;
          if (!store_.execute("INSERT OR IGNORE INTO seed_earlier (kind, id, digest) VALUES (?, ?, ?)",
                              {kind, id, ids[id]}, error)) {
            return false;
          }
        }
      }
    }
    return true;
  });
}

std::optional<int64_t> SeedRecord::folderShift(int64_t shiftNow) {
  const auto rows = store_.query("SELECT value FROM seed_folder WHERE key = ?", {kDayShiftKey});
  if (!rows.empty() && rows.front()["value"].isInt64()) return rows.front()["value"].asInt64();
  if (!store_.execute("INSERT INTO seed_folder (key, value) VALUES (?, ?)", {kDayShiftKey, Json::Int64(shiftNow)})) {
    return std::nullopt;
  }
  return shiftNow;
}

bool SeedRecord::apply(const std::string& kind, const std::vector<Entry>& entries, int64_t shiftNow,
                       const Rows& rows, std::string* error) {
  if (!ensureSchema(error)) return false;
  std::string why;
  const bool done = store_.transaction([&] {
    const auto folder = folderShift(shiftNow);
    if (!folder) return false;
    std::map<std::string, std::set<std::string>> earlier;
    for (const Json::Value& row : store_.query("SELECT id, digest FROM seed_earlier WHERE kind = ?", {kind})) {
      earlier[columnText(row, "id")].insert(columnText(row, "digest"));
    }
    std::map<std::string, Digests> recorded;
    for (const Json::Value& row :
         store_.query("SELECT id, seed_digest, content_digest FROM seed_record WHERE kind = ?", {kind})) {
      recorded[columnText(row, "id")] = {columnText(row, "seed_digest"), columnText(row, "content_digest")};
    }
    auto record = [&](const std::string& id, const Digests& digests) {
      return store_.execute(
          "INSERT OR REPLACE INTO seed_record (kind, id, seed_digest, content_digest) VALUES (?, ?, ?, ?)",
          {kind, id, digests.seed, digests.content}, &why);
    };
    auto forget = [&](const std::string& id) {
      return store_.execute("DELETE FROM seed_record WHERE kind = ? AND id = ?", {kind, id}, &why);
    };
    // Whether a row holds what a seed wrote: the recorded content, or with
    // no record, an earlier seed's or the current one's.
    auto unchanged = [&](const std::string& id, const Json::Value& row, const std::string& current) {
      const std::string digest = contentDigest(row);
      const auto it = recorded.find(id);
      if (it != recorded.end()) return digest == it->second.content;
      const auto before = earlier.find(id);
      return digest == current || (before != earlier.end() && before->second.count(digest) > 0);
    };

    std::set<std::string> seeded;
    for (const Entry& entry : entries) seeded.insert(entry.id);
    // What the seed dropped first: a bill taken back may make room for
    // one that follows.
    std::set<std::string> dropped;
    for (const auto& [id, digests] : recorded) {
      if (!seeded.count(id)) dropped.insert(id);
    }
    for (const auto& [id, digests] : earlier) {
      if (!seeded.count(id)) dropped.insert(id);
    }
    for (const std::string& id : dropped) {
      const auto row = rows.read(id);
      if (!row) {
        if (recorded.count(id) && !forget(id)) return false;
        continue;
      }
      if (!rows.drop || !unchanged(id, *row, "")) continue;
      const Outcome outcome = rows.drop(id, *row);
      if (outcome == Outcome::kFailed) return false;
      if (outcome == Outcome::kDone && recorded.count(id) && !forget(id)) return false;
    }

    for (const Entry& entry : entries) {
      Entry moved{entry.id, entry.content};
      seedtime::shiftTimes(moved.content, *folder - shiftNow);
      Json::Value asWritten = entry.content;
      seedtime::shiftTimes(asWritten, -shiftNow);
      const Digests digests{digestOfText(asWritten), contentDigest(moved.content)};
      const auto row = rows.read(entry.id);
      const auto it = recorded.find(entry.id);
      if (it != recorded.end() && it->second.seed == digests.seed) continue;
      if (!row) {
        // Seeded before and deleted since stays deleted; else it is new.
        const bool before = it != recorded.end() || (rows.markedBefore && rows.markedBefore(entry.id)) ||
                            (rows.seededBeforeMarks && earlier.count(entry.id));
        if (!before) {
          const Outcome outcome = rows.write(moved);
          if (outcome == Outcome::kFailed) return false;
          if (outcome == Outcome::kKept) continue;
        }
        if (!record(entry.id, digests)) return false;
        continue;
      }
      // Changed since it was written: the change stays.
      if (!unchanged(entry.id, *row, digests.content)) continue;
      if (*row != moved.content) {
        const Outcome outcome = rows.write(moved);
        if (outcome == Outcome::kFailed) return false;
        if (outcome == Outcome::kKept) continue;
      }
      if (!record(entry.id, digests)) return false;
    }
    return true;
  });
  if (!done && error) *error = "the store failed bringing the seeded " + kind + " up to date" + (why.empty() ? "" : ": " + why);
  return done;
}

std::vector<SeedRecord::Recorded> SeedRecord::recorded() const {
  std::vector<Recorded> out;
  for (const Json::Value& row :
       store_.query("SELECT kind, id, seed_digest, content_digest FROM seed_record ORDER BY kind, id")) {
    out.push_back({columnText(row, "kind"), columnText(row, "id"), columnText(row, "seed_digest"),
                   columnText(row, "content_digest")});
  }
  return out;
}

bool SeedRecord::records(const std::string& kind, const std::string& id) const {
  return !store_.query("SELECT 1 AS held FROM seed_record WHERE kind = ? AND id = ?", {kind, id}).empty();
}

bool SeedRecord::recordsAny(const std::string& kindPrefix) const {
  return !store_
              .query("SELECT 1 AS any FROM seed_record WHERE substr(kind, 1, ?) = ? LIMIT 1",
                     {Json::Int64(static_cast<int64_t>(kindPrefix.size())), kindPrefix})
              .empty();
}

}  // namespace testnet
