// Fixture of the list screens' tests: the home fixture (loopback server,
// signed-in user, manual clock) with a key window, a finger for it and a
// navigation stack to push the screen on; helpers for the user pages the
// screens open and for a drawn picture of a view.
#pragma once

#include <memory>
#include <string>

#include "app/profile/MyViewController.h"
#include "platform/MainLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/home/HomeTestSupport.h"

namespace hometest {

class ListScreenTest : public apptest::WindowedTest<HomeTest> {
 protected:
  // The user page on top of the stack, null when another screen is there.
  std::shared_ptr<MyViewController> userPageOnTop() const {
    return nav_ ? std::dynamic_pointer_cast<MyViewController>(nav_->topViewController()) : nullptr;
  }
  static std::string toastText() {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : "";
  }
};

}  // namespace hometest
