#include "imkit/Vossa/source/ZELGroupInfo.h"

#include "platform/Text.h"

PLAT_RECORD_FIELDS(ZELGroupSelfInfo, plat::Record, PLAT_FIELD(joinTime), PLAT_FIELD(role),
                   PLAT_FIELD(recvOpt), PLAT_FIELD(unReadMessageNum))

PLAT_RECORD_FIELDS(ZELGroupInfo, ZELCodingModel, PLAT_FIELD(group), PLAT_FIELD(groupName),
                   PLAT_FIELD(owner), PLAT_FIELD(groupType), PLAT_FIELD(createTime),
                   PLAT_FIELD(lastInfoTime), PLAT_FIELD(lastMsgTime), PLAT_FIELD(maxMemberNum),
                   PLAT_FIELD(memberNum), PLAT_FIELD(addOpt), PLAT_FIELD(notification),
                   PLAT_FIELD(introduction), PLAT_FIELD(faceURL), PLAT_FIELD(onlineMemberNum),
                   PLAT_FIELD(isSearchable), PLAT_FIELD(isMemberVisible), PLAT_FIELD(selfInfo),
                   PLAT_FIELD(customInfo))

int32_t ZELGroupInfo::initWithIMCoreGroupDetailInfo(const imcore::GroupDetailInfo& info) {
  group = info.group;
  groupType = info.groupType;
  groupName = info.groupName;
  owner = info.owner;
  createTime = info.createTime;
  lastInfoTime = info.lastInfoTime;
  lastMsgTime = info.lastMsgTime;
  maxMemberNum = info.maxMemberNum;
  memberNum = info.memberNum;
  addOpt = info.addOpt;
  introduction = info.introduction;
  notification = info.notification;
  faceURL = info.faceURL;
  // Also over an empty handle: a group without a last message still has
  // one, empty.
  lastMsg = std::make_shared<ZELMessage>(info.lastMsg);
  onlineMemberNum = info.onlineMemberNum;
  isSearchable = info.isSearchable;
  isMemberVisible = info.isMemberVisible;
  customInfo = info.customInfo;
  return 0;
}

int32_t ZELGroupInfo::initWithIMCoreGroupCacheInfo(const imcore::GroupCacheInfo& info) {
  initWithIMCoreGroupDetailInfo(info);
  auto self = std::make_shared<ZELGroupSelfInfo>();
  self->joinTime = info.joinTime;
  self->role = info.role;
  self->recvOpt = info.recvOpt;
  self->unReadMessageNum = info.unReadMessageNum;
  selfInfo = std::move(self);
  return 0;
}

std::string ZELGroupInfo::description() const {
  return plat::text::format(
      "[%s](%s):owner=%s createTime=%u lastInfoTime=%u lastMsgTime=%u maxMemberNum=%u "
      "memberNum=%u notification=%s introduction=%s faceURL=%s",
      ZELDescribe(group).c_str(), ZELDescribe(groupName).c_str(), ZELDescribe(owner).c_str(),
      createTime, lastInfoTime, lastMsgTime, maxMemberNum, memberNum,
      ZELDescribe(notification).c_str(), ZELDescribe(introduction).c_str(),
      ZELDescribe(faceURL).c_str());
}
