/*
 * Forwards a live room's requests to the singletons of the IM kit and passes the caller's blocks
 * along. Stream and recording requests go to the bridge, group requests to the group manager and
 * the sign-in to the chat manager. The group calls also return a code at once, which handOver
 * turns into a failure answer, so that a caller who waits on its blocks hears of a request that
 * did not start.
 */
#include "app/live/LiveRoomLink.h"

#include <json/value.h>

#include "app/chat/IMMgr.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELGroupManager.h"

namespace {
namespace liveroomlink {
// Not owned: whoever installs a link keeps it alive until nullptr or another link replaces it.
LiveRoomLink* gInstalled = nullptr;

// The group manager's codes come back through the failure block; a
// request it could not even start answers with its own code. (The bridge
// calls its failure block itself when it cannot make a packet.)
void handOver(int32_t code, const LiveRoomLink::Fail& fail) {
  // A zero code stays silent here and leaves the answer to the blocks given to the manager.
  if (code != 0 && fail) fail(code, "request not sent");
}
}  // namespace liveroomlink
}  // namespace

LiveRoomLink& LiveRoomLink::shared() {
  // Made on the first call and never deleted, so it stays usable while static objects are
  // destroyed at exit.
  static LiveRoomLink* kit = new LiveRoomLink();
  return liveroomlink::gInstalled ? *liveroomlink::gInstalled : *kit;
}

void LiveRoomLink::setSharedForTesting(LiveRoomLink* link) { liveroomlink::gInstalled = link; }

void LiveRoomLink::streamerStart(const OMAVRoomInfo& room, const AVStreamInfo& stream, AVStreamerSucc ok, Fail fail) {
  VossaInt::sharedInstance().requestMultiVideoStreamerStart(room, &stream, std::move(ok), std::move(fail));
}

void LiveRoomLink::streamerStop(const OMAVRoomInfo& room, const std::vector<uint64_t>& channelIDs, Succ ok, Fail fail) {
  VossaInt::sharedInstance().requestMultiVideoStreamerStop(room, channelIDs, std::move(ok), std::move(fail));
}

void LiveRoomLink::recorderStart(const OMAVRoomInfo& room, const AVRecordInfo& record, Succ ok, Fail fail) {
  VossaInt::sharedInstance().requestMultiVideoRecorderStart(room, &record, std::move(ok), std::move(fail));
}

void LiveRoomLink::recorderStop(const OMAVRoomInfo& room, AVRecorderStopSucc ok, Fail fail) {
  VossaInt::sharedInstance().requestMultiVideoRecorderStop(room, std::move(ok), std::move(fail));
}

void LiveRoomLink::getGroupInfo(const std::string& groupId, GroupsSucc ok, Fail fail) {
  Json::Value groups(Json::arrayValue);
  groups.append(groupId);
  // `fail` goes in without std::move because handOver may still have to call it; `ok` is not
  // needed again.
  liveroomlink::handOver(ZELGroupManager::sharedInstance()->GetGroupInfo(groups, std::move(ok), fail), fail);
}

void LiveRoomLink::createChatRoomGroup(const std::string& groupName, CreateSucc ok, Fail fail) {
  liveroomlink::handOver(ZELGroupManager::sharedInstance()->CreateChatRoomGroup(Json::Value(Json::arrayValue),
                                                                                groupName, std::move(ok), fail),
                         fail);
}

void LiveRoomLink::joinGroup(const std::string& groupId, const std::string& msg, Succ ok, Fail fail) {
  liveroomlink::handOver(ZELGroupManager::sharedInstance()->JoinGroup(groupId, msg, std::move(ok), fail), fail);
}

void LiveRoomLink::imLogin(const std::string& uid, const std::string& userSig, Succ ok, Fail fail) {
  IMMgr::sharedInstance().IMLoginWithUid(uid, userSig, std::move(ok), std::move(fail));
}
