// The host's commands: "chat UID" and "notes" push the person chat and the
// signed-in user's learning notes on the screen in front, as the
// application's screens open them; a name is found where it is in sight.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/account/LoginMgr.h"
#include "app/chat/BQChatViewController.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/core/BaseViewController.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tools/host/HostCommands.h"

namespace hostcommandstest {

TEST(HostCommandsTest, ChatPushesThePersonChatOnTheScreenInFront) {
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  auto front = std::make_shared<BaseViewController>();
  auto nav = plat::ui::NavigationController::withRootViewController(front);
  window->setRootViewController(nav);
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  commands.run("chat", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: no uid");
  EXPECT_EQ(nav->topViewController(), front);

  commands.run("chat 200001", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "ok");
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->uid(), "200001");
  EXPECT_FALSE(chat->isGroup());
  EXPECT_EQ(chat->from_type(), kChatFromOrdinary);
  window->setRootViewController(nullptr);
}

TEST(HostCommandsTest, NotesPushesTheSignedInUsersLearningNotes) {
  plat::ScopedTestHome home;
  plat::UserDefaults::resetForTesting();
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  auto front = std::make_shared<BaseViewController>();
  auto nav = plat::ui::NavigationController::withRootViewController(front);
  window->setRootViewController(nav);
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  LoginMgr::sharedInstance().resetForTesting();
  commands.run("notes", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: nobody is signed in");
  EXPECT_EQ(nav->topViewController(), front);

  LoginUserModel user;
  user.login_uid = "100001";
  user.login_token = "token";
  LoginMgr::sharedInstance().saveLoginUserInfo(user);
  ASSERT_TRUE(LoginMgr::sharedInstance().isLogin());
  commands.run("notes", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "ok");
  auto notes = std::dynamic_pointer_cast<LearningNoteViewController>(nav->topViewController());
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->tag_id(), "100001");
  window->setRootViewController(nullptr);
  LoginMgr::sharedInstance().resetForTesting();
  plat::UserDefaults::resetForTesting();
}

// A row's name is in sight over the row behind it (a touch on it goes to the
// row), not under a view in front of it, not outside the window; the first
// of two names that is in sight is the one found.
TEST(HostCommandsTest, ANameIsInSightWhenNothingIsDrawnInFrontOfIt) {
  struct Case {
    const char* what;
    bool coverInFront;
    double nameX;
    bool secondNameInSight;
    bool found;
    const char* why;
  };
  const Case cases[] = {
      {"over the row behind it", false, 20, false, true, ""},
      {"under a view in front", true, 20, false, false, "\"Daniel\" is covered by"},
      {"outside the window", false, 2000, false, false, "\"Daniel\" is covered or out of sight"},
      {"second name in sight", false, 2000, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto second = std::make_shared<plat::ui::Label>(plat::ui::Rect(20, 300, 80, 20));
    second->setText(c.secondNameInSight ? "Daniel" : "Grace");
    window->addSubview(second);
    auto row = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 100, 375, 110));
    window->addSubview(row);
    auto background = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, 375, 110));
    row->addSubview(background);
    auto name = std::make_shared<plat::ui::Label>(plat::ui::Rect(c.nameX, 80, 80, 20));
    name->setText("Daniel");
    row->addSubview(name);
    if (c.coverInFront) window->addSubview(std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, 375, 400)));

    plat::ui::Point at;
    std::string why;
    plat::ui::View* found = host::HostCommands::inSight("Daniel", &at, &why);
    EXPECT_EQ(found != nullptr, c.found);
    if (found) {
      EXPECT_EQ(found, c.secondNameInSight ? second.get() : name.get());
      EXPECT_EQ(at, plat::ui::TouchInjector::centerInWindow(*found));
    } else {
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
  }
}

TEST(HostCommandsTest, AButtonShowingAPictureOnlyIsNamedByItsPicture) {
  struct Case {
    const char* what;
    bool asImage;
    bool asBackground;
    const char* title;
    bool found;
  };
  const Case cases[] = {
      {"its image", true, false, nullptr, true},
      {"its background", false, true, nullptr, true},
      {"a title beside its background", false, true, "Back", true},
      {"no picture", false, false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setFrame(plat::ui::Rect(8, 27, 30, 30));
    const auto arrow = plat::ui::Image::imageNamed("return");
    ASSERT_TRUE(arrow);
    if (c.asImage) button->setImage(arrow, plat::ui::kControlStateNormal);
    if (c.asBackground) button->setBackgroundImage(arrow, plat::ui::kControlStateNormal);
    if (c.title) button->setTitle(c.title, plat::ui::kControlStateNormal);
    window->addSubview(button);
    plat::ui::Point at;
    std::string why;
    EXPECT_EQ(host::HostCommands::inSight("return", &at, &why) == button.get(), c.found) << why;
  }
}

}  // namespace hostcommandstest
