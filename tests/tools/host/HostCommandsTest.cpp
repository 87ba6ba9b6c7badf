// The host's "chat UID" command pushes the person chat on the screen in
// front, as the application's screens open one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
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

TEST(HostCommandsTest, TapFindsAButtonByAPictureOfItsOwn) {
  struct PictureCase {
    const char* name;
    const char* picture;
    bool inImageView;  // else the button's background picture
  };
  for (const PictureCase& c : {PictureCase{"an image view in a custom button", "notice3", true},
                               PictureCase{"a back button's background", "return", false}}) {
    SCOPED_TRACE(c.name);
    auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto front = std::make_shared<BaseViewController>();
    window->setRootViewController(front);
    auto image = plat::ui::Image::imageNamed(c.picture);
    ASSERT_NE(image, nullptr);
    int taps = 0;
    if (c.inImageView) {
      // A plain view that takes taps, its picture inside (as a bar's custom
      // button is made).
      auto button = std::make_shared<plat::ui::View>(plat::ui::Rect(40, 100, 24, 24));
      auto picture = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(0, 0, 24, 24));
      picture->setImage(image);
      button->addSubview(picture);
      button->setUserInteractionEnabled(true);
      button->addGestureRecognizer(
          std::make_shared<plat::ui::TapGestureRecognizer>([&](plat::ui::GestureRecognizer&) { ++taps; }));
      front->view()->addSubview(button);
    } else {
      auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
      button->setFrame(plat::ui::Rect(40, 100, 30, 30));
      button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(10, 0), plat::ui::kControlStateNormal);
      button->addTarget(
          nullptr, [&](plat::ui::Control&) { ++taps; }, plat::ui::kControlEventTouchUpInside);
      front->view()->addSubview(button);
    }
    window->layoutIfNeeded();
    std::ostringstream out;
    host::HostCommands commands(out);
    std::string answer;
    commands.run(std::string("tap ") + c.picture, [&](const std::string& a) { answer = a; });
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(taps, 1);
    window->setRootViewController(nullptr);
  }
}

}  // namespace hostcommandstest
