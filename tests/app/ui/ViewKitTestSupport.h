// ViewKitTestSupport: the application world of the shared-view tests: the
// app fixture (data folder, manual clock, main loop) with a fresh
// application object and a key window of the main screen's size, a finger
// for it, and pictures made for the image tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/core/AppTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace viewkittest {

class ViewKitTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    plat::ui::Application::sharedApplication().resetForTesting();
    plat::ui::AlertView::resetForTesting();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    window_.reset();
    plat::ui::AlertView::resetForTesting();
    plat::ui::Application::sharedApplication().resetForTesting();
    AppTest::TearDown();
  }
  // Lets `seconds` pass on the manual clock, running what falls due.
  void advance(double seconds) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }
  bool inWindow(const plat::ui::View& view) const { return view.window() == window_.get(); }

  std::shared_ptr<plat::ui::Window> window_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

// Opaque pixels that vary from one to the next, so that JPEG cannot make
// them small (a photograph's worst case); the same seed gives the same
// picture.
inline plat::ui::Image::Ptr noisePicture(int width, int height, uint32_t seed = 7) {
  auto image = std::make_shared<plat::ui::Image>(width, height, 1);
  uint32_t state = seed;
  for (uint32_t& p : image->mutablePixels()) {
    state = state * 1664525u + 1013904223u;
    p = 0xFF000000u | (state >> 8);
  }
  return image;
}

// The picture as a camera file would give it: decoded from its JPEG form.
inline plat::ui::Image::Ptr jpegPicture(int width, int height, uint32_t seed = 7) {
  return plat::ui::Image::imageWithData(noisePicture(width, height, seed)->jpegData(0.9));
}

inline bool samePixels(const plat::ui::Image& a, const plat::ui::Image& b) {
  return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
         a.pixels() == b.pixels();
}

}  // namespace viewkittest
