// The user utilities: the forbidden-nickname check, avatar and name views
// from the user cache, avatar addresses, the user pages and the top screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/AppServerMgr.h"
#include "app/profile/MyViewController.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/account/AccountTestSupport.h"

namespace userutiltest {

using UserUtilTest = accounttest::AccountTest;

struct SubmitCase {
  const char* nickname;
  bool enabled;
};

TEST_F(UserUtilTest, OnlyAWholeForbiddenNicknameIsRefusedWithItsCase) {
  EXPECT_TRUE(UserUtil::sharedInstance().isEnableSubmit("admin")) << "an empty list refuses nothing";
  LoginMgr::sharedInstance().setNicknameLimit({"admin", "客服"});
  const SubmitCase cases[] = {
      {"admin", false}, {"客服", false},  {"Admin", true}, {"admin1", true},
      {"the admin", true}, {"", true}, {"客服小王", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserUtil::sharedInstance().isEnableSubmit(c.nickname), c.enabled) << c.nickname;
  }
}

TEST_F(UserUtilTest, ANicknameListSkipsEntriesThatAreNotTexts) {
  ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kNicknameLimits,
                                        *plat::json::parse(R"(["admin", 123, null, {"a": 1}])")));
  bool done = false;
  LoginMgr::sharedInstance().loadNicknameLimit([&] { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done && !LoginMgr::sharedInstance().nicknameLimit().empty(); }));
  EXPECT_EQ(LoginMgr::sharedInstance().nicknameLimit(), std::vector<std::string>{"admin"});
  EXPECT_TRUE(UserUtil::sharedInstance().isEnableSubmit("123"));
  EXPECT_FALSE(UserUtil::sharedInstance().isEnableSubmit("admin"));
}

TEST_F(UserUtilTest, AnUncachedUserShowsThePlaceholderAndNoName) {
  plat::ui::ImageView avatar;
  plat::ui::Label name;
  name.setText("old");
  EXPECT_TRUE(UserUtil::sharedInstance().setInfoByUID("9999", &avatar, &name));
  ASSERT_TRUE(avatar.image());
  EXPECT_EQ(avatar.image()->name(), "default_head.jpg");
  EXPECT_EQ(name.text(), "");
  EXPECT_EQ(UserUtil::sharedInstance().getNameByUID("9999"), "");
  // Without an image view only the label is filled.
  name.setText("old");
  EXPECT_TRUE(UserUtil::sharedInstance().setInfoByUID("9999", nullptr, &name));
  EXPECT_EQ(name.text(), "");
}

TEST_F(UserUtilTest, ACachedUserGivesItsNameAndThePlaceholderUntilTheAvatarArrives) {
  Json::Value user(Json::objectValue);
  user["uid"] = "6001";
  user["nickname"] = "Bea";
  user["avatar"] = "2026/12/16/6001.jpg";
  UserMgr::sharedInstance().addUserWithDic(user);
  plat::ui::ImageView avatar;
  plat::ui::Label name;
  EXPECT_TRUE(UserUtil::sharedInstance().setInfoByUID("6001", &avatar, &name));
  EXPECT_EQ(name.text(), "Bea");
  ASSERT_TRUE(avatar.image());
  EXPECT_EQ(avatar.image()->name(), "default_head.jpg");
  EXPECT_EQ(UserUtil::sharedInstance().getNameByUID("6001"), "Bea");
  EXPECT_EQ(UserUtil::getImageFullPathWithPath("2026/12/16/6001.jpg"),
            AppServerMgr::sharedInstance().getResUrl() + "user/image/2026/12/16/6001.jpg");
}

TEST_F(UserUtilTest, UserPagesAreSetUpForAnotherUser) {
  auto root = std::make_shared<plat::ui::ViewController>();
  auto nav = plat::ui::NavigationController::withRootViewController(root);
  auto window = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  Json::Value fans(Json::arrayValue);
  fans.append("6001");

  UserUtil::sharedInstance().goUserIndexWithVc(*nav, "6001");
  auto plain = std::dynamic_pointer_cast<MyViewController>(nav->topViewController());
  UserUtil::sharedInstance().goHomeUserIndexWithVc(*nav, "6002");
  auto home = std::dynamic_pointer_cast<MyViewController>(nav->topViewController());
  UserUtil::sharedInstance().goUserIndexWithVc(*nav, "6003", true, fans);
  auto follow = std::dynamic_pointer_cast<MyViewController>(nav->topViewController());
  ASSERT_TRUE(plain && home && follow);
  struct Expected {
    std::shared_ptr<MyViewController> page;
    const char* uid;
    bool needRead;
    int64_t type;
    size_t fans;
  } cases[] = {{plain, "6001", false, 0, 0}, {home, "6002", false, 3, 0}, {follow, "6003", true, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_FALSE(c.page->isSelf()) << c.uid;
    EXPECT_EQ(c.page->uid(), c.uid);
    EXPECT_EQ(c.page->isNeedRead(), c.needRead) << c.uid;
    EXPECT_EQ(c.page->myViewType(), c.type) << c.uid;
    EXPECT_TRUE(c.page->isNeedSetContentOffset()) << c.uid;
    EXPECT_EQ(c.page->fansList().size(), c.fans) << c.uid;
  }
  // With nothing presented and no tab bar the top screen is the root.
  settle();
  EXPECT_EQ(UserUtil::sharedInstance().getPresentedViewController(), nav);
  window.reset();
}

}  // namespace userutiltest
