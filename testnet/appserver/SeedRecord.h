// SeedRecord: which seed content wrote each seeded entry of the local
// server's store (module "seed_record"), so that a newer seed reaches a
// data folder made by an older build without losing what was done there.
//
// Every kind of seeded entry (an account, a course, a post, a bill, ...)
// goes through apply() at each start with its seed's entries. For each
// entry the record keeps the digest of the seed content that wrote it, as
// the seed file gives it, and two of the content written: exactly, on the
// folder's calendar, and with its times reduced to their time of day (the
// day a folder's times were moved to, SeedTime.h, changes nothing there),
// which a record an earlier build made holds alone. At a start:
// - an entry seeded before whose seed is as it was stays as it is (a
//   record without the exact digest gains it: what that seed wrote);
// - one whose seed changed is written again where its row still holds
//   exactly what was written (nobody changed it since; a date a person
//   moved by whole days is a change), or, for a record that has only the
//   digest of its times of day, what that digest tells; it is kept where
//   it does not (a person's or the server's change wins); one deleted
//   stays deleted;
// - an entry the store holds with no record (a store made before the
//   record) counts as unchanged where its row equals an earlier seed's
//   content (the content keeps the digests of its earlier seeds,
//   keepEarlierSeeds()) or the current one's, and is then written from
//   the current seed; else it is the person's and stays;
// - an entry the seed dropped goes where its row is unchanged (for a bill:
//   reversed, see MoneyLedger::reverseSeeded), else stays;
// - a new entry is written, unless the kind's own marks of entries seeded
//   once say it was seeded before (deleted since).
// Times: every entry is written moved by the folder's day shift, that of
// the first start that seeded it through the record, so that what one
// folder holds keeps to one calendar, whichever start writes it.
// Statements take bound parameters only. Thread-safe through the store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServerStore;

class SeedRecord {
 public:
  // What writing (or taking back) one entry came to.
  enum class Outcome {
    kDone,    // written (or removed)
    kKept,    // left as it was (a bill the balance cannot take back)
    kFailed,  // the store failed
  };
  // One entry of a seed: its key within its kind and its content, in the
  // form the kind's rows give back (Rows::read), with the times of its
  // seed file as moved at this start.
  struct Entry {
    std::string id;
    Json::Value content;
  };
  // How a kind's rows are read and written. The calls run inside the
  // record's transaction (a transaction of their own nests in it).
  struct Rows {
    // The row of `id` in the entry's form; none when the store has none.
    std::function<std::optional<Json::Value>(const std::string& id)> read;
    // Writes the entry (its content moved to the folder's days), adding
    // its row or replacing the one there.
    std::function<Outcome(const Entry& entry)> write;
    // Takes the row of an entry the seed dropped out (`row` as read);
    // none: such rows stay (a kind whose rows a person makes alike).
    std::function<Outcome(const std::string& id, const Json::Value& row)> drop;
    // Whether a build before the record seeded `id` (the kind's own
    // marks); none: a kind without marks.
    std::function<bool(const std::string& id)> markedBefore;
    // The store was seeded by a build before the marks themselves: an
    // entry of an earlier seed that it lacks was deleted.
    bool seededBeforeMarks = false;
  };

  explicit SeedRecord(AppServerStore& store) : store_(store) {}

  bool ensureSchema(std::string* error);
  // The content's earlier seeds, each {"entries": {kind: {id: digest}}}
  // (digests of the content in its times of day, as contentDigest() makes
  // them), replacing the ones kept before.
  bool keepEarlierSeeds(const Json::Value& seeds, std::string* error);
  // Brings the store's entries of `kind` to `entries` (their seed's times
  // moved by `shiftMs`) as the header says, in one transaction. False, with
  // `error`, when the store fails.
  bool apply(const std::string& kind, const std::vector<Entry>& entries, int64_t shiftMs, const Rows& rows,
             std::string* error);

  // The digest of an entry's content with its times reduced to their time
  // of day: lower-case hexadecimal SHA-1 of its compact JSON text.
  static std::string contentDigest(const Json::Value& content);
  // The record of the store: kind, id and the digests of each entry (the
  // written one empty where an earlier build recorded the entry and no
  // start since knew what it wrote).
  struct Recorded {
    std::string kind;
    std::string id;
    std::string seedDigest;
    std::string contentDigest;
    std::string writtenDigest;
  };
  std::vector<Recorded> recorded() const;
  // Whether the store records the entry `id` of `kind` (seeded through
  // the record).
  bool records(const std::string& kind, const std::string& id) const;
  // Whether the store records any entry of a kind that starts with
  // `kindPrefix`.
  bool recordsAny(const std::string& kindPrefix) const;

 private:
  // The folder's day shift, fixed by the first start that asks.
  std::optional<int64_t> folderShift(int64_t shiftNow);

  AppServerStore& store_;
};

}  // namespace testnet
