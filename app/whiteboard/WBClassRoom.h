// WBClassRoom: joins one drawing view to the IM conversation of a lesson
// or a live class. Every frame it sends goes as the data of an IM custom
// element described "WhiteBoard" (and to the live recorder as a record of
// type 6); the whiteboard elements of arriving messages are reassembled in
// one 163,840-byte buffer shared by all senders, parsed and handed to the
// drawing view with their sender; recorded frames played back go to it
// with the sender "playback". The drawing view owns its class room. Main
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RoomMsg;
class WBRoomActionReceiver;
class ZELConversation;
class ZELMessage;
namespace plat {
struct Notification;
}

inline constexpr const char* kWBElemDesc = "WhiteBoard";
inline constexpr const char* kWBPlaybackSender = "playback";
inline constexpr size_t kWBRecvBufferSize = 163840;
// Posted by the playback of a recorded class, the object the bytes of one
// recorded frame (a std::vector<uint8_t>).
inline constexpr const char* kNotificationPlaybackWhiteBoardMsg = "BQPlaybackWhiteBoardMsg";
// Posted by showConnectButton, the object "1" or "0" (a std::string).
inline constexpr const char* kNotificationShowConnectButton = "showConnectButton";

class WBClassRoom {
 public:
  WBClassRoom();
  virtual ~WBClassRoom();
  WBClassRoom(const WBClassRoom&) = delete;
  WBClassRoom& operator=(const WBClassRoom&) = delete;

  // Keeps the group id, the peer's identifier and the permission marker,
  // then enters the room.
  virtual void classBegin(const std::string& gid, const std::string& userid, const std::string& master);
  virtual void classEnd();
  // -1 when already entered; else takes the group's conversation (the
  // peer's when there is no group id), starts listening and answers 0.
  int enterRoom();
  void leaveRoom();
  // Sends the message's frame on the conversation; always 0.
  virtual int sendWBMessage(std::unique_ptr<RoomMsg> msg);

  // "BQNotificationWhiteBoardData": the batch (BQNewMessages) of new
  // messages; those of the room's group or peer are taken apart.
  void recieveRazMessage(const plat::Notification& notification);
  void dealRazMessage(const std::shared_ptr<ZELMessage>& msg);
  void newWBData(const std::string& data, const std::string& sender);
  void doWBMessage(const std::string& sender);
  // "BQPlaybackWhiteBoardMsg".
  void dispatchRoomMsg(const plat::Notification& notification);
  void showConnectButton(bool show);

  const std::string& gid() const { return gid_; }
  void setGid(const std::string& gid) { gid_ = gid; }
  const std::string& peerid() const { return peerid_; }
  void setPeerid(const std::string& peerid) { peerid_ = peerid; }
  const std::string& master() const { return master_; }
  void setMaster(const std::string& master) { master_ = master; }
  std::shared_ptr<WBRoomActionReceiver> sDrawView() const { return drawView_.lock(); }
  void setSDrawView(std::weak_ptr<WBRoomActionReceiver> view) { drawView_ = std::move(view); }

  const std::shared_ptr<ZELConversation>& conversation() const { return conversation_; }
  // Bytes held that form no whole frame yet.
  size_t heldBytes() const { return mRecvOff_; }

 private:
  void handOn(std::unique_ptr<RoomMsg> msg, const std::string& sender);

  std::shared_ptr<ZELConversation> conversation_;
  std::unique_ptr<uint8_t[]> mRecvBuffer_;
  size_t mRecvOff_ = 0;
  std::weak_ptr<WBRoomActionReceiver> drawView_;
  std::string gid_;
  std::string peerid_;
  std::string master_;
};
