// FakeMsgStore: the store of a core whose storage is disabled. It keeps
// only the named options, in memory; every other operation succeeds without
// doing anything and leaves its outputs as the caller passed them, so that
// messages, sessions, friends and groups live only in the caches.
#pragma once

#include <map>
#include <string>

#include "imkit/imcore/src/MsgStore.h"

namespace imcore {

class FakeMsgStore final : public MsgStore {
 public:
  FakeMsgStore();
  ~FakeMsgStore() override;

  bool ReadOption(const std::string& name, std::string& value) override;
  bool ReadSessions(std::vector<std::shared_ptr<SessionNode>>& sessions) override;
  bool ReadMsgs(const std::shared_ptr<SessionNode>& session, uint32_t count, std::vector<Msg>& msgs, const MsgNode* anchor, bool older) override;
  bool WriteOption(const std::string& name, const std::string& value) override;
  bool WriteMsg(const MsgNode& msg) override;
  bool UpdateSeq(const MsgNode& msg, uint64_t previousSeq) override;
  bool ReadAllMsgSeq(GroupSeqTable& groupSeqs, C2CReadTimeTable& c2cReadTimes) override;
  bool ReadGroupMsgLatestSeq(const std::string& groupId, uint64_t& seq) override;
  bool WriteGroupMsgLatestSeq(const std::string& groupId, uint64_t seq) override;
  bool WriteGroupMsgReadedSeq(const std::string& groupId, uint64_t seq) override;
  bool WriteC2CMsgSeq(const std::string& peer, uint64_t value) override;
  bool ReportReaded(const std::shared_ptr<SessionNode>& session, uint32_t time) override;
  bool ReportReaded(const MsgNode& msg) override;
  bool UpdateUnreadNum(const std::shared_ptr<SessionNode>& session) override;
  bool DeleteSession(SessionType type, const std::string& sid) override;
  bool DeleteGroupMsgs(const std::string& groupId, uint32_t firstSeq, uint32_t lastSeq) override;
  bool DeleteOneMsgs(SessionType type, const std::string& sid, const MsgNode& msg) override;
  bool DeleteC2CMsgs(const std::string& peer, uint32_t fromTime, uint32_t fromRand, uint32_t toTime, uint32_t toRand) override;
  bool DeleteSystemMsgs(const std::string& sid, uint32_t fromTime, uint32_t fromRand, uint32_t toTime, uint32_t toRand) override;
  bool FixStorage() override;
  bool ReadMsgsRecentTime(std::vector<MsgDupKey>& keys, uint32_t seconds) override;
  bool CheckMessageExist(SessionType type, const std::string& sid, uint64_t seq, uint64_t rand, int64_t time, bool isSelf) override;
  bool ReadFriendListLatestTime(uint64_t& value) override;
  bool WriteFriendListLatesTime(uint64_t value) override;
  bool ReadFriendListLatestSeq(uint64_t& value) override;
  bool WriteFriendListLatestSeq(uint64_t value) override;
  bool ReadFriendGroupLatestSeq(uint64_t& value) override;
  bool WriteFriendGroupLatestSeq(uint64_t value) override;
  bool ReadFriendProfileFlags(uint64_t& flags) override;
  bool WriteFriendProfileFlags(uint64_t flags) override;
  bool ReadFriendCustom(std::set<std::string>& custom) override;
  bool WriteFriendCustom(const std::vector<std::string>& custom) override;
  bool ReadFriendList(std::map<std::string, FriendProfile>& friends) override;
  bool WriteFriendList(const std::vector<std::string>& identifiers) override;
  bool ClearFriendList() override;
  bool AddFriend(const FriendProfile& profile) override;
  bool DeleteFriend(const std::string& identifier) override;
  bool ReadUserProfiles(const std::vector<std::string>& identifiers, std::vector<FriendProfile>& profiles) override;
  bool WriteUserProfiles(const std::vector<FriendProfile>& profiles) override;
  bool DeleteUserProfiles(const std::vector<std::string>& identifiers) override;
  bool ClearUserProfiles() override;
  bool ReadFriendGroupList(std::map<std::string, FriendGroupEntry>& groups) override;
  bool WriteFriendGroupList(const std::vector<FriendGroupEntry>& groups) override;
  bool ClearFriendGroupList() override;
  bool WriteFriendGroups(const std::vector<FriendGroupEntry>& groups) override;
  bool DeleteFriendGroups(const std::vector<std::string>& names) override;
  bool ReadFriendConsistency(bool& consistent) override;
  bool WriteFriendConsistency(bool consistent) override;
  bool ReadGroupInfos(const std::vector<std::string>& groupIds, std::vector<GroupCacheInfo>& infos) override;
  bool ReadGroupInfosAll(std::map<std::string, std::shared_ptr<GroupCacheInfo>>& infos) override;
  bool WriteGroupInfos(const std::vector<GroupCacheInfo>& infos) override;
  bool DeleteGroupInfos(const std::vector<std::string>& groupIds) override;
  bool ClearGroupInfos() override;
  bool WriteGroupInfoFlags(uint64_t& flags) override;
  bool ReadGroupInfoFlags(uint64_t& flags) override;
  bool WriteGroupInfoCustomTags(const std::vector<std::string>& tags) override;
  bool ReadGroupInfoCustomTags(std::vector<std::string>& tags) override;
  bool WriteMemberInfoFlags(uint64_t& flags) override;
  bool ReadMemberInfoFlags(uint64_t& flags) override;
  bool WriteMemberInfoCustomTags(const std::vector<std::string>& tags) override;
  bool ReadMemberInfoCustomTags(std::vector<std::string>& tags) override;

 private:
  std::map<std::string, std::string> options_;
};

}  // namespace imcore
