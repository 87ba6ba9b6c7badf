// Fixture of the find-teacher card tests: the home fixture with the
// loopback application server also serving resource files from a folder
// of the test's home, a key window with a finger, the screen's width as a
// setting, and teacher records as the server sends them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/home/HomeTestSupport.h"

namespace findcardstest {

class FindCardsTest : public hometest::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    server_.stop();
    testnet::AppServerOptions options;
    options.idleTimeout = std::chrono::seconds(0);
    options.resourcesFolder = resourcesFolder();
    ASSERT_TRUE(plat::FileManager::createDirectory(resourcesFolder() + "/user/image", true));
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(server_.port()));
    AppServerMgr::resetForTesting();
    server_.setAnswer("/liveapi/base/bug/gather", testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
    answer("account/info/getBasicList", 0, Json::Value(Json::arrayValue));
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    window_.reset();
    HomeTest::TearDown();
  }
  static std::string resourcesFolder() { return plat::AppPaths::documents() + "/res"; }
  static void setScreenWidth(double width) {
    plat::BuildSettings::shared().overrideForTesting("device.screenWidth", width);
  }
  // A teacher record as the server sends it.
  static Json::Value teacher(const std::string& json) { return parse(json); }
  // A picture of the colour with the text in its middle, written under
  // the resource folder at `path`.
  static bool writePicture(const std::string& path, const plat::ui::Color& color, const std::string& text,
                           plat::ui::Size size) {
    auto view = std::make_shared<plat::ui::View>(plat::ui::Rect({0, 0}, size));
    view->setBackgroundColor(color);
    auto label = std::make_shared<plat::ui::Label>(view->bounds());
    label->setText(text);
    label->setFont(plat::ui::Font::boldSystemFontOfSize(size.height / 3));
    label->setTextColor(plat::ui::Color::whiteColor());
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    view->addSubview(label);
    const auto picture = plat::ui::snapshotImage(*view, 1);
    if (!picture) return false;
    const std::vector<uint8_t> png = picture->pngData();
    const std::string full = resourcesFolder() + "/" + path;
    const size_t slash = full.rfind('/');
    return plat::FileManager::createDirectory(full.substr(0, slash), true) &&
           plat::FileManager::writeAtomically(full, std::string(png.begin(), png.end()));
  }
  size_t resourceRequests(const std::string& path) const {
    return requestsTo("/live-res/" + path).size();
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

}  // namespace findcardstest
