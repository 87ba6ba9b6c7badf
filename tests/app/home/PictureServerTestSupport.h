// The loopback application server of the home tests started again so that
// it also serves picture files from a folder of the test's home (below the
// resource base, as the real resource host does), and pictures written
// there: a colour with a text in its middle.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppServerMgr.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "testnet/appserver/AppServer.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace hometest {

inline std::string pictureFolder() { return plat::AppPaths::documents() + "/res"; }

// Restarts the server over the picture folder; the application's server
// set follows it.
inline void servePictures(testnet::AppServer& server) {
  server.stop();
  testnet::AppServerOptions options;
  options.idleTimeout = std::chrono::seconds(0);
  options.resourcesFolder = pictureFolder();
  ASSERT_TRUE(plat::FileManager::createDirectory(pictureFolder() + "/user/image", true));
  std::string error;
  ASSERT_TRUE(server.start(options, &error)) << error;
  apptest::useAppServerAt("127.0.0.1:" + std::to_string(server.port()));
  AppServerMgr::resetForTesting();
  server.setAnswer("/liveapi/base/bug/gather", testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
  server.setAnswer("/liveapi/account/info/getBasicList", testnet::Answer::envelope(0, "", Json::Value(Json::arrayValue)));
}

// A picture of the colour with the text in its middle, written under the
// picture folder at `path`; the picture itself, null when it could not be
// written.
inline plat::ui::Image::Ptr writePicture(const std::string& path, const plat::ui::Color& color,
                                         const std::string& text, plat::ui::Size size) {
  auto view = std::make_shared<plat::ui::View>(plat::ui::Rect({0, 0}, size));
  view->setBackgroundColor(color);
  auto label = std::make_shared<plat::ui::Label>(view->bounds());
  label->setText(text);
  label->setFont(plat::ui::Font::boldSystemFontOfSize(size.height / 3));
  label->setTextColor(plat::ui::Color::whiteColor());
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  view->addSubview(label);
  const auto picture = plat::ui::snapshotImage(*view, 1);
  if (!picture) return nullptr;
  const std::vector<uint8_t> png = picture->pngData();
  const std::string full = pictureFolder() + "/" + path;
  const size_t slash = full.rfind('/');
  if (!plat::FileManager::createDirectory(full.substr(0, slash), true) ||
      !plat::FileManager::writeAtomically(full, std::string(png.begin(), png.end()))) {
    return nullptr;
  }
  return plat::ui::Image::imageWithData(png);
}

// The addresses of the pictures asked for below the resource base, in
// order ("/live-res/user/image/a-s.jpg").
inline std::vector<std::string> picturesAskedFor(const testnet::AppServer& server) {
  std::vector<std::string> paths;
  for (const auto& r : server.recordedRequests()) {
    if (plat::text::hasPrefix(r.path, "/live-res/")) paths.push_back(r.path);
  }
  return paths;
}

}  // namespace hometest
