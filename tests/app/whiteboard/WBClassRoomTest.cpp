// The class room with the IM kit signed in against the loopback IM access
// point: frames taken out of arriving messages and reassembled across
// elements, the messages it ignores, sending through the conversation and
// the live recorder (a recording double), and playback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/live/LiveRecorder.h"
#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBClassRoom.h"
#include "app/whiteboard/WBRoomActionReceiver.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace wbclassroomtest {

using Bytes = std::vector<uint8_t>;
using chatsignedintest::kPeer;

constexpr const char* kGroup = "@TGS#wb";
constexpr const char* kOther = "7002";

// The defaulted comparison covers all three fields, so comparing two vectors of these checks the
// count, the order and the sender of everything the view was given.
struct Received {
  int32_t type;
  std::string id;
  std::string sender;
  bool operator==(const Received&) const = default;
};

class RecordingView : public WBRoomActionReceiver {
 public:
  // The message is destroyed when this returns, so its type and id are copied out here.
  void addRoomAction(std::unique_ptr<RoomMsg> msg, const std::string& sender) override {
    got.push_back({msg->getType(), msg->getId(), sender});
  }
  std::vector<Received> got;
};

class RecordingRecorder : public LiveRecorder {
 public:
  // Copies the bytes, so a test can compare them after the caller's buffer is gone. The second
  // argument is dropped and no record object is handed back. `datalen` must not be negative, as it
  // marks the end of the copied range.
  std::shared_ptr<BaseRecord> append(uint64_t type, int64_t, const uint8_t* data, int64_t datalen) override {
    records.emplace_back(static_cast<int>(type), Bytes(data, data + datalen));
    return nullptr;
  }
  std::vector<std::pair<int, Bytes>> records;
};

// The points run (0,1), (1,2) and so on. With an id of three characters and two points the frame
// takes 44 bytes: 8 of header, 4 of type, 4 of id with its NUL, 20 of fixed stroke fields and 8 of
// points.
Bytes strokeFrame(const std::string& id, int points = 2) {
  ActionPencil stroke;
  stroke.setId(id);
  for (int i = 0; i < points; ++i) stroke.addPoint(static_cast<int16_t>(i), static_cast<int16_t>(i + 1));
  return NewPencilMsg(stroke)->serialize();
}

// The stroke gets no points because an undo frame carries the id alone.
Bytes undoFrame(const std::string& id) {
  ActionPencil stroke;
  stroke.setId(id);
  return NewBackMsg(stroke)->serialize();
}

// Built from a range because frames hold zero bytes; a string made from a plain char pointer would
// end at the third byte.
std::string asText(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::shared_ptr<ZELCustomElem> custom(const std::string& data, const std::string& desc = kWBElemDesc) {
  auto elem = std::make_shared<ZELCustomElem>();
  elem->data = data;
  elem->desc = desc;
  return elem;
}

class WBClassRoomTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    LiveRecorder::setSharedInstanceForTesting(&recorder);
    view = std::make_shared<RecordingView>();
    room = std::make_unique<WBClassRoom>();
    room->setSDrawView(view);
  }
  // The room goes first, while the recorder and the signed-in base still stand. The shared
  // recorder pointer is cleared next because it points at a member of this fixture, which dies
  // with the test.
  void TearDown() override {
    room.reset();
    LiveRecorder::setSharedInstanceForTesting(nullptr);
    chatsignedintest::ChatSignedInTest::TearDown();
  }

  // A message received in the conversation of `type` with `receiver`.
  std::shared_ptr<ZELMessage> arrived(int type, const std::string& receiver, const std::string& sender,
                                      const std::vector<std::shared_ptr<ZELElem>>& elems) {
    // Stores the message in its conversation; a test then hands the returned message to post()
    // when the room is to hear of it.
    auto msg = std::make_shared<ZELMessage>();
    for (const auto& e : elems) msg->addElem(e);
    EXPECT_EQ(ZELManager::sharedInstance().getConversation(type, receiver)->saveMessage(msg, sender, false), 0);
    return msg;
  }
  void post(const ZELMessages& msgs) {
    // Tests read the view straight after this call without pumping, so they rely on the observers
    // having run before postNotification returns.
    NotificationUtil::postNotification(kNotificationWhiteBoardData, plat::NotificationObject::make(BQNewMessages{msgs}));
  }

  RecordingRecorder recorder;
  std::shared_ptr<RecordingView> view;
  std::unique_ptr<WBClassRoom> room;
};

TEST_F(WBClassRoomTest, FramesAreTakenFromTheRoomsElementsAndReassembled) {
  signInOrFail();
  // Given both a group and a peer, the room takes the group's conversation, which is of type 2.
  room->classBegin(kGroup, kPeer, "1");
  ASSERT_TRUE(room->conversation());
  EXPECT_EQ(room->conversation()->getReceiver(), kGroup);

  // Two whole frames in one element: two messages, in order, that sender.
  post({arrived(2, kGroup, kPeer, {custom(asText(strokeFrame("s-1")) + asText(undoFrame("s-1")))})});
  EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgPencil, "s-1", kPeer}, {kRoomMsgBack, "s-1", kPeer}}));
  view->got.clear();

  // A frame cut after 20 bytes goes on once, with the completing sender.
  const std::string frame = asText(strokeFrame("s-2"));
  // The frame is 44 bytes long, so 20 bytes are held and the other 24 come in a later message. The
  // cut falls after the stroke's width, well past the header, so the length is already known while
  // the body is incomplete.
  post({arrived(2, kGroup, kPeer, {custom(frame.substr(0, 20))})});
  EXPECT_TRUE(view->got.empty());
  EXPECT_EQ(room->heldBytes(), 20u);
  post({arrived(2, kGroup, kOther, {custom(frame.substr(20))})});
  EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgPencil, "s-2", kOther}}));
  EXPECT_EQ(room->heldBytes(), 0u);
  view->got.clear();

  // Text elements and other descriptions are passed over; so are the
  // messages of other conversations.
  auto textElem = std::make_shared<ZELTextElem>();
  textElem->text = "hello";
  // Of the five elements only s-3 qualifies. The text element and the one described as "Other"
  // fail on the element, s-4 is in another group, and s-5 is in a one-to-one conversation.
  post({arrived(2, kGroup, kPeer, {textElem, custom(asText(undoFrame("s-3"))), custom(asText(undoFrame("x")), "Other")}),
        arrived(2, "@TGS#elsewhere", kPeer, {custom(asText(undoFrame("s-4")))}),
        arrived(1, kOther, kOther, {custom(asText(undoFrame("s-5")))})});
  EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgBack, "s-3", kPeer}}));
}

TEST_F(WBClassRoomTest, ThePeersConversationServesWithoutAGroup) {
  signInOrFail();
  // Posted before the room is entered, this frame is lost rather than queued: the later check
  // finds "once" alone.
  const auto before = arrived(1, kPeer, kPeer, {custom(asText(undoFrame("early")))});
  post({before});
  EXPECT_TRUE(view->got.empty()) << "not entered yet";

  room->classBegin("", kPeer, "0");
  ASSERT_TRUE(room->conversation());
  const auto first = room->conversation();
  EXPECT_EQ(first->getReceiver(), kPeer);
  EXPECT_EQ(first->getType(), 1);
  // classBegin has already entered, so a second entry is refused with -1 and leaves the
  // conversation as it was. Had it registered a second observer, "once" would reach the view
  // twice.
  EXPECT_EQ(room->enterRoom(), -1);
  EXPECT_EQ(room->conversation(), first);
  post({arrived(1, kPeer, kPeer, {custom(asText(undoFrame("once")))})});
  EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgBack, "once", kPeer}})) << "one registration";

  room->classEnd();
  EXPECT_FALSE(room->conversation());
  post({arrived(1, kPeer, kPeer, {custom(asText(undoFrame("late")))})});
  EXPECT_EQ(view->got.size(), 1u) << "left";
}

TEST_F(WBClassRoomTest, HeldBytesThatCannotStartAFrameAreDropped) {
  signInOrFail();
  room->classBegin("", kPeer, "0");
  struct Case {
    const char* name;
    // A whole header: the marker, then the body length in little-endian order. The lengths here
    // are -3, 4 and 163,833. Four is too short because a body needs at least 5 bytes, the type and
    // the NUL of an empty id.
    Bytes head;
  };
  const Case cases[] = {
      {"negative body length", {0x4c, 0x04, 0, 0, 0xfd, 0xff, 0xff, 0xff}},
      {"body length 4", {0x4c, 0x04, 0, 0, 4, 0, 0, 0}},
      {"longer than the buffer", {0x4c, 0x04, 0, 0, 0xf9, 0x7f, 0x02, 0}},
  };
  for (const Case& c : cases) {
    view->got.clear();
    // The tail goes together with the bad header. Were either kept, the room would go on waiting
    // or would read the next frame from the wrong place.
    post({arrived(1, kPeer, kPeer, {custom(asText(c.head) + "junk")})});
    EXPECT_EQ(room->heldBytes(), 0u) << c.name;
    post({arrived(1, kPeer, kPeer, {custom(asText(undoFrame("after")))})});
    EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgBack, "after", kPeer}})) << c.name;
  }
  // A frame with another marker is skipped by its length; the next one is read.
  view->got.clear();
  Bytes wrong = undoFrame("wrong");
  // Changes the low byte of the marker and leaves the length intact, which is what lets the reader
  // step over these 18 bytes to the next frame.
  wrong[0] = 0x4d;
  post({arrived(1, kPeer, kPeer, {custom(asText(wrong) + asText(undoFrame("right")))})});
  EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgBack, "right", kPeer}}));
}

TEST_F(WBClassRoomTest, SentFramesGoToTheConversationAndTheRecorder) {
  signInOrFail();
  // The result is 0 here and also for the oversized frame below, so it doesn't tell whether
  // anything was sent; the recorder and the server do.
  EXPECT_EQ(room->sendWBMessage(NewClearMsg()), 0);
  EXPECT_TRUE(recorder.records.empty()) << "no conversation yet";

  room->classBegin("", kPeer, "1");
  ActionPencil stroke;
  stroke.setId("sent-1");
  stroke.addPoint(3, 4);
  // The expected bytes come from a second message built from the same stroke, as the one being
  // sent is handed over to the room.
  const Bytes frame = NewPencilMsg(stroke)->serialize();
  EXPECT_EQ(room->sendWBMessage(NewPencilMsg(stroke)), 0);
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].first, 6);
  EXPECT_EQ(recorder.records[0].second, frame);
  // The recorder has the frame as soon as the send returns, but the server gets it later, hence
  // the pumping.
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 1; }));
  const auto mine = ZELManager::sharedInstance().getConversation(1, std::string(kPeer))->getLastMsgs(1);
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(mine[0]->elemCount(), 1);
  const auto elem = std::dynamic_pointer_cast<ZELCustomElem>(mine[0]->getElem(0));
  ASSERT_NE(elem, nullptr);
  EXPECT_EQ(elem->desc, std::optional<std::string>(kWBElemDesc));
  EXPECT_EQ(elem->data, std::optional<std::string>(asText(frame)));

  // A frame over 10,240 bytes is neither sent nor recorded.
  auto big = std::make_unique<Room_Front_Msg>(Bytes(10300, 1));
  // With the 13 bytes in front of it the payload makes a frame of 10,313 bytes.
  EXPECT_EQ(room->sendWBMessage(std::move(big)), 0);
  EXPECT_EQ(recorder.records.size(), 1u);
  // Waits before counting, so that a send still under way isn't missed.
  Settle();
  EXPECT_EQ(server.sentMessages().size(), 1u);
  EXPECT_TRUE(PumpUntil([&] { return mine[0]->status() == 2; }));
}

TEST_F(WBClassRoomTest, PlaybackHandsFramesOnAsPlayback) {
  signInOrFail();
  room->classBegin("", kPeer, "0");
  NotificationUtil::postNotification(kNotificationPlaybackWhiteBoardMsg,
                                     plat::NotificationObject::make(strokeFrame("rec-1")));
  // Two bytes are fewer than a header, so this recording yields no message and leaves the earlier
  // one as the only entry.
  NotificationUtil::postNotification(kNotificationPlaybackWhiteBoardMsg, plat::NotificationObject::make(Bytes{1, 2}));
  EXPECT_EQ(view->got, (std::vector<Received>{{kRoomMsgPencil, "rec-1", kWBPlaybackSender}}));
  EXPECT_EQ(room->heldBytes(), 0u) << "recorded frames skip the buffer";

  std::vector<std::string> shown;
  // The address of `shown` serves as the observer's key. It has to be removed before `shown` goes
  // out of scope, because the handler writes to it by reference.
  plat::NotificationCenter::defaultCenter().addObserver(&shown, kNotificationShowConnectButton,
                                                        [&](const plat::Notification& n) {
                                                          shown.push_back(*n.object.as<std::string>());
                                                          EXPECT_TRUE(n.userInfo.isNull());
                                                        });
  room->showConnectButton(true);
  room->showConnectButton(false);
  plat::NotificationCenter::defaultCenter().removeObserver(&shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "0"}));
}

}  // namespace wbclassroomtest
