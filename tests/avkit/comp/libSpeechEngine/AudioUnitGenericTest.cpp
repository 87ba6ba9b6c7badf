// The shared audio unit's owner: kinds and formats per mode, the two
// directions sharing one unit, input gain per device, voice processing,
// and the failure bits of starts and renders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/comp/libSpeechEngine/CAudioUnitCapture.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"

namespace au_generic_test {

using audio_device_test::AudioDeviceTest;
using audio_device_test::LoggedCount;

using AudioUnitGenericTest = AudioDeviceTest;

bool ReadFormat(plat::AudioUnit* unit, uint32_t scope, uint32_t element, plat::AudioStreamFormat* out) {
  uint32_t size = sizeof(*out);
  return unit->getProperty(plat::kAudioUnitPropertyStreamFormat, scope, element, out, &size) == 0;
}

bool HasProperty(plat::AudioUnit* unit, uint32_t id, uint32_t scope, uint32_t element) {
  uint8_t bytes[64];
  uint32_t size = sizeof(bytes);
  return unit->getProperty(id, scope, element, bytes, &size) == 0;
}

TEST_F(AudioUnitGenericTest, FormatsFollowTheModeAndTheDevice) {
  struct Case {
    int32_t mode;
    int32_t kind;
    int32_t generation;
    double playRate;
    uint32_t playChannels;
    double captureRate;  // 0: no input at all
  };
  const Case cases[] = {
      {0, kMachineKindPhone, 6, 16000, 1, 16000},  {0, kMachineKindPod, 3, 8000, 1, 8000},
      {1, kMachineKindPhone, 6, 48000, 2, 48000},  {3, kMachineKindPhone, 6, 48000, 2, 48000},
      {2, kMachineKindPhone, 6, 48000, 2, 0},
  };
  for (const Case& c : cases) {
    Reset();
    UseMode(c.mode);
    UseMachine(c.kind, c.generation);
    ASSERT_EQ(Unit().InitAudioUnit(), 0) << c.mode;
    plat::AudioUnit* unit = Unit().Unit();
    ASSERT_NE(unit, nullptr);
    plat::AudioStreamFormat play;
    ASSERT_TRUE(ReadFormat(unit, plat::kAudioUnitScopeInput, 0, &play));
    EXPECT_EQ(play.sampleRate, c.playRate) << c.mode;
    EXPECT_EQ(play.channelsPerFrame, c.playChannels);
    EXPECT_EQ(play.bitsPerChannel, 16u);
    EXPECT_EQ(play.bytesPerFrame, 2 * c.playChannels);
    EXPECT_EQ(play.formatFlags, 12u);
    plat::AudioStreamFormat capture;
    const bool hasCapture = ReadFormat(unit, plat::kAudioUnitScopeOutput, 1, &capture);
    EXPECT_EQ(hasCapture, c.captureRate != 0) << c.mode;
    EXPECT_EQ(HasProperty(unit, plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeInput, 1), c.captureRate != 0);
    EXPECT_EQ(HasProperty(unit, plat::kAudioUnitPropertySetInputCallback, plat::kAudioUnitScopeGlobal, 1),
              c.captureRate != 0);
    EXPECT_TRUE(HasProperty(unit, plat::kAudioUnitPropertySetRenderCallback, plat::kAudioUnitScopeGlobal, 0));
    if (hasCapture) {
      EXPECT_EQ(capture.sampleRate, c.captureRate);
      EXPECT_EQ(capture.channelsPerFrame, 1u);
    }
    // The capture node agrees with the unit's capture format.
    if (c.captureRate != 0) {
      EXPECT_EQ(CAudioUnitCapture::CaptureRate(), c.captureRate);
    }
  }
  // Mode 2 reads nothing on the capture node.
  uint8_t out[640];
  CAudioUnitCapture capture;
  EXPECT_EQ(capture.ReadCapturedData(out, 640), 0);
}

TEST_F(AudioUnitGenericTest, TheKindIsVoiceProcessingUnlessLoopbackOrAnOldDevice) {
  struct Case {
    int32_t mode;
    bool loopback;
    int32_t kind;
    int32_t generation;
    uint32_t subtype;
  };
  const Case cases[] = {
      {0, false, kMachineKindPhone, 6, plat::kAudioUnitSubTypeVoiceProcessingIO},
      {1, false, kMachineKindPhone, 6, plat::kAudioUnitSubTypeVoiceProcessingIO},
      {1, true, kMachineKindPhone, 6, plat::kAudioUnitSubTypeRemoteIO},
      {2, false, kMachineKindPhone, 6, plat::kAudioUnitSubTypeRemoteIO},
      {3, false, kMachineKindPad, 2, plat::kAudioUnitSubTypeRemoteIO},
      {0, false, kMachineKindPhone, 2, plat::kAudioUnitSubTypeRemoteIO},
      {0, false, kMachineKindPod, 2, plat::kAudioUnitSubTypeRemoteIO},
      {0, false, kMachineKindPad, 1, plat::kAudioUnitSubTypeVoiceProcessingIO},
  };
  for (const Case& c : cases) {
    Reset();
    UseMode(c.mode);
    UseMachine(c.kind, c.generation);
    if (c.loopback) EnableLoopback();
    ASSERT_EQ(Unit().InitAudioUnit(), 0);
    EXPECT_EQ(Unit().UnitSubtype(), c.subtype) << c.mode << " " << c.loopback << " " << c.generation;
  }
  EXPECT_EQ(LoggedCount(log_, "[AUGeneric] AudioUnitInitialize Succeeded."), 8);
  EXPECT_GE(LoggedCount(log_, "[Method - AudioUnitGenericImpl::InitAudioUnit] [Target - InitAudioUnit] -- "), 8);
}

TEST_F(AudioUnitGenericTest, TheTwoDirectionsShareOneUnit) {
  ASSERT_EQ(Unit().InitAudioUnit(), 0);
  EXPECT_EQ(Unit().InitAudioUnit(), 0);  // once
  EXPECT_EQ(Hardware().unitsMade(), 1);
  plat::AudioUnit* unit = Unit().Unit();
  ASSERT_EQ(Unit().StartRecording(), 0);
  EXPECT_TRUE(unit->isRunning());
  const size_t changes = Session().changes().size();
  EXPECT_EQ(Unit().StartRecording(), 0);
  EXPECT_EQ(Session().changes().size(), changes);  // nothing done again
  // Playout while recording only sets its flag.
  ASSERT_EQ(Unit().StartPlayout(), 0);
  EXPECT_TRUE(Unit().IsPlaying());
  EXPECT_EQ(Session().changes().size(), changes);
  // Neither uninitialises while a direction runs.
  EXPECT_EQ(Unit().UninitAudioUnit(), 0);
  EXPECT_TRUE(Unit().IsInitialized());
  EXPECT_EQ(Unit().Unit(), unit);
  // The first stop leaves the unit running for the other direction.
  EXPECT_EQ(Unit().StopPlayout(), 0);
  EXPECT_TRUE(unit->isRunning());
  EXPECT_EQ(Unit().UninitAudioUnit(), 0);
  EXPECT_TRUE(Unit().IsInitialized());
  EXPECT_EQ(Unit().StopRecording(), 0);
  EXPECT_FALSE(unit->isRunning());
  EXPECT_EQ(Unit().UninitAudioUnit(), 0);
  EXPECT_FALSE(Unit().IsInitialized());
  EXPECT_EQ(Unit().Unit(), nullptr);
  EXPECT_EQ(LoggedCount(log_, "[AUGeneric] UninitAudioUnit."), 1);
}

TEST_F(AudioUnitGenericTest, OlderPhonesGetTheirInputGainAtEachStart) {
  struct Case {
    int32_t generation;
    float gain;  // 1.0: left alone
  };
  for (const Case c : {Case{1, 0.45f}, Case{2, 0.1f}, Case{3, 1.0f}}) {
    Reset();
    UseMachine(kMachineKindPhone, c.generation);
    ASSERT_EQ(Unit().InitAudioUnit(), 0);
    for (int start = 0; start < 2; ++start) {
      ASSERT_TRUE(Session().setInputGain(1.0f));
      ASSERT_EQ(Unit().StartPlayout(), 0);
      EXPECT_FLOAT_EQ(Session().inputGain(), c.gain) << c.generation;
      ASSERT_EQ(Unit().StopPlayout(), 0);
    }
  }
}

TEST_F(AudioUnitGenericTest, AStartRepairsAForeignCategoryAndSetsTheMode) {
  ASSERT_EQ(Unit().InitAudioUnit(), 0);
  ASSERT_TRUE(Session().setCategory(plat::kAudioSessionCategoryPlayback));
  ASSERT_EQ(Unit().StartRecording(), 0);
  EXPECT_EQ(LoggedCount(log_, "Current category is AVAudioSessionCategoryPlayback, and we need to set the category "
                              "to PlayAndRecord again."),
            1);
  EXPECT_EQ(Session().category(), plat::kAudioSessionCategoryPlayAndRecord);
  EXPECT_EQ(Session().mode(), plat::kAudioSessionModeVoiceChat);
  EXPECT_TRUE(Session().isActive());
}

TEST_F(AudioUnitGenericTest, VoiceProcessingCanBeBypassedOutsideTheMediaModes) {
  ASSERT_EQ(Unit().InitAudioUnit(), 0);
  EXPECT_FALSE(Unit().IsVoiceProcessingBypassed());
  EXPECT_EQ(LoggedCount(log_, "[AUGeneric] Get Voice Processing State Failed"), 1);
  ASSERT_EQ(Unit().SetBypassVoiceProcessing(1), 0);
  EXPECT_TRUE(Unit().IsVoiceProcessingBypassed());
  EXPECT_EQ(LoggedCount(log_, "[AUGeneric] Disable Voice Processing."), 1);
  Hardware().failCall("setProperty:2100", -3);
  EXPECT_EQ(Unit().SetBypassVoiceProcessing(1), -1);
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrBypassVoiceProcessing);
  EXPECT_EQ(LoggedCount(log_, "[AUGeneric] Disable Voice Processing Failed, -3."), 1);
  UseMode(3);
  EXPECT_EQ(Unit().SetBypassVoiceProcessing(1), 0);  // nothing to do in mode 3
}

TEST_F(AudioUnitGenericTest, FailedSetUpStepsSetTheirBits) {
  struct Case {
    const char* call;
    uint32_t bit;
    int32_t result;
  };
  const Case cases[] = {
      {"findComponent", kKavoDevErrNoComponent | kKavoDevErrInstanceNew, -1},
      {"newInstance", kKavoDevErrInstanceNew, -1},
      {"setProperty:2003", kKavoDevErrEnableInput | kKavoDevErrEnableOutput, 0},
      {"setProperty:2005", kKavoDevErrInputCallback, 0},
      {"setProperty:23", kKavoDevErrRenderCallback, 0},
      {"setProperty:8", kKavoDevErrCaptureFormat | kKavoDevErrPlayoutFormat, 0},
      {"setProperty:51", 0, 0},
      {"initialize", kKavoDevErrInitialize, -1},
  };
  for (const Case& c : cases) {
    Reset();
    Hardware().failCall(c.call, -7);
    EXPECT_EQ(Unit().InitAudioUnit(), c.result) << c.call;
    EXPECT_EQ(KavoDeviceErrorFlags(), c.bit) << c.call;
    EXPECT_EQ(Unit().IsInitialized(), c.result == 0);
    if (c.result != 0) {
      EXPECT_EQ(Unit().Unit(), nullptr) << c.call;
    }
  }
  // The session's failure ends the set-up too.
  Reset();
  Session().failCall("setActive", "busy");
  EXPECT_EQ(Unit().InitAudioUnit(), -1);
  EXPECT_EQ(Unit().Unit(), nullptr);
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrSessionActivate);
}

TEST_F(AudioUnitGenericTest, AFailedStartSetsItsBitAndLeavesTheDirectionClear) {
  ASSERT_EQ(Unit().InitAudioUnit(), 0);
  Hardware().failCall("start", -9);
  EXPECT_EQ(Unit().StartPlayout(), -1);
  EXPECT_FALSE(Unit().IsPlaying());
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrUnitStart);
  EXPECT_EQ(LoggedCount(log_, "[AUGeneric] StartPlayout -- AudioOutputUnitStart Failed, -9."), 1);
  // The capture node's start fails the same way and sets its own bit.
  CAudioUnitCapture capture;
  EXPECT_EQ(capture.StartCapture(), -1);
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrUnitStart | kKavoDevErrStartCapture);
  EXPECT_EQ(LoggedCount(log_, "[ERROR][AUCap][StartCapture] AudioOutputUnitStart Failed: -1."), 1);
  Hardware().clearFailures();
  Hardware().failCall("stop", -4);
  ASSERT_EQ(capture.StartCapture(), 0);
  EXPECT_EQ(capture.StopCapture(), -4);
  EXPECT_NE(KavoDeviceErrorFlags() & kKavoDevErrStopCapture, 0u);
  Hardware().clearFailures();
  Unit().ResetForTesting();
}

TEST_F(AudioUnitGenericTest, AFailedRenderDropsTheBufferAndSetsItsBit) {
  CAudioUnitCapture capture;
  ASSERT_EQ(capture.Prepare(), 0);
  ASSERT_EQ(capture.OpenDevice(), 0);
  ASSERT_EQ(Unit().StartRecording(), 0);
  Hardware().failCall("render", -11);
  manual_->advance(plat::millis(20));
  ASSERT_TRUE(Hardware().waitForCycles(1, plat::seconds(5)));
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrUnitRender);
  EXPECT_EQ(LoggedCount(log_, "Recording Callback -- AudioUnitRender Failed, -11"), 1);
  uint8_t frame[640];
  EXPECT_EQ(capture.ReadCapturedData(frame, 640), 0);
  Hardware().clearFailures();
  manual_->advance(plat::millis(20));
  ASSERT_TRUE(Hardware().waitForCycles(2, plat::seconds(5)));
  EXPECT_EQ(capture.ReadCapturedData(frame, 640), 640);
  ASSERT_EQ(Unit().StopRecording(), 0);
  capture.CloseDevice();
}

}  // namespace au_generic_test
