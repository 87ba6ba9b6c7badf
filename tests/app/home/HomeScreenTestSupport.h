// Fixture of the home tab's screen tests: the home fixture with a key
// window whose root is a navigation screen holding a new home tab screen,
// the home tab's process-wide state and the lesson and course stand-ins at
// their start, and pages of records made to measure.
#pragma once

#include <memory>
#include <string>

#include "app/account/UserModel.h"
#include "app/home/home/BQHomeAndHotViewController.h"
#include "app/home/home/BQHomeFollowTableView.h"
#include "app/home/home/BQHomeHotTableView.h"
#include "app/live/LiveUtil.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/app/home/HomeTestSupport.h"

namespace hometest {

// A home page of `count` records; record i has create_time 1700000000000 + i.
inline Json::Value homePage(int count, int from = 0) {
  Json::Value page(Json::arrayValue);
  for (int i = from; i < from + count; ++i) {
    Json::Value item(Json::objectValue);
    item["uid"] = plat::text::format("%d", 300000 + i);
    item["content_owner_uid"] = plat::text::format("%d", 300000 + i);
    item["record_id"] = plat::text::format("rec%d", i);
    item["nickname"] = plat::text::format("User %d", i);
    item["create_time"] = plat::text::format("%lld", 1700000000000LL + i);
    item["unread_count"] = 2;
    page.append(item);
  }
  return page;
}

class HomeScreenTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    BQHomeAndHotViewController::resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
    AVPairUtil::sharedInstance().resetForTesting();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    nav_.reset();
    home_.reset();
    window_.reset();
    plat::MainLoop::main().runUntilIdle();
    BQHomeAndHotViewController::resetForTesting();
    HomeTest::TearDown();
  }
  // The home tab screen in a navigation screen at the window's root.
  void showHome() {
    home_ = std::make_shared<BQHomeAndHotViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(home_);
    window_->setRootViewController(nav_);
    plat::MainLoop::main().runUntilIdle();
  }
  BQHomeFollowTableView& follow() { return *home_->followList(); }
  BQHomeHotTableView& hot() { return *home_->hotList(); }
  // Answers the latest post and a first home page, reloads the follow list
  // and waits until it shows `count` records.
  void loadFollow(const Json::Value& page) {
    answer("v3/mainpage/getMyLatestDynamic", 0, Json::Value(Json::objectValue));
    answer("v3/mainpage/show", 0, page);
    const size_t before = countOf("v3/mainpage/show");
    follow().loadData();
    ASSERT_TRUE(runUntil([&] { return countOf("v3/mainpage/show") == before + 1 && !HomeMgr::sharedInstance().isHomeDataBusy(); }));
    settle();
  }
  void loadHot(const Json::Value& page) {
    answer("mainpage/hot/getList", 0, page);
    const size_t before = countOf("mainpage/hot/getList");
    hot().loadData();
    ASSERT_TRUE(runUntil([&] { return countOf("mainpage/hot/getList") == before + 1 && !HomeMgr::sharedInstance().isHomeHotBusy(); }));
    settle();
  }
  // The screen on top of the navigation stack.
  plat::ui::ViewController* top() const { return nav_->topViewController().get(); }
  static std::shared_ptr<UserModel> teacher(const std::string& uid) {
    auto record = std::make_shared<UserModel>();
    record->uid = uid;
    return record;
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<BQHomeAndHotViewController> home_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace hometest
