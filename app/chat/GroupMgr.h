// GroupMgr: the super-student groups of the signed-in user. A teacher's
// super students share a chat group: the IM kit holds the group itself,
// the application server the application's record of it (name, bulletin,
// avatar, expiry, members with their join times). GroupMgr loads the
// user's groups right after the IM sign-in, keeps one group's record fresh,
// pages through a group's members and keeps the full list in the user
// defaults ("MY1_ALL_" + the group key), changes a group, asks for a
// teacher's live course, announces a live class into the group, previews a
// group's IM members and opens the group chat. It also holds the IM group
// list and the guard time of its refresh (IMMgr requestGroupList).
// Process-wide; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"

class BQGroupInfoModel;
class GroupUserModel;
class ZELGroupInfo;

namespace plat::ui {
class NavigationController;
}

inline constexpr const char* kGroupMembersKeyPrefix = "MY1_ALL_";
// The members' page size of "superstudent/group/getGroupNumberList".
inline constexpr int kGroupMembersPageSize = 50;

class GroupMgr : public CommonBusinessMgr {
 public:
  using GroupList = std::vector<std::shared_ptr<BQGroupInfoModel>>;
  using Members = std::vector<std::shared_ptr<GroupUserModel>>;
  using GroupListBlock = std::function<void(const GroupList&)>;
  using GroupBlock = std::function<void(const std::shared_ptr<BQGroupInfoModel>&)>;
  using MembersBlock = std::function<void(const Members&)>;
  using ContentBlock = std::function<void(const Json::Value& content)>;
  using TextFaildBlock = std::function<void(const std::string& text)>;
  using IdsBlock = std::function<void(const std::vector<std::string>& identifiers)>;
  using Succ = std::function<void()>;
  using Fail = std::function<void(int code, const std::string& text)>;

  static GroupMgr& sharedInstance();
  static void resetForTesting();

  GroupList& superGroupList() { return superGroupList_; }
  void setSuperGroupList(GroupList list) { superGroupList_ = std::move(list); }
  std::vector<std::shared_ptr<ZELGroupInfo>>& groupList() { return groupList_; }
  void setGroupList(std::vector<std::shared_ptr<ZELGroupInfo>> list) { groupList_ = std::move(list); }
  double curGroupListReqTime() const { return curGroupListReqTime_; }
  void setCurGroupListReqTime(double t) { curGroupListReqTime_ = t; }

  // The user's groups ("superstudent/group/getList"), replacing
  // superGroupList; the completion gets the new list.
  void GetGroupListWithCompletionBlock(GroupListBlock complete, TextFaildBlock faild);
  // One group ("superstudent/group/getInfo"); its record moves to the end
  // of superGroupList.
  void GetMyServerGroupInfo(const std::string& groupId, GroupBlock complete, TextFaildBlock faild);
  // Every member, page by page from `createTime` ("-1" at first) after
  // `gathered` (the member dictionaries so far; null at first); the full
  // list is stored before the completion gets it.
  void GetMyServerGroupMembers(const std::string& groupId, const std::string& createTime,
                               const Json::Value& gathered, MembersBlock complete,
                               TextFaildBlock faild);
  // The stored members of the group; none when it was never paged.
  Members GetMyServerGroupMembers(const std::string& groupId) const;
  // Changes the fields of `dic` ("superstudent/group/modifyInfo").
  void updateGroup(const std::string& groupId, Json::Value dic, ContentBlock complete,
                   TextFaildBlock faild);
  void getLivingCourseWithTeacher_uid(const std::string& teacherUid, ContentBlock complete,
                                      TextFaildBlock faild);
  // The application message of type "801" into the group.
  void sendLivingGroup(const std::string& groupId, const std::string& title,
                       const std::string& image, const std::string& value, Succ succ, Fail fail);
  // Up to five identifiers of the group's first IM members; a failure is
  // shown in a toast and gives none.
  void GetNewGroupMembers(const std::string& groupId, IdsBlock succ);
  // Pushes the group's chat screen.
  void goToChatWithGroup(const std::string& groupId,
                         const std::shared_ptr<plat::ui::NavigationController>& vc);

  // The user-defaults key of a group's stored members: "MY1_ALL_" and the
  // group id with every "@" as "GROUP_MEMBERS__".
  static std::string membersKey(const std::string& groupId);

  ~GroupMgr() override = default;

 private:
  GroupMgr() = default;

  GroupList superGroupList_;
  std::vector<std::shared_ptr<ZELGroupInfo>> groupList_;
  double curGroupListReqTime_ = 0;
};
