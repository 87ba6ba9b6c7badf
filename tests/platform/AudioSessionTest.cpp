/*
 * Exercises the platform layer's audio session, audio player and camera access, with the test
 * itself playing the user, the hardware and the refusing system. The session, the camera access
 * and the main loop are shared objects, so the fixture resets them around each test. Permission
 * answers are queued and reach their callbacks when the test runs the main loop, whereas
 * notifications have arrived by the time the posting call returns. Observers write into local
 * variables of the test and are therefore removed before it ends.
 */
#include <gtest/gtest.h>

#include "platform/AppPaths.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"

namespace {

class AudioSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    // The callbacks are delivered by runUntilIdle(), which the tests call on this thread, so the
    // loop has to be bound to it.
    plat::MainLoop::main().bindToCurrentThread();
    plat::AudioSession::sharedInstance().resetForTesting();
    plat::CameraAccess::shared().resetForTesting();
  }
  void TearDown() override {
    // Reset again on the way out, so that a category, a planted refusal or a permission does not
    // leak into other tests of the same program.
    plat::AudioSession::sharedInstance().resetForTesting();
    plat::CameraAccess::shared().resetForTesting();
    plat::MainLoop::main().resetForTesting();
  }
  plat::ScopedTestHome home_;
};

TEST_F(AudioSessionTest, CategoriesAreKeptAndUnknownOnesRefused) {
  using namespace plat;
  AudioSession& session = AudioSession::sharedInstance();
  EXPECT_EQ(session.category(), kAudioSessionCategorySoloAmbient);
  EXPECT_TRUE(session.setCategory(kAudioSessionCategoryPlayback, kAudioSessionOptionMixWithOthers));
  // An unknown name is refused without side effects: the category and the options of the previous
  // call both stay.
  EXPECT_FALSE(session.setCategory("Loud"));
  EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
  EXPECT_EQ(session.categoryOptions(), kAudioSessionOptionMixWithOthers);
  session.setActive(true);
  // Two entries for three calls, because the refused category is not recorded. The list keeps call
  // order, the category first and the activation second.
  ASSERT_EQ(session.changes().size(), 2u);
  EXPECT_EQ(session.changes()[0]["options"].asUInt(), 1u);
  EXPECT_TRUE(session.changes()[1]["active"].asBool());
}

TEST_F(AudioSessionTest, RecordPermissionIsAskedOnceThenAnsweredFromMemory) {
  using namespace plat;
  AudioSession& session = AudioSession::sharedInstance();
  std::vector<bool> answers;
  session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
  EXPECT_TRUE(session.askedForRecordPermission());
  // Running the loop without an answer delivers nothing; the request stays open until
  // answerRecordPermission() is called.
  MainLoop::main().runUntilIdle();
  EXPECT_TRUE(answers.empty());  // the user has not answered
  // The answer only queues the callback. Code that asks for permission can count on its callback
  // not running inside the answering call.
  session.answerRecordPermission(false);
  EXPECT_TRUE(answers.empty()) << "never inline";
  MainLoop::main().runUntilIdle();
  // The decision is known by now, so this request raises no new question, yet its callback still
  // waits for the loop. Both callbacks end up with false.
  session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
  EXPECT_FALSE(session.askedForRecordPermission());
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(session.recordPermission(), RecordPermission::Denied);
}

TEST_F(AudioSessionTest, RouteChangesCarryThePreviousOutputs) {
  using namespace plat;
  AudioSession& session = AudioSession::sharedInstance();
  Json::Value seen;
  // Passing the session's notification object limits the observer to notifications posted for this
  // session.
  auto token = NotificationCenter::defaultCenter().addObserver(
      this, kAudioSessionRouteChangeNotification, [&](const Notification& n) { seen = n.userInfo; },
      session.notificationObject());
  session.postRouteChange(kAudioSessionRouteChangeOldDeviceUnavailable, {kAudioSessionPortHeadphones});
  EXPECT_EQ(seen["reason"].asInt(), 2);
  EXPECT_EQ(seen["previousRoute"][0]["portType"].asString(), "Headphones");
  // The observer holds a reference to `seen`, which is gone once the test returns.
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AudioSessionTest, VoiceSettingsAreKeptAndFailuresCarryADescription) {
  using namespace plat;
  AudioSession& session = AudioSession::sharedInstance();
  EXPECT_EQ(session.mode(), kAudioSessionModeDefault);
  EXPECT_EQ(session.sampleRate(), 48000);
  EXPECT_EQ(session.ioBufferDuration(), 0.02);
  ASSERT_TRUE(session.setMode(kAudioSessionModeVoiceChat));
  // The refused mode does not replace the voice-chat mode; the check near the end of the refusals
  // still finds it.
  EXPECT_FALSE(session.setMode("Karaoke"));
  ASSERT_TRUE(session.setPreferredSampleRate(16000));
  ASSERT_TRUE(session.setPreferredIOBufferDuration(0.005));
  EXPECT_EQ(session.sampleRate(), 16000);
  EXPECT_EQ(session.ioBufferDuration(), 0.005);
  EXPECT_EQ(session.inputNumberOfChannels(), 1);
  EXPECT_EQ(session.outputNumberOfChannels(), 2);
  ASSERT_TRUE(session.setInputGain(0.45f));
  EXPECT_FLOAT_EQ(session.inputGain(), 0.45f);

  const std::vector<std::string> ops = {"setCategory", "setActive", "setMode", "setPreferredSampleRate",
                                        "setPreferredIOBufferDuration", "setInputGain", "overrideOutputAudioPort"};
  // Each call is set to fail with a text of its own, so "setMode" fails with "setMode refused" and
  // a mixed-up description would be noticed.
  for (const auto& op : ops) session.failCall(op, op + " refused");
  // Taken after the accepted calls; the same count afterwards shows that the seven refused calls
  // left no entry.
  const size_t recorded = session.changes().size();
  std::string error;
  EXPECT_FALSE(session.setCategory(kAudioSessionCategoryPlayAndRecord, 0, &error));
  EXPECT_EQ(error, "setCategory refused");
  EXPECT_FALSE(session.setActive(true, 0, &error));
  EXPECT_FALSE(session.setMode(kAudioSessionModeDefault, &error));
  EXPECT_FALSE(session.setPreferredSampleRate(8000, &error));
  EXPECT_FALSE(session.setPreferredIOBufferDuration(0.01, &error));
  EXPECT_FALSE(session.setInputGain(0.1f, &error));
  EXPECT_FALSE(session.overrideOutputAudioPort(AudioSessionPortOverride::Speaker, &error));
  // Every failing call overwrites `error`, so this is the text of the last one only.
  EXPECT_EQ(error, "overrideOutputAudioPort refused");
  EXPECT_EQ(session.changes().size(), recorded);
  EXPECT_EQ(session.mode(), kAudioSessionModeVoiceChat);
  // Lifts all the planted refusals, after which the same setActive call succeeds again.
  session.clearFailures();
  EXPECT_TRUE(session.setActive(true));

  session.setInputGainSettable(false);
  EXPECT_FALSE(session.isInputGainSettable());
  // Without an input, the channel count drops from 1 to 0 and the list of inputs is empty.
  session.setInputAvailable(false);
  EXPECT_EQ(session.inputNumberOfChannels(), 0);
  EXPECT_TRUE(session.currentInputs().empty());
}

TEST_F(AudioSessionTest, TheRouteFollowsPortsOverrideAndCategory) {
  using namespace plat;
  AudioSession& session = AudioSession::sharedInstance();
  ASSERT_TRUE(session.setCategory(kAudioSessionCategoryPlayAndRecord, kAudioSessionOptionAllowBluetooth));
  // With no ports connected and no override, play-and-record goes to the receiver, not to the
  // speaker.
  EXPECT_EQ(session.currentOutputs(), std::vector<std::string>{kAudioSessionPortBuiltInReceiver});
  EXPECT_EQ(session.currentInputs(), std::vector<std::string>{kAudioSessionPortBuiltInMic});
  session.setConnectedPorts({}, {kAudioSessionPortHeadphones});
  EXPECT_EQ(session.currentOutputs(), std::vector<std::string>{kAudioSessionPortHeadphones});
  // The speaker override wins even though the headphones are still connected.
  ASSERT_TRUE(session.overrideOutputAudioPort(AudioSessionPortOverride::Speaker));
  EXPECT_EQ(session.currentOutput(), kAudioSessionPortBuiltInSpeaker);
  EXPECT_TRUE(session.routeOverriddenToSpeaker());
  ASSERT_TRUE(session.overrideOutputAudioPort(AudioSessionPortOverride::None));
  // The headphones and the override both have to go before the next step, or the output would not
  // show what the category option alone does.
  session.setConnectedPorts({}, {});
  ASSERT_TRUE(session.setCategory(kAudioSessionCategoryPlayAndRecord, kAudioSessionOptionDefaultToSpeaker));
  EXPECT_EQ(session.currentOutput(), kAudioSessionPortBuiltInSpeaker);
  // With no route the list is empty; it does not fall back to a built-in port.
  session.setRouteAvailable(false);
  EXPECT_TRUE(session.currentOutputs().empty());

  // Both observers append to the same list, so the comparison below also checks that the loss was
  // announced before the reset.
  std::vector<std::string> seen;
  auto lost = NotificationCenter::defaultCenter().addObserver(
      this, kAudioSessionMediaServicesLostNotification, [&](const Notification& n) { seen.push_back(n.name); });
  auto reset = NotificationCenter::defaultCenter().addObserver(
      this, kAudioSessionMediaServicesResetNotification, [&](const Notification& n) { seen.push_back(n.name); });
  Json::Value info;
  auto route = NotificationCenter::defaultCenter().addObserver(
      this, kAudioSessionRouteChangeNotification, [&](const Notification& n) { info = n.userInfo; });
  session.postMediaServicesLost();
  session.postMediaServicesReset();
  // The second argument gives the previous outputs and the third the previous inputs; the inputs
  // are what the check below reads.
  session.postRouteChange(8, {kAudioSessionPortBluetoothHFP}, {kAudioSessionPortBluetoothHFP});
  EXPECT_EQ(seen, (std::vector<std::string>{kAudioSessionMediaServicesLostNotification,
                                            kAudioSessionMediaServicesResetNotification}));
  EXPECT_EQ(info[kAudioSessionPreviousRouteInputsKey][0][kAudioSessionPortTypeKey].asString(), "BluetoothHFP");
  NotificationCenter::defaultCenter().removeObserver(lost);
  NotificationCenter::defaultCenter().removeObserver(reset);
  NotificationCenter::defaultCenter().removeObserver(route);
}

TEST_F(AudioSessionTest, PlayersNeedAnMpegAudioFile) {
  using namespace plat;
  const std::string dir = home_.path();
  std::string error;
  EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(dir + "/missing.mp3", &error));
  EXPECT_FALSE(error.empty());
  // The name ends in .mp3 but the content is plain text: the player judges the bytes, not the
  // extension.
  ASSERT_TRUE(FileManager::writeAtomically(dir + "/text.mp3", std::string_view("hello")));
  EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(dir + "/text.mp3"));
  // The length is given because the last of the five bytes is zero; without it the view would end
  // after four.
  ASSERT_TRUE(FileManager::writeAtomically(dir + "/tag.mp3", std::string_view("ID3\x03\x00", 5)));
  auto player = AudioPlayer::createWithContentsOfFile(dir + "/tag.mp3");
  ASSERT_TRUE(player);
  player->setNumberOfLoops(-1);
  player->play();
  player->pause();
  player->play();
  EXPECT_TRUE(player->isPlaying());
  // Starting again after a pause counts as a second play.
  EXPECT_EQ(player->playCount(), 2);
  player->stop();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioSessionTest, CameraAccessAsksTheUserOnlyWhileUndecided) {
  using namespace plat;
  CameraAccess& camera = CameraAccess::shared();
  std::vector<bool> answers;
  camera.requestAccess([&](bool granted) { answers.push_back(granted); });
  // The second request joins the question already open, so one answer from the user serves both
  // callbacks.
  camera.requestAccess([&](bool granted) { answers.push_back(granted); });
  EXPECT_EQ(camera.questionsAsked(), 1);
  camera.answer(true);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(camera.authorizationStatus(), CameraAuthorization::Authorized);
  // A restricted status counts as decided: the request is turned down through the loop, and the
  // number of questions stays at one.
  camera.setAuthorizationStatus(CameraAuthorization::Restricted);
  camera.requestAccess([&](bool granted) { answers.push_back(granted); });
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers.back(), false);
  EXPECT_EQ(camera.questionsAsked(), 1);
}

}  // namespace
