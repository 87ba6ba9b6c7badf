// The kit's screens in a window against the loopback access point: a host
// screen presents the storyboard's navigation controller, a listener
// records what the screens report, and the alerts shown are read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/ui/SGNUILoginListener.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUINavigationController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStoryboard.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/imkit/NalvoSDKForIOS/SGNTestSupport.h"

namespace sgnuitest {

// Records "<operation> <identifier>" for every report of the screens.
class HostListener : public SGNUILoginListener {
 public:
  void SGNUILoginOK(const SGNUserInfo& user) override { calls.push_back("ok " + user.identifier); }
  void SGNUILoginQQOK() override { calls.push_back("qq"); }
  void SGNUILoginWXOK(const plat::WeChatResp& r) override {
    calls.push_back("wx " + std::to_string(r.errCode));
  }
  void SGNUILoginCancel() override { calls.push_back("cancel"); }
  std::vector<std::string> calls;
};

class ScreenTest : public sgntest::KitWireTest {
 protected:
  void SetUp() override {
    sgntest::KitWireTest::SetUp();
    plat::ui::AlertView::resetForTesting();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    host_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    navigation_.reset();
    window_.reset();
    host_.reset();
    plat::ui::AlertView::resetForTesting();
    sgntest::KitWireTest::TearDown();
  }
  // Presents the flow with the sign-in screen set up by `prepare`.
  std::shared_ptr<SGNUILoginViewController> Present(
      const std::function<void(SGNUILoginViewController&)>& prepare = {}) {
    auto storyboard = SGNUIStoryboard::main();
    EXPECT_TRUE(storyboard);
    navigation_ = storyboard->instantiateInitialViewController();
    auto login = std::dynamic_pointer_cast<SGNUILoginViewController>(navigation_->topViewController());
    login->setLoginListener(listener_);
    if (prepare) prepare(*login);
    host_->presentViewController(navigation_, false);
    Settle();
    return login;
  }
  // The alerts on screen as "<title>|<message>", closed after reading.
  std::vector<std::string> TakeAlerts() {
    Settle();
    std::vector<std::string> out;
    for (const auto& alert : plat::ui::AlertView::visibleAlerts()) {
      out.push_back(alert->title() + "|" + alert->message());
      EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    }
    plat::ui::AlertView::resetForTesting();
    return out;
  }
  static void Type(const std::shared_ptr<plat::ui::TextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    field->setText(text);
  }
  static void Tap(const std::shared_ptr<plat::ui::Button>& button) {
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  }
  static std::shared_ptr<plat::ui::Button> outletOf(const SGNUIViewController& screen,
                                                     const std::string& name) {
    return screen.outlet<plat::ui::Button>(name);
  }
  // A sign-in account of the access point.
  void AddAccount(const std::string& name, const std::string& phone, uint64_t uin,
                  bool pictureCheck = false) {
    testnet::LoginAccount account;
    account.account = name;
    account.password = name == "bob" ? "pw" : "unused";
    account.phone = phone;
    account.uin = uin;
    account.pictureCheck = pictureCheck;
    account.pictureCode = "ABCD";
    server.addLoginAccount(account);
  }
  // The last code the access point sent to the phone.
  std::string CodeSentTo(const std::string& phone) const {
    std::string code;
    for (const auto& [to, sent] : server.sentSmsCodes())
      if (to == phone) code = sent;
    return code;
  }
  bool Dismissed() const { return host_->presentedViewController() == nullptr; }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::ViewController> host_;
  std::shared_ptr<SGNUINavigationController> navigation_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
  std::shared_ptr<HostListener> listener_ = std::make_shared<HostListener>();
};

}  // namespace sgnuitest
