// The public endpoint handles and the class view requests on a public
// context in a room at the loopback AV room server, with members put in
// the room as the room server reports them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/ViewListOperImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXEndpoint.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "tests/avkit/client/PublicRoomTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace hvxendpointtest {
namespace {

using publicroomtest::Await;
using publicroomtest::kAmy;
using publicroomtest::kBob;
using publicroomtest::kSue;
using HVXEndpointTest = publicroomtest::PublicRoomTest;

TEST_F(HVXEndpointTest, TheClassRequestsAndTheirRefusals) {
  std::vector<int> heard;
  auto keep = [&](int r) { heard.push_back(r); };
  // Before any room: nil arguments 1004 and no block; no room 1201.
  EXPECT_EQ(HVXEndpoint::requestViewList(nullptr, std::vector<std::string>{"bob"}, std::vector<int>{1}, keep),
            AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(HVXEndpoint::requestViewList(public_, std::nullopt, std::vector<int>{1}, keep), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(HVXEndpoint::requestViewList(public_, std::vector<std::string>{"bob"}, std::nullopt, keep),
            AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(HVXEndpoint::requestViewList(public_, std::vector<std::string>{"bob", "sue"}, std::vector<int>{1}, keep),
            AV_ERR_INVALID_ARGUMENT)
      << "fewer source types than identifiers";
  EXPECT_EQ(HVXEndpoint::cancelAllview(nullptr, keep), AV_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(HVXEndpoint::requestViewList(public_, std::vector<std::string>{"bob"}, std::vector<int>{1}, keep),
            AV_ERR_ROOM_NOT_EXIST);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(heard.empty());

  Enter();
  // Naming nobody in the room: 1004, and the block once after the return.
  EXPECT_EQ(HVXEndpoint::requestViewList(public_, std::vector<std::string>{"zed"}, std::vector<int>{1}, keep),
            AV_ERR_INVALID_ARGUMENT);
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(Await([&] { return !heard.empty(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard, std::vector<int>{AV_ERR_INVALID_ARGUMENT});

  heard.clear();
  EXPECT_EQ(HVXEndpoint::requestViewList(public_, std::vector<std::string>{"zed", "bob"}, std::vector<int>{1, 1}, keep),
            AV_OK);
  ASSERT_TRUE(Await([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<int>{AV_OK});
  auto* views = corvane::av::ViewListOperImpl::GetInstance();
  ASSERT_NE(views, nullptr);
  EXPECT_EQ(views->camera_identifier_list(), std::vector<std::string>{"bob"});

  heard.clear();
  EXPECT_EQ(HVXEndpoint::cancelAllview(public_, keep), AV_OK);
  ASSERT_TRUE(Await([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<int>{AV_OK});
  EXPECT_TRUE(views->camera_identifier_list().empty());
}

TEST_F(HVXEndpointTest, HandlesRequestTheirMembersView) {
  Enter();
  auto bob = Handle("bob");
  auto sue = Handle("sue");
  auto amy = Handle("amy");
  EXPECT_TRUE(bob->isCameraVideo());
  EXPECT_FALSE(bob->isScreenVideo());
  EXPECT_TRUE(sue->isScreenVideo());
  EXPECT_EQ(amy->muteAudio(true), AV_ERR_EXCLUSIVE_OPERATION) << "in the room: not available";

  // A member without video: 1402, and the handle stays usable.
  EXPECT_EQ(amy->requestView([](int) {}), AV_ERR_ENDPOINT_HAS_NO_VIDEO);
  EXPECT_NE(amy->requestView([](int) {}), AV_ERR_REPEATED_OPERATION);

  // A screen-only member asks for its screen view; a second call before the
  // first completes is refused and does not disturb it.
  std::vector<int> heard;
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(sue->requestView([&](int r) { heard.push_back(r); }), AV_OK);
  EXPECT_EQ(sue->requestView([&](int r) { heard.push_back(-r); }), AV_ERR_REPEATED_OPERATION);
  bool logged = false;
  for (const std::string& m : console.messages()) logged = logged || m == "requestView HVX_ERR_REPEATED_OPERATION";
  EXPECT_TRUE(logged);
  ASSERT_TRUE(Await([&] { return !heard.empty(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard, std::vector<int>{AV_OK});
  auto* views = corvane::av::ViewListOperImpl::GetInstance();
  EXPECT_EQ(views->screen_identifier(), "sue");
  EXPECT_TRUE(views->camera_identifier_list().empty());

  heard.clear();
  EXPECT_EQ(bob->requestView([&](int r) { heard.push_back(r); }), AV_OK);
  ASSERT_TRUE(Await([&] { return !heard.empty(); }));
  EXPECT_EQ(views->camera_identifier_list(), std::vector<std::string>{"bob"});

  // A refusal of the kit reaches the block after the return; requestView
  // itself answers 0 (here a request while a cancel is in flight).
  heard.clear();
  std::vector<int> cancels;
  EXPECT_EQ(sue->cancelView([&](int r) { cancels.push_back(r); }), AV_OK);
  EXPECT_EQ(bob->requestView([&](int r) { heard.push_back(r); }), AV_OK);
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(Await([&] { return !heard.empty() && !cancels.empty(); }));
  EXPECT_EQ(heard, std::vector<int>{AV_ERR_EXCLUSIVE_OPERATION});
  EXPECT_EQ(cancels, std::vector<int>{AV_OK});
  EXPECT_TRUE(views->camera_identifier_list().empty()) << "one handle's cancel clears every member's views";

  // A member that left: NO and 0, 1401 (the handle stays usable).
  Members({{kBob, 0x01}}, true);
  EXPECT_FALSE(bob->isCameraVideo());
  EXPECT_FALSE(bob->isAudio());
  EXPECT_EQ(bob->lastVideoStampRecv(), 0u);
  EXPECT_EQ(bob->lastAudioStampSend(), 0u);
  EXPECT_EQ(bob->requestView([](int) {}), AV_ERR_ENDPOINT_NOT_EXIST);
  EXPECT_EQ(bob->requestView([](int) {}), AV_ERR_ENDPOINT_NOT_EXIST);
  EXPECT_EQ(bob->cancelView([](int) {}), AV_ERR_ENDPOINT_NOT_EXIST);
  EXPECT_EQ(bob->muteAudio(false), AV_ERR_ENDPOINT_NOT_EXIST);
}

}  // namespace
}  // namespace hvxendpointtest
