// Test support for the public interface in a room: a public context
// started and in a room at the loopback AV room server (the audio side's
// fixture underneath), with members put in the room as the room server
// reports them: bob sends camera video, sue screen video only, amy audio.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "platform/AudioUnit.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "tests/avkit/client/AudioRoomTestSupport.h"

namespace publicroomtest {

constexpr uint64_t kBob = 30001;  // camera
constexpr uint64_t kSue = 30002;  // screen only
constexpr uint64_t kAmy = 30003;  // audio only

// Runs the main loop in slices of at most 5 ms until done() holds, or gives false after about 20
// seconds. The condition is evaluated many times, so a caller may put work to be repeated in it,
// such as shooting a camera frame.
inline bool Await(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::MainLoop::main().runUntil(done, std::chrono::milliseconds(5));
  }
  return true;
}

class RoomDelegate : public HVXRoomDelegate {
 public:
  void OnEnterRoomComplete(int result) override { enters.push_back(result); }
  void OnExitRoomComplete(int result) override { exits.push_back(result); }
  std::vector<int> enters;
  std::vector<int> exits;
};

class PublicRoomTest : public audioroomtest::AudioRoomTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp so that it is already in force there; this fixture creates its own
    // public context below.
    make_context_ = false;
    AudioRoomTest::SetUp();
    HVXContextConfig config;
    config.sdk_app_id = "1400";
    config.app_id_at3rd = "1400";
    config.identifier = "carla";
    config.account_type = "884";
    public_ = HVXContext::CreateContext(config);
    CAVIdentifierMap::GetInstance()->Add({{kBob, "bob"}, {kSue, "sue"}, {kAmy, "amy"}});
    plat::AudioHardware::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    // The teardown goes from the inside out: leave the room, stop the context, release it. Each
    // step waits for its completion, since the next one builds on it.
    if (public_ && public_->room()) {
      public_->exitRoom();
      Await([&] { return !room_delegate_->exits.empty(); });
    }
    if (public_) {
      bool stopped = false;
      // The wait happens only if the stop was accepted. It also keeps stopped in scope while the
      // block that refers to it is pending.
      if (public_->stopContext([&](int) { stopped = true; }) == AV_OK) Await([&] { return stopped; });
    }
    public_.reset();
    // Work posted while the context was released runs here, before the base fixture underneath is
    // taken down.
    plat::MainLoop::main().runUntilIdle();
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    AudioRoomTest::TearDown();
    plat::AudioHardware::sharedInstance().resetForTesting();
  }
  // A failed ASSERT here returns from this function only and not from the test that called it, so
  // the test goes on without a room.
  void Enter() {
    std::vector<int> starts;
    ASSERT_EQ(public_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
    ASSERT_TRUE(Await([&] { return !starts.empty(); }));
    ASSERT_EQ(starts, std::vector<int>{AV_OK});
    auto param = std::make_shared<HVXMultiParam>();
    param->roomID = 4321;
    ASSERT_EQ(public_->enterRoom(param, room_delegate_), AV_OK);
    ASSERT_TRUE(Await([&] { return !room_delegate_->enters.empty(); }));
    ASSERT_EQ(room_delegate_->enters, std::vector<int>{AV_OK});
    Members({{kBob, 0x01}, {kSue, 0x12}, {kAmy, 0x02}});
  }
  // Members as the room reports a join (flags: 0x01 camera, 0x12 screen
  // only, 0x02 audio only) or, with `leave`, their departure.
  void Members(const std::vector<std::pair<uint64_t, uint8_t>>& members, bool leave = false) {
    bi_array* array = nullptr;
    ASSERT_TRUE(bi_create_array(&array));
    for (auto [tiny_id, flag] : members) {
      auto* user = new tagAVGUserInfo();
      user->u64Uin = tiny_id;
      user->cFlag = flag;
      user->cClientType = 9;
      array->InsertObject(-1, user);
      // The array has to hold its own reference to the user, because the one from new is dropped
      // here.
      user->Release();
    }
    // The holder takes its reference before the one from bi_create_array is released; in the
    // reverse order the array would be gone too early.
    CScopePtr<bi_array> held(array);
    array->Release();
    // The call goes straight into the native room object, so the context must be in a room
    // already.
    corvane::av::AVRoomMultiImpl* room = public_->nativeContext()->GetRoomMulti();
    if (leave) {
      room->RoomLogic_OnUserDeleteInternal(held);
    } else {
      room->RoomLogic_OnUserJoinInternal(held);
    }
  }
  // Builds a handle from the name alone, without checking that such a member is in the room. It is
  // given a raw pointer to the context, so it should not be used after TearDown.
  std::shared_ptr<HVXEndpointImpl> Handle(const std::string& id) {
    auto handle = std::make_shared<HVXEndpointImpl>(public_.get());
    handle->setId(id);
    return handle;
  }

  std::shared_ptr<HVXContext> public_;
  std::shared_ptr<RoomDelegate> room_delegate_ = std::make_shared<RoomDelegate>();
};

}  // namespace publicroomtest
