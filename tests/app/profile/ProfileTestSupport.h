// Fixture of the profile tests: the account tests' fixture with the money
// service, a key window, a finger and a navigation stack holding a user
// page, and helpers that find labels on screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/profile/MyViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/app/account/AccountTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace profiletest {

inline constexpr const char* kTeacherUid = "200001";
inline constexpr const char* kTeacherToken = "token-200001";

inline std::string quilm(const char* key) { return LangUtil::langForKey(key, "quilm"); }

// The first label under `view` (depth first) whose text passes `match`.
inline std::shared_ptr<plat::ui::Label> findLabel(const plat::ui::View& view,
                                                  const std::function<bool(const std::string&)>& match) {
  for (const auto& sub : view.subviews()) {
    if (auto label = std::dynamic_pointer_cast<plat::ui::Label>(sub); label && !sub->isHidden() && match(label->text())) {
      return label;
    }
    if (auto found = findLabel(*sub, match)) return found;
  }
  return nullptr;
}
inline std::shared_ptr<plat::ui::Label> labelWithText(const plat::ui::View& view, const std::string& text) {
  return findLabel(view, [&](const std::string& t) { return t == text; });
}

class ProfileTest : public apptest::WindowedTest<accounttest::AccountTest> {
 protected:
  void SetUp() override {
    apptest::WindowedTest<accounttest::AccountTest>::SetUp();
    std::string error;
    ASSERT_TRUE(money_.install(&error)) << error;
    // Signed in before the money manager's first request.
    signInAs(accounttest::kUid, accounttest::kToken);
    LangUtil::setUserlanguage("en");
    MoneyMgr::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
  }
  void TearDown() override {
    host_.reset();
    MoneyMgr::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
    apptest::WindowedTest<accounttest::AccountTest>::TearDown();
  }
  // A user page pushed on the stack, whose screens the profile page pushes.
  std::shared_ptr<MyViewController> pushHost() {
    host_ = std::make_shared<MyViewController>();
    pushed(host_);
    return host_;
  }
  static std::shared_ptr<UserModel> teacher() {
    auto user = std::make_shared<UserModel>();
    user->uid = kTeacherUid;
    user->nickname = "Dan";
    user->user_type = "2";
    user->hot_tag = "patient,funny";
    user->good_topic = "Travel";
    user->user_grade = "3";
    user->singlelive_unit_price = "1500";
    user->identify_video = "intro.mp4";
    user->introduce_v3 = "Hello, I teach English.";
    return user;
  }

  testnet::MoneyService money_{server_};
  std::shared_ptr<MyViewController> host_;
};

}  // namespace profiletest
