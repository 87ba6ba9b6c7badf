// ZELGroupInfo: one group of the public group interface, with
// ZELGroupSelfInfo for the caller's own membership in it. Plain values
// filled by the caller or from the core's group records; a fresh record
// holds 0 and nil everywhere. ZELGroupInfo archives through ZELCodingModel
// (its own membership nested); the last message is a live message object
// and is not archived.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/GroupCacheInfo.h"

class ZELGroupSelfInfo : public plat::Record {
 public:
  PLAT_RECORD(ZELGroupSelfInfo)
  uint32_t joinTime = 0;
  int64_t role = 0;
  int64_t recvOpt = 0;
  uint32_t unReadMessageNum = 0;
};

class ZELGroupInfo : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELGroupInfo)
  ZELText group;
  ZELText groupName;
  ZELText owner;
  ZELText groupType;  // "Private", "ChatRoom", "AVChatRoom" or "Public"
  uint32_t createTime = 0;
  uint32_t lastInfoTime = 0;
  uint32_t lastMsgTime = 0;
  uint32_t maxMemberNum = 0;
  uint32_t memberNum = 0;
  int64_t addOpt = 0;
  ZELText notification;
  ZELText introduction;
  ZELText faceURL;
  std::shared_ptr<ZELMessage> lastMsg;
  uint32_t onlineMemberNum = 0;
  int64_t isSearchable = 0;     // 2 yes, 1 no, 0 unset
  int64_t isMemberVisible = 0;  // 2 yes, 1 no, 0 unset
  // Only in records from the group cache or the joined-group list.
  std::shared_ptr<ZELGroupSelfInfo> selfInfo;
  ZELDictionary customInfo;  // tag -> bytes

  // Fill this (fresh) record from the core's record; both answer 0. The
  // detail form leaves selfInfo nil, the cache form always sets it.
  int32_t initWithIMCoreGroupDetailInfo(const imcore::GroupDetailInfo& info);
  int32_t initWithIMCoreGroupCacheInfo(const imcore::GroupCacheInfo& info);

  std::string description() const;
};
