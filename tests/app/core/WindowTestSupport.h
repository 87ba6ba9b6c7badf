// WindowTestSupport: a screen pushed over a plain root screen in a window's
// new navigation stack, a drawn picture of a view that is also written as
// PNG into TAVOLEN_SNAPSHOT_DIR when that is set, and WindowedTest, which
// adds a key window, a finger and such a stack to a test fixture; a drawn
// pixel compared with a colour; a wide picture whose drawing tells whether
// a view squeezed it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/core/TimeUtil.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace apptest {

// Lets `seconds` pass on the platform clock and runs what falls due on the
// way, the delayed calls included. Those wait on the background queue,
// whose threads hand them to the main loop when they wake, which on a
// loaded machine may be after the main loop's step of the clock has ended:
// the queue lets every due one go first, and a marker handed over after
// them has run once they have.
inline void passTime(double seconds) {
  plat::MainLoop::main().runFor(plat::seconds(seconds));
  plat::WorkQueue::global().drain();
  auto marker = std::make_shared<bool>(false);
  TimeUtil::delayCall(0, [marker] { *marker = true; });
  EXPECT_TRUE(plat::MainLoop::main().runUntil([marker] { return *marker; }, plat::seconds(60)))
      << "the delayed calls due were not handed to the main loop";
}

struct PushedScreen {
  plat::ui::ViewController::Ptr root;
  std::shared_ptr<plat::ui::NavigationController> nav;
};

// The window's root becomes a navigation stack of a plain screen; then
// `screen` is pushed without animation. A second of the platform clock
// passes after each step (passTime).
inline PushedScreen pushOverPlainRoot(plat::ui::Window& window, const plat::ui::ViewController::Ptr& screen) {
  PushedScreen stack;
  stack.root = std::make_shared<plat::ui::ViewController>();
  stack.nav = plat::ui::NavigationController::withRootViewController(stack.root);
  window.setRootViewController(stack.nav);
  passTime(1);
  stack.nav->pushViewController(screen, false);
  passTime(1);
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

// A drawn pixel is the opaque colour 0xRRGGBB, within what lossy picture
// coding and scaling change.
inline bool nearColour(const plat::ui::Color& pixel, uint32_t rgb, double tolerance = 0.05) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  return std::abs(pixel.red - r) < tolerance && std::abs(pixel.green - g) < tolerance &&
         std::abs(pixel.blue - b) < tolerance;
}

// The pixel of a window's drawing at a point of one of its views.
inline plat::ui::Color pixelOfView(const plat::ui::Image& drawing, const plat::ui::View& view, plat::ui::Point point) {
  const plat::ui::Point at = view.convertPointToView(point, nullptr);
  return drawing.pixelAt(static_cast<int>(at.x * drawing.scale()), static_cast<int>(at.y * drawing.scale()));
}

// The pixel of a window's drawing at the middle of one of its views.
inline plat::ui::Color centreOfView(const plat::ui::Image& drawing, const plat::ui::View& view) {
  return pixelOfView(drawing, view, {view.bounds().width() / 2, view.bounds().height() / 2});
}

// The pixel's components, for a failure's message.
inline std::string describeColour(const plat::ui::Color& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// A wide picture of `w` x `h` pixels: blue in its outer fifths across, red
// between. Squeezed into a square its blue shows at the square's left and
// right edges; drawn at its own aspect to fill the square (and cut to it),
// only red shows there.
inline plat::ui::Image::Ptr bandedPicture(int w, int h) {
  auto picture = std::make_shared<plat::ui::Image>(w, h);
  auto& pixels = picture->mutablePixels();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool side = x < w / 5 || x >= w - w / 5;
      pixels[static_cast<size_t>(y) * w + x] = side ? 0xFF0000FFu : 0xFFFF0000u;
    }
  }
  return picture;
}

// Whether the drawing shows the banded picture's red, not its blue, just
// inside the left and right edges of `view`, halfway down.
inline bool showsBandedMiddleAtItsSides(const plat::ui::Image& drawing, const plat::ui::View& view) {
  const plat::ui::Rect b = view.bounds();
  for (const double x : {b.minX() + 2, b.maxX() - 2}) {
    if (!nearColour(pixelOfView(drawing, view, {x, b.midY()}), 0xFF0000, 0.1)) return false;
  }
  return true;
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
  // Lets `seconds` pass on the manual clock, running what falls due, the
  // delayed calls included.
  void pass(double seconds = 1) { passTime(seconds); }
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
