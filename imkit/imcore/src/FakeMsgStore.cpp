#include "imkit/imcore/src/FakeMsgStore.h"

#include "imkit/imcore/src/Logger.h"

namespace imcore {

FakeMsgStore::FakeMsgStore() { IMCORE_LOGE("FakeMsgStore"); }

FakeMsgStore::~FakeMsgStore() = default;

bool FakeMsgStore::ReadOption(const std::string& name, std::string& value) {
  value = options_[name];
  return true;
}

bool FakeMsgStore::WriteOption(const std::string& name, const std::string& value) {
  options_[name] = value;
  return true;
}

bool FakeMsgStore::CheckMessageExist(SessionType, const std::string&, uint64_t, uint64_t, int64_t,
                                     bool) {
  return false;
}

// Everything else keeps nothing.
bool FakeMsgStore::ReadSessions(std::vector<std::shared_ptr<SessionNode>>&) { return true; }
bool FakeMsgStore::ReadMsgs(const std::shared_ptr<SessionNode>&, uint32_t, std::vector<Msg>&, const MsgNode*, bool) { return true; }
bool FakeMsgStore::WriteMsg(const MsgNode&) { return true; }
bool FakeMsgStore::UpdateSeq(const MsgNode&, uint64_t) { return true; }
bool FakeMsgStore::ReadAllMsgSeq(GroupSeqTable&, C2CReadTimeTable&) { return true; }
bool FakeMsgStore::ReadGroupMsgLatestSeq(const std::string&, uint64_t&) { return true; }
bool FakeMsgStore::WriteGroupMsgLatestSeq(const std::string&, uint64_t) { return true; }
bool FakeMsgStore::WriteGroupMsgReadedSeq(const std::string&, uint64_t) { return true; }
bool FakeMsgStore::WriteC2CMsgSeq(const std::string&, uint64_t) { return true; }
bool FakeMsgStore::ReportReaded(const std::shared_ptr<SessionNode>&, uint32_t) { return true; }
bool FakeMsgStore::ReportReaded(const MsgNode&) { return true; }
bool FakeMsgStore::UpdateUnreadNum(const std::shared_ptr<SessionNode>&) { return true; }
bool FakeMsgStore::DeleteSession(SessionType, const std::string&) { return true; }
bool FakeMsgStore::DeleteGroupMsgs(const std::string&, uint32_t, uint32_t) { return true; }
bool FakeMsgStore::DeleteOneMsgs(SessionType, const std::string&, const MsgNode&) { return true; }
bool FakeMsgStore::DeleteC2CMsgs(const std::string&, uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool FakeMsgStore::DeleteSystemMsgs(const std::string&, uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool FakeMsgStore::FixStorage() { return true; }
bool FakeMsgStore::ReadMsgsRecentTime(std::vector<MsgDupKey>&, uint32_t) { return true; }
bool FakeMsgStore::ReadFriendListLatestTime(uint64_t&) { return true; }
bool FakeMsgStore::WriteFriendListLatesTime(uint64_t) { return true; }
bool FakeMsgStore::ReadFriendListLatestSeq(uint64_t&) { return true; }
bool FakeMsgStore::WriteFriendListLatestSeq(uint64_t) { return true; }
bool FakeMsgStore::ReadFriendGroupLatestSeq(uint64_t&) { return true; }
bool FakeMsgStore::WriteFriendGroupLatestSeq(uint64_t) { return true; }
bool FakeMsgStore::ReadFriendProfileFlags(uint64_t&) { return true; }
bool FakeMsgStore::WriteFriendProfileFlags(uint64_t) { return true; }
bool FakeMsgStore::ReadFriendCustom(std::set<std::string>&) { return true; }
bool FakeMsgStore::WriteFriendCustom(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ReadFriendList(std::map<std::string, FriendProfile>&) { return true; }
bool FakeMsgStore::WriteFriendList(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ClearFriendList() { return true; }
bool FakeMsgStore::AddFriend(const FriendProfile&) { return true; }
bool FakeMsgStore::DeleteFriend(const std::string&) { return true; }
bool FakeMsgStore::ReadUserProfiles(const std::vector<std::string>&, std::vector<FriendProfile>&) { return true; }
bool FakeMsgStore::WriteUserProfiles(const std::vector<FriendProfile>&) { return true; }
bool FakeMsgStore::DeleteUserProfiles(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ClearUserProfiles() { return true; }
bool FakeMsgStore::ReadFriendGroupList(std::map<std::string, FriendGroupEntry>&) { return true; }
bool FakeMsgStore::WriteFriendGroupList(const std::vector<FriendGroupEntry>&) { return true; }
bool FakeMsgStore::ClearFriendGroupList() { return true; }
bool FakeMsgStore::WriteFriendGroups(const std::vector<FriendGroupEntry>&) { return true; }
bool FakeMsgStore::DeleteFriendGroups(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ReadFriendConsistency(bool&) { return true; }
bool FakeMsgStore::WriteFriendConsistency(bool) { return true; }
bool FakeMsgStore::ReadGroupInfos(const std::vector<std::string>&, std::vector<GroupCacheInfo>&) { return true; }
bool FakeMsgStore::ReadGroupInfosAll(std::map<std::string, std::shared_ptr<GroupCacheInfo>>&) { return true; }
bool FakeMsgStore::WriteGroupInfos(const std::vector<GroupCacheInfo>&) { return true; }
bool FakeMsgStore::DeleteGroupInfos(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ClearGroupInfos() { return true; }
bool FakeMsgStore::WriteGroupInfoFlags(uint64_t&) { return true; }
bool FakeMsgStore::ReadGroupInfoFlags(uint64_t&) { return true; }
bool FakeMsgStore::WriteGroupInfoCustomTags(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ReadGroupInfoCustomTags(std::vector<std::string>&) { return true; }
bool FakeMsgStore::WriteMemberInfoFlags(uint64_t&) { return true; }
bool FakeMsgStore::ReadMemberInfoFlags(uint64_t&) { return true; }
bool FakeMsgStore::WriteMemberInfoCustomTags(const std::vector<std::string>&) { return true; }
bool FakeMsgStore::ReadMemberInfoCustomTags(std::vector<std::string>&) { return true; }

}  // namespace imcore
