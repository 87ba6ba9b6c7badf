// LocalData: the seeded records of the local application server (its
// accounts, with their public profiles and IM identities, and its courses)
// in the server's SQLite store. The local content seeds it at start
// (seed()); the local handlers read it to answer requests that depend on
// who asks.
// Statements take bound parameters only. Thread-safe through the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServerStore;

// One account of the local server.
struct LocalAccount {
  std::string uid;         // decimal text, the account's key
  std::string loginToken;  // the token the server issued at sign-in
  std::string imIdentifier;
  std::string imUserSig;   // the IM user signature the server hands out
  uint64_t imTinyId = 0;
  Json::Value profile = Json::Value(Json::objectValue);  // the public record
};

// One course of the local server.
struct LocalCourse {
  std::string recordId;
  std::string teacherUid;
  Json::Value record = Json::Value(Json::objectValue);
};

// ---- Feed and notes ----

// Kinds of feed items.
inline constexpr const char* kLocalPostKind = "post";
inline constexpr const char* kLocalCommentKind = "comment";
inline constexpr const char* kLocalFavoriteKind = "favorite";
inline constexpr const char* kLocalCoursewareKind = "courseware";
// A user's praise of a post as the post's owner hears of it.
inline constexpr const char* kLocalAdmireKind = "admire";
// An item of a user's album (record: "uri", the full-size name, and
// "type", 1 photo or 2 video; the time is the last update).
inline constexpr const char* kLocalPhotoKind = "photo";

// One post, comment or saved note of the local server.
struct LocalFeedItem {
  std::string kind;
  std::string id;
  // What it belongs to: a comment's or an admiration's post, a note's
  // record; empty for a post.
  std::string parentId;
  // The post's owner, the comment's writer, the admirer, the favourite's
  // keeper; empty
  // for courseware, which belongs to its record alone.
  std::string ownerUid;
  int64_t createdMs = 0;
  // The record as the server sends it.
  Json::Value record = Json::Value(Json::objectValue);
};

// How far each seed file's times were moved at this start (SeedTime.h):
// the accounts', the courses' and the feed's, in milliseconds.
struct LocalSeedShifts {
  int64_t accountsMs = 0;
  int64_t coursesMs = 0;
  int64_t feedMs = 0;
};

// A place in a list: an item's time and its id (compared as text).
struct LocalFeedKey {
  int64_t createdMs = 0;
  std::string id;
};

// Which items a page takes.
struct LocalFeedQuery {
  std::string kind;
  std::string parentId;  // empty: any
  std::string ownerUid;  // empty: any
  // Only the items this user and the users this user follows own (empty:
  // any owner).
  std::string ownerOrFollowedBy;
  // Only items older than this (a list newest first) or newer (oldest
  // first).
  std::optional<int64_t> beforeMs;
  // Only items past this one in the list's order.
  std::optional<LocalFeedKey> after;
  bool newestFirst = true;
  size_t limit = 0;
};

class LocalData {
 public:
  explicit LocalData(AppServerStore& store) : store_(store) {}
  AppServerStore& store() const { return store_; }

  // Creates the tables (once per store).
  bool ensureSchema(std::string* error);
  // Adds or replaces by key; other rows stay as they are.
  bool putAccount(const LocalAccount& account, std::string* error);
  bool putCourse(const LocalCourse& course, std::string* error);
  // The content's seeded accounts, courses and feed items, in one
  // transaction through the record of seeded entries (SeedRecord.h): each
  // written once, written again from a seed that changed where nobody
  // changed it since, kept where the users or the server changed it (a
  // profile, a course, a post deleted). An account's seed content is its
  // identity and public profile: the token and signature that its
  // sign-ins issue stay the server's. In a store seeded before any entry
  // was marked, a seeded feed item of an earlier seed that is not there
  // was deleted and stays so.
  bool seed(const std::vector<LocalAccount>& accounts, const std::vector<LocalCourse>& courses,
            const std::vector<LocalFeedItem>& feed, const LocalSeedShifts& shifts, std::string* error);

  // The account with its one public profile: the record the seed or the
  // registration wrote with the changes its person made over it
  // (changeProfile), which every answer that shows the user reads.
  std::optional<LocalAccount> account(const std::string& uid) const;
  // Every account, by uid, as account() gives it.
  std::vector<LocalAccount> accounts() const;
  // Whether a person may change the field of the public profile: those the
  // application's profile changes send (the name, the picture, the
  // personal and teaching details, the introduction and its video), never
  // what the server decides (the kind of account, its grade, badges and
  // reviews).
  static bool personalField(const std::string& field);
  // The person's changes of the account's public profile (each a field and
  // its text, "account/info/modify"), in one transaction; false for an
  // account the store does not hold or a field no person may change
  // (nothing is kept then).
  bool changeProfile(const std::string& uid, const std::vector<std::pair<std::string, std::string>>& fields,
                     std::string* error);
  // Fields the server itself writes into the account's record (a teacher's
  // application under review), each in place of a change the person made
  // of it before; in one transaction.
  bool setPublicFields(const std::string& uid, const std::vector<std::pair<std::string, Json::Value>>& fields,
                       std::string* error);
  // The token a sign-in issued (empty: signed out) and the IM user
  // signature, each on its own: the profile stays as it is.
  bool setLoginToken(const std::string& uid, const std::string& token);
  bool setUserSig(const std::string& uid, const std::string& sig);
  // Every course, by record id, showing its teacher ("nickname") as the
  // teacher's profile does now.
  std::vector<LocalCourse> courses() const;
  // A record that shows a course's teacher by "nickname" and names it by
  // "teacher_uid" (a lesson's, a live class's record): the nickname the
  // teacher's profile holds now.
  void showTeacherAsNow(Json::Value& record) const;

  // ---- Feed and notes ----
  // Adds or replaces by kind and id.
  bool putFeedItem(const LocalFeedItem& item, std::string* error);
  bool removeFeedItem(const std::string& kind, const std::string& id, std::string* error);
  std::optional<LocalFeedItem> feedItem(const std::string& kind, const std::string& id) const;
  // The items of a kind, by time (oldest first, or newest first) and then
  // id; an empty parent or owner takes any.
  std::vector<LocalFeedItem> feedItems(const std::string& kind, const std::string& parentId,
                                       const std::string& ownerUid, bool newestFirst) const;
  // An id of the kind that no item has: one above the largest number in
  // use, and at least `floor`.
  std::string newFeedId(const std::string& kind, int64_t floor) const;

  // ---- Pages, read through the items' order indexes ----
  // One page of the items feedItems lists (the same order: by time, then id
  // as text), `limit` of them at most; only the page's rows are read.
  std::vector<LocalFeedItem> feedPage(const LocalFeedQuery& query) const;
  // How many items of a kind there are (an empty parent or owner: any).
  size_t feedCount(const std::string& kind, const std::string& parentId, const std::string& ownerUid) const;
  // The newest favourite of each record that `ownerUid` keeps favourites
  // of, the record with the newest first (as feedItems newest first, each
  // record's first), past the first `skip` records; `limit` at most.
  std::vector<LocalFeedItem> newestNotes(const std::string& ownerUid, size_t skip, size_t limit) const;
  // The comments and admirations others made on the posts of `ownerUid`,
  // newest first by time and then by kind and id (one text); past
  // `query.beforeMs` and `query.after` (whose id is the kind and id), at most
  // `query.limit`.
  std::vector<LocalFeedItem> doingsOnPostsOf(const std::string& ownerUid, const LocalFeedQuery& query) const;

 private:
  // The account's row as written, without its person's changes.
  std::optional<LocalAccount> storedAccount(const std::string& uid) const;
  // Whether a build before the record of seeded entries marked `id` of
  // `kind` seeded.
  bool markedBefore(const std::string& kind, const std::string& id) const;

  AppServerStore& store_;
};

}  // namespace testnet
