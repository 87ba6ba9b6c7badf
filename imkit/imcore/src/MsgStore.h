// MsgStore: the interface of a user's local message store (sessions,
// messages, named options, friends, profiles, friend groups and group
// infos). Every operation answers success as a bool; the order of the
// operations is part of the interface. The message manager calls the store
// from the user's "IO" queue.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "imkit/imcore/src/SessionType.h"

namespace imcore {

class SessionNode;
class Msg;
class MsgNode;
class GroupSeqTable;
class C2CReadTimeTable;
struct MsgDupKey;
struct FriendProfile;
struct FriendGroupEntry;
struct GroupCacheInfo;

class MsgStore {
 public:
  virtual ~MsgStore() = default;
  virtual bool ReadOption(const std::string& name, std::string& value) = 0;
  virtual bool ReadSessions(std::vector<std::shared_ptr<SessionNode>>& sessions) = 0;
  virtual bool ReadMsgs(const std::shared_ptr<SessionNode>& session, uint32_t count, std::vector<Msg>& msgs, const MsgNode* anchor, bool older) = 0;
  virtual bool WriteOption(const std::string& name, const std::string& value) = 0;
  virtual bool WriteMsg(const MsgNode& msg) = 0;
  virtual bool UpdateSeq(const MsgNode& msg, uint64_t previousSeq) = 0;
  virtual bool ReadAllMsgSeq(GroupSeqTable& groupSeqs, C2CReadTimeTable& c2cReadTimes) = 0;
  virtual bool ReadGroupMsgLatestSeq(const std::string& groupId, uint64_t& seq) = 0;
  virtual bool WriteGroupMsgLatestSeq(const std::string& groupId, uint64_t seq) = 0;
  virtual bool WriteGroupMsgReadedSeq(const std::string& groupId, uint64_t seq) = 0;
  virtual bool WriteC2CMsgSeq(const std::string& peer, uint64_t value) = 0;
  virtual bool ReportReaded(const std::shared_ptr<SessionNode>& session, uint32_t time) = 0;
  virtual bool ReportReaded(const MsgNode& msg) = 0;
  virtual bool UpdateUnreadNum(const std::shared_ptr<SessionNode>& session) = 0;
  virtual bool DeleteSession(SessionType type, const std::string& sid) = 0;
  virtual bool DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) = 0;
  virtual bool DeleteOneMsgs(SessionType type, const std::string& sid, const MsgNode& msg) = 0;
  virtual bool DeleteC2CMsgs(const std::string& peer, uint32_t fromTime, uint32_t fromRand, uint32_t toTime, uint32_t toRand) = 0;
  virtual bool DeleteSystemMsgs(const std::string& sid, uint32_t fromTime, uint32_t fromRand, uint32_t toTime, uint32_t toRand) = 0;
  virtual bool FixStorage() = 0;
  virtual bool ReadMsgsRecentTime(std::vector<MsgDupKey>& keys, uint32_t seconds) = 0;
  virtual bool CheckMessageExist(SessionType type, const std::string& sid, uint64_t seq, uint64_t rand, int64_t time, bool isSelf) = 0;
  virtual bool ReadFriendListLatestTime(uint64_t& value) = 0;
  virtual bool WriteFriendListLatesTime(uint64_t value) = 0;
  virtual bool ReadFriendListLatestSeq(uint64_t& value) = 0;
  virtual bool WriteFriendListLatestSeq(uint64_t value) = 0;
  virtual bool ReadFriendGroupLatestSeq(uint64_t& value) = 0;
  virtual bool WriteFriendGroupLatestSeq(uint64_t value) = 0;
  virtual bool ReadFriendProfileFlags(uint64_t& flags) = 0;
  virtual bool WriteFriendProfileFlags(uint64_t flags) = 0;
  virtual bool ReadFriendCustom(std::set<std::string>& custom) = 0;
  virtual bool WriteFriendCustom(const std::vector<std::string>& custom) = 0;
  virtual bool ReadFriendList(std::map<std::string, FriendProfile>& friends) = 0;
  virtual bool WriteFriendList(const std::vector<std::string>& identifiers) = 0;
  virtual bool ClearFriendList() = 0;
  virtual bool AddFriend(const FriendProfile& profile) = 0;
  virtual bool DeleteFriend(const std::string& identifier) = 0;
  virtual bool ReadUserProfiles(const std::vector<std::string>& identifiers, std::vector<FriendProfile>& profiles) = 0;
  virtual bool WriteUserProfiles(const std::vector<FriendProfile>& profiles) = 0;
  virtual bool DeleteUserProfiles(const std::vector<std::string>& identifiers) = 0;
  virtual bool ClearUserProfiles() = 0;
  virtual bool ReadFriendGroupList(std::map<std::string, FriendGroupEntry>& groups) = 0;
  virtual bool WriteFriendGroupList(const std::vector<FriendGroupEntry>& groups) = 0;
  virtual bool ClearFriendGroupList() = 0;
  virtual bool WriteFriendGroups(const std::vector<FriendGroupEntry>& groups) = 0;
  virtual bool DeleteFriendGroups(const std::vector<std::string>& names) = 0;
  virtual bool ReadFriendConsistency(bool& consistent) = 0;
  virtual bool WriteFriendConsistency(bool consistent) = 0;
  virtual bool ReadGroupInfos(const std::vector<std::string>& groupIds, std::vector<GroupCacheInfo>& infos) = 0;
  virtual bool ReadGroupInfosAll(std::map<std::string, std::shared_ptr<GroupCacheInfo>>& infos) = 0;
  virtual bool WriteGroupInfos(const std::vector<GroupCacheInfo>& infos) = 0;
  virtual bool DeleteGroupInfos(const std::vector<std::string>& groupIds) = 0;
  virtual bool ClearGroupInfos() = 0;
  virtual bool WriteGroupInfoFlags(uint64_t& flags) = 0;
  virtual bool ReadGroupInfoFlags(uint64_t& flags) = 0;
  virtual bool WriteGroupInfoCustomTags(const std::vector<std::string>& tags) = 0;
  virtual bool ReadGroupInfoCustomTags(std::vector<std::string>& tags) = 0;
  virtual bool WriteMemberInfoFlags(uint64_t& flags) = 0;
  virtual bool ReadMemberInfoFlags(uint64_t& flags) = 0;
  virtual bool WriteMemberInfoCustomTags(const std::vector<std::string>& tags) = 0;
  virtual bool ReadMemberInfoCustomTags(std::vector<std::string>& tags) = 0;

  // Beyond the operations above, the sign-in's load: every conversation
  // (as ReadSessions reads them, appended to `sessions`) with its page of
  // `count` messages older than the anchor of its kind (as ReadMsgs reads
  // it; `pages` gets one list per conversation, in the same order). False,
  // with nothing appended, when the conversations cannot be read. This
  // default runs those operations one after another; a store may read
  // them all in one go.
  virtual bool ReadSessionsAndPages(uint32_t count, const MsgNode* groupAnchor, const MsgNode* otherAnchor,
                                    std::vector<std::shared_ptr<SessionNode>>& sessions,
                                    std::vector<std::vector<Msg>>& pages);
};

}  // namespace imcore
