// LiveRoomLink: what the live rooms ask of the IM kit for their stream,
// recording and chat room: the bridge's streamer and recorder requests,
// the chat-room group's lookup, creation and joining, and a fresh IM
// sign-in. The shared link forwards to the kit (VossaInt, ZELGroupManager,
// IMMgr); tests install their own with setSharedForTesting. Answers come
// on the main thread, as the kit delivers them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/VossaIntRecords.h"

class ZELGroupInfo;

class LiveRoomLink {
 public:
  using Fail = std::function<void(int code, const std::string& text)>;
  using Succ = std::function<void()>;
  using GroupsSucc = std::function<void(const std::vector<std::shared_ptr<ZELGroupInfo>>& groups)>;
  using CreateSucc = std::function<void(const std::string& groupId)>;

  virtual ~LiveRoomLink() = default;
  static LiveRoomLink& shared();
  // nullptr puts the kit's link back.
  static void setSharedForTesting(LiveRoomLink* link);

  virtual void streamerStart(const OMAVRoomInfo& room, const AVStreamInfo& stream, AVStreamerSucc ok, Fail fail);
  virtual void streamerStop(const OMAVRoomInfo& room, const std::vector<uint64_t>& channelIDs, Succ ok, Fail fail);
  virtual void recorderStart(const OMAVRoomInfo& room, const AVRecordInfo& record, Succ ok, Fail fail);
  virtual void recorderStop(const OMAVRoomInfo& room, AVRecorderStopSucc ok, Fail fail);
  virtual void getGroupInfo(const std::string& groupId, GroupsSucc ok, Fail fail);
  // A chat-room group without members, named `groupName`.
  virtual void createChatRoomGroup(const std::string& groupName, CreateSucc ok, Fail fail);
  virtual void joinGroup(const std::string& groupId, const std::string& msg, Succ ok, Fail fail);
  virtual void imLogin(const std::string& uid, const std::string& userSig, Succ ok, Fail fail);
};
