// Fixture of the find-teacher card tests: the home fixture with the
// loopback application server also serving resource files from a folder
// of the test's home, a key window with a finger, the screen's width as a
// setting, and teacher records as the server sends them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/BuildSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/home/HomeTestSupport.h"
#include "tests/app/home/PictureServerTestSupport.h"

namespace findcardstest {

class FindCardsTest : public hometest::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    hometest::servePictures(server_);
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    window_.reset();
    HomeTest::TearDown();
  }
  static std::string resourcesFolder() { return hometest::pictureFolder(); }
  static void setScreenWidth(double width) {
    plat::BuildSettings::shared().overrideForTesting("device.screenWidth", width);
  }
  // A teacher record as the server sends it.
  static Json::Value teacher(const std::string& json) { return parse(json); }
  // A picture of the colour with the text in its middle, written under
  // the resource folder at `path`.
  static bool writePicture(const std::string& path, const plat::ui::Color& color, const std::string& text,
                           plat::ui::Size size) {
    return hometest::writePicture(path, color, text, size) != nullptr;
  }
  size_t resourceRequests(const std::string& path) const {
    return requestsTo("/live-res/" + path).size();
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

}  // namespace findcardstest
