// Test support for the audio side of the context: a started context that
// enters a room on a loopback AV room server (through a test channel that
// answers the application commands from it), with the configuration
// download answered by a loopback application server. The real session,
// audio logic, audio engine and headless audio hardware run behind it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/ContextTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"

namespace audioroomtest {

// The context's own tiny id.
inline constexpr uint64_t kRoomTestTinyId = 10002;

class AudioRoomTest : public avclienttest::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    avclienttest::ResetContextShared();
    corvane::av::AVTimeRecord::DestroyInstance();
    channel_ = new avclienttest::ReadyRoomChannel(kRoomTestTinyId);
    avclienttest::ServeRoomAndConfig(channel_, room_server_, config_server_);
    if (HasFatalFailure()) return;
    if (make_context_) context_ = std::make_unique<corvane::av::AVContextIOS>(avclienttest::ContextConfig("carla"));
  }
  void TearDown() override {
    if (context_ && context_->GetRoomState() == corvane::av::ROOM_STATE_ENTERED) {
      context_->ExitRoom();
      avclienttest::Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
    }
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTED) {
      if (context_->StopContext(&avclienttest::OnStopped, &done_) == AV_OK) {
        avclienttest::Pump([&] { return done_.stops > 0; });
      }
    }
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    room_server_.stop();
    config_server_.stop();
    avclienttest::LeaveChannel(channel_);
    MainThreadTest::TearDown();
    avclienttest::ResetContextShared();
    plat::BuildSettings::shared().resetForTesting();
  }
  void Start() {
    ASSERT_EQ(context_->StartContext(&avclienttest::OnStarted, &done_), AV_OK);
    ASSERT_TRUE(avclienttest::Pump([&] { return !done_.starts.empty(); }));
    ASSERT_EQ(done_.starts.back(), AV_OK);
  }
  // Enters a room of a started context.
  void EnterStarted() {
    AVContext::EnterRoomParam param;
    param.relation_id = 4321;
    param.auth_bits = 0xFFFFFFFFFFFFFFFFull;
    ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
    ASSERT_TRUE(avclienttest::Pump([&] { return !delegate_.enters.empty(); }));
    ASSERT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
  }

  using AVContext = corvane::av::AVContext;

  // Derived fixtures that make their context another way clear this.
  bool make_context_ = true;
  plat::ScopedTestHome home_;
  testnet::AvServer room_server_;
  testnet::AppServer config_server_;
  avclienttest::ReadyRoomChannel* channel_ = nullptr;
  std::unique_ptr<corvane::av::AVContextIOS> context_;
  avclienttest::Completions done_;
  avclienttest::RoomEntries delegate_;
};

}  // namespace audioroomtest
