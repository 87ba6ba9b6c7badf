// LocalGroups: the local application server's super-student groups, kept
// in its SQLite store (module "local_groups"): each group's record as the
// group requests answer it, its owner and its members with the times they
// joined, and the changes owners made ("superstudent/group/modifyInfo"),
// kept apart so that reseeding the groups at a start leaves them. The
// handlers answer the group list of a user, one group, the member pages
// (the owner among the members, the first) and the owner's changes. Statements take bound parameters only.
// Thread-safe through the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
class AppServerStore;

// One member of a group: the account and when it joined (milliseconds
// since 1970, as text: also the cursor of the member pages).
struct LocalGroupMember {
  std::string uid;
  std::string createTime;
};

// One super-student group of the local server.
struct LocalSuperGroup {
  std::string groupId;    // also the IM group's id
  std::string ownerUid;   // the teacher
  Json::Value record = Json::Value(Json::objectValue);  // name, notification, expire_time, ...
  std::vector<LocalGroupMember> members;
};

class LocalGroups {
 public:
  explicit LocalGroups(AppServerStore& store) : store_(store) {}

  bool ensureSchema(std::string* error);
  // Adds or replaces the group and its members by id; changes stay.
  bool putGroup(const LocalSuperGroup& group, std::string* error);
  // The group with its owner's changes applied.
  std::optional<LocalSuperGroup> group(const std::string& groupId) const;
  // Every group, by id.
  std::vector<LocalSuperGroup> groups() const;
  // Stores an owner's change of one field ("name", "notification").
  bool change(const std::string& groupId, const std::string& field, const std::string& value,
              std::string* error);

 private:
  AppServerStore& store_;
};

// "superstudent/group/getList", "getInfo", "getGroupNumberList" and
// "modifyInfo" from the store's groups and accounts.
void registerLocalGroupHandlers(AppServer& server);

// The codes of the group handlers' refusals.
inline constexpr int kLocalNoSuchGroupCode = 1003;  // the named group does not exist
inline constexpr int kLocalNotGroupOwnerCode = 1004;  // only the group's owner may change it

}  // namespace testnet
