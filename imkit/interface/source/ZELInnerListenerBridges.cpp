/*
 * Turns the core's friend and group events into calls on the application's listeners. The friend
 * and group cache bridges share one path: answers looks for a handler, the core's records are
 * converted into the kit's types where they differ, and deliver posts the call with its own copies
 * of the values. The member update and tips bridges look the listener up in the settings instead
 * and run its handler before they return, so a slow handler holds up the core's call.
 */
#include "imkit/interface/source/ZELInnerListenerBridges.h"

#include <utility>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "imkit/interface/source/ZELCallbackImpl.h"
#include "platform/MainLoop.h"

namespace {

using zelcallback::convertAll;

// Whether the listener is set and answers the event.
template <typename Listener, typename Member>
bool answers(const std::shared_ptr<Listener>& listener, Member member) {
  // member points to one of the listener's function fields. An empty field counts as not answered,
  // and a null listener ends the test before it is dereferenced.
  return listener && static_cast<bool>((*listener).*member);
}

// Calls the listener's method on the main loop with the converted values.
// The listener never changes after the bridge is made, so the posted call
// holds it rather than the bridge.
template <typename Listener, typename Member, typename... Values>
void deliver(const std::shared_ptr<Listener>& listener, Member member, Values... values) {
  // The values arrive by value and are captured by copy, so the core's vectors and strings may go
  // away once the event returns. The listener is dereferenced without a null test, so callers must
  // run answers first.
  plat::postToMain([listener, member, values...] {
    const auto& fn = (*listener).*member;
    // The field is read again when the call runs; one emptied since the event was posted is
    // skipped.
    if (fn) fn(values...);
  });
}

std::vector<std::shared_ptr<ZELGroupMemberInfo>> membersOf(
    const std::vector<imcore::MemberInfo>& members) {
  return convertAll<ZELGroupMemberInfo>(members, &ZELGroupMemberInfo::fillFromMemberInfo);
}

std::shared_ptr<ZELGroupInfo> groupOf(const imcore::GroupCacheInfo& info) {
  // Each event gets a group object of its own, so one the application keeps is not overwritten by
  // a later event.
  auto group = std::make_shared<ZELGroupInfo>();
  group->initWithIMCoreGroupCacheInfo(info);
  return group;
}

}  // namespace

void FriendshipProxyListenerImpl::OnProxyStatusChange(int32_t status) {
  if (!answers(listener_, &ZELFriendshipProxyListener::OnProxyStatusChange)) return;
  deliver(listener_, &ZELFriendshipProxyListener::OnProxyStatusChange, status);
}

void FriendshipProxyListenerImpl::OnAddFriends(const std::vector<imcore::FriendProfile>& profiles) {
  // The arguments of deliver are evaluated before it is entered, so without this test the whole
  // list would be converted even when no handler takes it.
  if (!answers(listener_, &ZELFriendshipProxyListener::OnAddFriends)) return;
  deliver(listener_, &ZELFriendshipProxyListener::OnAddFriends,
          convertAll<ZELUserProfile>(profiles, &ZELUserProfile::initWithIMCore));
}

void FriendshipProxyListenerImpl::OnDelFriends(const std::vector<std::string>& identifiers) {
  if (!answers(listener_, &ZELFriendshipProxyListener::OnDelFriends)) return;
  // Identifiers need no conversion; deliver deduces a plain vector from the reference and so takes
  // a copy.
  deliver(listener_, &ZELFriendshipProxyListener::OnDelFriends, identifiers);
}

void FriendshipProxyListenerImpl::OnFriendProfileUpdate(
    const std::vector<imcore::FriendProfile>& profiles) {
  if (!answers(listener_, &ZELFriendshipProxyListener::OnFriendProfileUpdate)) return;
  deliver(listener_, &ZELFriendshipProxyListener::OnFriendProfileUpdate,
          convertAll<ZELUserProfile>(profiles, &ZELUserProfile::initWithIMCore));
}

void FriendshipProxyListenerImpl::OnAddFriendReqs(
    const std::vector<imcore::SNSChangeInfo>& requests) {
  if (!answers(listener_, &ZELFriendshipProxyListener::OnAddFriendReqs)) return;
  // The request's remark is not handed on.
  auto fill = [](ZELSNSChangeInfo& info, const imcore::SNSChangeInfo& request) {
    // Copied field by field, so a field added to the core's record reaches the application only
    // once it is named here too.
    info.identifier = request.identifier;
    info.nickname = request.nickname;
    info.wording = request.wording;
    info.source = request.source;
  };
  deliver(listener_, &ZELFriendshipProxyListener::OnAddFriendReqs,
          convertAll<ZELSNSChangeInfo>(requests, fill));
}

void GroupAssistantCallback::OnMemberJoin(const std::string& groupId,
                                          const std::vector<imcore::MemberInfo>& members) {
  if (!answers(listener_, &ZELGroupAssistantListener::OnMemberJoin)) return;
  deliver(listener_, &ZELGroupAssistantListener::OnMemberJoin, groupId, membersOf(members));
}

void GroupAssistantCallback::OnMemberQuit(const std::string& groupId,
                                          const std::vector<std::string>& members) {
  if (!answers(listener_, &ZELGroupAssistantListener::OnMemberQuit)) return;
  deliver(listener_, &ZELGroupAssistantListener::OnMemberQuit, groupId, members);
}

void GroupAssistantCallback::OnMemberUpdate(const std::string& groupId,
                                            const std::vector<imcore::MemberInfo>& members) {
  if (!answers(listener_, &ZELGroupAssistantListener::OnMemberUpdate)) return;
  deliver(listener_, &ZELGroupAssistantListener::OnMemberUpdate, groupId, membersOf(members));
}

void GroupAssistantCallback::OnGroupAdd(const imcore::GroupCacheInfo& info) {
  if (!answers(listener_, &ZELGroupAssistantListener::OnGroupAdd)) return;
  deliver(listener_, &ZELGroupAssistantListener::OnGroupAdd, groupOf(info));
}

void GroupAssistantCallback::OnGroupDelete(const std::string& groupId) {
  if (!answers(listener_, &ZELGroupAssistantListener::OnGroupDelete)) return;
  deliver(listener_, &ZELGroupAssistantListener::OnGroupDelete, groupId);
}

void GroupAssistantCallback::OnGroupUpdate(const imcore::GroupCacheInfo& info) {
  if (!answers(listener_, &ZELGroupAssistantListener::OnGroupUpdate)) return;
  deliver(listener_, &ZELGroupAssistantListener::OnGroupUpdate, groupOf(info));
}

void ZELInnerGroupUpdateCallback::OnMembersUpdate(const imcore::GroupTipsElem& tips) {
  // This copy keeps the listener alive through the call even if its handler replaces the one in
  // the settings. Null settings count as no listener.
  const std::shared_ptr<ZELGroupMemberListener> listener =
      config_ ? config_->groupMemberListener : nullptr;
  if (!listener) {
    VOSSA_LOGI("no group member update listener registered");
    return;
  }
  // As an unsigned number a negative type becomes very large and misses both branches. Type 3 goes
  // to onMemberUpdate with the 3 beside it, 7 goes to onMemberInfoUpdate; 6 and anything above 7
  // end with no call and no log line.
  const uint32_t tipType = static_cast<uint32_t>(tips.type);
  if (tipType <= 5) {
    VOSSA_LOGI("member update, size=%d", static_cast<int>(tips.userList.size()));
    if (listener->onMemberUpdate) listener->onMemberUpdate(tips.group, tipType, tips.userList);
  } else if (tipType == 7) {
    // Converted before the handler is tested, because the log line gives the size of the converted
    // list.
    const auto infos = ZELGroupTipsElemMemberInfo::listFromCore(tips);
    VOSSA_LOGI("member info update, size=%d", static_cast<int>(infos.size()));
    if (listener->onMemberInfoUpdate) listener->onMemberInfoUpdate(tips.group, infos);
  }
}

void ZELInnerGroupTipsEventCallback::OnGroupTipsEvent(const imcore::GroupTipsElem& tips) {
  const std::shared_ptr<ZELGroupEventListener> listener =
      config_ ? config_->groupEventListener : nullptr;
  if (!listener) {
    VOSSA_LOGI("no group tips update listner registered");
    return;
  }
  // Built even when the listener has no handler for it; that test comes only at the call.
  std::shared_ptr<ZELGroupTipsElem> elem = ZELGroupTipsElem::fromCore(tips);
  if (listener->onGroupTipsEvent) listener->onGroupTipsEvent(elem);
}
