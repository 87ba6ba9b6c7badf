/*
 * Fetches groups, their members and running courses from the application server, changes group
 * data there, and hands live-course messages and the member preview to the IM side. Server answers
 * pass through one filter that separates accepted content from refusals before a method's own
 * block sees them. The group list is kept in memory and replaced or refreshed by answers, while
 * complete member lists are stored in the user defaults and can be read back without a request.
 * Answer blocks that touch the list look up the shared instance again instead of holding a pointer
 * to it.
 */
#include "app/chat/GroupMgr.h"

#include <utility>

#include "app/account/LoginMgr.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/GroupUserModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/BaseModel.h"
#include "imkit/interface/source/GroupCallbackImpl.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace groupmgr {
constexpr const char* kGroupListApi = "superstudent/group/getList";
constexpr const char* kGroupInfoApi = "superstudent/group/getInfo";
constexpr const char* kGroupMembersApi = "superstudent/group/getGroupNumberList";
constexpr const char* kModifyInfoApi = "superstudent/group/modifyInfo";
constexpr const char* kLivingCourseApi = "superstudent/group/getLivingCourse";
constexpr const char* kContent = "content";
constexpr const char* kTargetUid = "target_uid";
constexpr const char* kGroupId = "group_id";
constexpr const char* kCreateTime = "create_time";
constexpr const char* kPageSize = "page_size";
constexpr const char* kLoginUid = "login_uid";
constexpr const char* kLoginToken = "login_token";
constexpr const char* kOwnerUid = "owner_uid";
constexpr const char* kTeacherUid = "teacher_uid";
constexpr const char* kGroupKeyAt = "@";
// Stands in for "@" in the defaults key: the group id "@g1" becomes "GROUP_MEMBERS__g1" behind the
// key prefix.
constexpr const char* kGroupKeyAtReplacement = "GROUP_MEMBERS__";
constexpr const char* kLivingType = "801";
// The IM member preview: member info flag 1, at most five identifiers.
constexpr uint64_t kPreviewFlags = 1;
constexpr size_t kPreviewCount = 5;

// Returns a reference to the pointer itself, so that sharedInstance() can fill it and
// resetForTesting() can clear it.
GroupMgr*& slot() {
  static GroupMgr* instance = nullptr;
  return instance;
}

// Code 0 goes on with the answer's "content"; another code fails with
// "msg".
BaseMgr::CompletionBlock acceptedContent(std::function<void(const Json::Value&)> onContent,
                                         GroupMgr::TextFaildBlock faild) {
  return [onContent = std::move(onContent), faild = std::move(faild)](const Json::Value& envelope) {
    if (!BaseMgr::isAccepted(envelope)) {
      if (faild) faild(BaseMgr::messageOf(envelope));
      return;
    }
    // An answer without content passes on a null value and still counts as success, so the
    // receiving blocks check the type before they loop.
    onContent(envelope.isObject() ? envelope[kContent] : Json::Value());
  };
}

// A GET that carries the login fields, never from the cache.
void groupQuery(GroupMgr& mgr, const char* api, Json::Value params,
                std::function<void(const Json::Value&)> onContent, GroupMgr::TextFaildBlock faild) {
  // `faild` is given twice: the filter uses it for an answer with a refusing code, the query
  // itself for a request that fails.
  mgr.queryHaveIdApiName(api, &params, 0, 0, acceptedContent(std::move(onContent), faild), faild);
}

std::shared_ptr<BQGroupInfoModel> groupFrom(const Json::Value& dic) {
  return BQGroupInfoModel::initWithDic(dic);
}

// Entries that are not objects are skipped, so the result can be shorter than the input. Anything
// but an array gives an empty list.
GroupMgr::Members membersFrom(const Json::Value& dics) {
  GroupMgr::Members members;
  if (!dics.isArray()) return members;
  for (const Json::Value& dic : dics) {
    if (dic.isObject()) members.push_back(GroupUserModel::initWithDic(dic));
  }
  return members;
}
}  // namespace groupmgr

GroupMgr& GroupMgr::sharedInstance() {
  GroupMgr*& instance = groupmgr::slot();
  if (instance == nullptr) instance = new GroupMgr();
  return *instance;
}

// References obtained from sharedInstance() before this call are invalid afterwards; the next call
// makes a new instance with an empty list.
void GroupMgr::resetForTesting() {
  delete groupmgr::slot();
  groupmgr::slot() = nullptr;
}

std::string GroupMgr::membersKey(const std::string& groupId) {
  return kGroupMembersKeyPrefix + plat::text::replaceOccurrences(groupId, groupmgr::kGroupKeyAt,
                                                                 groupmgr::kGroupKeyAtReplacement);
}

void GroupMgr::GetGroupListWithCompletionBlock(GroupListBlock complete, TextFaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[groupmgr::kTargetUid] = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  groupmgr::groupQuery(
      *this, groupmgr::kGroupListApi, std::move(params),
      [complete = std::move(complete)](const Json::Value& content) {
        GroupMgr& self = sharedInstance();
        GroupList fresh;
        if (content.isArray()) {
          for (const Json::Value& dic : content) fresh.push_back(groupmgr::groupFrom(dic));
        }
        // The old list is replaced only once an accepted answer is here, so a failed request
        // leaves it as it was. Accepted content that is not an array empties it.
        self.superGroupList_ = std::move(fresh);
        if (complete) complete(self.superGroupList_);
      },
      std::move(faild));
}

void GroupMgr::GetMyServerGroupInfo(const std::string& groupId, GroupBlock complete,
                                    TextFaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[groupmgr::kGroupId] = groupId;
  groupmgr::groupQuery(
      *this, groupmgr::kGroupInfoApi, std::move(params),
      [complete = std::move(complete)](const Json::Value& content) {
        GroupMgr& self = sharedInstance();
        std::shared_ptr<BQGroupInfoModel> model = groupmgr::groupFrom(content);
        for (auto it = self.superGroupList_.begin(); it != self.superGroupList_.end(); ++it) {
          // Entries can be null, hence the first test. The loop must stop after erase(), which
          // invalidates the iterator. With groups A, B, C, refreshing B gives A, C, B.
          if (*it && (*it)->group_id == model->group_id) {
            self.superGroupList_.erase(it);
            break;
          }
        }
        // A refreshed group moves to the end.
        self.superGroupList_.push_back(model);
        if (complete) complete(model);
      },
      std::move(faild));
}

// Collects all pages by calling itself: `gathered` holds the entries so far and `createTime` is
// the cursor. The first call may pass any non-array as `gathered`. `complete` runs once, after the
// last page; if a later page fails, `faild` runs, the gathered entries are dropped and the stored
// list stays unchanged.
void GroupMgr::GetMyServerGroupMembers(const std::string& groupId, const std::string& createTime,
                                       const Json::Value& gathered, MembersBlock complete,
                                       TextFaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[groupmgr::kGroupId] = groupId;
  params[groupmgr::kCreateTime] = createTime;
  params[groupmgr::kPageSize] = std::to_string(kGroupMembersPageSize);
  groupmgr::groupQuery(
      *this, groupmgr::kGroupMembersApi, std::move(params),
      [groupId, createTime, gathered, complete, faild](const Json::Value& content) {
        Json::Value all = gathered.isArray() ? gathered : Json::Value(Json::arrayValue);
        const Json::Value page = content.isArray() ? content : Json::Value(Json::arrayValue);
        for (const Json::Value& dic : page) all.append(dic);
        // The cursor for the next page is the creation time of this page's last entry. An empty
        // page has none and ends the loop by its size.
        const std::string next =
            page.empty() ? std::string()
                         : BaseModel::getStringValueInDic(page[page.size() - 1], groupmgr::kCreateTime);
        // A full page asks for the next one, unless the cursor did not move:
        // the same page would come back without end.
        if (page.size() == static_cast<Json::ArrayIndex>(kGroupMembersPageSize) && next != createTime) {
          sharedInstance().GetMyServerGroupMembers(groupId, next, all, complete, faild);
          return;
        }
        auto& defaults = plat::UserDefaults::standardUserDefaults();
        // The list is stored as one JSON string, and the reading overload below expects just that.
        // Both must build the key with membersKey().
        defaults.setObject(Json::Value(plat::json::write(all, plat::json::Style::kCompact)),
                           membersKey(groupId));
        defaults.synchronize();
        if (complete) complete(groupmgr::membersFrom(all));
      },
      faild);
}

// Reads what the last complete fetch stored and sends no request. A group never fetched and a text
// that can't be parsed both give an empty list.
GroupMgr::Members GroupMgr::GetMyServerGroupMembers(const std::string& groupId) const {
  const std::optional<std::string> stored =
      plat::UserDefaults::standardUserDefaults().stringForKey(membersKey(groupId));
  if (!stored) return {};
  const std::optional<Json::Value> dics = plat::json::parse(*stored);
  return dics ? groupmgr::membersFrom(*dics) : Members();
}

void GroupMgr::updateGroup(const std::string& groupId, Json::Value dic, ContentBlock complete,
                           TextFaildBlock faild) {
  // Setting a named field on a JSON value that is an array or a string is an error, so anything
  // but an object is replaced by an empty one.
  if (!dic.isObject()) dic = Json::Value(Json::objectValue);
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  // These fields are written after the caller's and replace any of the same name, so the request
  // goes out as the logged-in user, who is also sent as the owner.
  dic[groupmgr::kLoginUid] = login.login_uid;
  dic[groupmgr::kLoginToken] = login.login_token;
  dic[groupmgr::kOwnerUid] = login.login_uid;
  dic[groupmgr::kGroupId] = groupId;
  postApiName(groupmgr::kModifyInfoApi, &dic,
              groupmgr::acceptedContent(
                  [complete = std::move(complete)](const Json::Value& content) {
                    if (complete) complete(content);
                  },
                  faild),
              faild);
}

void GroupMgr::getLivingCourseWithTeacher_uid(const std::string& teacherUid, ContentBlock complete,
                                              TextFaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[groupmgr::kTeacherUid] = teacherUid;
  groupmgr::groupQuery(
      *this, groupmgr::kLivingCourseApi, std::move(params),
      [complete = std::move(complete)](const Json::Value& content) {
        if (complete) complete(content);
      },
      std::move(faild));
}

void GroupMgr::sendLivingGroup(const std::string& groupId, const std::string& title,
                               const std::string& image, const std::string& value, Succ succ,
                               Fail fail) {
  Json::Value body(Json::objectValue);
  body["type"] = groupmgr::kLivingType;
  body["value"] = value;
  body["title"] = title;
  body["image"] = image;
  // The group id is the receiver here, and the conversation type makes it a group message.
  IMMgr::sharedInstance().sendJosn(body, Json::Value(groupId), kIMConversationGroup,
                                   std::move(succ), std::move(fail));
}

void GroupMgr::GetNewGroupMembers(const std::string& groupId, IdsBlock succ) {
  // One request only: the number that comes with the members is ignored, so no further page is
  // fetched.
  ZELGroupManager::sharedInstance()->GetGroupMembersV2(
      groupId, groupmgr::kPreviewFlags, std::nullopt, 0,
      [succ](uint64_t, const ZELGroupMemberList& members) {
        std::vector<std::string> ids;
        for (const auto& member : members) {
          // Tested before adding, so the list stops at five. Null members don't count, but one
          // without an identifier takes a place as an empty string: of seven entries with the
          // second null, entries 1, 3, 4, 5 and 6 are used.
          if (ids.size() == groupmgr::kPreviewCount) break;
          if (member) ids.push_back(member->member.value_or(""));
        }
        if (succ) succ(ids);
      },
      [succ](int, const std::string& text) {
        plat::ui::Toast::tip(text);
        // A failure also calls `succ`, with an empty list, so the caller gets an answer either way
        // but can't tell a failure from a group without members.
        if (succ) succ({});
      });
}

void GroupMgr::goToChatWithGroup(const std::string& groupId,
                                 const std::shared_ptr<plat::ui::NavigationController>& vc) {
  auto chat = std::make_shared<BQChatViewController>();
  // The group id and the type are set before the push, so the chat screen has them when it is
  // shown.
  chat->setGid(groupId);
  chat->setFrom_type(kChatFromOrdinary);
  // Without a navigation controller the new chat screen is simply dropped.
  if (vc) vc->pushViewController(chat, true);
}
