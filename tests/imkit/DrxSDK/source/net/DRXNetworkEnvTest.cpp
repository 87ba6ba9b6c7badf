// The network environment and its reachability: status from the platform's
// flags, network type codes with the radio technology and the backup rule,
// reachability changes told to the receiver, clock changes.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/net/DRXNetReachability.h"
#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Telephony.h"
#include "tests/imkit/DrxSDK/source/net/ConnMgrTestSupport.h"

namespace {

using connmgrtest::NetworkStatus;
using connmgrtest::SetNetwork;
namespace F = plat::net::ReachabilityFlag;
namespace RAT = plat::RadioAccessTechnology;

struct FlagsCase {
  const char* name;
  uint32_t flags;
  int32_t status;
  const char* line;
};

class ReachabilityFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ReachabilityFlagsTest, StatusOfTheFlags) {
  DrxLogCapture log(9);
  EXPECT_EQ(DRXNetReachability::networkStatusForFlags(GetParam().flags), GetParam().status);
  EXPECT_TRUE(log.contains(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReachabilityFlagsTest,
    ::testing::Values(
        FlagsCase{"reachableWwan", F::kReachable | F::kIsWWAN, 2,
                  "Reachability Flag Status: WR ------- networkStatusForFlags"},
        FlagsCase{"reachable", F::kReachable, 1, "Reachability Flag Status: -R ------- networkStatusForFlags"},
        FlagsCase{"nothing", 0, 0, "Reachability Flag Status: -- ------- networkStatusForFlags"},
        FlagsCase{"needsIntervention",
                  F::kReachable | F::kConnectionRequired | F::kConnectionOnTraffic | F::kInterventionRequired, 0,
                  "Reachability Flag Status: -R -cCi--- networkStatusForFlags"},
        FlagsCase{"onTraffic", F::kReachable | F::kConnectionRequired | F::kConnectionOnTraffic, 1,
                  "Reachability Flag Status: -R -cC---- networkStatusForFlags"},
        FlagsCase{"onDemand", F::kReachable | F::kConnectionRequired | F::kConnectionOnDemand, 1,
                  "Reachability Flag Status: -R -c--D-- networkStatusForFlags"},
        FlagsCase{"required", F::kReachable | F::kConnectionRequired, 0,
                  "Reachability Flag Status: -R -c----- networkStatusForFlags"},
        FlagsCase{"wwanNotReachable", F::kIsWWAN | F::kIsDirect | F::kIsLocalAddress | F::kTransientConnection, 0,
                  "Reachability Flag Status: W- t----ld networkStatusForFlags"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DRXNetReachabilityTest, UnreadableFlagsAnswerNotReachableWithoutALine) {
  plat::MainLoop::main().bindToCurrentThread();
  SetNetwork(NetworkStatus::ReachableViaWiFi);
  auto reach = DRXNetReachability::reachabilityForInternetConnection();
  ASSERT_TRUE(reach);
  EXPECT_EQ(reach->currentReachabilityStatus(), 1);
  plat::net::Reachability::sharedInstance().setFlagsUnreadableForTesting(true);
  DrxLogCapture log(9);
  EXPECT_EQ(reach->currentReachabilityStatus(), 0);
  for (const auto& l : log.lines()) EXPECT_EQ(l.text.find("Reachability Flag Status"), std::string::npos);
  plat::net::Reachability::sharedInstance().setFlagsUnreadableForTesting(false);
  plat::net::Reachability::sharedInstance().clearStatusForTesting();
}

// Records the reachability changes the environment tells.
class Receiver : public IDRXNetEnvEvent {
 public:
  void onNetChange(int32_t status) override { changes.push_back(status); }
  std::vector<int32_t> changes;
};

class NetworkEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    DRXNetworkEnv::resetCountersForTesting();
    plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::nullopt);
  }
  void TearDown() override {
    OnDrxThread([&] {
      env_.reset();
      DrxGlobals::shared().reset();
    });
    plat::MainLoop::main().runUntilIdle();
    plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::nullopt);
    plat::net::Reachability::sharedInstance().clearStatusForTesting();
  }
  void Create(NetworkStatus status) {
    SetNetwork(status);
    OnDrxThread([&] {
      DrxGlobals& g = DrxGlobals::shared();
      g.reset();
      cache_ = std::make_unique<DrxDataAdapter>();
      sink_ = std::make_unique<DrxEventSink>(&callback_, cache_.get());
      g.dataAdapter = cache_.get();
      g.eventSink = sink_.get();
      g.paramMgr = &params_;
      g.configModule = &config_;
      env_ = std::make_unique<DRXNetworkEnv>();
      env_->setEvent(&receiver_);
    });
  }
  // Sets the technology from the test thread; the notice hops to "drxthread".
  void SetRadio(std::optional<std::string> technology) {
    plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::move(technology));
    OnDrxThread([] {});
  }
  int32_t Type() {
    int32_t type = 0;
    OnDrxThread([&] { type = env_->networkType(); });
    return type;
  }
  int32_t Backup() {
    int32_t type = 0;
    OnDrxThread([&] { type = env_->networkTypeBackup(); });
    return type;
  }

  plat::ScopedTestHome home_;
  pathtest::ManualTime time_;
  pathtest::RecordingCallback callback_;
  DRXParamMgr params_;
  CConfigModule config_;
  Receiver receiver_;
  std::unique_ptr<DrxDataAdapter> cache_;
  std::unique_ptr<DrxEventSink> sink_;
  std::unique_ptr<DRXNetworkEnv> env_;
};

TEST_F(NetworkEnvTest, OnWifiTheCodeIsOneAndReachesTheStateCache) {
  Create(NetworkStatus::ReachableViaWiFi);
  OnDrxThread([&] {
    EXPECT_EQ(env_->currentNetWorkType(), 1);
    EXPECT_EQ(env_->netStatus(), 1);
  });
  EXPECT_EQ(cache_->getPhoneNetworkTypeImpl(), 1);
}

TEST_F(NetworkEnvTest, LteKeepsItsCodeWhenTheTechnologyGoesMissing) {
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(RAT::kLTE));
  Create(NetworkStatus::ReachableViaWWAN);
  EXPECT_EQ(Type(), 113);
  EXPECT_EQ(cache_->getPhoneNetworkTypeImpl(), 113);
  SetRadio(std::nullopt);
  EXPECT_EQ(Type(), 113);
  EXPECT_EQ(Backup(), 113);
}

TEST_F(NetworkEnvTest, LowerRankedNamedTechnologyIsTakenAndTheBackupStays) {
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(RAT::kLTE));
  Create(NetworkStatus::ReachableViaWWAN);
  SetRadio(std::string(RAT::kHSDPA));
  EXPECT_EQ(Type(), 108);
  EXPECT_EQ(Backup(), 113);
  EXPECT_EQ(cache_->getPhoneNetworkTypeImpl(), 108);
  SetRadio(std::string(RAT::kLTE));
  EXPECT_EQ(Type(), 113);
  SetRadio(std::string("NRNSA"));  // a technology newer than the table
  EXPECT_EQ(Type(), 2);
  EXPECT_EQ(Backup(), 113);
}

TEST_F(NetworkEnvTest, BackAfterWifiTheBackupFollowsTheFirstMobileUpdate) {
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(RAT::kEdge));
  Create(NetworkStatus::ReachableViaWWAN);
  EXPECT_EQ(Type(), 102);
  SetNetwork(NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(Type(), 1);
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(RAT::kLTE));
  SetNetwork(NetworkStatus::ReachableViaWWAN);
  EXPECT_EQ(Type(), 113);
  EXPECT_EQ(Backup(), 113);
  SetNetwork(NetworkStatus::NotReachable);
  EXPECT_EQ(Type(), 0);
  EXPECT_EQ(receiver_.changes, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(DRXNetworkEnv::changeCount(), 3u);
}

TEST_F(NetworkEnvTest, MissingTechnologyWithTheSwitchOnRetriesAfterOneSecond) {
  params_.updateTelephonyNetworkInfoInstance = true;
  DrxLogCapture log(9);
  Create(NetworkStatus::ReachableViaWWAN);
  EXPECT_EQ(Type(), 2);
  EXPECT_TRUE(log.contains("## currentRadioAccessTechnology==nil????"));
  EXPECT_FALSE(log.contains("## networktype:2"));
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(RAT::kWCDMA));
  OnDrxThread([] {});
  time_.AdvanceSeconds(1);
  EXPECT_TRUE(log.contains("## reUpdateNetworkType"));
  EXPECT_EQ(Type(), 99);
}

TEST(NetworkEnvRank, RanksOfTheCodes) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {-1, 0}, {0, 1}, {1, 2}, {2, 3}, {98, 4}, {99, 5}, {100, 0}, {101, 4}, {103, 4},
      {108, 5}, {113, 6}, {114, 5}, {115, 4}, {116, 0}, {3, 0}};
  for (const auto& [code, rank] : cases) EXPECT_EQ(DRXNetworkEnv::Rank(code), rank) << code;
}

TEST_F(NetworkEnvTest, EveryClockChangeMarksTheIdleMarkerOnTheNetworkThread) {
  Create(NetworkStatus::ReachableViaWiFi);
  DrxLogCapture log(9);
  for (int i = 0; i < 101; ++i) {
    OnDrxThread([] { DrxGlobals::shared().idle.clockChanged = 0; });
    plat::NotificationCenter::defaultCenter().postNotificationName(plat::kSystemClockDidChangeNotification);
    OnDrxThread([] {});
    OnDrxThread([] { EXPECT_EQ(DrxGlobals::shared().idle.clockChanged, 1u); });
  }
  EXPECT_EQ(log.count("SystemClockDidChangeNotification"), 101u);
}

}  // namespace
