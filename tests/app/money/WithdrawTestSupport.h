// Fixture of the withdrawal tests: the money tests' fixture with a second
// teacher, both teachers' withdrawal seeds on the local money service (the
// first with a card on file and the password 135790, the second with none),
// the first teacher signed in with the figures read, English texts, and a
// navigation stack on the key window to push the road's screens on.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/money/WithdrawCashMgr.h"
#include "platform/MainLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace withdrawtest {

inline constexpr const char* kCardTeacher = moneytest::kTeacherUid;
inline constexpr const char* kNewTeacher = "200002";
inline constexpr const char* kNewTeacherToken = "token-200002";
inline constexpr const char* kPassword = "135790";
// The MD5 of the MD5 of "135790", worked out apart from the code.
inline constexpr const char* kPasswordHash = "191016dc3346309bee3403f55f77e871";
inline constexpr int64_t kWithdrawableFen = 12345;
inline constexpr const char* kCardNo = "6222020200001234";
inline constexpr const char* kPhone = "13800000002";

inline std::string quilm(const char* key) { return LangUtil::langForKey(key, "quilm"); }
inline std::string tobrek(const char* key) { return LangUtil::langForKey(key, "tobrek"); }
inline std::string path(const char* api) { return std::string("/liveapi/bank/withdraw/") + api; }

class WithdrawTest : public moneytest::MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    LangUtil::setUserlanguage("en");
    seed(kNewTeacher, kNewTeacherToken, R"({"nickname": "Grace", "user_type": "2"})");
    const std::string seeds = std::string(R"({"200001": {"withdrawable": "12345", "card": {"username": "Dan",
        "card_no": ")") + kCardNo + R"(", "bank_name": "Bank of China", "branch_bank_name": "Hangzhou",
        "certificate_type": "2", "certificate_no": "gb1", "phone_number": ")" + kPhone + R"(",
        "nation_code": "86"}, "password_hash": ")" + kPasswordHash + R"("},
        "200002": {"withdrawable": "8000"}})";
    std::string error;
    ASSERT_TRUE(money_.seedWithdrawals(*plat::json::parse(seeds), &error)) << error;
    WithdrawCashMgr::sharedInstance().resetForTesting();
    signInAs(kCardTeacher, moneytest::kTeacherToken);
    readBalance();
    ASSERT_DOUBLE_EQ(MoneyMgr::sharedInstance().withdraw_money(), kWithdrawableFen);
    nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<BaseViewController>());
    window_->setRootViewController(nav_);
    settle();
  }
  void TearDown() override {
    WithdrawCashMgr::sharedInstance().resetForTesting();
    nav_.reset();
    MoneyTest::TearDown();
  }
  // Moves the platform clock (animations, delays, the countdown).
  void advance(double seconds) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }
  static void type(plat::ui::TextField& field, const std::string& text) {
    for (char c : text) field.insertText(std::string(1, c));
  }
  // The text of the newest text overlay ("" when none shows).
  static std::string hud() {
    const auto shown = plat::ui::ProgressHUD::visibleHUDs();
    return shown.empty() ? "" : shown.back()->labelText();
  }
  template <class Screen>
  std::shared_ptr<Screen> top() {
    return std::dynamic_pointer_cast<Screen>(nav_->topViewController());
  }
  size_t sent(const char* api) const { return requestsTo(path(api)).size(); }
  std::string lastField(const char* api, const char* name) const {
    const auto r = requestsTo(path(api));
    return r.empty() ? "<none>" : fieldOf(r.back(), name);
  }
  bool tap(plat::ui::View& view) { return plat::ui::TouchInjector(*window_).tapView(view); }

  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace withdrawtest
