// Fixture of the account tests: the managers' loopback fixture with the
// account service installed on its server, one seeded account, and the
// account managers back at their start.
#pragma once

#include <string>

#include "app/account/LocalMgr.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TipsUtil.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/LocalData.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace accounttest {

// The text of the tip on the window now, empty when none shows.
inline std::string shownTipOn(const plat::ui::Window& window) {
  for (auto it = window.subviews().rbegin(); it != window.subviews().rend(); ++it) {
    if (auto* tip = dynamic_cast<TipsUtil*>(it->get())) return tip->text();
  }
  return "";
}
// The text of the toast shown now, empty when none.
inline std::string shownToastText() {
  auto toast = plat::ui::Toast::current();
  return toast ? toast->text() : "";
}

inline constexpr const char* kUid = "5001";
inline constexpr const char* kToken = "token-5001";

class AccountTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    apptest::ManagerTest::SetUp();
    std::string error;
    ASSERT_TRUE(service_.install(&error)) << error;
    seed(kUid, kToken, R"({"nickname": "Ann", "city": "Hangzhou", "teaching_direction": "old"})");
    UserMgr::sharedInstance().resetForTesting();
    LocalMgr::sharedInstance().resetForTesting();
    LangUtil::resetForTesting();
  }
  void TearDown() override {
    UserMgr::sharedInstance().resetForTesting();
    LocalMgr::sharedInstance().resetForTesting();
    apptest::ManagerTest::TearDown();
  }
  void seed(const std::string& uid, const std::string& token, const std::string& profile) {
    testnet::LocalAccount account;
    account.uid = uid;
    account.loginToken = token;
    account.profile = *plat::json::parse(profile);
    std::string error;
    ASSERT_TRUE(testnet::LocalData(server_.store()).putAccount(account, &error)) << error;
  }
  void signInAs(const std::string& uid, const std::string& token) {
    LoginUserModel record;
    record.login_uid = uid;
    record.login_token = token;
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
  }
  testnet::AccountService service_{server_};
};

}  // namespace accounttest
