// The public context: the factory and its configuration, the refusals of
// starting, stopping and entering, the delegate rules of the room bridge,
// the speaker after an entry and the application-state switches on a
// manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace avclienttest {
namespace {

// What the application's delegate heard, with the speaker's switches at
// each call. It holds its context weakly: the context keeps the delegate.
class PublicDelegate : public HVXRoomDelegate {
 public:
  explicit PublicDelegate(const std::shared_ptr<HVXContext>& context = nullptr) : context_(context) {}
  void OnEnterRoomComplete(int result) override {
    enters.push_back(result);
    if (console) speaker_lines_at_enter = SpeakerLines(*console);
  }
  void OnExitRoomComplete(int result) override { exits.push_back(result); }
  void OnEndpointsUpdateInfo(int eventId, const std::vector<std::shared_ptr<HVXEndpointImpl>>& endpoints) override {
    std::string ids;
    for (const auto& e : endpoints) ids += e->identifier() + ",";
    updates.push_back(std::to_string(eventId) + ":" + ids);
  }
  void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& identifiers) override {
    semi_auto.push_back(identifiers.size());
  }
  std::vector<int> enters;
  std::vector<int> exits;
  std::vector<std::string> updates;
  std::vector<size_t> semi_auto;
  // The speaker's switch on a control without a native one writes this
  // console line.
  static size_t SpeakerLines(const plat::ConsoleLog::Capture& capture) {
    size_t n = 0;
    for (const std::string& message : capture.messages()) n += message == "no native obj!!";
    return n;
  }
  const plat::ConsoleLog::Capture* console = nullptr;
  size_t speaker_lines_at_enter = 0;

 private:
  std::weak_ptr<HVXContext> context_;
};

HVXContextConfig PublicConfig() {
  HVXContextConfig config;
  config.sdk_app_id = "1400055555";
  config.app_id_at3rd = "1400";
  config.identifier = "anna";
  config.account_type = "884";
  return config;
}

class PublicContextTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    LogWriter::resetForTesting();
  }
  void TearDown() override {
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    MainThreadTest::TearDown();
    LogWriter::resetForTesting();
  }
  HVXContextImpl* Impl() const { return static_cast<HVXContextImpl*>(context_.get()); }

  plat::ScopedTestHome home_;
  std::shared_ptr<HVXContext> context_ = HVXContext::CreateContext(PublicConfig());
};

TEST_F(PublicContextTest, TheFactoryBuildsTheNativeContextFromTheConfiguration) {
  EXPECT_EQ(context_->Config().identifier, "anna");
  ASSERT_NE(context_->nativeContext(), nullptr);
  const auto& native = context_->nativeContext()->GetConfig();
  EXPECT_EQ(native.sdk_app_id, 1400055555u);
  EXPECT_EQ(native.app_id_at3rd, "1400");
  EXPECT_EQ(native.identifier, "anna");
  EXPECT_EQ(native.account_type, "884");
  EXPECT_EQ(context_->videoCtrl(), nullptr) << "no control before a start completed";
  EXPECT_EQ(context_->audioCtrl(), nullptr);
  EXPECT_EQ(context_->version(), 120);
  EXPECT_EQ(HVXContext::getVersion(), corvane::av::GetSDKVersionString());

  HVXContext::DestroyContext(context_);
  EXPECT_EQ(context_->nativeContext(), nullptr) << "forgotten";
  auto delegate = std::make_shared<PublicDelegate>();
  EXPECT_EQ(context_->enterRoom(std::make_shared<HVXMultiParam>(), delegate), AV_ERR_FAILED);
  EXPECT_EQ(context_->startContext([](int) {}), AV_ERR_FAILED);
  EXPECT_EQ(context_->exitRoom(), AV_ERR_FAILED);
  EXPECT_EQ(context_->terminateRoom(), AV_ERR_FAILED);
  HVXContext::DestroyContext(nullptr);
}

TEST_F(PublicContextTest, ASecondStartBeforeTheFirstCompletedIsRefused) {
  std::vector<int> first;
  std::vector<int> second;
  ASSERT_EQ(context_->startContext([&](int r) { first.push_back(r); }), AV_OK);
  EXPECT_EQ(context_->startContext([&](int r) { second.push_back(r); }), AV_ERR_EXCLUSIVE_OPERATION);
  // The first start ends (the IM kit is not signed in here); the second
  // block is never called.
  ASSERT_TRUE(Pump([&] { return !first.empty(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(second.empty());
  EXPECT_NE(context_->videoCtrl(), nullptr) << "the controls come with the completion";
}

TEST_F(PublicContextTest, StopAndEnterRefusals) {
  EXPECT_EQ(context_->stopContext(nullptr), AV_ERR_FAILED) << "no block";
  EXPECT_NE(context_->nativeContext(), nullptr) << "and nothing else";

  auto delegate = std::make_shared<PublicDelegate>();
  auto param = std::make_shared<HVXMultiParam>();
  EXPECT_EQ(context_->enterRoom(param, nullptr), AV_ERR_INVALID_ARGUMENT) << "no delegate";
  EXPECT_EQ(context_->enterRoom(std::make_shared<HVXRoomParam>(), delegate), AV_ERR_INVALID_ARGUMENT)
      << "another parameter class";
  // A stopped native context refuses: the bridge goes again.
  EXPECT_EQ(context_->enterRoom(param, delegate), AV_ERR_CONTEXT_NOT_EXIST);
  EXPECT_FALSE(Impl()->HasBridge());
  EXPECT_EQ(context_->room(), nullptr);

  // A stop of a stopped native context is refused, reported twice, and the
  // native context goes with its completion.
  std::vector<int> stops;
  EXPECT_EQ(context_->stopContext([&](int r) { stops.push_back(r); }), AV_ERR_HAS_IN_THE_STATE);
  EXPECT_TRUE(stops.empty());
  ASSERT_TRUE(Pump([&] { return !stops.empty(); }));
  EXPECT_EQ(stops, std::vector<int>{AV_ERR_HAS_IN_THE_STATE});
  EXPECT_EQ(context_->nativeContext(), nullptr);
}

TEST_F(PublicContextTest, TheSpeakerAndTheApplicationStateSwitchesFollowTheirDelays) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  Impl()->OnStartComplete(AV_OK);
  auto delegate = std::make_shared<PublicDelegate>(context_);
  plat::ConsoleLog::Capture console;
  delegate->console = &console;
  Impl()->SetRoomDelegateForTesting(delegate);
  ASSERT_NE(context_->audioCtrl(), nullptr);
  // The native enter's success as the bridge reports it. The native
  // context is not started here: the speaker's switch finds no native
  // control and says so on the console.
  Impl()->OnEnterRoomComplete(AV_OK);
  EXPECT_EQ(delegate->enters, std::vector<int>{AV_OK});
  EXPECT_EQ(delegate->speaker_lines_at_enter, 0u) << "the delegate hears first";
  clock->advance(std::chrono::milliseconds(499));
  EXPECT_EQ(PublicDelegate::SpeakerLines(console), 0u);
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(PublicDelegate::SpeakerLines(console), 1u);

  plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
  HVXVideoCtrl& video = *context_->videoCtrl();
  center.postNotificationName(plat::ui::kApplicationWillResignActiveNotification);
  EXPECT_EQ(video.switches, std::vector<std::string>{"decode:0"}) << "at once";
  center.postNotificationName(plat::ui::kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(video.switches.size(), 1u);
  clock->advance(std::chrono::milliseconds(999));
  EXPECT_EQ(video.switches.size(), 1u);
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(video.switches, (std::vector<std::string>{"decode:0", "decode:1"}));
  center.postNotificationName(plat::ui::kApplicationDidEnterBackgroundNotification);
  center.postNotificationName(plat::ui::kApplicationWillEnterForegroundNotification);
  EXPECT_EQ(video.switches, (std::vector<std::string>{"decode:0", "decode:1", "encode:0", "encode:1"}));

  // Leaving stops the observing.
  context_->exitRoom();
  center.postNotificationName(plat::ui::kApplicationWillResignActiveNotification);
  EXPECT_EQ(video.switches.size(), 4u);
}

TEST_F(PublicContextTest, TheBridgeRelaysOnlyWhatTheDelegateShouldHear) {
  auto delegate = std::make_shared<PublicDelegate>();
  AVBasicRoomDeletateImp detached(nullptr);
  detached.OnEnterRoomComplete(0);  // no target: nothing, no crash

  AVBasicRoomDeletateImp bridge(Impl());
  const auto event = static_cast<corvane::av::AVRoom::EndpointEventId>(1);
  // Without a delegate nothing is passed on.
  bridge.OnEndpointsUpdateInfo(event, {"bob"});
  EXPECT_TRUE(delegate->updates.empty());

  Impl()->SetRoomDelegateForTesting(delegate);
  bridge.OnEndpointsUpdateInfo(event, {});
  EXPECT_TRUE(delegate->updates.empty()) << "only a non-empty list of endpoints";
  bridge.OnEndpointsUpdateInfo(event, {"bob", "carol"});
  EXPECT_EQ(delegate->updates, std::vector<std::string>{"1:bob,carol,"});
  bridge.OnSemiAutoRecvCameraVideo({});
  bridge.OnSemiAutoRecvCameraVideo({"bob"});
  EXPECT_EQ(delegate->semi_auto, std::vector<size_t>{1});
  // A failed enter completion drops the delegate after telling it.
  bridge.OnEnterRoomComplete(AV_ERR_TIMEOUT);
  EXPECT_EQ(delegate->enters, std::vector<int>{AV_ERR_TIMEOUT});
  bridge.OnEndpointsUpdateInfo(event, {"bob"});
  EXPECT_EQ(delegate->updates.size(), 1u);
}

}  // namespace
}  // namespace avclienttest
