// The host's "chat UID" command pushes the person chat on the screen in
// front, as the application's screens open one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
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

}  // namespace hostcommandstest
