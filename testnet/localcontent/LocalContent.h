// LocalContent: what the local server set serves, read from a folder of the
// project ("resources/localserver"): the application server's answers, one
// file per request path under "answers/" (the file
// "answers/liveapi/base/getServerConfig.json" answers
// "/liveapi/base/getServerConfig"), and the seeded data under "seed/" (the
// accounts with their IM identities, the courses, the super-student groups,
// the IM chat rooms and friendships, and the feed's posts, comments and saved
// notes), and the files (pictures, voice clips) served below the resource
// base, under "files/". Applied to the loopback application server (answer
// table, seeded store, local handlers, files) and to the IM access point (the
// seeded accounts' identifiers and signatures, the super-student groups' IM
// groups with their message history, the chat rooms and friendships). Keys
// named "_comment" are notes
// for the reader and never served.
// Used by the host's local server set and by tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalGroups.h"

namespace testnet {

class ImServer;

// One IM group of the access point that is not a super-student group (a
// chat room): its id, type ("Public" rooms are found by the public list),
// name, bulletin, owner and members (seeded uids).
// An IM account of the access point alone (no user of the application
// server): its identifier and tiny id.
struct LocalImAccount {
  std::string identifier;
  uint64_t tinyId = 0;
};

// One message of a super-student group's history at the access point,
// oldest first: its sender (a seeded uid, or the admin account's
// identifier), its server time (seconds since 1970) and the text of its one
// text element.
struct LocalGroupMessage {
  std::string groupId;
  std::string sender;
  uint32_t time = 0;
  std::string text;
};

// A line a chat room's people say while its live class is live: its
// sender (a seeded uid) and its text (the room message, as a history
// message's).
struct LocalChatLine {
  std::string sender;
  std::string text;
};

struct LocalChatRoom {
  std::string groupId;
  std::string type;
  std::string name;
  std::string notification;
  std::string ownerUid;
  std::vector<std::string> memberUids;
  // What its teacher and classmates go on saying while the live class of
  // the room is live ("talk": one line every `talkEverySeconds`, in turn,
  // over and over; none for a room that only keeps its history).
  std::vector<LocalChatLine> talk;
  double talkEverySeconds = 0;
};

// One answer file: the path it answers and its route.
struct LocalAnswer {
  std::string path;
  Route route;
};

class LocalContent {
 public:
  // The project's content folder: "resources/localserver" of the source tree.
  static std::string defaultFolder();

  // Reads every file of the folder; false, with `error` naming the file and
  // what is wrong with it, when one does not read (what was read before
  // stays then).
  bool load(const std::string& folder, std::string* error);

  // Puts the seeded data into the server's store (the accounts, courses,
  // feed items and follows through the record of seeded entries, see
  // LocalData::seed, with the digests of the content's earlier seeds,
  // "seed/earlier-seeds.json"; the groups at every start), the answers
  // into its table and then the local handlers (which take precedence
  // over an answer of the same path), and serves the files below its
  // resource prefix.
  // False with `error` when the store refuses the data.
  bool applyTo(AppServer& server, std::string* error) const;
  // Makes the seeded accounts known to the access point: their identifiers
  // ("im.sdkAppId" and "im.accountType" of the build) with tiny ids, and the
  // user signatures its ticket exchange accepts; then the IM groups of the
  // super-student groups (the owner and the members, and the history,
  // whose texts name the application server's resource base as
  // "{resourceBase}": `resourceBase` takes its place), the chat rooms and
  // the friendships.
  void applyTo(ImServer& server, const std::string& resourceBase) const;
  // The server's resource base as the application names it, below which
  // its files and the local pages are found ("http://127.0.0.1:18080/live-res/").
  static std::string resourceBaseOf(const AppServer& server);
  // One account's IM identifier, tiny id and user signature at the access
  // point, under the build's "im.sdkAppId" and "im.accountType"; also for
  // each signature the application server issues later.
  static void registerImAccount(ImServer& server, const LocalAccount& account);

  const std::vector<LocalAnswer>& answers() const { return answers_; }
  const std::vector<LocalAccount>& accounts() const { return accounts_; }
  const std::vector<LocalCourse>& courses() const { return courses_; }
  // "seed/groups.json": the super-student groups (application server and
  // their IM groups); "seed/im.json": the IM chat rooms and friendships.
  const std::vector<LocalSuperGroup>& superGroups() const { return superGroups_; }
  // Their IM groups' histories ("history" of a group in "seed/groups.json").
  const std::vector<LocalGroupMessage>& groupHistory() const { return groupHistory_; }
  const std::vector<LocalChatRoom>& chatRooms() const { return chatRooms_; }
  const std::vector<std::pair<std::string, std::string>>& friendships() const { return friendships_; }
  // "seed/im.json"'s "admin_account": the account the application server's
  // notices come from (the settings' "imAdminAccount"); none when absent.
  const std::optional<LocalImAccount>& adminAccount() const { return adminAccount_; }
  // The seeded posts, comments, favourites and courseware.
  const std::vector<LocalFeedItem>& feed() const { return feed_; }
  // "seed/follows.json": who follows whom, seeded once ever per pair.
  const std::vector<LocalFollow>& follows() const { return follows_; }
  // The folder of the files served below the resource base (empty when
  // the content has none).
  const std::string& filesFolder() const { return filesFolder_; }
  // The folder the content was read from.
  const std::string& folder() const { return folder_; }
  // The folder of the web pages served below the resource base too (the
  // user agreements, the advert page; empty when the content has none).
  const std::string& pagesFolder() const { return pagesFolder_; }

 private:
  std::vector<LocalAnswer> answers_;
  std::vector<LocalAccount> accounts_;
  std::vector<LocalCourse> courses_;
  std::vector<LocalSuperGroup> superGroups_;
  std::vector<LocalGroupMessage> groupHistory_;
  std::vector<LocalChatRoom> chatRooms_;
  std::vector<std::pair<std::string, std::string>> friendships_;
  std::optional<LocalImAccount> adminAccount_;
  std::vector<LocalFeedItem> feed_;
  std::vector<LocalFollow> follows_;
  LocalSeedShifts shifts_;
  int64_t followsShift_ = 0;
  Json::Value earlierSeeds_ = Json::Value(Json::arrayValue);
  std::string filesFolder_;
  std::string folder_;
  std::string pagesFolder_;
};

}  // namespace testnet
