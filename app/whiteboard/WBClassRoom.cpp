/*
 * Carries whiteboard frames between an IM conversation and a drawing view. Incoming data passes
 * through recieveRazMessage, dealRazMessage, newWBData, doWBMessage and handOn; the buffer in the
 * middle lets a frame span several elements or several frames share one. Playback brings whole
 * frames and goes straight to handOn. The held conversation_ doubles as the sign that the room is
 * entered: sending does nothing without it, and the ids must be set before enterRoom, which
 * chooses the conversation from them.
 */
#include "app/whiteboard/WBClassRoom.h"

#include <cstring>

#include "app/chat/ChatNotifications.h"
#include "app/chat/IMMgr.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveRecorder.h"
#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBBuffer.h"
#include "app/whiteboard/WBRoomActionReceiver.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Clock.h"

namespace wbclassroom {
constexpr int32_t kMinBody = 5;
// The body length sits right behind the four-byte marker that opens the header.
constexpr size_t kBodyLengthOffset = 4;
}  // namespace wbclassroom

WBClassRoom::WBClassRoom() : mRecvBuffer_(new uint8_t[kWBRecvBufferSize]) {}

// The handlers registered in enterRoom capture this object, so they must be removed before it
// goes.
WBClassRoom::~WBClassRoom() { leaveRoom(); }

void WBClassRoom::classBegin(const std::string& gid, const std::string& userid, const std::string& master) {
  peerid_ = userid;
  gid_ = gid;
  master_ = master;
  enterRoom();
}

void WBClassRoom::classEnd() { leaveRoom(); }

int WBClassRoom::enterRoom() {
  // A held conversation means the observers are registered already; going on would register them a
  // second time. leaveRoom clears it and makes a new entry possible.
  if (conversation_) return -1;
  ZELManager& im = ZELManager::sharedInstance();
  conversation_ = !gid_.empty() ? im.getConversation(kIMConversationGroup, gid_)
                                : im.getConversation(kIMConversationPerson, peerid_);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { recieveRazMessage(n); }, kNotificationWhiteBoardData);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { dispatchRoomMsg(n); }, kNotificationPlaybackWhiteBoardMsg);
  return 0;
}

void WBClassRoom::leaveRoom() {
  NotificationUtil::removeObserver(this);
  conversation_.reset();
}

int WBClassRoom::sendWBMessage(std::unique_ptr<RoomMsg> msg) {
  if (!conversation_ || !msg) return 0;
  const std::vector<uint8_t> frame = msg->serialize();
  if (frame.empty()) return 0;
  // Recorded ahead of the send, so the recorder gets the frame whatever becomes of the delivery.
  LiveRecorder::sharedInstance().append(kLiveRecordWhiteBoard, plat::Clock::current().unixMillis(), frame.data(),
                                        frame.size());
  auto elem = std::make_shared<ZELCustomElem>();
  // The string serves as a byte container; building it from iterators keeps zero bytes inside the
  // frame.
  elem->data = std::string(frame.begin(), frame.end());
  elem->desc = std::string(kWBElemDesc);
  auto message = std::make_shared<ZELMessage>();
  message->addElem(elem);
  // A lost frame is not sent again; the conversation keeps its own record
  // of the failure.
  sendBQMessage(*conversation_, message, [] {}, [](int, const std::string&) {});
  return 0;
}

void WBClassRoom::recieveRazMessage(const plat::Notification& notification) {
  const auto batch = notification.object.as<BQNewMessages>();
  if (!batch) return;
  for (const auto& msg : batch->msgs) {
    if (!msg) continue;
    std::shared_ptr<ZELConversation> conversation = msg->getConversation();
    const std::string receiver = conversation ? conversation->getReceiver() : std::string();
    // An empty receiver would otherwise match a gid_ or peerid_ that is itself empty.
    if (receiver.empty()) continue;
    if (receiver == gid_) dealRazMessage(msg);
    if (receiver == peerid_) dealRazMessage(msg);
  }
}

void WBClassRoom::dealRazMessage(const std::shared_ptr<ZELMessage>& msg) {
  const int count = msg->elemCount();
  for (int i = 0; i < count; ++i) {
    auto custom = std::dynamic_pointer_cast<ZELCustomElem>(msg->getElem(i));
    // An element without a description does not match either, so other custom elements pass by
    // untouched.
    if (!custom || custom->desc != std::optional<std::string>(kWBElemDesc)) continue;
    newWBData(custom->data.value_or(std::string()), msg->sender());
  }
}

void WBClassRoom::newWBData(const std::string& data, const std::string& sender) {
  size_t taken = 0;
  while (taken < data.size()) {
    const size_t remaining = data.size() - taken;
    const size_t room = kWBRecvBufferSize - mRecvOff_;
    // Copies no more than the buffer has room for, then parses to make space. With 163,000 bytes
    // held and 1,000 arriving, 840 go in first and, once frames have been taken out, the other 160
    // follow.
    const size_t take = remaining <= room ? remaining : room;
    std::memcpy(mRecvBuffer_.get() + mRecvOff_, data.data() + taken, take);
    mRecvOff_ += take;
    taken += take;
    doWBMessage(sender);
  }
}

void WBClassRoom::doWBMessage(const std::string& sender) {
  uint8_t* buf = mRecvBuffer_.get();
  while (mRecvOff_ >= RoomMsgHeaderSize()) {
    size_t off = wbclassroom::kBodyLengthOffset;
    // The upper limit tested below keeps header and body together within the buffer; a longer
    // frame could never be completed in it.
    int32_t body = 0;
    BufReadInt32(buf, mRecvOff_, off, body);
    // A length no frame can have: nothing held can be trusted to start a
    // frame, so the held bytes go and reading starts afresh.
    if (body < wbclassroom::kMinBody || static_cast<size_t>(body) > kWBRecvBufferSize - RoomMsgHeaderSize()) {
      mRecvOff_ = 0;
      return;
    }
    size_t total = 0;
    // The frame is not whole yet: its bytes stay at the front until newWBData adds more.
    if (!RoomMsgFrameLength(buf, mRecvOff_, total)) return;
    size_t at = 0;
    int32_t marker = 0;
    BufReadInt32(buf, mRecvOff_, at, marker);
    // A frame with another marker is not parsed but is still removed by its length, so reading
    // goes on at the next one. A frame that fails to parse is dropped the same way.
    if (marker == kRoomMsgMarker) {
      std::unique_ptr<RoomMsg> msg = ParseRoomMsg(buf + RoomMsgHeaderSize(), total - RoomMsgHeaderSize());
      if (msg) handOn(std::move(msg), sender);
    }
    // The rest moves to the front, because each pass expects a header at the buffer's first byte.
    // Source and target can overlap, which memcpy does not allow.
    std::memmove(buf, buf + total, mRecvOff_ - total);
    mRecvOff_ -= total;
  }
}

void WBClassRoom::dispatchRoomMsg(const plat::Notification& notification) {
  const auto bytes = notification.object.as<std::vector<uint8_t>>();
  if (!bytes || bytes->size() < RoomMsgHeaderSize()) return;
  std::unique_ptr<RoomMsg> msg =
      ParseRoomMsg(bytes->data() + RoomMsgHeaderSize(), bytes->size() - RoomMsgHeaderSize());
  if (msg) handOn(std::move(msg), kWBPlaybackSender);
}

void WBClassRoom::showConnectButton(bool show) {
  NotificationUtil::postNotification(kNotificationShowConnectButton,
                                     plat::NotificationObject::make(std::string(show ? "1" : "0")));
}

void WBClassRoom::handOn(std::unique_ptr<RoomMsg> msg, const std::string& sender) {
  // Holding the locked pointer keeps the view alive through the call; when the view is gone the
  // message is dropped.
  if (std::shared_ptr<WBRoomActionReceiver> view = drawView_.lock()) view->addRoomAction(std::move(msg), sender);
}
