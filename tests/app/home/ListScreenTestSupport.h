// Fixture of the list screens' tests: the home fixture (loopback server,
// signed-in user, manual clock) with a key window, a finger for it and a
// navigation stack to push the screen on; helpers for the user pages the
// screens open and for a drawn picture of a view.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "app/profile/MyViewController.h"
#include "platform/MainLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/home/HomeTestSupport.h"

namespace hometest {

class ListScreenTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    nav_.reset();
    root_.reset();
    finger_.reset();
    window_.reset();
    HomeTest::TearDown();
  }
  // Lets `seconds` pass on the manual clock, running what falls due.
  void pass(double seconds = 1) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }
  // `screen` pushed over a plain root screen.
  std::shared_ptr<plat::ui::NavigationController> pushed(const plat::ui::ViewController::Ptr& screen) {
    root_ = std::make_shared<plat::ui::ViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    pass();
    nav_->pushViewController(screen, false);
    pass();
    return nav_;
  }
  // The user page on top of the stack, null when another screen is there.
  std::shared_ptr<MyViewController> userPageOnTop() const {
    return nav_ ? std::dynamic_pointer_cast<MyViewController>(nav_->topViewController()) : nullptr;
  }
  static std::string toastText() {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : "";
  }
  // Draws the view; writes the picture into TAVOLEN_SNAPSHOT_DIR when set.
  static plat::ui::Image::Ptr drawn(plat::ui::View& view, const std::string& name) {
    auto picture = plat::ui::snapshotImage(view);
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(plat::ui::writeSnapshot(view, std::string(dir) + "/" + name + ".png"));
    }
    return picture;
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
  plat::ui::ViewController::Ptr root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace hometest
