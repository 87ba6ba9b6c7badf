// The server lists: adoption of pushed and fetched lists, the sealed files
// across a restart, test mode, the address choice and the connection mode.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/net/WifiNetwork.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

CSsoServerList pushed() {
  CSsoServerList list;
  list.iTimeout = 600;
  list.tcpList = {{"1.2.3.4", 80}, {"0.0.0.0", 81}, {"5.6.7.8", 8080}};
  list.httpList = {{"9.9.9.9", 80}};
  return list;
}

class CServerListModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SSIDMgr::instance().resetForTesting();
    auto& g = DrxGlobals::shared();
    g.serverListInfo = &info_;
    g.connModeInfo = &mode_;
    g.configModule = &config_;
  }
  void TearDown() override {
    DrxGlobals::shared().reset();
    SSIDMgr::instance().resetForTesting();
    plat::net::WifiNetwork::shared().setCurrent(std::nullopt);
  }
  std::string carrier() { return DRXDeviceInfo::GetCarrierCode(); }

  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  CServerListInfo info_;
  CConnModeInfo mode_;
  CConfigModule config_;
  DrxLogCapture log_;
};

TEST_F(CServerListModuleTest, PushedListIsLoggedStoredSealedAndReadAfterRestart) {
  {
    CServerListModule lists;
    std::vector<CHttpIPListRecord> told;
    lists.setHttpIPListHook([&](const CHttpIPListRecord& r, bool) { told.push_back(r); });
    lists.CheckNetwork(false, carrier(), carrier());
    told.clear();
    lists.HandlePushServerList(pushed());
    EXPECT_TRUE(log_.contains("Push server list:iTimeout=600,tcplist_size=3,httplist_size=1"));
    EXPECT_TRUE(log_.contains("parse sso ip failed: 0.0.0.0"));
    EXPECT_EQ(lists.tcpList(), (std::vector<CSsoServerAddr>{{"1.2.3.4", 80}, {"5.6.7.8", 8080}}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mobileList, (std::vector<CSsoServerAddr>{{"9.9.9.9", 80}}));
    EXPECT_TRUE(lists.TakeReconnectPending());
    EXPECT_FALSE(lists.TakeReconnectPending());
  }
  const std::string path = DRXFileUtil::GetSrvlstHttpPath(carrier());
  const std::string raw = plat::FileManager::contentsOfFile(path).value_or("");
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.find("1.2.3.4"), std::string::npos) << "stored sealed";

  SSIDMgr::instance().resetForTesting();  // a new process
  CServerListModule restarted;
  restarted.CheckNetwork(false, carrier(), carrier());
  EXPECT_EQ(restarted.tcpList(),
            (std::vector<CSsoServerAddr>{{"1.2.3.4", 80}, {"5.6.7.8", 8080}}));
  EXPECT_EQ(restarted.httpList(), (std::vector<CSsoServerAddr>{{"9.9.9.9", 80}}));
}

TEST_F(CServerListModuleTest, TestModeNeitherStoresNorCountsListsAsUpToDate) {
  config_.SetSsoServer("127.0.0.1", 9000, 0);
  CServerListModule lists;
  lists.CheckNetwork(false, carrier(), carrier());
  lists.HandleHttpServerList(pushed());
  EXPECT_FALSE(plat::FileManager::fileExists(DRXFileUtil::GetSrvlstHttpPath(carrier())));
  EXPECT_FALSE(lists.IsServerListUpdated());
  EXPECT_EQ(lists.tcpList().size(), 2u) << "the list is still used";
}

TEST_F(CServerListModuleTest, FetchedListIsUpToDateForItsLifetime) {
  CServerListModule lists;
  EXPECT_TRUE(lists.CheckNetwork(false, carrier(), carrier())) << "nothing fetched yet";
  lists.HandleHttpServerList(pushed());
  EXPECT_TRUE(log_.contains("Http Get server list:iTimeout=600,tcplist_size=3,httplist_size=1"));
  EXPECT_TRUE(lists.IsServerListUpdated());
  EXPECT_FALSE(lists.CheckNetwork(false, carrier(), carrier()));
  clock_->advanceSeconds(599);
  EXPECT_TRUE(lists.IsServerListUpdated());
  clock_->advanceSeconds(1);
  EXPECT_FALSE(lists.IsServerListUpdated());
}

TEST_F(CServerListModuleTest, AdoptingAListDropsTheStoredRecordsOfEveryNetwork) {
  CServerListModule lists;
  lists.CheckNetwork(false, carrier(), carrier());
  lists.RecordConnectResult("1.2.3.4", 80, true);
  const std::string table = DRXFileUtil::GetSrvlstTablePath(carrier());
  ASSERT_TRUE(plat::FileManager::fileExists(table));
  lists.HandlePushServerList(pushed());
  EXPECT_FALSE(plat::FileManager::fileExists(table));
  EXPECT_TRUE(info_.empty());
}

TEST_F(CServerListModuleTest, TcpChoiceStartsWithTheAddressThatConnectedLast) {
  CServerListModule lists;
  lists.CheckNetwork(false, carrier(), carrier());
  lists.HandlePushServerList(pushed());
  lists.RecordConnectResult("5.6.7.8", 8080, true);
  lists.ResetAddrChoice();
  DrxAddrRecord a, b, c;
  ASSERT_TRUE(lists.GetAddressAndRecordIt_Tcp(&a));
  ASSERT_TRUE(lists.GetAddressAndRecordIt_Tcp(&b));
  EXPECT_FALSE(lists.GetAddressAndRecordIt_Tcp(&c));
  EXPECT_EQ(a.ip, "5.6.7.8");
  EXPECT_EQ(b.ip, "1.2.3.4");
  lists.InvalidateAddr_Tcp("5.6.7.8", 8080);
  ASSERT_TRUE(lists.GetFirstValidAddr_Tcp(&c));
  EXPECT_EQ(c.ip, "1.2.3.4");
  lists.ValidateAllAddrs();
  ASSERT_TRUE(lists.GetFirstValidAddr_Tcp(&c));
  EXPECT_EQ(c.ip, "5.6.7.8");
}

TEST_F(CServerListModuleTest, HttpChoiceAndItsInvalidation) {
  CServerListModule lists;
  lists.CheckNetwork(false, carrier(), carrier());
  CSsoServerList list = pushed();
  list.httpList.push_back({"9.9.9.8", 8080});
  lists.HandlePushServerList(list);
  DrxAddrRecord a;
  ASSERT_TRUE(lists.GetAddressAndRecordIt_Http(&a));
  EXPECT_EQ(a.ip, "9.9.9.9");
  lists.InvalidateCurrAddr_Http();
  EXPECT_TRUE(log_.contains("invalid curr addr http, wifi index:-1, 2g3g index:0"));
  lists.ResetAddrChoice_Http();
  ASSERT_TRUE(lists.GetAddressAndRecordIt_Http(&a));
  EXPECT_EQ(a.ip, "9.9.9.8") << "the invalid one is passed over";
  EXPECT_FALSE(lists.HasValidAddr_Http());
}

TEST_F(CServerListModuleTest, WifiNetworksAreKeyedByTheirStoredName) {
  plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{"Home", "aa:bb:cc"});
  char ssid[64], bssid[64];
  ASSERT_TRUE(SSIDMgr::instance().getSSID(ssid, sizeof ssid, bssid, sizeof bssid));
  EXPECT_STREQ(ssid, "Home");
  EXPECT_STREQ(bssid, "aa:bb:cc");
  mode_.setFallbackToHttp(false);
  CServerListModule lists;
  lists.CheckNetwork(true, ssid, bssid);
  EXPECT_TRUE(mode_.fallbackToHttp()) << "a new network name sets the fall-back flag";
  const std::string name = SSIDMgr::NetworkNameOfSsid("Home");
  EXPECT_EQ(name.size(), 32u);
  EXPECT_EQ(lists.CurrentNetName(), name);
  char stored[33];
  ASSERT_TRUE(SSIDMgr::instance().getNameStringOfBSSID("aa:bb:cc", true, stored, sizeof stored));
  EXPECT_EQ(stored, name);
  EXPECT_FALSE(SSIDMgr::instance().getNameStringOfBSSID("aa:bb:cc", false, stored, sizeof stored));
  lists.HandlePushServerList(pushed());
  EXPECT_TRUE(plat::FileManager::fileExists(DRXFileUtil::GetSrvlstHttpPath(name)));
  // The name survives a restart in ".DRXSSIDLst.plist".
  SSIDMgr::instance().resetForTesting();
  ASSERT_TRUE(SSIDMgr::instance().getNameStringOfBSSID("aa:bb:cc", true, stored, sizeof stored));
  EXPECT_EQ(stored, name);
}

TEST_F(CServerListModuleTest, GetSsidCutsToTheBuffer) {
  plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{"LongNetworkName", "b"});
  char ssid[5];
  ASSERT_TRUE(SSIDMgr::instance().getSSID(ssid, sizeof ssid, nullptr, 0));
  EXPECT_STREQ(ssid, "Long");
  plat::net::WifiNetwork::shared().setCurrent(std::nullopt);
  EXPECT_FALSE(SSIDMgr::instance().getSSID(ssid, sizeof ssid, nullptr, 0));
  EXPECT_STREQ(ssid, "");
}

TEST(CConnModeInfo, HttpOnlyWhenForced) {
  CConnModeInfo mode;
  EXPECT_EQ(mode.GetConnMode(), 1);
  EXPECT_TRUE(mode.fallbackToHttp());
  mode.setUseHttp(true);
  EXPECT_EQ(mode.GetConnMode(), 2);
  EXPECT_EQ(mode.storedMode(), 1);
  mode.setUseHttp(false);
  EXPECT_EQ(mode.GetConnMode(), 1);
}

TEST(CServerListInfo, EncodesAndDecodesItsRecords) {
  CServerListInfo info;
  info.RecordResult("1.1.1.1", 80, false);
  info.RecordResult("1.1.1.1", 80, true);
  info.RecordResult("2.2.2.2", 443, false);
  CServerListInfo back;
  ASSERT_TRUE(back.Decode(info.Encode()));
  EXPECT_EQ(back.CountsOf("1.1.1.1", 80).ok, 1);
  EXPECT_EQ(back.CountsOf("1.1.1.1", 80).fail, 1);
  EXPECT_EQ(back.CountsOf("2.2.2.2", 443).fail, 1);
  ASSERT_TRUE(back.lastSuccess().has_value());
  EXPECT_EQ(back.lastSuccess()->first, "1.1.1.1");
  EXPECT_FALSE(back.Decode("not a table"));
  EXPECT_TRUE(back.Knows("2.2.2.2", 443)) << "a failed decode keeps the table";
  back.Clear();
  EXPECT_TRUE(back.empty());
}

}  // namespace
