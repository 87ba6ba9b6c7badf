// Fixture of the money tests: the account tests' fixture with the money
// service beside the account service on its server, a signed-in student
// with a balance, local store, payment and WeChat kits of the test's own, a
// window whose root screen presents the payment screen, and the money
// managers back at their start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/DataMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/money/PaypalMgr.h"
#include "app/money/WXMgr.h"
#include "platform/LocalPaymentKit.h"
#include "platform/LocalStoreKit.h"
#include "platform/LocalWeChatKit.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/app/account/AccountTestSupport.h"

namespace moneytest {

inline constexpr const char* kUid = "100001";
inline constexpr const char* kToken = "token-100001";
inline constexpr const char* kTeacherUid = "200001";
inline constexpr const char* kTeacherToken = "token-200001";
inline constexpr int64_t kOpeningFen = 30000;
inline constexpr const char* kWeChatAppId = "wxmoneytest";

// Every notification of the given names, in order, with its object's text,
// into its own list or into `log` (beside what else the test writes there).
class Heard {
 public:
  explicit Heard(std::vector<std::string> names, std::vector<std::string>* log = nullptr) {
    std::vector<std::string>* into = log ? log : &events;
    for (const std::string& name : names) {
      NotificationUtil::registerNotification(
          this,
          [this, into](const plat::Notification& n) {
            const auto text = n.object.as<std::string>();
            into->push_back(n.name + (text ? " " + *text : ""));
            infos.push_back(n.userInfo);
          },
          name);
    }
  }
  ~Heard() { NotificationUtil::removeObserver(this); }
  std::vector<std::string> events;
  std::vector<Json::Value> infos;
};

class MoneyTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    std::string error;
    ASSERT_TRUE(money_.install(&error)) << error;
    seed(kUid, kToken, R"({"nickname": "Mia", "user_type": "1"})");
    seed(kTeacherUid, kTeacherToken, R"({"nickname": "Dan", "user_type": "2"})");
    ASSERT_EQ(money_.ledger().open(kUid, kOpeningFen), testnet::MoneyMove::kMoved);
    Json::Value packages(Json::arrayValue);
    for (const auto& [id, fen] : std::vector<std::pair<std::string, int>>{{"coins60", 6000}, {"coins300", 30000}}) {
      Json::Value p(Json::objectValue);
      p["product_id"] = id;
      p["bank_amount"] = std::to_string(fen);
      packages.append(p);
    }
    money_.setPackages(packages);

    wechat_ = std::make_shared<plat::LocalWeChatKit>();
    wechat_->registerApp(kWeChatAppId);
    wechat_->setInstalled(true);
    plat::WeChatKit::setShared(wechat_);
    payment_ = std::make_shared<plat::LocalPaymentKit>();
    plat::PaymentKit::setShared(payment_);
    useNewStore();

    window_ = std::make_shared<plat::ui::Window>(plat::ui::Rect(0, 0, 375, 667));
    root_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();

    signInAs(kUid, kToken);
    awaitCreationRequest();
    resetManagers();
  }
  // The money manager asks whether to show the withdrawal entry when it is
  // made (its first use in the process): that answer is awaited here, so
  // that it cannot land among a test's own.
  void awaitCreationRequest() {
    if (MoneyMgr::sharedInstanceMadeForTesting()) return;
    MoneyMgr& money = MoneyMgr::sharedInstance();
    money.setHasWithdraw(-1);
    ASSERT_TRUE(runUntil([&] { return money.hasWithdraw() != -1; }));
  }
  void TearDown() override {
    resetManagers();
    window_.reset();
    root_.reset();
    plat::WeChatKit::setShared(nullptr);
    plat::PaymentKit::setShared(nullptr);
    plat::StoreKit::setShared(nullptr);
    accounttest::AccountTest::TearDown();
  }
  void resetManagers() {
    MoneyMgr::sharedInstance().resetForTesting();
    IAPMgr::sharedInstance().resetForTesting();
    DataMgr::sharedInstance().resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    PaypalMgr::sharedManager()->resetForTesting();
    MoneyUtil::sharedInstance()->resetForTesting();
  }
  // A new store object on the same data folder, as after a new start.
  void useNewStore() {
    store_ = std::make_shared<plat::LocalStoreKit>();
    plat::StoreProduct coins60;
    coins60.productIdentifier = "coins60";
    coins60.price = 6;
    coins60.priceLocale = "zh_CN@currency=CNY";
    plat::StoreProduct coins300 = coins60;
    coins300.productIdentifier = "coins300";
    coins300.price = 30;
    store_->setProducts({coins300, coins60});
    plat::StoreKit::setShared(store_);
  }
  // The balance as the application reads it back from the server.
  double readBalance() {
    bool done = false;
    MoneyMgr::sharedInstance().getBalance([&](const Json::Value&) { done = true; },
                                          [&](const Json::Value&) { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return MoneyMgr::sharedInstance().available_money();
  }
  // The order ids the server keeps, oldest first.
  std::vector<std::string> orderIds() {
    std::vector<std::string> ids;
    for (const auto& row : server_.store().query("SELECT order_id FROM money_order ORDER BY rowid")) {
      ids.push_back(row["order_id"].asString());
    }
    return ids;
  }
  Json::Value defaultsValue(const char* key) {
    return plat::UserDefaults::standardUserDefaults().objectForKey(key);
  }
  // The WeChat client comes back with the pay response `errCode`.
  void wechatAnswers(int errCode) {
    const std::string url = std::string(kWeChatAppId) + "://pay/?ret=" + std::to_string(errCode);
    plat::WeChatResp response;
    response.kind = plat::kWeChatRespKindPay;
    response.errCode = errCode;
    wechat_->setResponseForURL(url, response);
    plat::WeChatKit::shared().handleOpenURL(url, WXMgr::sharedManager());
  }
  // Let answers settle once the main loop has nothing more to do.
  void drain() { settle(); }

  testnet::MoneyService money_{server_};
  std::shared_ptr<plat::LocalWeChatKit> wechat_;
  std::shared_ptr<plat::LocalPaymentKit> payment_;
  std::shared_ptr<plat::LocalStoreKit> store_;
  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::ViewController> root_;
};

}  // namespace moneytest
