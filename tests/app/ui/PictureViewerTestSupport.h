// PictureViewerTestSupport: the world of the picture viewer tests: the
// video fixture (manual clock, key window, finger, loopback application
// server serving resource files from a folder of the test's) on a 320 x 568
// screen, an empty image cache, a local photo album of the test's, pictures
// of one colour served by the server, and a resource folder that holds
// only the watermark for the moments a picture is saved.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/BQActionSheet.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalSavedPhotosAlbum.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/app/ui/VideoTestSupport.h"

namespace pictureviewertest {

inline constexpr double kScreenWidth = 320;
inline constexpr double kScreenHeight = 568;
inline constexpr uint32_t kRed = 0xFFFF0000u;
inline constexpr uint32_t kBlue = 0xFF0000FFu;
inline constexpr uint32_t kGreen = 0xFF00FF00u;

// A picture of one opaque colour (ARGB), `width` x `height` pixels at `scale`.
inline plat::ui::Image::Ptr solidPicture(int width, int height, uint32_t argb, double scale = 1) {
  auto image = std::make_shared<plat::ui::Image>(width, height, scale);
  for (uint32_t& p : image->mutablePixels()) p = argb;
  return image;
}

// The pixel's colour as opaque ARGB.
inline uint32_t argbAt(const plat::ui::Image& image, int x, int y) {
  const plat::ui::Color c = image.pixelAt(x, y);
  auto byte = [](double v) { return static_cast<uint32_t>(v * 255 + 0.5); };
  return byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

// Expects the mark's colour inside `rect` and the base's colour just
// outside each of its edges.
inline void expectMarkAt(const plat::ui::Image& image, const plat::ui::Rect& rect, uint32_t mark, uint32_t base) {
  const int x0 = static_cast<int>(rect.minX()), y0 = static_cast<int>(rect.minY());
  const int x1 = static_cast<int>(rect.maxX()) - 1, y1 = static_cast<int>(rect.maxY()) - 1;
  for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
    EXPECT_EQ(argbAt(image, x, y), mark) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{x0 - 1, y0}, std::pair{x0, y0 - 1}, std::pair{x1 + 1, y1}, std::pair{x1, y1 + 1}}) {
    EXPECT_EQ(argbAt(image, x, y), base) << x << "," << y;
  }
}

// The application's action sheet over the window, or null.
inline std::shared_ptr<BQActionSheet> shownSheet(const plat::ui::Window& window) {
  for (auto it = window.subviews().rbegin(); it != window.subviews().rend(); ++it) {
    if (auto sheet = std::dynamic_pointer_cast<BQActionSheet>(*it)) return sheet;
  }
  return nullptr;
}
// The sheet's row of that tag (the cancel row's tag follows the others).
inline plat::ui::Button* sheetRow(BQActionSheet& sheet, int64_t tag) {
  for (const auto& v : sheet.panel().subviews()) {
    auto* b = dynamic_cast<plat::ui::Button*>(v.get());
    if (b && b->tag() == tag) return b;
  }
  return nullptr;
}

class PictureViewerTest : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    auto& settings = plat::BuildSettings::shared();
    settings.overrideForTesting("device.screenWidth", kScreenWidth);
    settings.overrideForTesting("device.screenHeight", kScreenHeight);
    finger_.reset();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
    plat::net::ImageLoader::sharedInstance().clearMemory();
    plat::net::ImageLoader::sharedInstance().clearDisk();
    album_ = std::make_shared<plat::ui::LocalSavedPhotosAlbum>();
    plat::ui::SavedPhotosAlbum::setShared(album_);
    plat::ui::ProgressHUD::resetForTesting();
  }
  void TearDown() override {
    plat::ui::SavedPhotosAlbum::setShared(nullptr);
    plat::ui::ProgressHUD::resetForTesting();
    plat::net::ImageLoader::sharedInstance().clearMemory();
    VideoTest::TearDown();
  }

  // The address of the stored picture `name` on the resource server.
  static std::string pictureAddress(const std::string& name) {
    return AppServerMgr::sharedInstance().getResUrl() + "user/image/" + name;
  }
  // A PNG of one colour served as the stored picture `name`; its address.
  std::string servePicture(const std::string& name, int width, int height, uint32_t argb) {
    const std::string path = resources() + "/user/image/" + name;
    EXPECT_TRUE(plat::FileManager::createDirectory(path.substr(0, path.rfind('/')), true));
    EXPECT_TRUE(plat::FileManager::writeAtomically(path, solidPicture(width, height, argb)->pngData()));
    return pictureAddress(name);
  }
  // Downloads the address into the image cache (memory and disk).
  bool cache(const std::string& address) {
    bool done = false, ok = false;
    plat::net::ImageLoader::sharedInstance().loadImage(address, 0, {}, [&](const plat::net::ImageResult& r) {
      done = true;
      ok = r.image != nullptr;
    });
    return runUntil([&] { return done; }) && ok;
  }
  // Gives the other threads (the HTTP client, the server) a moment to
  // deliver anything still coming.
  void settle() { runUntil([] { return false; }, 0.1); }
  size_t pictureRequests(const std::string& name) const { return requestsTo("/live-res/user/image/" + name).size(); }

  // Runs `save` while the application's resources hold only the
  // watermark, a picture of `markWidth` x `markHeight` points in blue at
  // three pixels a point (none with 0 x 0), then waits for the album's
  // answer. The saved pictures, oldest first.
  std::vector<plat::ui::Image::Ptr> saveWithMark(int markWidth, int markHeight, const std::function<void()>& save) {
    const std::string previous = plat::Bundle::main().resourcePath();
    const std::string folder = plat::AppPaths::documents() + "/markres";
    EXPECT_TRUE(plat::FileManager::createDirectory(folder, true));
    const std::string mark = folder + "/mark@3x.png";
    if (markWidth > 0) {
      const auto picture = solidPicture(markWidth * 3, markHeight * 3, kBlue);
      EXPECT_TRUE(plat::FileManager::writeAtomically(mark, picture->pngData()));
    } else if (plat::FileManager::fileExists(mark)) {
      EXPECT_TRUE(plat::FileManager::removeItem(mark));
    }
    plat::Bundle::main().setResourcePath(folder);
    const size_t before = plat::ui::ProgressHUD::visibleHUDs().size();
    save();
    plat::Bundle::main().setResourcePath(previous);
    EXPECT_TRUE(runUntil([&] { return plat::ui::ProgressHUD::visibleHUDs().size() > before; }));
    std::vector<plat::ui::Image::Ptr> photos;
    for (const std::string& path : plat::ui::LocalSavedPhotosAlbum::photoPaths()) {
      photos.push_back(plat::ui::Image::imageWithContentsOfFile(path));
    }
    return photos;
  }
  // The newest overlay's text, or "" when none shows.
  static std::string overlayText() {
    auto huds = plat::ui::ProgressHUD::visibleHUDs();
    return huds.empty() ? std::string() : huds.back()->labelText();
  }

  std::shared_ptr<plat::ui::LocalSavedPhotosAlbum> album_;
};

}  // namespace pictureviewertest
