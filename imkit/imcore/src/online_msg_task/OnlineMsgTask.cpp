#include "imkit/imcore/src/online_msg_task/OnlineMsgTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imsvc_msg_subtype_0x14.pb.h"

namespace imcore {

namespace {

namespace s14 = corvane::im::im_service::msg_subtype_0x14;
using MemberExtraInfo = corvane::im::group_open::common::MemberExtraInfo;
using TinyIdMap = std::map<uint64_t, std::string>;

// News type of a change of the group's own data; it concerns no members.
constexpr uint32_t kNewsGroupInfoChanged = 6;
// News type whose operator is one of the members concerned (a member who
// joined by themselves).
constexpr uint32_t kNewsOperatorJoined = 2;
// Change types of the group-data list, by field of the news.
constexpr int32_t kChangeName = 1;
constexpr int32_t kChangeIntroduction = 2;
constexpr int32_t kChangeNotification = 3;
constexpr int32_t kChangeFaceUrl = 4;
constexpr int32_t kChangeOwner = 5;

const std::string* Resolve(const TinyIdMap& ids, uint64_t tinyid) {
  auto it = ids.find(tinyid);
  return it == ids.end() ? nullptr : &it->second;
}

// The profile of a member record; empty when its tiny id is unknown.
FriendProfile ProfileOf(const MemberExtraInfo& info, const TinyIdMap& ids) {
  FriendProfile profile;
  const std::string* identifier = Resolve(ids, info.uint64_tinyid());
  if (identifier == nullptr) return profile;
  profile.identifier = *identifier;
  profile.nickname = info.bytes_nickname();
  profile.faceURL = info.bytes_face_url();
  for (const auto& pair : info.rpt_msg_user_app_defined_data()) {
    profile.customInfo[pair.key()] = pair.value();
  }
  return profile;
}

// The membership of a member record; empty when its tiny id is unknown.
NewGroupMemberInfo MembershipOf(const MemberExtraInfo& info, const TinyIdMap& ids) {
  NewGroupMemberInfo member;
  const std::string* identifier = Resolve(ids, info.uint64_tinyid());
  if (identifier == nullptr) return member;
  member.identifier = *identifier;
  member.nameCard = info.bytes_name_card();
  member.role = static_cast<int32_t>(info.uint32_role());
  for (const auto& pair : info.rpt_msg_member_app_defined_data()) {
    member.customInfo[pair.key()] = pair.value();
  }
  return member;
}

void AppendMembers(const s14::MsgBody& news, const TinyIdMap& ids, std::vector<std::string>& out) {
  for (uint64_t tinyid : news.rpt_uint64_member_tinyid()) {
    if (const std::string* identifier = Resolve(ids, tinyid)) out.push_back(*identifier);
  }
}

void AppendMemberChanges(const s14::MsgBody& news, const TinyIdMap& ids, GroupTipsElem& tips,
                         bool intoUserList) {
  for (const s14::MemberInfo& member : news.rpt_msg_member_info()) {
    const std::string* identifier = Resolve(ids, member.uint64_tinyid());
    if (intoUserList && identifier != nullptr) tips.userList.push_back(*identifier);
    tips.memberChangeList.push_back(
        {identifier != nullptr ? *identifier : std::string(), member.uint32_shutup_time()});
  }
}

GroupTipsElem MemberUpdateOf(const s14::MsgBody& news, const std::string& group,
                             const TinyIdMap& ids) {
  GroupTipsElem tips;
  tips.type = static_cast<int32_t>(news.uint32_type());
  tips.group = group;
  if (news.uint32_type() == kNewsOperatorJoined) {
    if (const std::string* op = Resolve(ids, news.uint64_op_tinyid())) tips.userList.push_back(*op);
  }
  AppendMembers(news, ids, tips.userList);
  AppendMemberChanges(news, ids, tips, false);
  return tips;
}

GroupTipsElem TipsOf(const s14::MsgBody& news, const std::string& group,
                     const std::string& groupName, const TinyIdMap& ids) {
  GroupTipsElem tips;
  tips.type = static_cast<int32_t>(news.uint32_type());
  tips.groupName = groupName;
  tips.group = group;
  if (const std::string* op = Resolve(ids, news.uint64_op_tinyid())) tips.opUser = *op;
  AppendMembers(news, ids, tips.userList);
  if (news.has_msg_group_new_info()) {
    const s14::GroupNewInfo& info = news.msg_group_new_info();
    if (info.has_bytes_group_name()) tips.groupChangeList.push_back({kChangeName, info.bytes_group_name()});
    if (info.has_bytes_introduction()) {
      tips.groupChangeList.push_back({kChangeIntroduction, info.bytes_introduction()});
    }
    if (info.has_bytes_notification()) {
      tips.groupChangeList.push_back({kChangeNotification, info.bytes_notification()});
    }
    if (info.has_bytes_face_url()) tips.groupChangeList.push_back({kChangeFaceUrl, info.bytes_face_url()});
    if (info.has_uint64_owner_tinyid()) {
      if (const std::string* owner = Resolve(ids, info.uint64_owner_tinyid())) {
        tips.groupChangeList.push_back({kChangeOwner, *owner});
      }
    }
  }
  AppendMemberChanges(news, ids, tips, true);
  tips.opUserInfo = ProfileOf(news.msg_op_member_extra_info(), ids);
  tips.opGroupMemberInfo = MembershipOf(news.msg_op_member_extra_info(), ids);
  for (const MemberExtraInfo& info : news.rpt_msg_member_extra_info()) {
    FriendProfile profile = ProfileOf(info, ids);
    if (!profile.identifier.empty()) tips.changedUserInfo[profile.identifier] = std::move(profile);
    NewGroupMemberInfo member = MembershipOf(info, ids);
    if (!member.identifier.empty()) {
      tips.changedGroupMemberInfo[member.identifier] = std::move(member);
    }
  }
  return tips;
}

}  // namespace

int OnlineMsgTask::run() {
  if (step == 0) {
    t2u_task.Reset();
    IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgBuilder()->GetMsgTinyidList(
        msg, t2u_task.tinyids);
    t2u_task.parent = this;
    step = kOnlineStepConvert;
  }
  if (step != kOnlineStepConvert) return Finish();
  if (!t2u_task.call()) return kTaskWaiting;
  if (t2u_task.error_code != 0) return Fail(t2u_task.error_code, t2u_task.error_text);
  sub_type = msg.msg_head().content_head().sub_type();
  IMCORE_LOGI("subtype %#x", sub_type);
  IMCORE_LOGD("pbmsg %s", BytesToHexString(msg.SerializeAsString()).c_str());
  if (sub_type != kSubTypeGroupTips && sub_type != kSubTypeGroupNews) return Finish();

  const std::string& content = msg.msg_body().bytes_msg_content();
  s14::MsgBody news;
  if (!news.ParseFromString(content)) {
    // A news body that does not parse says nothing reliable about the
    // group: nobody is told.
    IMCORE_LOGE("0x14 ParseFromArray failed:buf_size=%d", static_cast<int>(content.size()));
    return Finish();
  }
  const auto& groupInfo = msg.msg_head().routine_head().group_info();
  const std::string group = groupInfo.group_id();
  const TinyIdMap& ids = t2u_task.identifiers;
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  const std::string owner = identifier;
  const std::string contentHex = BytesToHexString(content);

  if (news.uint32_type() != kNewsGroupInfoChanged) {
    IMCORE_LOGI("msg %#x: %s", sub_type, contentHex.c_str());
    GroupTipsElem update = MemberUpdateOf(news, group, ids);
    IMCORE_LOGI("group member update, %#x", news.uint32_type());
    user->RunOnMainThread([owner, update] {
      std::shared_ptr<UserImp> owning = IMCoreCtx::GetInstance().GetUserImp(owner);
      IGroupUpdateCallback* listener = owning->GetGroupUpdateCallback();
      if (listener == nullptr) return;
      IMCORE_LOGI("group member update callback invoke");
      listener->OnMembersUpdate(update);
    });
  }

  IMCORE_LOGI("msg %#x: %s", sub_type, contentHex.c_str());
  GroupTipsElem tips = TipsOf(news, group, groupInfo.group_name(), ids);
  user->GetGroupAssistant()->OnGroupTips(group, tips);
  user->RunOnMainThread([owner, tips] {
    std::shared_ptr<UserImp> owning = IMCoreCtx::GetInstance().GetUserImp(owner);
    IGroupTipsEventCallback* listener = owning->GetGroupTipsEventCallback();
    if (listener == nullptr) return;
    IMCORE_LOGI("group tips event callback invoke");
    listener->OnGroupTipsEvent(tips);
  });
  return Finish();
}

}  // namespace imcore
