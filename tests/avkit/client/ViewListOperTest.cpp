// The room's view requests on a room entered at the loopback AV room
// server: the request-view command the server reads, the entries' checks
// and flags, the replies' codes and what they do to the remote devices,
// the cancel, and the static entry points outside a room.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/AVEndpoint.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/AVResultConverter.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/ViewListOperImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "tests/avkit/client/AudioRoomTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace viewlisttest {
namespace {

using corvane::av::AVEndpoint;
using corvane::av::ViewListOperImpl;
using View = AVEndpoint::View;

constexpr uint64_t kBob = 20001;    // camera
constexpr uint64_t kDan = 20002;    // camera
constexpr uint64_t kSue = 20003;    // screen only
constexpr uint64_t kAmy = 20004;    // audio only
constexpr uint8_t kCameraFlag = 0x01;
constexpr uint8_t kScreenFlag = 0x12;
constexpr uint8_t kAudioFlag = 0x02;

struct Heard {
  struct Request {
    std::vector<std::string> ids;
    std::vector<View> views;
    int32_t code;
  };
  std::vector<Request> requests;
  std::vector<int32_t> cancels;
  static void OnRequest(const std::vector<std::string>& ids, const std::vector<View>& views, int32_t code,
                        void* data) {
    static_cast<Heard*>(data)->requests.push_back({ids, views, code});
  }
  static void OnCancel(int32_t code, void* data) { static_cast<Heard*>(data)->cancels.push_back(code); }
};

class ViewListOperTest : public audioroomtest::AudioRoomTest {
 protected:
  void SetUp() override {
    AudioRoomTest::SetUp();
    CAVIdentifierMap::GetInstance()->Add({{kBob, "bob"}, {kDan, "dan"}, {kSue, "sue"}, {kAmy, "amy"}});
  }
  // Started, entered, with the four members in the room.
  void EnterWithMembers() {
    Start();
    EnterStarted();
    bi_array* array = nullptr;
    ASSERT_TRUE(bi_create_array(&array));
    for (auto [tiny_id, flag] : std::vector<std::pair<uint64_t, uint8_t>>{
             {kBob, kCameraFlag}, {kDan, kCameraFlag}, {kSue, kScreenFlag}, {kAmy, kAudioFlag}}) {
      auto* user = new tagAVGUserInfo();
      user->u64Uin = tiny_id;
      user->cFlag = flag;
      user->cClientType = 9;
      array->InsertObject(-1, user);
      user->Release();
    }
    CScopePtr<bi_array> held(array);
    array->Release();
    context_->GetRoomMulti()->RoomLogic_OnUserJoinInternal(held);
    views_ = ViewListOperImpl::GetInstance();
    ASSERT_NE(views_, nullptr);
    remote_ = context_->ExistingVideoDeviceMgr()->GetRemoteVideo();
    screen_ = context_->ExistingVideoDeviceMgr()->GetRemoteScreenVideo();
  }
  int32_t Request(const std::vector<std::string>& ids, const std::vector<View>& views) {
    return AVEndpoint::RequestViewList(ids, views, &Heard::OnRequest, &heard_);
  }
  // Requests and waits for the server's answer.
  void RequestAnswered(const std::vector<std::string>& ids, const std::vector<View>& views) {
    const size_t before = heard_.requests.size();
    ASSERT_EQ(Request(ids, views), AV_OK);
    ASSERT_TRUE(avclienttest::Pump([&] { return heard_.requests.size() > before; }));
    ASSERT_EQ(heard_.requests.back().code, AV_OK);
  }
  // The bodies of the view requests the server read, in order.
  std::vector<std::string> ViewBodies() {
    std::vector<std::string> bodies;
    for (const testnet::AvFrameRecord& frame : room_server_.frames()) {
      if (frame.direction == testnet::AvDirection::ToServer && frame.subCmd == testnet::kAvRequestView)
        bodies.push_back(frame.bytes);
    }
    return bodies;
  }
  static bool HasBody(const std::string& frame, const std::string& hex) {
    return frame.find(roomtest::rawHex(hex)) != std::string::npos;
  }

  Heard heard_;
  ViewListOperImpl* views_ = nullptr;
  corvane::av::AVRemoteVideoDeviceImpl* remote_ = nullptr;
  corvane::av::AVRemoteScreenVideoDeviceImpl* screen_ = nullptr;
};

TEST_F(ViewListOperTest, OutsideARoomThereIsNoObject) {
  EXPECT_EQ(ViewListOperImpl::GetInstance(), nullptr);
  EXPECT_EQ(Request({"bob"}, {View{1, 1}}), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(AVEndpoint::CancelAllView(&Heard::OnCancel, &heard_), AV_ERR_ROOM_NOT_EXIST);
  Start();
  EnterStarted();
  EXPECT_NE(ViewListOperImpl::GetInstance(), nullptr);
  ASSERT_EQ(context_->ExitRoom(), AV_OK);
  ASSERT_TRUE(avclienttest::Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; }));
  EXPECT_EQ(ViewListOperImpl::GetInstance(), nullptr);
  EXPECT_TRUE(heard_.requests.empty());
}

TEST_F(ViewListOperTest, ARequestReachesTheServerAndTheRemoteDeviceRendersTheMember) {
  EnterWithMembers();
  tagAVGRoomEntryFields& entry = AVGQualityStatistics::GetInstance()->EntryFields();
  entry.strAwaitedViewId.clear();
  RequestAnswered({"bob", "bob"}, {View{1, 1}, View{1, 1}});
  EXPECT_EQ(heard_.requests.back().ids, std::vector<std::string>{"bob"}) << "one identifier is requested once";
  std::vector<std::string> bodies = ViewBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(HasBody(bodies[0], "0001 0000000000004E21 00F0 0140 00 00000000 00000001"));
  EXPECT_FALSE(remote_->IsSlotRemoved(kBob));
  EXPECT_EQ(views_->camera_tiny_id_list(), std::vector<uint64_t>{kBob});
  EXPECT_EQ(entry.strAwaitedViewId, "bob");
  EXPECT_EQ(entry.dwAwaitedViewKind, 1u);
  EXPECT_EQ(views_->state(), 0);

  // Dan replaces Bob: Dan is rendered, Bob dropped; size type 0 is small;
  // the awaited view is not armed again.
  {
    roomtest::WriterLines order;
    RequestAnswered({"dan"}, {View{1, 0}});
    // The new member is rendered before the dropped one is removed.
    int add_at = -1;
    int remove_at = -1;
    const std::vector<std::string> all = order.all();
    for (size_t i = 0; i < all.size(); ++i) {
      if (add_at < 0 && all[i].find("AddRenderTinyId. tiny id = 20002.") != std::string::npos) add_at = int(i);
      if (remove_at < 0 && all[i].find("RemoveRenderTinyId. tiny id = 20001.") != std::string::npos) remove_at = int(i);
    }
    EXPECT_GE(add_at, 0);
    EXPECT_GT(remove_at, add_at);
  }
  bodies = ViewBodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(HasBody(bodies[1], "0001 0000000000004E22 0090 00C0 00 00000000 00000001"));
  EXPECT_FALSE(remote_->IsSlotRemoved(kDan));
  EXPECT_TRUE(remote_->IsSlotRemoved(kBob));
  EXPECT_EQ(views_->camera_identifier_list(), std::vector<std::string>{"dan"});
  EXPECT_EQ(entry.strAwaitedViewId, "bob");

  // A screen entry alone: no records, flags 7; the screen device renders
  // Sue and the camera members are dropped. Of two screen entries the later
  // counts.
  RequestAnswered({"sue", "bob", "sue"}, {View{2, 1}, View{2, 1}, View{2, 2}});
  bodies = ViewBodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_TRUE(HasBody(bodies[2], "0000 00000007"));
  EXPECT_EQ(screen_->render_tiny_id(), kSue);
  EXPECT_TRUE(remote_->IsSlotRemoved(kDan));
  EXPECT_EQ(heard_.requests.back().ids, std::vector<std::string>{"sue"});
  EXPECT_EQ(heard_.requests.back().views[0].size_type, 2);

  // No screen entry while a screen view is held: flags 3, and the screen
  // view is no longer current (the device is not told).
  RequestAnswered({"bob"}, {View{7, 2}});
  bodies = ViewBodies();
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_TRUE(HasBody(bodies[3], "0001 0000000000004E21 0090 00C0 00 00000000 00000003"));
  EXPECT_EQ(views_->screen_tiny_id(), 0u);
  EXPECT_EQ(screen_->render_tiny_id(), kSue);

  // The cancel clears both devices and lists and sends no views.
  roomtest::WriterLines lines;
  ASSERT_EQ(AVEndpoint::CancelAllView(&Heard::OnCancel, &heard_), AV_OK);
  EXPECT_TRUE(remote_->IsSlotRemoved(kBob));
  EXPECT_TRUE(views_->camera_identifier_list().empty());
  EXPECT_EQ(AVEndpoint::CancelAllView(&Heard::OnCancel, &heard_), AV_ERR_REPEATED_OPERATION);
  EXPECT_EQ(Request({"bob"}, {View{1, 1}}), AV_ERR_EXCLUSIVE_OPERATION);
  ASSERT_TRUE(avclienttest::Pump([&] { return !heard_.cancels.empty(); }));
  EXPECT_EQ(heard_.cancels, std::vector<int32_t>{AV_OK});
  bodies = ViewBodies();
  ASSERT_EQ(bodies.size(), 5u);
  EXPECT_TRUE(HasBody(bodies[4], "0000 00000001"));
  EXPECT_EQ(lines.count("ClearRenderTinyId OK."), 2) << "before the command and on the reply";
  int screen_clears = 0;
  for (const std::string& line : lines.all()) {
    if (line.find("av_remote_screen_video_device") != std::string::npos &&
        line.size() >= 18 && line.compare(line.size() - 18, 18, "ClearRenderTinyId.") == 0)
      ++screen_clears;
  }
  EXPECT_EQ(screen_clears, 2) << "the screen device too";
  EXPECT_EQ(views_->state(), 0);
}

TEST_F(ViewListOperTest, RefusedRequestsAndEntries) {
  EnterWithMembers();
  struct Case {
    std::vector<std::string> ids;
    std::vector<View> views;
    bool with_callback;
    int32_t code;
  };
  const Case cases[] = {
      {{}, {}, true, AV_ERR_INVALID_ARGUMENT},
      {{"bob"}, {View{1, 1}}, false, AV_ERR_INVALID_ARGUMENT},
      {{"bob", "dan"}, {View{1, 1}}, true, AV_ERR_INVALID_ARGUMENT},
      // Every entry refused: nobody, audio only, camera of a screen-only
      // member, screen of a camera member.
      {{"zed", "amy", "sue", "bob"}, {View{1, 1}, View{1, 1}, View{1, 1}, View{2, 1}}, true,
       AV_ERR_INVALID_ARGUMENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AVEndpoint::RequestViewList(c.ids, c.views, c.with_callback ? &Heard::OnRequest : nullptr, &heard_),
              c.code);
    EXPECT_EQ(views_->state(), 0);
  }
  EXPECT_EQ(AVEndpoint::CancelAllView(nullptr, &heard_), AV_ERR_INVALID_ARGUMENT);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(heard_.requests.empty());
  EXPECT_TRUE(ViewBodies().empty());

  // While one is in flight: another request 1001, a cancel 1002; the one
  // in flight completes undisturbed.
  ASSERT_EQ(Request({"bob"}, {View{1, 1}}), AV_OK);
  EXPECT_EQ(Request({"dan"}, {View{1, 1}}), AV_ERR_REPEATED_OPERATION);
  EXPECT_EQ(AVEndpoint::CancelAllView(&Heard::OnCancel, &heard_), AV_ERR_EXCLUSIVE_OPERATION);
  ASSERT_TRUE(avclienttest::Pump([&] { return !heard_.requests.empty(); }));
  EXPECT_EQ(heard_.requests[0].code, AV_OK);
  EXPECT_EQ(heard_.requests[0].ids, std::vector<std::string>{"bob"});
}

TEST_F(ViewListOperTest, TheRepliesCodes) {
  struct Case {
    int32_t result;
    bool has_reply;
    int32_t ret_code;
    int32_t code;
  };
  const Case cases[] = {
      {0, true, 0, AV_OK},
      {0, false, 0, AV_OK},
      {0, true, -2, CAVResultConverter::GetInstance()->ConvertRoomCommandResult(-2)},
      {0, true, 7, AV_ERR_SERVER_FAILED},
      {-1, false, 0, AV_ERR_FAILED},
      {-1, true, 0, AV_ERR_FAILED},
      {-1, true, -3, CAVResultConverter::GetInstance()->ConvertRoomCommandResult(-3)},
      {1, true, 0, AV_ERR_TIMEOUT},
      {2, false, 0, AV_ERR_TIMEOUT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewListOperImpl::ReplyCode(c.result, c.has_reply, c.ret_code), c.code)
        << c.result << " " << c.has_reply << " " << c.ret_code;
  }
  EXPECT_NE(ViewListOperImpl::ReplyCode(0, true, -2), AV_OK);
}

TEST_F(ViewListOperTest, AFailedReplyChangesNothingAndALaterReplyIsDropped) {
  EnterWithMembers();
  RequestAnswered({"bob"}, {View{1, 1}});
  roomtest::WriterLines lines;
  // A request answered (here by the test, before the server's reply) with
  // a server code: the converted code, lists and devices unchanged.
  ASSERT_EQ(Request({"dan"}, {View{1, 1}}), AV_OK);
  Cs0x13_0x14::tagDataReply reply;
  reply.nResult = static_cast<uint32_t>(-2);
  views_->OnRequestViewListCallback(0, &reply);
  ASSERT_EQ(heard_.requests.size(), 2u);
  EXPECT_EQ(heard_.requests[1].code, CAVResultConverter::GetInstance()->ConvertRoomCommandResult(-2));
  EXPECT_EQ(heard_.requests[1].ids, std::vector<std::string>{"dan"});
  EXPECT_EQ(views_->camera_identifier_list(), std::vector<std::string>{"bob"});
  EXPECT_TRUE(remote_->IsSlotRemoved(kDan) || remote_->SlotCount() == 1u);
  EXPECT_FALSE(remote_->IsSlotRemoved(kBob));
  // The server's own reply then finds no request in flight.
  ASSERT_TRUE(avclienttest::Pump([&] { return lines.count("ERROR. no request in flight.") == 1; }));
  EXPECT_EQ(heard_.requests.size(), 2u);
  EXPECT_EQ(views_->camera_identifier_list(), std::vector<std::string>{"bob"});

  // A time-out; -1 without a reply.
  ASSERT_EQ(Request({"dan"}, {View{1, 1}}), AV_OK);
  views_->OnRequestViewListCallback(3, nullptr);
  EXPECT_EQ(heard_.requests.back().code, AV_ERR_TIMEOUT);
  EXPECT_EQ(views_->state(), 0);
  ASSERT_TRUE(avclienttest::Pump([&] { return lines.count("ERROR. no request in flight.") == 2; }));
  ASSERT_EQ(Request({"dan"}, {View{1, 1}}), AV_OK);
  views_->OnRequestViewListCallback(-1, nullptr);
  EXPECT_EQ(heard_.requests.back().code, AV_ERR_FAILED);
  ASSERT_TRUE(avclienttest::Pump([&] { return lines.count("ERROR. no request in flight.") == 3; }));

  // A failed cancel still clears the devices, and the object goes idle.
  ASSERT_EQ(AVEndpoint::CancelAllView(&Heard::OnCancel, &heard_), AV_OK);
  views_->OnCancelAllViewCallback(3, nullptr);
  EXPECT_EQ(heard_.cancels, std::vector<int32_t>{AV_ERR_TIMEOUT});
  EXPECT_TRUE(remote_->IsSlotRemoved(kBob));
  EXPECT_EQ(views_->state(), 0);
}

TEST_F(ViewListOperTest, AReplyFromAnotherThreadIsHandledOnTheMainThread) {
  EnterWithMembers();
  roomtest::WriterLines lines;
  ASSERT_EQ(Request({"bob"}, {View{1, 1}}), AV_OK);
  Cs0x13_0x14::tagDataReply reply;
  reply.nResult = 0;
  std::thread other([&] { views_->OnRequestViewListCallback(0, &reply); });
  other.join();
  EXPECT_TRUE(heard_.requests.empty()) << "posted";
  ASSERT_TRUE(avclienttest::Pump([&] { return !heard_.requests.empty(); }));
  EXPECT_EQ(heard_.requests[0].code, AV_OK);

  // A reply posted for an object that is gone is dropped.
  ASSERT_TRUE(avclienttest::Pump([&] { return lines.count("ERROR. no request in flight.") == 1; }));
  ASSERT_EQ(Request({"dan"}, {View{1, 1}}), AV_OK);
  std::thread late([&] { views_->OnRequestViewListCallback(0, &reply); });
  late.join();
  ViewListOperImpl::DestroyInstance();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard_.requests.size(), 1u);
}

}  // namespace
}  // namespace viewlisttest
