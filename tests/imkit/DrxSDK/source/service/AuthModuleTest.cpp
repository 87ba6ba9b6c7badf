// The account signature store: the history file across restarts, the
// old-key rule and the refresh interval.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

std::string HistoryFile() {
  return plat::FileManager::contentsOfFile(DRXFileUtil::GetAuthUinsPath()).value_or("<none>");
}

class AuthModuleTest : public ::testing::Test {
 protected:
  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope_{clock_};
};

TEST_F(AuthModuleTest, HistoryIsMostRecentFirstAndSurvivesARestart) {
  {
    AuthModule store;
    EXPECT_TRUE(store.historyUins().empty());
    store.NotifyLoginSuccess("20001", "a2", "d2", "k", "");
    store.NotifyLoginSuccess("10002", "a2", "d2", "k", "");
    store.NotifyLoginSuccess("20001", "a2", "d2", "k", "");
  }
  EXPECT_EQ(HistoryFile(), "20001,10002,");
  AuthModule restarted;
  EXPECT_EQ(restarted.historyUins(), (std::vector<std::string>{"20001", "10002"}));
  // Signatures live in memory only.
  EXPECT_EQ(restarted.FindSigs("20001"), nullptr);
  EXPECT_TRUE(restarted.currentUin().empty());
}

TEST_F(AuthModuleTest, LoadingStopsAfterElevenStretches) {
  std::string text;
  for (int i = 1; i <= 15; ++i) text += std::to_string(100 + i) + ",";
  DRXFileUtil::Serialize(DRXFileUtil::GetAuthUinsPath(), text, false);
  {
    DrxLogCapture log;
    AuthModule store;
    ASSERT_EQ(store.historyUins().size(), 11u);
    EXPECT_EQ(store.historyUins().front(), "101");
    EXPECT_EQ(store.historyUins().back(), "111");
    EXPECT_TRUE(log.contains("histroy uins(11):"));
    store.NotifyLoginSuccess("999", "a2", "d2", "k", "");
    EXPECT_EQ(store.historyUins().size(), 12u);
  }
  AuthModule again;
  again.NotifyLoginSuccess("105", "a2", "d2", "k", "");
  // "999" and ten more were loaded; "105" was among them and moves first.
  EXPECT_EQ(again.historyUins().size(), 11u);
  EXPECT_EQ(again.historyUins().front(), "105");
}

TEST_F(AuthModuleTest, EmptyStretchesCountAndTextAfterTheLastCommaIsIgnored) {
  DRXFileUtil::Serialize(DRXFileUtil::GetAuthUinsPath(), ",,1,,,,,,,,,2,3,tail", false);
  AuthModule store;
  // Eleven stretches: "", "", "1", eight empty ones; "2" is the twelfth.
  EXPECT_EQ(store.historyUins(), (std::vector<std::string>{"1"}));
}

TEST_F(AuthModuleTest, OldKeyFollowsTheD2) {
  AuthModule store;
  store.NotifyLoginSuccess("1", "a2", "X", "K1", "s");
  EXPECT_TRUE(store.FindSigs("1")->oldKey.empty());
  store.NotifyLoginSuccess("1", "a2", "Y", "K2", "s");
  EXPECT_EQ(store.FindSigs("1")->oldKey, "K1");
  store.NotifyLoginSuccess("1", "a2", "Y", "K3", "s");
  EXPECT_EQ(store.FindSigs("1")->oldKey, "K1");
  EXPECT_EQ(store.FindSigs("1")->key, "K3");
  // A packet's signatures follow the same rule and drop the session id.
  store.SetSendSigs("1", "a2", "Z", "K4");
  EXPECT_EQ(store.FindSigs("1")->oldKey, "K3");
  EXPECT_TRUE(store.FindSigs("1")->ksid.empty());
}

TEST_F(AuthModuleTest, RefreshesComeAtMostEveryThirtyMinutes) {
  AuthModule store;
  store.NotifyLoginSuccess("1", "a2", "D1", "K1", "ks");
  store.notifyRefreshSigs("1", "a2", "D2", "K2");  // the first after a sign-in is taken
  EXPECT_EQ(store.FindSigs("1")->key, "K2");
  EXPECT_EQ(store.FindSigs("1")->ksid, "ks");
  clock_->advanceSeconds(600);
  DrxLogCapture log;
  store.notifyRefreshSigs("1", "a2", "D3", "K3");
  EXPECT_TRUE(log.contains("not refresh"));
  EXPECT_EQ(store.FindSigs("1")->key, "K2");
  clock_->advanceSeconds(21 * 60);
  store.notifyRefreshSigs("1", "a2", "D3", "K3");
  EXPECT_EQ(store.FindSigs("1")->key, "K3");
  EXPECT_EQ(store.FindSigs("1")->oldKey, "K2");
}

TEST_F(AuthModuleTest, ClearAndLogout) {
  AuthModule store;
  store.NotifyLoginSuccess("1", "a2", "d2", "k", "");
  store.SetSendSigs("2", "a2", "d2", "k");
  store.NotifyClearSigs("2");
  EXPECT_EQ(store.currentUin(), "1");
  EXPECT_EQ(store.FindSigs("2"), nullptr);
  store.NotifyLogout();
  EXPECT_TRUE(store.currentUin().empty());
  EXPECT_NE(store.FindSigs("1"), nullptr);
  store.NotifyClearSigs("1");
  EXPECT_EQ(store.FindSigs("1"), nullptr);
}

}  // namespace
