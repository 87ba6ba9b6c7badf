/*
 * Checks how AppServerMgr turns the server type stored in the user defaults into its addresses and
 * its administrator account. The tests put the stored value or the build settings in place first
 * and then ask the shared manager. A running manager keeps the type it began with: saving another
 * one only writes the defaults and shows an alert, and the new type counts after a reset that
 * stands for the next start.
 */
#include <gtest/gtest.h>

#include "AppClientTestSupport.h"
#include "app/core/AppServerMgr.h"

namespace {

using ServerSetTest = apptest::ClientTest;

// One stored text with the results it must lead to. The type is the number read from that text,
// which need not have a set of its own: "7" stays type 7 but uses the addresses of type 20.
struct SetCase {
  const char* stored;  // nullptr: nothing stored
  unsigned long type;
  const char* api;
  const char* res;
  const char* update;
  const char* admin;
};

TEST_F(ServerSetTest, StoredTypeChoosesTheSet) {
  // The rows fall into three groups. A missing or empty text gives the default type 20. The types
  // 10 and 30 have their own addresses, which differ only in the API port, 18080 against 8080. An
  // unknown number such as 7, or "abc", which reads as 0, keeps its number and falls back to the
  // addresses of type 20.
  const SetCase cases[] = {
      {nullptr, 20, "http://live-api.tavolen.example/live-api/",
       "http://live-res.tavolen.example/live/resource/",
       "http://live-api.tavolen.example/live-api/base/version/ios", "liveadmin"},
      {"", 20, "http://live-api.tavolen.example/live-api/",
       "http://live-res.tavolen.example/live/resource/",
       "http://live-api.tavolen.example/live-api/base/version/ios", "liveadmin"},
      {"10", 10, "http://127.0.0.1:18080/liveapi/", "http://127.0.0.1:18080/live-res/",
       "http://127.0.0.1:18080/liveapi/base/version/ios", "liveadminDev"},
      {"30", 30, "http://127.0.0.1:8080/liveapi/", "http://127.0.0.1:18080/live-res/",
       "http://127.0.0.1:18080/liveapi/base/version/ios", "liveadminDev"},
      {"7", 7, "http://live-api.tavolen.example/live-api/",
       "http://live-res.tavolen.example/live/resource/",
       "http://live-api.tavolen.example/live-api/base/version/ios", "liveadmin"},
      {"abc", 0, "http://live-api.tavolen.example/live-api/",
       "http://live-res.tavolen.example/live/resource/",
       "http://live-api.tavolen.example/live-api/base/version/ios", "liveadmin"},
  };
  for (const auto& c : cases) {
    // Each row needs a manager that has not read a type yet, since a running one would go on with
    // the type of the row before.
    apptest::resetClient();
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    if (c.stored) {
      defaults.setObject(Json::Value(c.stored), "SAVE_SERVER_TYPE_KEY");
    } else {
      // The key is removed rather than set to an empty text, because the empty text is a row of
      // its own.
      defaults.removeObjectForKey("SAVE_SERVER_TYPE_KEY");
    }
    auto& mgr = AppServerMgr::sharedInstance();
    const std::string label = c.stored ? c.stored : "(none)";
    EXPECT_EQ(mgr.currentServerType(), c.type) << label;
    EXPECT_EQ(mgr.getApiUrl(), c.api) << label;
    EXPECT_EQ(mgr.getResUrl(), c.res) << label;
    EXPECT_EQ(mgr.getUpdateUrl(), c.update) << label;
    EXPECT_EQ(mgr.getImAdminAccount(), c.admin) << label;
  }
}

TEST_F(ServerSetTest, HostsAndSchemesAreSettings) {
  plat::BuildSettings::shared().overrideForTesting("appServer.sets.outside.scheme", "https");
  // The host may carry a port and is placed as it stands between the scheme and the path. The
  // scheme counts for the resource address too, while this host changes the API address alone.
  plat::BuildSettings::shared().overrideForTesting("appServer.sets.outside.apiHost",
                                                   "api.example.org:8443");
  auto& mgr = AppServerMgr::sharedInstance();
  EXPECT_EQ(mgr.getApiUrl(), "https://api.example.org:8443/live-api/");
  EXPECT_EQ(mgr.getResUrl(), "https://live-res.tavolen.example/live/resource/");
}

TEST_F(ServerSetTest, SavedTypeWaitsForTheNextStart) {
  auto& mgr = AppServerMgr::sharedInstance();
  // This first use settles the running type before anything is saved; the checks after
  // saveServerType(10) rely on it.
  ASSERT_EQ(mgr.currentServerType(), 20u);
  mgr.saveServerType(10);
  EXPECT_EQ(mgr.currentServerType(), 20u);
  EXPECT_EQ(mgr.getApiUrl(), "http://live-api.tavolen.example/live-api/");
  // The type is stored as text, the same form the table above puts into the defaults.
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey("SAVE_SERVER_TYPE_KEY"), "10");

  const auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "提示");
  EXPECT_EQ(alerts[0]->message(), "修改配制后只有重启才能生效");
  EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});

  // A new start, with the defaults read again from their file.
  AppServerMgr::resetForTesting();
  // Dropping the defaults held in memory means that the 10 below can only come from the file, so
  // saveServerType() must have written it there already.
  plat::UserDefaults::resetForTesting();
  EXPECT_EQ(AppServerMgr::sharedInstance().currentServerType(), 10u);
  EXPECT_EQ(AppServerMgr::sharedInstance().getApiUrl(), "http://127.0.0.1:18080/liveapi/");
}

TEST_F(ServerSetTest, DeveloperListInTableOrder) {
  // The list has the three types with their own names, in the order 10, 20, 30. The unknown types
  // that fall back to 20 do not appear in it.
  const auto types = AppServerMgr::sharedInstance().getServerTypes();
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0]->name(), "内网");
  EXPECT_EQ(types[0]->type(), 10u);
  EXPECT_EQ(types[1]->name(), "外网");
  EXPECT_EQ(types[1]->type(), 20u);
  EXPECT_EQ(types[2]->name(), "Velko");
  EXPECT_EQ(types[2]->type(), 30u);
}

}  // namespace
