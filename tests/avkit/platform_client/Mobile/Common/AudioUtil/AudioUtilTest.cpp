// The record-and-play unit over the platform's audio unit (formats, work
// modes, captured and played frames across periods, mute, a delegate with
// nothing to play, Stop) and the audio route helper (headset queries,
// output overrides, categories, route-change notices).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/Common/AudioUtil/AudioHelper.h"
#include "avkit/platform_client/Mobile/Common/AudioUtil/AudioRecordAndPlayer.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/NotificationCenter.h"

namespace audio_util_test {

// Captured frames kept; play frames numbered by a running sample counter.
class Delegate final : public AudioRecordAndPlayerDelegate {
 public:
  void DevPutData(const uint8_t* data, int32_t length) override {
    std::lock_guard<std::mutex> hold(mutex);
    const auto* s = reinterpret_cast<const int16_t*>(data);
    captured.emplace_back(s, s + length / 2);
  }
  int32_t DevGetData(uint8_t* buffer, int32_t length) override {
    std::lock_guard<std::mutex> hold(mutex);
    lengths.push_back(length);
    if (replies.size() > fetched) {
      const int32_t reply = replies[fetched++];
      if (reply != 0) {
        std::memset(buffer, 0x7F, static_cast<size_t>(length));  // what a failing delegate leaves
        return reply;
      }
    } else {
      ++fetched;
    }
    auto* s = reinterpret_cast<int16_t*>(buffer);
    for (int32_t i = 0; i < length / 2; ++i) s[i] = next++;
    return 0;
  }
  std::mutex mutex;
  std::vector<std::vector<int16_t>> captured;
  std::vector<int32_t> lengths;
  std::vector<int32_t> replies;  // per fetch; beyond it 0
  size_t fetched = 0;
  int16_t next = 1;
};

class AudioUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    unit.Stop();
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
  }

  // Runs `count` more hardware periods of `periodMs`.
  void RunPeriods(int count, int periodMs) {
    for (int i = 0; i < count; ++i) {
      manual->advance(plat::millis(periodMs));
      ASSERT_TRUE(plat::AudioHardware::sharedInstance().waitForCycles(++cycles, plat::seconds(5)));
    }
  }

  std::shared_ptr<plat::ManualClock> manual = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock{manual};
  plat::ConsoleLog::Capture log;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  AudioRecordAndPlayer unit;
  int64_t cycles = 0;
};

TEST_F(AudioUtilTest, StartRefusesAModeOfZeroOrAnEnabledDirectionWithoutFormat) {
  EXPECT_TRUE(unit.isStop());
  EXPECT_EQ(-1, unit.Start());  // mode 0
  unit.setWorkMode(AudioRecordAndPlayer::kModeRecord | AudioRecordAndPlayer::kModePlay);
  unit.setRecDataFormat(16000, 1, 20);
  EXPECT_EQ(-1, unit.Start());  // play has no rate
  unit.setPlayDataFormat(0, 1, 20);
  EXPECT_EQ(-1, unit.Start());
  EXPECT_EQ(0, plat::AudioHardware::sharedInstance().unitsMade());
  EXPECT_TRUE(unit.isStop());

  // A unit that cannot be made fails the start too.
  unit.setPlayDataFormat(16000, 1, 20);
  plat::AudioHardware::sharedInstance().failCall("newInstance", plat::kAudioUnitErrNoComponent);
  EXPECT_EQ(-1, unit.Start());
  plat::AudioHardware::sharedInstance().clearFailures();
  EXPECT_EQ(0, unit.Start());
  EXPECT_FALSE(unit.isStop());
  EXPECT_TRUE(unit.aUnitData().mIsRunning);
  EXPECT_EQ(0, unit.Start());  // already running
}

TEST_F(AudioUtilTest, FrameSizesCountEveryChannel) {
  unit.setRecDataFormat(16000, 1, 20);
  unit.setPlayDataFormat(48000, 2, 20);
  EXPECT_EQ(640, unit.recFrameSize());
  EXPECT_EQ(3840, unit.playFrameSize());
}

TEST_F(AudioUtilTest, CapturedAndPlayedFramesKeepTheirLeftoversAcrossPeriods) {
  // 15 ms periods at 16000 Hz: 480 bytes a period against 640-byte frames.
  plat::AudioSession::sharedInstance().setPreferredIOBufferDuration(0.015);
  std::vector<int16_t> mic(16000);
  for (size_t i = 0; i < mic.size(); ++i) mic[i] = static_cast<int16_t>(i + 1);
  plat::AudioHardware::sharedInstance().setInputSamples(mic);
  unit.setDelegate(delegate);
  unit.setWorkMode(AudioRecordAndPlayer::kModeRecord | AudioRecordAndPlayer::kModePlay);
  unit.setRecDataFormat(16000, 1, 20);
  unit.setPlayDataFormat(16000, 1, 20);
  ASSERT_EQ(0, unit.Start());
  RunPeriods(4, 15);
  unit.Stop();

  // Four periods of 240 samples: three whole captured frames, in order.
  ASSERT_EQ(3u, delegate->captured.size());
  for (size_t f = 0; f < 3; ++f) {
    ASSERT_EQ(320u, delegate->captured[f].size());
    for (size_t i = 0; i < 320; ++i) ASSERT_EQ(static_cast<int16_t>(f * 320 + i + 1), delegate->captured[f][i]);
  }
  // Three fetches of 640 bytes fill four periods, played without a gap.
  EXPECT_EQ((std::vector<int32_t>{640, 640, 640}), delegate->lengths);
  const std::vector<int16_t> played = plat::AudioHardware::sharedInstance().outputSamples();
  ASSERT_EQ(960u, played.size());
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(static_cast<int16_t>(i + 1), played[i]) << i;
}

TEST_F(AudioUtilTest, AMutedMicrophoneDeliversNothing) {
  plat::AudioHardware::sharedInstance().setInputSamples(std::vector<int16_t>(16000, 5));
  unit.setDelegate(delegate);
  unit.setWorkMode(AudioRecordAndPlayer::kModeRecord);
  unit.setRecDataFormat(16000, 1, 20);
  unit.setPlayDataFormat(16000, 1, 20);  // the unit's pace
  unit.setMicrophoneMute(true);
  ASSERT_EQ(0, unit.Start());
  RunPeriods(3, 20);
  {
    std::lock_guard<std::mutex> hold(delegate->mutex);
    EXPECT_TRUE(delegate->captured.empty());
  }
  unit.setMicrophoneMute(false);
  RunPeriods(1, 20);
  std::lock_guard<std::mutex> hold(delegate->mutex);
  EXPECT_EQ(1u, delegate->captured.size());
}

TEST_F(AudioUtilTest, NothingToPlayZeroesTheRestOfThePeriod) {
  // 40 ms periods: two direct 640-byte requests each; the second answers -1
  // after scribbling over the output.
  plat::AudioSession::sharedInstance().setPreferredIOBufferDuration(0.04);
  delegate->replies = {0, -1};
  unit.setDelegate(delegate);
  unit.setWorkMode(AudioRecordAndPlayer::kModePlay);
  unit.setPlayDataFormat(16000, 1, 20);
  ASSERT_EQ(0, unit.Start());
  RunPeriods(2, 40);
  unit.Stop();
  const std::vector<int16_t> played = plat::AudioHardware::sharedInstance().outputSamples();
  ASSERT_EQ(1280u, played.size());
  for (size_t i = 0; i < 320; ++i) ASSERT_EQ(static_cast<int16_t>(i + 1), played[i]);
  for (size_t i = 320; i < 640; ++i) ASSERT_EQ(0, played[i]) << i;
  // The next period plays on from the delegate's next frames.
  for (size_t i = 640; i < 1280; ++i) ASSERT_EQ(static_cast<int16_t>(i - 320 + 1), played[i]) << i;
}

TEST_F(AudioUtilTest, StopDisposesTheUnitAndSetsMediaPlayback) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  unit.initAudio();
  EXPECT_EQ(plat::kAudioSessionCategoryPlayAndRecord, session.category());
  EXPECT_EQ(plat::kAudioSessionOptionAllowBluetooth, session.categoryOptions());
  EXPECT_TRUE(log.contains("add blue tooth status = 0"));
  unit.setWorkMode(AudioRecordAndPlayer::kModePlay);
  unit.setPlayDataFormat(16000, 1, 20);
  ASSERT_EQ(0, unit.Start());
  EXPECT_TRUE(session.isActive());
  ASSERT_NE(nullptr, plat::AudioHardware::sharedInstance().lastUnit());
  EXPECT_EQ(0, unit.Stop());
  EXPECT_TRUE(unit.isStop());
  EXPECT_FALSE(unit.aUnitData().mIsRunning);
  EXPECT_EQ(nullptr, plat::AudioHardware::sharedInstance().lastUnit());
  EXPECT_EQ(plat::kAudioSessionCategoryPlayback, session.category());
  EXPECT_FALSE(session.isActive());
}

TEST_F(AudioUtilTest, HeadsetIsReadFromTheRouteName) {
  struct Case {
    std::vector<std::string> outputs;
    bool headset;
  };
  const Case cases[] = {{{"Headphones"}, true}, {{"Headset"}, true}, {{"BluetoothA2DPOutput"}, false}};
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  for (const Case& c : cases) {
    session.setConnectedPorts({}, c.outputs);
    EXPECT_EQ(c.headset, AudioHelper::hasHeadset()) << c.outputs[0];
  }
  EXPECT_TRUE(log.contains("AudioRoute: HeadphonesAndMicrophoneBuiltIn"));
  session.setRouteAvailable(false);
  EXPECT_FALSE(AudioHelper::hasHeadset());
  EXPECT_TRUE(log.contains("AudioRoute: SILENT, do nothing!"));
}

TEST_F(AudioUtilTest, OutputTargetAndCategoriesFollowHeadsetAndRecording) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  auto helper = std::make_shared<AudioHelper>();
  session.setConnectedPorts({}, {"Headphones"});
  session.overrideOutputAudioPort(plat::AudioSessionPortOverride::Speaker);
  session.setConnectedPorts({}, {"Headphones"});
  // The override hides the headphones from the route: it stays.
  helper->resetOutputTarget();
  EXPECT_TRUE(session.routeOverriddenToSpeaker());
  session.overrideOutputAudioPort(plat::AudioSessionPortOverride::None);
  helper->resetOutputTarget();  // a headset: the override cleared
  EXPECT_FALSE(session.routeOverriddenToSpeaker());
  EXPECT_TRUE(log.contains("Will Set output target is_headset = YES ."));
  EXPECT_TRUE(log.contains("setHeadSet error 0 ."));
  session.setConnectedPorts({}, {});
  helper->resetOutputTarget();  // no headset: the loudspeaker
  EXPECT_TRUE(session.routeOverriddenToSpeaker());
  EXPECT_TRUE(log.contains("Will Set output target is_headset = NO ."));
  EXPECT_TRUE(log.contains("setSpeaker error 0 ."));
  session.failCall("overrideOutputAudioPort", "refused");
  helper->setSpeaker();
  EXPECT_TRUE(log.contains("setSpeaker error -1 ."));
  session.clearFailures();
  session.setConnectedPorts({}, {"Headphones"});
  session.overrideOutputAudioPort(plat::AudioSessionPortOverride::None);

  EXPECT_TRUE(helper->checkAndPrepareCategoryForRecording());
  EXPECT_TRUE(log.contains("Will Set category for recording! hasMicophone = YES"));
  EXPECT_EQ(plat::kAudioSessionCategoryPlayAndRecord, session.category());
  helper->resetCategory();  // recording: kept
  EXPECT_EQ(plat::kAudioSessionCategoryPlayAndRecord, session.category());
  helper->cleanUpForEndRecording();
  EXPECT_FALSE(helper->recording());
  EXPECT_EQ(plat::kAudioSessionCategoryPlayback, session.category());
  EXPECT_TRUE(log.contains("Will Set category to static value = udioSessionCategoryPlayback!"));
  EXPECT_TRUE(session.isActive());

  session.setInputAvailable(false);
  session.setCategory(plat::kAudioSessionCategoryAmbient);
  EXPECT_FALSE(helper->checkAndPrepareCategoryForRecording());
  EXPECT_EQ(plat::kAudioSessionCategoryAmbient, session.category());

  session.failCall("setActive", "busy");
  helper->resetSettings();
  EXPECT_TRUE(log.contains("Reset audio session settings failed!"));
}

TEST_F(AudioUtilTest, CurrentCategoryIsPrintedByName) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  AudioHelper helper;
  session.setCategory(plat::kAudioSessionCategoryPlayAndRecord);
  helper.printCurrentCategory();
  EXPECT_TRUE(log.contains("current category is : kAudioSessionCategory_PlayAndRecord"));
  session.setCategory(plat::kAudioSessionCategorySoloAmbient);
  helper.printCurrentCategory();
  EXPECT_TRUE(log.contains("current category is : kAudioSessionCategory_SoloAmbientSound"));
  AudioHelper::printCategory("MultiRoute");
  EXPECT_TRUE(log.contains("current category is : unknow"));
}

TEST_F(AudioUtilTest, RouteChangesBecomeTheHelpersNotices) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
  std::vector<std::string> notices;
  std::vector<plat::ObserverToken> tokens;
  for (const char* name : {AudioHelper::kPluggInHeadSet, AudioHelper::kUnPluggingHeadset, AudioHelper::kLostMicroPhone}) {
    tokens.push_back(center.addObserverForName(name, {}, [&notices](const plat::Notification& n) {
      notices.push_back(n.name);
    }));
  }
  auto helper = std::make_shared<AudioHelper>();
  helper->initSession();
  EXPECT_TRUE(session.isActive());

  session.setConnectedPorts({}, {"Headphones"});
  session.postRouteChange(1, {"Speaker"});
  session.postRouteChange(2, {"BluetoothA2DPOutput"});  // a headset is still there: nothing
  session.setConnectedPorts({}, {});
  session.postRouteChange(1, {"Headphones"});  // no headset: nothing
  session.postRouteChange(2, {"Headphones"});
  session.setCategory(plat::kAudioSessionCategoryAmbient);
  session.postRouteChange(7, {});
  EXPECT_EQ((std::vector<std::string>{"PluggInHeadSet", "UnPluggingHeadset", "LostMicroPhone"}), notices);
  EXPECT_TRUE(log.contains(" ===================================== RouteChangeReason : 7"));
  EXPECT_EQ(plat::kAudioSessionCategoryPlayback, session.category());  // the settings were reset
  EXPECT_TRUE(session.routeOverriddenToSpeaker());

  helper->unInitSession();
  session.postRouteChange(7, {});
  helper.reset();
  session.postRouteChange(7, {});
  EXPECT_EQ(3u, notices.size());
  for (plat::ObserverToken t : tokens) center.removeObserver(t);
}

}  // namespace audio_util_test
