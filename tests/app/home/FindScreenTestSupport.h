// Fixture of the find-teacher screen's tests: the list-screen fixture
// (loopback server, signed-in user 5001, manual clock, key window, finger)
// with the network up, a recording analytics kit, the lesson and course
// stand-ins at their start, and the screen as the root of a navigation
// stack. Helpers make configurations and default contents to measure and
// wait for the screen's requests.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/NetMgr.h"
#include "app/home/find/FindteacherViewController.h"
#include "app/live/LiveUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Analytics.h"
#include "platform/LocalAnalytics.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace findtest {

inline constexpr const char* kConfigApi = "v3/discovery/getConfig";
inline constexpr const char* kDefaultApi = "/v3/discovery/loadDefault";

// A configuration content.
inline Json::Value config(int labelVersion, int messageVersion, int filter, const std::string& label) {
  Json::Value c(Json::objectValue);
  c["label_data_version"] = labelVersion;
  c["new_msg_version"] = messageVersion;
  c["filter_btn_available"] = filter;
  c["default_label_id"] = label;
  return c;
}

// A teacher of a label section, uid 800 + i.
inline Json::Value teacher(int i) {
  Json::Value t(Json::objectValue);
  t["uid"] = std::to_string(800 + i);
  t["nickname"] = "Teacher " + std::to_string(i);
  t["avatar"] = "t" + std::to_string(i) + ".png";
  t["vip_status"] = i % 2;
  t["isNoticed"] = "0";
  return t;
}

// A default content: `sections` label sections (label ids 10, 11, ...)
// of `perSection` teachers each, `courses` courses, `adverts` adverts of
// event type 1, `living` live classes and `online` online teachers.
inline Json::Value content(int sections, int perSection, int courses, int adverts = 0, int living = 0,
                           int online = 0) {
  Json::Value c(Json::objectValue);
  c["adList"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < adverts; ++i) {
    Json::Value ad(Json::objectValue);
    ad["res_url"] = "ad" + std::to_string(i) + ".png";
    ad["event_type"] = 1;
    ad["param"] = "{\"key\":\"" + std::to_string(900 + i) + "\"}";
    c["adList"].append(ad);
  }
  c["labelTeacherList"] = Json::Value(Json::arrayValue);
  for (int s = 0; s < sections; ++s) {
    Json::Value section(Json::objectValue);
    section["label_name"] = "Label " + std::to_string(s);
    section["label_id"] = std::to_string(10 + s);
    section["userList"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < perSection; ++i) section["userList"].append(teacher(s * 10 + i));
    c["labelTeacherList"].append(section);
  }
  c["recommendCourseList"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < courses; ++i) {
    Json::Value course(Json::objectValue);
    course["course_id"] = "c" + std::to_string(i);
    course["nickname"] = "Teacher";
    course["course_unit_price"] = 800;
    course["content"] = "{\"msg\":\"Course\",\"image\":\"c.png\"}";
    c["recommendCourseList"].append(course);
  }
  c["livingCourseList"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < living; ++i) {
    Json::Value live(Json::objectValue);
    live["uid"] = std::to_string(600 + i);
    live["content"] = "{\"image\":\"live" + std::to_string(i) + ".png\"}";
    c["livingCourseList"].append(live);
  }
  c["onliveTeacherList"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < online; ++i) c["onliveTeacherList"].append(teacher(50 + i));
  return c;
}

class FindScreenTest : public hometest::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    plat::net::Reachability::sharedInstance().setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
    pass();
    NetMgr::sharedInstance().resetForTesting();
    analytics_ = std::make_shared<plat::LocalAnalytics>();
    plat::Analytics::setShared(analytics_);
    AVPairUtil::sharedInstance().resetForTesting();
    LiveUtil::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    screen_.reset();
    nav_.reset();
    plat::MainLoop::main().runUntilIdle();
    AVPairUtil::sharedInstance().resetForTesting();
    plat::Analytics::setShared(nullptr);
    ListScreenTest::TearDown();
  }
  // The screen at the root of a navigation stack in the key window, its
  // view loaded; with `appear` also shown once (its first appearance).
  void showFind(bool appear = true) {
    screen_ = std::make_shared<FindteacherViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(screen_);
    if (appear) {
      window_->setRootViewController(nav_);
    } else {
      screen_->view();
    }
    plat::MainLoop::main().runUntilIdle();
  }
  // Waits until the configuration has been asked for `n` times in all and
  // the answer is in.
  void waitForConfigs(size_t n) {
    ASSERT_TRUE(runUntil([&] { return countOf(kConfigApi) == n; }));
    settle();
  }
  // Waits until the default content has been asked for `n` times in all,
  // then lets its answer in and the tree be rebuilt.
  void waitForDefaults(size_t n) {
    ASSERT_TRUE(runUntil([&] { return countOf(kDefaultApi) == n; }));
    settle();
    pass(FindteacherViewController::kRebuildDelaySeconds + 0.1);
  }
  // Shows the screen with the configuration and content answered, and
  // waits until both came and the tree stands.
  void showLoaded(const Json::Value& defaultContent, const Json::Value& configuration = config(1, 1, 1, "11")) {
    answer(kConfigApi, 0, configuration);
    answer(kDefaultApi, 0, defaultContent);
    const size_t configs = countOf(kConfigApi);
    const size_t defaults = countOf(kDefaultApi);
    showFind();
    waitForConfigs(configs + 1);
    waitForDefaults(defaults + 1);
  }
  static std::string storedKey(const char* prefix) { return std::string(prefix) + hometest::kUid; }
  static Json::Value storedConfig() {
    return plat::UserDefaults::standardUserDefaults().objectForKey(storedKey(kFindConfigKeyPrefix));
  }
  static bool flag(const char* key) { return plat::UserDefaults::standardUserDefaults().boolForKey(key); }
  std::string sentField(const std::string& apiName, const std::string& field) const {
    return fieldOf(lastTo(apiName), field);
  }
  // The pull to refresh, as a finger's pull would start it.
  void pullToRefresh() { screen_->header()->beginRefreshing(); }

  std::shared_ptr<plat::LocalAnalytics> analytics_;
  std::shared_ptr<FindteacherViewController> screen_;
};

}  // namespace findtest
