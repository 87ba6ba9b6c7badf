// LocalFollows: who follows whom on the local application server, kept in
// its SQLite store (module "local_follows"): each follow with its time and
// whether the followed user has seen the new fan. Seeded follows come once
// (seed()), so that an unfollow stays after the next start. The handlers
// answer the follow requests ("relation/attention/add", "addList",
// "cancel", the follow and fans pages, the counts and the seen marks);
// the profile and list answers read `follows` for "notice_status" and
// "isNoticed" and `decorate` for a profile's counts. Statements take
// bound parameters only. Thread-safe through the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
class AppServerStore;

// One follow: `uid` follows `targetUid` since `attentionTimeMs`.
struct LocalFollow {
  std::string uid;
  std::string targetUid;
  int64_t attentionTimeMs = 0;
  bool read = false;  // the followed user has seen this fan
};

class LocalFollows {
 public:
  explicit LocalFollows(AppServerStore& store) : store_(store) {}

  bool ensureSchema(std::string* error);
  // The seeded follows (their times as their seed file moved them,
  // `shiftMs`), through the record of seeded entries (SeedRecord.h): a
  // pair comes once, so that an unfollow stays after the next start, and
  // a follow the seed changed or dropped is written again or goes where
  // nobody changed it since.
  bool seed(const std::vector<LocalFollow>& follows, int64_t shiftMs, std::string* error);
  // A follow from now (kept as it was when it exists already).
  bool follow(const std::string& uid, const std::string& targetUid, std::string* error);
  bool unfollow(const std::string& uid, const std::string& targetUid, std::string* error);
  bool follows(const std::string& uid, const std::string& targetUid) const;
  // Whom `uid` follows, and who follows `uid`, newest follow first.
  std::vector<LocalFollow> followsOf(const std::string& uid) const;
  std::vector<LocalFollow> fansOf(const std::string& uid) const;
  // `profile` (of `uid`) with its "attention_count" and "fans_count" and
  // the asking user's "notice_status" (1 when `viewerUid` follows it); a
  // record that states its own counts or status keeps them (the seeded
  // accounts state none: theirs come from the follows).
  void decorate(Json::Value& profile, const std::string& uid, const std::string& viewerUid) const;

 private:
  AppServerStore& store_;
};

// The follow requests over the store's follows and accounts.
void registerLocalFollowHandlers(AppServer& server);

}  // namespace testnet
