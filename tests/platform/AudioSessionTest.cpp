#include <gtest/gtest.h>

#include "platform/AppPaths.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"

namespace {

using namespace plat;

class AudioSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::main().resetForTesting();
    MainLoop::main().bindToCurrentThread();
    AudioSession::sharedInstance().resetForTesting();
    CameraAccess::shared().resetForTesting();
  }
  void TearDown() override {
    AudioSession::sharedInstance().resetForTesting();
    CameraAccess::shared().resetForTesting();
    MainLoop::main().resetForTesting();
  }
  ScopedTestHome home_;
};

TEST_F(AudioSessionTest, CategoriesAreKeptAndUnknownOnesRefused) {
  AudioSession& session = AudioSession::sharedInstance();
  EXPECT_EQ(session.category(), kAudioSessionCategorySoloAmbient);
  EXPECT_TRUE(session.setCategory(kAudioSessionCategoryPlayback, kAudioSessionOptionMixWithOthers));
  EXPECT_FALSE(session.setCategory("Loud"));
  EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
  EXPECT_EQ(session.categoryOptions(), kAudioSessionOptionMixWithOthers);
  session.setActive(true);
  ASSERT_EQ(session.changes().size(), 2u);
  EXPECT_EQ(session.changes()[0]["options"].asUInt(), 1u);
  EXPECT_TRUE(session.changes()[1]["active"].asBool());
}

TEST_F(AudioSessionTest, RecordPermissionIsAskedOnceThenAnsweredFromMemory) {
  AudioSession& session = AudioSession::sharedInstance();
  std::vector<bool> answers;
  session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
  EXPECT_TRUE(session.askedForRecordPermission());
  MainLoop::main().runUntilIdle();
  EXPECT_TRUE(answers.empty());  // the user has not answered
  session.answerRecordPermission(false);
  EXPECT_TRUE(answers.empty()) << "never inline";
  MainLoop::main().runUntilIdle();
  session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
  EXPECT_FALSE(session.askedForRecordPermission());
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(session.recordPermission(), RecordPermission::Denied);
}

TEST_F(AudioSessionTest, RouteChangesCarryThePreviousOutputs) {
  AudioSession& session = AudioSession::sharedInstance();
  Json::Value seen;
  auto token = NotificationCenter::defaultCenter().addObserver(
      this, kAudioSessionRouteChangeNotification, [&](const Notification& n) { seen = n.userInfo; },
      session.notificationObject());
  session.postRouteChange(kAudioSessionRouteChangeOldDeviceUnavailable, {kAudioSessionPortHeadphones});
  EXPECT_EQ(seen["reason"].asInt(), 2);
  EXPECT_EQ(seen["previousRoute"][0]["portType"].asString(), "Headphones");
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AudioSessionTest, PlayersNeedAnMpegAudioFile) {
  const std::string dir = home_.path();
  std::string error;
  EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(dir + "/missing.mp3", &error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(FileManager::writeAtomically(dir + "/text.mp3", std::string_view("hello")));
  EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(dir + "/text.mp3"));
  ASSERT_TRUE(FileManager::writeAtomically(dir + "/tag.mp3", std::string_view("ID3\x03\x00", 5)));
  auto player = AudioPlayer::createWithContentsOfFile(dir + "/tag.mp3");
  ASSERT_TRUE(player);
  player->setNumberOfLoops(-1);
  player->play();
  player->pause();
  player->play();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->playCount(), 2);
  player->stop();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioSessionTest, CameraAccessAsksTheUserOnlyWhileUndecided) {
  CameraAccess& camera = CameraAccess::shared();
  std::vector<bool> answers;
  camera.requestAccess([&](bool granted) { answers.push_back(granted); });
  camera.requestAccess([&](bool granted) { answers.push_back(granted); });
  EXPECT_EQ(camera.questionsAsked(), 1);
  camera.answer(true);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(camera.authorizationStatus(), CameraAuthorization::Authorized);
  camera.setAuthorizationStatus(CameraAuthorization::Restricted);
  camera.requestAccess([&](bool granted) { answers.push_back(granted); });
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(answers.back(), false);
  EXPECT_EQ(camera.questionsAsked(), 1);
}

}  // namespace
