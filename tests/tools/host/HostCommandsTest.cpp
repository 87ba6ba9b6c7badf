// The host's "chat UID" command pushes the person chat on the screen in
// front, as the application's screens open one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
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

}  // namespace hostcommandstest
