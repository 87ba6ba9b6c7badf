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
// The exact digest of what was written, beside the digest of its times of
// day that a record of the first version keeps alone.
constexpr int kSeedRecordWrittenVersion = 2;
constexpr const char* kDayShiftKey = "day_shift";

std::string digestOfText(const Json::Value& value) {
  const std::string text = plat::json::write(value, plat::json::Style::kCompact);
  return plat::Crypto::sha1Hex(text);
}

std::string columnText(const Json::Value& row, const char* name) {
  const Json::Value* v = plat::json::find(row, name);
  return v && v->isString() ? v->asString() : std::string();
}

}  // namespace

namespace seedrecord {

// The digests the record keeps of an entry: of the seed content that
// wrote it (as the seed file gives it), of the content written with its
// times reduced to their time of day, and of the content written exactly
// (on the folder's calendar; empty in a record of the first version).
struct Digests {
  std::string seed;
  std::string content;
  std::string written;
};

// One kind's pass at a start: what the record and the earlier seeds say
// of its entries, and the steps that bring its rows to the seed. Runs
// inside the record's transaction.
class KindPass {
 public:
  KindPass(AppServerStore& store, const std::string& kind, const SeedRecord::Rows& rows, std::string& why)
      : store_(store), kind_(kind), rows_(rows), why_(why) {}

  // The record's digests and the earlier seeds' of the kind.
  void load() {
    for (const Json::Value& row : store_.query("SELECT id, digest FROM seed_earlier WHERE kind = ?", {kind_})) {
      earlier_[columnText(row, "id")].insert(columnText(row, "digest"));
    }
    for (const Json::Value& row : store_.query(
             "SELECT id, seed_digest, content_digest, written_digest FROM seed_record WHERE kind = ?", {kind_})) {
      recorded_[columnText(row, "id")] = {columnText(row, "seed_digest"), columnText(row, "content_digest"),
                                          columnText(row, "written_digest")};
    }
  }

  // What the seed dropped goes where its row is as the seed wrote it; a
  // record of a row gone since is forgotten. First of all, since a bill
  // taken back may make room for one that follows.
  bool takeOutDropped(const std::set<std::string>& seeded) {
    std::set<std::string> dropped;
    for (const auto& [id, digests] : recorded_) {
      if (!seeded.count(id)) dropped.insert(id);
    }
    for (const auto& [id, digests] : earlier_) {
      if (!seeded.count(id)) dropped.insert(id);
    }
    for (const std::string& id : dropped) {
      const auto row = rows_.read(id);
      if (!row) {
        if (recorded_.count(id) && !forget(id)) return false;
        continue;
      }
      if (!rows_.drop || !unchanged(id, *row, Digests{})) continue;
      const SeedRecord::Outcome outcome = rows_.drop(id, *row);
      if (outcome == SeedRecord::Outcome::kFailed) return false;
      if (outcome == SeedRecord::Outcome::kDone && recorded_.count(id) && !forget(id)) return false;
    }
    return true;
  }

  // One entry of the seed, `moved` to the folder's calendar, `digests` of
  // it: written where it is new or its row still holds what a seed wrote,
  // and recorded.
  bool bringUpToDate(const SeedRecord::Entry& moved, const Digests& digests) {
    const auto it = recorded_.find(moved.id);
    if (it != recorded_.end() && it->second.seed == digests.seed) {
      // The seed as it was: what it wrote is this content, whose exact
      // digest a record of the first version lacks until now.
      return !it->second.written.empty() || record(moved.id, digests);
    }
    const auto row = rows_.read(moved.id);
    if (!row) {
      // Seeded before and deleted since stays deleted; else it is new.
      const bool before = it != recorded_.end() || (rows_.markedBefore && rows_.markedBefore(moved.id)) ||
                          (rows_.seededBeforeMarks && earlier_.count(moved.id));
      if (!before) {
        const SeedRecord::Outcome outcome = rows_.write(moved);
        if (outcome == SeedRecord::Outcome::kFailed) return false;
        if (outcome == SeedRecord::Outcome::kKept) return true;
      }
      return record(moved.id, digests);
    }
    // Changed since it was written: the change stays.
    if (!unchanged(moved.id, *row, digests)) return true;
    if (*row != moved.content) {
      const SeedRecord::Outcome outcome = rows_.write(moved);
      if (outcome == SeedRecord::Outcome::kFailed) return false;
      if (outcome == SeedRecord::Outcome::kKept) return true;
    }
    return record(moved.id, digests);
  }

 private:
  // Whether a row holds what a seed wrote: exactly what the record says
  // was written (a date moved by whole days is a change); by its times of
  // day where a record of the first version knows no more; with no
  // record, an earlier seed's content or the current one's (`current`).
  bool unchanged(const std::string& id, const Json::Value& row, const Digests& current) const {
    const auto it = recorded_.find(id);
    if (it != recorded_.end()) {
      if (!it->second.written.empty()) return digestOfText(row) == it->second.written;
      return SeedRecord::contentDigest(row) == it->second.content;
    }
    const std::string digest = SeedRecord::contentDigest(row);
    const auto before = earlier_.find(id);
    return (!current.content.empty() && digest == current.content) ||
           (before != earlier_.end() && before->second.count(digest) > 0);
  }
  bool record(const std::string& id, const Digests& digests) {
    return store_.execute(
        "INSERT OR REPLACE INTO seed_record (kind, id, seed_digest, content_digest, written_digest) "
        "VALUES (?, ?, ?, ?, ?)",
        {kind_, id, digests.seed, digests.content, digests.written}, &why_);
  }
  bool forget(const std::string& id) {
    return store_.execute("DELETE FROM seed_record WHERE kind = ? AND id = ?", {kind_, id}, &why_);
  }

  AppServerStore& store_;
  const std::string& kind_;
  const SeedRecord::Rows& rows_;
  std::string& why_;
  std::map<std::string, std::set<std::string>> earlier_;
  std::map<std::string, Digests> recorded_;
};

}  // namespace seedrecord

bool SeedRecord::ensureSchema(std::string* error) {
  return store_.ensureSchema(
             kSeedRecordModule, kSeedRecordVersion,
             {"CREATE TABLE seed_record (kind TEXT NOT NULL, id TEXT NOT NULL, seed_digest TEXT NOT NULL, "
              "content_digest TEXT NOT NULL, PRIMARY KEY (kind, id))",
              "CREATE TABLE seed_earlier (kind TEXT NOT NULL, id TEXT NOT NULL, digest TEXT NOT NULL, "
              "PRIMARY KEY (kind, id, digest))",
              "CREATE TABLE seed_folder (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"},
             error) &&
         store_.ensureSchema(kSeedRecordModule, kSeedRecordWrittenVersion,
                             {"ALTER TABLE seed_record ADD COLUMN written_digest TEXT NOT NULL DEFAULT ''"}, error);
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
    seedrecord::KindPass pass(store_, kind, rows, why);
    pass.load();
    std::set<std::string> seeded;
    for (const Entry& entry : entries) seeded.insert(entry.id);
    if (!pass.takeOutDropped(seeded)) return false;
    for (const Entry& entry : entries) {
      // On the folder's calendar, and as the seed file writes it.
      Entry moved{entry.id, entry.content};
      seedtime::shiftTimes(moved.content, *folder - shiftNow);
      Json::Value asWritten = entry.content;
      seedtime::shiftTimes(asWritten, -shiftNow);
      const seedrecord::Digests digests{digestOfText(asWritten), contentDigest(moved.content),
                                        digestOfText(moved.content)};
      if (!pass.bringUpToDate(moved, digests)) return false;
    }
    return true;
  });
  if (!done && error) *error = "the store failed bringing the seeded " + kind + " up to date" + (why.empty() ? "" : ": " + why);
  return done;
}

std::vector<SeedRecord::Recorded> SeedRecord::recorded() const {
  std::vector<Recorded> out;
  for (const Json::Value& row :
       store_.query("SELECT kind, id, seed_digest, content_digest, written_digest FROM seed_record ORDER BY kind, id")) {
    out.push_back({columnText(row, "kind"), columnText(row, "id"), columnText(row, "seed_digest"),
                   columnText(row, "content_digest"), columnText(row, "written_digest")});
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
