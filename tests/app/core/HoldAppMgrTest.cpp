/*
 * Sends the shared application to the background and back, and checks what HoldAppMgr does with
 * its silent player and the audio session; a separate test reads push keys. The fixture leaves the
 * session in play-and-record, so a restored category can be told from playback. The busy flag in
 * DeviceMgr and the hold flag, set before the trip, decide whether the return pauses, restores or
 * goes on playing.
 */
#include <gtest/gtest.h>

#include "app/core/HoldAppMgr.h"
#include "app/core/PushMgr.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace {

class HoldAppMgrTest : public apptest::ManagerTest {
 protected:
  // The category is set after launch, so entering the background finds play-and-record and
  // lastCategory() remembers something other than playback.
  void SetUp() override {
    ManagerTest::SetUp();
    app().launch();
    // A lesson left the session in its own category.
    session().setCategory(plat::kAudioSessionCategoryPlayAndRecord);
  }
  plat::ui::Application& app() { return plat::ui::Application::sharedApplication(); }
  plat::AudioSession& session() { return plat::AudioSession::sharedInstance(); }
  HoldAppMgr& mgr() { return HoldAppMgr::sharedInstance(); }
};

TEST_F(HoldAppMgrTest, TheSilentSoundLoopsForeverInTheBackground) {
  ASSERT_TRUE(mgr().player());
  EXPECT_EQ(mgr().player()->numberOfLoops(), -1);
  app().enterBackground();
  EXPECT_TRUE(mgr().player()->isPlaying());
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayback);
  EXPECT_EQ(session().categoryOptions(), plat::kAudioSessionOptionMixWithOthers);
  EXPECT_EQ(mgr().lastCategory(), plat::kAudioSessionCategoryPlayAndRecord);
}

TEST_F(HoldAppMgrTest, ReturningWithoutALessonPausesAndKeepsPlayback) {
  app().enterBackground();
  app().enterForeground();
  EXPECT_FALSE(mgr().player()->isPlaying());
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayback);
  EXPECT_EQ(session().categoryOptions(), plat::kAudioSessionOptionMixWithOthers);
  EXPECT_FALSE(session().isActive());
}

TEST_F(HoldAppMgrTest, ReturningDuringALessonRestoresTheCategoryDuckingOthers) {
  DeviceMgr::sharedInstance().setIsBusy(true);
  app().enterBackground();
  app().enterForeground();
  EXPECT_FALSE(mgr().player()->isPlaying());
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayAndRecord);
  EXPECT_EQ(session().categoryOptions(), plat::kAudioSessionOptionDuckOthers);
  EXPECT_TRUE(session().isActive());
  const auto& changes = session().changes();
  // Guards the index below: size() is unsigned, so size() - 2 would wrap on a shorter list. The
  // category has to change before the session is activated.
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[changes.size() - 2]["op"], "setCategory");
  EXPECT_EQ(changes.back()["op"], "setActive");
}

TEST_F(HoldAppMgrTest, AHeldPlayerGoesOnAcrossTheReturn) {
  DeviceMgr::sharedInstance().setIsBusy(true);
  // True keeps the player going over the return, even with the busy flag set; false, further down,
  // brings the pause back.
  mgr().stopHoldplayer(true);
  app().enterBackground();
  app().enterForeground();
  EXPECT_TRUE(mgr().player()->isPlaying());
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayback);
  mgr().stopHoldplayer(false);
  app().enterBackground();
  app().enterForeground();
  EXPECT_FALSE(mgr().player()->isPlaying());
}

TEST_F(HoldAppMgrTest, WithoutTheSoundOnlyTheCategoryChanges) {
  const std::string empty = home_.path() + "/empty-resources";
  ASSERT_TRUE(plat::FileManager::createDirectory(empty, true));
  const std::string kept = plat::Bundle::main().resourcePath();
  plat::Bundle::main().setResourcePath(empty);
  // The reset has to run while the empty folder is in place. The real path comes back at once, so
  // the null player shows that the sound was looked up during the reset.
  mgr().resetForTesting();
  plat::Bundle::main().setResourcePath(kept);
  EXPECT_FALSE(mgr().player());
  app().enterBackground();
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayback);
  app().enterForeground();
}

TEST(PushMgrTest, AnUnlistedBundleIdentifierHasAnEmptyPushKey) {
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleIdentifier", "com.tavolen.other");
  EXPECT_EQ(PushMgr::sharedInstance().getAppKey(), "");
  plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleIdentifier", "com.tavolen.teacher");
  EXPECT_EQ(PushMgr::sharedInstance().getAppKey(), "6d85cb31e0c79c72ae0823cf");
  // There is no fixture here, so the test drops its own override for those that follow.
  plat::BuildSettings::shared().resetForTesting();
}

}  // namespace
