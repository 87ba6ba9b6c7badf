/*
 * Implements the handle's operations by taking the node's lock for one short read or write, then
 * calling outward with the lock released. Plain accessors copy a field out of the record and put
 * up with an empty handle, while the later operations dereference the node directly. Setters
 * change the record first and finish in StoreMsg, which finds the owner's message manager through
 * the conversation. Read state and the unique id also depend on the conversation, so both fetch it
 * before they look at the record.
 */
#include "imkit/imcore/src/msg/Msg.h"

#include <utility>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/RecordProfiles.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

namespace {

constexpr const char* kTextInvalidSession = "invalid session!";
constexpr const char* kTextStoreInvalidSession = "store msg failed:invalid session!";
constexpr const char* kTextDeleteInvalidSession = "delete msg failed:invalid session!";

}  // namespace

// The raw pointer must not belong to another handle already: a second shared_ptr made from it
// would count separately and delete the node twice.
Msg::Msg(MsgNode* node) : msg_(node) {}

Msg::Msg(std::shared_ptr<MsgNode> node) : msg_(std::move(node)) {}

Msg Msg::CreateMsg() { return Msg(new MsgNode()); }

Session Msg::GetSession() const {
  if (!msg_) return Session();
  return Session(msg_->GetSessionNode());
}

// Each accessor is one locked read; an empty handle answers its default.
std::string Msg::sender() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.sender(); }) : std::string();
}
int Msg::status() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.status(); }) : kMsgStatusSending;
}
bool Msg::is_self() const {
  return msg_ && msg_->Read([](const pb::Msg& r) { return r.is_self(); });
}
uint64_t Msg::seq() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.seq(); }) : 0;
}
uint64_t Msg::rand() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.rand(); }) : 0;
}
uint64_t Msg::flag() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.flag(); }) : 0;
}
// msgTime picks the time inside a single read, so both candidates come from the same moment.
int64_t Msg::time() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return msgTime(r); }) : 0;
}
std::string Msg::msgid() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return msgIdOf(r); }) : std::string("0");
}
int32_t Msg::custom_int() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.custom_int(); }) : 0;
}
std::string Msg::custom_data() const {
  return msg_ ? msg_->Read([](const pb::Msg& r) { return r.custom_data(); }) : std::string();
}

bool Msg::HasGap() const { return msg_->Read([](const pb::Msg& r) { return msgHasGap(r); }); }

int Msg::elem_count() const { return msg_->Read([](const pb::Msg& r) { return r.elems_size(); }); }

// The bounds check runs in the same locked read as the access, so the list can't shrink in
// between. With 2 elements, index 2 or -1 gives 0.
int Msg::elem_type(int index) const {
  return msg_->Read([index](const pb::Msg& r) {
    return index < 0 || index >= r.elems_size() ? 0 : r.elems(index).type();
  });
}

// The field changes under the lock; the store is asked after it is released.
bool Msg::SetCustomInt(int32_t value) {
  msg_->Write([value](pb::Msg& r) { r.set_custom_int(value); });
  return StoreMsg();
}

bool Msg::SetCustomData(const std::string& data) {
  msg_->Write([&data](pb::Msg& r) { r.set_custom_data(data); });
  return StoreMsg();
}

// The mark is fetched before the node is locked, so neither the manager nor its tables are entered
// under the node's lock.
bool Msg::IsReaded() const {
  std::shared_ptr<SessionNode> session = msg_->GetSessionNode();
  // Without its conversation nothing tells the mark; such a message is no
  // longer listed as unread anywhere.
  if (!session) return true;
  MsgManager* manager = ManagerOf(session->owner_identifier());
  const int type = session->type();
  uint64_t mark = 0;
  if (type == kGroupSession) {
    mark = GetGroupSeqCache(manager)->GetOrAdd(session->sid()).second;
  } else {
    mark = static_cast<uint64_t>(manager->GetC2CReadedTimeMap()->Get(session->sid()));
  }
  return msg_->Read([type, mark](const pb::Msg& r) { return msgIsRead(r, type, mark); });
}

// Group example: seq 5 and rand 7 give (5 << 32) | 7 = 21474836487. A missing conversation and a
// type for which msgUniqueId has no answer end in the same log line and 0.
uint64_t Msg::uniqueid() const {
  std::shared_ptr<SessionNode> session = msg_->GetSessionNode();
  if (session) {
    const int type = session->type();
    if (std::optional<uint64_t> id =
            msg_->Read([type](const pb::Msg& r) { return msgUniqueId(r, type); })) {
      return *id;
    }
  }
  IMCORE_LOGE("%s", kTextInvalidSession);
  return 0;
}

// True means the message was handed to the manager, not that the write has succeeded.
bool Msg::StoreMsg() const {
  std::shared_ptr<SessionNode> session = msg_->GetSessionNode();
  if (!session) {
    IMCORE_LOGE("%s", kTextStoreInvalidSession);
    return false;
  }
  ManagerOf(session->owner_identifier())->StoreMsg(*this);
  return true;
}

bool Msg::DeleteFromStorage() const {
  std::shared_ptr<SessionNode> session = msg_->GetSessionNode();
  if (!session) {
    IMCORE_LOGE("%s", kTextDeleteInvalidSession);
    return false;
  }
  session->DeleteLocalMsg(*this, nullptr);
  return true;
}

// The status changes before the store is asked, so the message stays marked removed in memory even
// when StoreMsg returns false.
bool Msg::remove() {
  msg_->Write([](pb::Msg& r) {
    IMCORE_LOGD("remove msg: rand=%u, status=%u server_time=%u seq=%u",
                static_cast<unsigned>(r.rand()), static_cast<unsigned>(r.status()),
                static_cast<unsigned>(r.server_time()), static_cast<unsigned>(r.seq()));
    r.set_status(kMsgStatusRemoved);
  });
  return StoreMsg();
}

FriendProfile Msg::GetSenderProfile() const {
  return msg_->Read([](const pb::Msg& r) {
    if (!r.has_sender_profile()) return FriendProfile();
    return ProfileFromUserInfo(r.sender_profile());
  });
}

NewGroupMemberInfo Msg::GetSenderGroupMemberProfile() const {
  return msg_->Read([](const pb::Msg& r) {
    if (!r.has_sender_member_info()) return NewGroupMemberInfo();
    NewGroupMemberInfo member = MemberFromGroupMemberInfo(r.sender_member_info());
    // The converted member gets this field separately; MsgBuilder fills value_2 from the sender's
    // member info of a group message.
    member.extra = static_cast<int32_t>(r.sender_member_info().value_2());
    return member;
  });
}

}  // namespace imcore
