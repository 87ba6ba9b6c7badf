// The engine's session operations: routes, the output route text, the
// configuration per mode, input gain, the failure bits, the notification
// observer and the telephony watcher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/LocalCallCenter.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"

namespace kavo_session_test {

using audio_device_test::AudioDeviceTest;
using audio_device_test::LoggedCount;

using KavoAudioSessionTest = AudioDeviceTest;

// Drives the engine's session operations against a simulated audio session and call centre, then
// checks four things: the return value, the state left in the session, the lines in log_ and the
// failure bits. Tests first put the session into a known state, then call one operation and
// compare. Where a loop counts log lines per case, it calls Reset() and clears log_ at each turn,
// because the counts are exact.
TEST_F(KavoAudioSessionTest, RouteThreeIsRefused) {
  EXPECT_EQ(KavoAudioSessionOps().setAudioRoute(3), -1);
  EXPECT_EQ(LoggedCount(log_, "SetAudioSessionAudioRoute -- Illegal args."), 1);
  // A refused argument returns -1 just as a failed session call does, but it leaves the failure
  // bits at zero.
  EXPECT_EQ(KavoDeviceErrorFlags(), 0u);
}

TEST_F(KavoAudioSessionTest, RouteOneGivesWayToAConnectedHeadset) {
  struct Case {
    std::vector<std::string> outputs;
    bool speaker;
  };
  const Case cases[] = {{{plat::kAudioSessionPortHeadphones}, false},
                        {{plat::kAudioSessionPortBluetoothHFP}, false},
                        {{plat::kAudioSessionPortBluetoothA2DP}, false},
                        {{}, true}};
  for (const Case& c : cases) {
    // The override is switched on, the ports change, and it is switched off again, so each case
    // starts without it. A true result in the last case can then only come from the route 1 call.
    ASSERT_TRUE(Session().overrideOutputAudioPort(plat::AudioSessionPortOverride::Speaker));
    Session().setConnectedPorts({}, c.outputs);
    ASSERT_TRUE(Session().overrideOutputAudioPort(plat::AudioSessionPortOverride::None));
    Session().setCategory(plat::kAudioSessionCategoryPlayAndRecord);
    ASSERT_EQ(SetAudioSessionAudioRoute(1), 0);
    EXPECT_EQ(Session().routeOverriddenToSpeaker(), c.speaker) << (c.outputs.empty() ? "none" : c.outputs[0]);
  }
  // Routes 0 and 2 give the output back.
  for (int route : {0, 2}) {
    // Starting from the speaker makes the check below meaningful: the override has to be taken
    // away by the call itself.
    ASSERT_TRUE(Session().overrideOutputAudioPort(plat::AudioSessionPortOverride::Speaker));
    ASSERT_EQ(SetAudioSessionAudioRoute(route), 0);
    EXPECT_FALSE(Session().routeOverriddenToSpeaker());
  }
}

TEST_F(KavoAudioSessionTest, TheOutputRouteNeedsRoomAndSaysNaWithoutAnOutput) {
  // One byte short of the 64 that is accepted below. "Receiver" would need only 9 bytes, so the
  // refusal depends on the capacity given and not on the length of the text.
  char small[63];
  EXPECT_EQ(GetAudioSessionAudioOutputRoute(small, 63), -1);
  EXPECT_EQ(LoggedCount(log_, "GetAudioSessionAudioOutputRoute -- Illegal args."), 1);
  EXPECT_EQ(GetAudioSessionAudioOutputRoute(nullptr, 64), -1);
  char out[64];
  Session().setCategory(plat::kAudioSessionCategoryPlayAndRecord);
  ASSERT_EQ(GetAudioSessionAudioOutputRoute(out, 64), 0);
  EXPECT_STREQ(out, "Receiver");
  // A missing route is not an error: the call still returns 0 and the text carries the answer.
  Session().setRouteAvailable(false);
  ASSERT_EQ(GetAudioSessionAudioOutputRoute(out, 64), 0);
  EXPECT_STREQ(out, "NA");
  // A long port type is cut to the buffer.
  Session().setRouteAvailable(true);
  Session().setConnectedPorts({}, {std::string(100, 'x')});
  // 100 characters go into 64 bytes, which leaves 63 and the terminator.
  ASSERT_EQ(GetAudioSessionAudioOutputRoute(out, 64), 0);
  EXPECT_EQ(std::strlen(out), 63u);
}

TEST_F(KavoAudioSessionTest, ConfigurationFollowsTheEngineMode) {
  struct Case {
    int32_t mode;
    bool loopback;
    double rate;
    double ioDuration;  // 0: none asked for
    unsigned options;
  };
  // Only mode 0 asks for 16000 Hz and goes without the default-to-speaker option. The two mode 1
  // rows differ in loopback alone, which adds a 5 ms buffer, or 240 frames at 48000 Hz; mode 3
  // asks for 10 ms, or 480 frames.
  const Case cases[] = {
      {0, false, 16000, 0, plat::kAudioSessionOptionAllowBluetooth},
      {1, false, 48000, 0, plat::kAudioSessionOptionAllowBluetooth | plat::kAudioSessionOptionDefaultToSpeaker},
      {1, true, 48000, 0.005, plat::kAudioSessionOptionAllowBluetooth | plat::kAudioSessionOptionDefaultToSpeaker},
      {2, false, 48000, 0, plat::kAudioSessionOptionAllowBluetooth | plat::kAudioSessionOptionDefaultToSpeaker},
      {3, false, 48000, 0.01, plat::kAudioSessionOptionAllowBluetooth | plat::kAudioSessionOptionDefaultToSpeaker},
  };
  for (const Case& c : cases) {
    // Has to come before the mode is set. The loopback row asks for 0.005 and the row after it
    // expects 0, so nothing may carry over from one row to the next.
    Reset();
    UseMode(c.mode);
    if (c.loopback) EnableLoopback();
    ASSERT_EQ(KavoConfigAudioSession(), 0);
    EXPECT_EQ(Session().category(), plat::kAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(Session().categoryOptions(), c.options) << c.mode;
    EXPECT_EQ(Session().preferredSampleRate(), c.rate) << c.mode;
    EXPECT_DOUBLE_EQ(Session().preferredIOBufferDuration(), c.ioDuration) << c.mode << c.loopback;
  }
  // A narrow-band device asks for 8000 Hz in voice chat.
  Reset();
  UseMachine(kMachineKindPod, 4);
  ASSERT_EQ(KavoConfigAudioSession(), 0);
  EXPECT_EQ(Session().preferredSampleRate(), 8000);
  EXPECT_EQ(LoggedCount(log_, "Preferred hardware sampling rate: 8000.000000, input channels: 1, output channels: 2"),
            1);
  // Activation mixes with others once active.
  ASSERT_EQ(KavoActivateAudioSession(true), 0);
  EXPECT_TRUE(Session().isActive());
  // The mix option appears only with activation: the rows above compare the options for equality
  // after configuration, and none of them includes it.
  EXPECT_NE(Session().categoryOptions() & plat::kAudioSessionOptionMixWithOthers, 0u);
  EXPECT_EQ(LoggedCount(log_, "Current hardware sampling rate: 8000.000000"), 1);
}

TEST_F(KavoAudioSessionTest, AnUnsettableGainIsLeftAlone) {
  Session().setInputGainSettable(false);
  // Returns 0 although nothing was changed, so a caller can't tell from the result whether the
  // gain was applied; the log line is what shows it.
  EXPECT_EQ(SetAudioSessionInputGain(0.3f), 0);
  EXPECT_FLOAT_EQ(Session().inputGain(), 1.0f);
  EXPECT_EQ(LoggedCount(log_, "SetAudioSessionInputGain -- Input gain is not available."), 1);
  Session().setInputGainSettable(true);
  EXPECT_EQ(SetAudioSessionInputGain(0.3f), 0);
  EXPECT_FLOAT_EQ(Session().inputGain(), 0.3f);
  EXPECT_EQ(KavoDeviceErrorFlags(), 0u);
}

TEST_F(KavoAudioSessionTest, EachFailureSetsItsBit) {
  // Here op names the session call that is made to fail, and call is the engine operation expected
  // to run into it.
  struct Case {
    const char* op;
    std::function<int32_t()> call;
    uint32_t bit;
    const char* line;
  };
  // KavoConfigAudioSession() is listed twice because it makes two calls that can fail, each with
  // its own bit: 0x2 for the category and 0x8 for the sample rate.
  const std::vector<Case> cases = {
      {"setCategory", [] { return KavoConfigAudioSession(); }, 0x2, "KavoConfigAudioSession, setCategory broke"},
      {"setMode", [] { return SetAudioSessionMode(); }, 0x4, "KavoSetAudioSessionMode -- VoiceChat, setMode broke"},
      {"setPreferredSampleRate", [] { return KavoConfigAudioSession(); }, 0x8,
       "KavoConfigAudioSession, setPreferredSampleRate broke"},
      {"setActive", [] { return KavoActivateAudioSession(true); }, 0x10, "KavoActivateAudioSession, setActive broke"},
      {"setInputGain", [] { return SetAudioSessionInputGain(0.5f); }, 0x20,
       "KavoSetAudioSessionInputGain, setInputGain broke"},
      {"overrideOutputAudioPort", [] { return SetAudioSessionAudioRoute(0); }, 0x40,
       "KavoSetAudioSessionAudioRoute -- 0, overrideOutputAudioPort broke"},
  };
  for (const Case& c : cases) {
    // The flags are compared for equality, so they must start at zero. If 0x2 were left from the
    // first case, the second would read 0x6 instead of 0x4.
    Reset();
    log_.clear();
    // The error text given here is the end of the expected line, which shows that the log carries
    // the session's own description.
    Session().failCall(c.op, std::string(c.op) + " broke");
    EXPECT_EQ(c.call(), -1) << c.op;
    EXPECT_EQ(KavoDeviceErrorFlags(), c.bit) << c.op;
    EXPECT_EQ(LoggedCount(log_, c.line), 1) << c.op;
  }
  // A failure without an error object logs nothing.
  Reset();
  log_.clear();
  Session().failCall("setActive", "");
  EXPECT_EQ(KavoActivateAudioSession(true), -1);
  EXPECT_EQ(LoggedCount(log_, "KavoActivateAudioSession"), 0);
  // Deactivation answers without a bit.
  Reset();
  Session().failCall("setActive", "x");
  // The same failure sets 0x10 when activating, as in the table above; when deactivating, only the
  // return value reports it.
  EXPECT_EQ(KavoActivateAudioSession(false), -1);
  EXPECT_EQ(KavoDeviceErrorFlags(), 0u);
  // No input only warns.
  Reset();
  Session().setInputAvailable(false);
  // The call succeeds and still sets 0x80, so a nonzero flag word doesn't by itself mean that an
  // operation returned -1.
  EXPECT_EQ(KavoConfigAudioSession(), 0);
  EXPECT_EQ(KavoDeviceErrorFlags(), 0x80u);
  EXPECT_EQ(LoggedCount(log_, "Input is not available!"), 1);
}

TEST_F(KavoAudioSessionTest, ARouteChangeToTheEarpieceMovesMediaModesToTheSpeaker) {
  // Registered once for both turns of the loop, so the observer has to survive Reset().
  RegisterAudioSessionNotifications(true);
  for (int32_t mode : {1, 0}) {
    Reset();
    log_.clear();
    UseMode(mode);
    Session().setCategory(plat::kAudioSessionCategoryPlayAndRecord);
    Session().postRouteChange(2, {plat::kAudioSessionPortHeadphones}, {plat::kAudioSessionPortBuiltInMic});
    // With the headphones gone the output falls to the receiver. Mode 1 is then moved to the
    // speaker, while mode 0 stays on the earpiece.
    EXPECT_EQ(Session().routeOverriddenToSpeaker(), mode != 0) << mode;
    EXPECT_EQ(LoggedCount(log_, "-- Route Change Reason: AVAudioSessionRouteChangeReasonOldDeviceUnavailable"), 1);
    EXPECT_EQ(LoggedCount(log_, "-- Previous Output Route: Headphones; Input Route: MicrophoneBuiltIn."), 1);
    EXPECT_EQ(LoggedCount(log_, "-- Current Output Route: Receiver; Input Route: MicrophoneBuiltIn."), 1);
  }
  // Category and configuration changes name the category.
  Session().postRouteChange(3, {});
  // The log still holds the mode 0 turn, so a count of 1 also shows that reason 2 did not print
  // the category.
  EXPECT_EQ(LoggedCount(log_, "-- Current category: AVAudioSessionCategoryPlayAndRecord"), 1);
  EXPECT_EQ(LoggedCount(log_, "-- Previous Output Route: NA; Input Route: NA."), 1);
  Session().postMediaServicesLost();
  Session().postMediaServicesReset();
  EXPECT_EQ(LoggedCount(log_, "-- Media Server was killed!"), 1);
  EXPECT_EQ(LoggedCount(log_, "-- Media Server was reset!"), 1);
  RegisterAudioSessionNotifications(false);
  // Cleared so that the loss and reset lines already logged can't be counted as coming from an
  // observer that was removed.
  log_.clear();
  Session().postMediaServicesLost();
  EXPECT_EQ(LoggedCount(log_, "Media Server"), 0);
}

TEST_F(KavoAudioSessionTest, NamesOfCategoriesAndReasons) {
  const std::pair<const char*, const char*> categories[] = {
      {plat::kAudioSessionCategoryAmbient, "AVAudioSessionCategoryAmbient"},
      {plat::kAudioSessionCategorySoloAmbient, "AVAudioSessionCategorySoloAmbient"},
      {plat::kAudioSessionCategoryPlayback, "AVAudioSessionCategoryPlayback"},
      {plat::kAudioSessionCategoryRecord, "AVAudioSessionCategoryRecord"},
      {plat::kAudioSessionCategoryPlayAndRecord, "AVAudioSessionCategoryPlayAndRecord"}};
  for (const auto& [category, name] : categories) {
    ASSERT_TRUE(Session().setCategory(category));
    EXPECT_STREQ(GetAudioSessionCategoryName(), name);
  }
  EXPECT_STREQ(KavoRouteChangeReasonName(1), "AVAudioSessionRouteChangeReasonNewDeviceAvailable");
  EXPECT_STREQ(KavoRouteChangeReasonName(8), "AVAudioSessionRouteChangeReasonRouteConfigurationChange");
  // A reason number without a name gives a fixed text and not a null pointer.
  EXPECT_STREQ(KavoRouteChangeReasonName(5), "Unknown");
  float duration = 0;
  EXPECT_EQ(GetHardwareIOBufferDuration(nullptr), -1);
  ASSERT_EQ(GetHardwareIOBufferDuration(&duration), 0);
  EXPECT_FLOAT_EQ(duration, 0.02f);
  // The mode rule: media playback uses the default mode; newer devices log.
  UseMode(2);
  ASSERT_EQ(SetAudioSessionMode(), 0);
  // The log line below mentions voice chat although the default mode was set, so it can't be read
  // as the mode in force.
  EXPECT_EQ(Session().mode(), plat::kAudioSessionModeDefault);
  EXPECT_EQ(LoggedCount(log_, "SetAudioSessionMode -- uses voice chat on iPhone 5 or later / iPad."), 1);
  UseMachine(kMachineKindPhone, 2);
  UseMode(1);
  ASSERT_EQ(SetAudioSessionMode(), 0);
  EXPECT_EQ(Session().mode(), plat::kAudioSessionModeVoiceChat);
  EXPECT_EQ(LoggedCount(log_, "SetAudioSessionMode -- uses voice chat"), 1);
}

TEST_F(KavoAudioSessionTest, TheTelephonyWatcherLogsCallStates) {
  // The cast gives access to the simulation calls; the engine and the test must share this one
  // centre for the events to reach the watcher.
  auto* centre = dynamic_cast<plat::LocalCallCenter*>(KavoTelephonyCallCenter());
  ASSERT_NE(centre, nullptr);
  // Set before the watcher starts, because a call already in progress is reported at the start,
  // with a line of its own and not as one just connected.
  centre->setCurrentCalls({plat::kCallStateConnected});
  KavoStartTelephonyWatcher();
  EXPECT_EQ(LoggedCount(log_, "One or more phone calls are underway."), 1);
  centre->simulateCallEvent(plat::kCallStateDialing);
  centre->simulateCallEvent(plat::kCallStateIncoming);
  centre->simulateCallEvent(plat::kCallStateConnected);
  centre->simulateCallEvent(plat::kCallStateDisconnected);
  centre->simulateCallEvent("CallStateOnHold");
  // The lines are counted only after the events have been waited for, since a count taken too
  // early could miss some.
  centre->waitForEvents();
  EXPECT_EQ(LoggedCount(log_, "A phone call is dialing."), 1);
  EXPECT_EQ(LoggedCount(log_, "A phone call is incoming."), 1);
  EXPECT_EQ(LoggedCount(log_, "A phone call has just been connected."), 1);
  EXPECT_EQ(LoggedCount(log_, "A phone call has been disconnected."), 1);
  EXPECT_EQ(LoggedCount(log_, "Unknown telephony state occured."), 1);
  KavoStopTelephonyWatcher();
  centre->simulateCallEvent(plat::kCallStateDialing);
  // Waiting matters here too: without it, an unchanged count could merely mean that the event had
  // not been handled yet. The 1 below is the dialing event from before the stop.
  centre->waitForEvents();
  EXPECT_EQ(LoggedCount(log_, "A phone call is dialing."), 1);
  // Takes back the connected call set at the beginning, so that it doesn't stay on the centre
  // after this test.
  centre->setCurrentCalls({});
}

}  // namespace kavo_session_test
