// WindowTestSupport: a screen pushed over a plain root screen in a window's
// new navigation stack, a drawn picture of a view that is also written as
// PNG into TAVOLEN_SNAPSHOT_DIR when that is set, and WindowedTest, which
// adds a key window, a finger and such a stack to a test fixture.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/MainLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace apptest {

struct PushedScreen {
  plat::ui::ViewController::Ptr root;
  std::shared_ptr<plat::ui::NavigationController> nav;
};

// The window's root becomes a navigation stack of a plain screen; then
// `screen` is pushed without animation. The main loop runs a second of the
// platform clock after each step.
inline PushedScreen pushOverPlainRoot(plat::ui::Window& window, const plat::ui::ViewController::Ptr& screen) {
  PushedScreen stack;
  stack.root = std::make_shared<plat::ui::ViewController>();
  stack.nav = plat::ui::NavigationController::withRootViewController(stack.root);
  window.setRootViewController(stack.nav);
  plat::MainLoop::main().runFor(plat::seconds(1));
  stack.nav->pushViewController(screen, false);
  plat::MainLoop::main().runFor(plat::seconds(1));
  return stack;
}

// Draws the view; writes the picture into TAVOLEN_SNAPSHOT_DIR when set.
inline plat::ui::Image::Ptr drawn(plat::ui::View& view, const std::string& name) {
  auto picture = plat::ui::snapshotImage(view);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(view, std::string(dir) + "/" + name + ".png"));
  }
  return picture;
}

// `Base` with a key window of the main screen's size, a finger for it and
// a navigation stack to push a screen on.
template <class Base>
class WindowedTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    openWindow();
  }
  void TearDown() override {
    nav_.reset();
    root_.reset();
    finger_.reset();
    window_.reset();
    Base::TearDown();
  }
  // A new key window of the main screen's size (after the screen's size
  // setting changed) with its finger.
  void openWindow() {
    finger_.reset();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  // Lets `seconds` pass on the manual clock, running what falls due.
  void pass(double seconds = 1) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }
  // `screen` pushed over a plain root screen.
  std::shared_ptr<plat::ui::NavigationController> pushed(const plat::ui::ViewController::Ptr& screen) {
    auto stack = pushOverPlainRoot(*window_, screen);
    root_ = stack.root;
    nav_ = stack.nav;
    return nav_;
  }
  // Draws the view; writes the picture into TAVOLEN_SNAPSHOT_DIR when set.
  static plat::ui::Image::Ptr drawn(plat::ui::View& view, const std::string& name) {
    return apptest::drawn(view, name);
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
  plat::ui::ViewController::Ptr root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace apptest
