#include "app/core/CacheMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/ui/ShowProgressView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/core/ScreenTestSupport.h"

namespace {

class CacheMgrTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    CacheMgr::sharedInstance().resetForTesting();
    folder_ = plat::AppPaths::caches() + "/clearing";
  }
  void TearDown() override {
    CacheMgr::sharedInstance().resetForTesting();
    ScreenTest::TearDown();
  }
  void write(const std::string& relative, size_t bytes) {
    const std::string path = folder_ + "/" + relative;
    ASSERT_TRUE(plat::FileManager::createDirectory(path.substr(0, path.rfind('/')), true));
    ASSERT_TRUE(plat::FileManager::writeAtomically(path, std::string(bytes, 'x')));
  }
  void folder(const std::string& relative) {
    ASSERT_TRUE(plat::FileManager::createDirectory(folder_ + "/" + relative, true));
  }
  // One step of a clearing as the user sees it.
  struct Step {
    float progress;
    double ring;
    std::string percent;
    std::string caption;
    bool onWindow;
  };
  // `onStep` runs at each step, after it was recorded.
  std::vector<Step> clear(const std::string& path, const std::function<void()>& onStep = {}) {
    std::vector<Step> steps;
    CacheMgr& mgr = CacheMgr::sharedInstance();
    mgr.setProgressListener([&](float progress) {
      auto overlay = mgr.showProgressView();
      Step step{progress, -1, "", "", false};
      if (overlay) {
        step.ring = overlay->shapeLayerProgress()->strokeEnd();
        step.percent = overlay->percentLabel()->text();
        step.caption = overlay->uploadLabel()->text();
        step.onWindow = overlay->superview() == window_.get();
      }
      steps.push_back(step);
      if (onStep) onStep();
    });
    mgr.clearCache(path);
    mgr.setProgressListener(nullptr);
    return steps;
  }
  std::string folder_;
};

constexpr size_t kMiB = 1024 * 1024;

TEST_F(CacheMgrTest, SizesAreMegabytesOverEveryItemAtAnyDepth) {
  write("a.bin", kMiB);
  write("sub/b.bin", kMiB / 2);
  write("sub/deeper/c.bin", kMiB / 4);
  folder("empty");
  CacheMgr& mgr = CacheMgr::sharedInstance();
  EXPECT_FLOAT_EQ(mgr.folderSizeAtPath(folder_), 1.75f);
  EXPECT_FLOAT_EQ(mgr.fileSizeAtPath(folder_ + "/sub/b.bin"), 0.5f);
  EXPECT_FLOAT_EQ(mgr.fileSizeAtPath(folder_ + "/none"), 0.0f);
  EXPECT_FLOAT_EQ(mgr.folderSizeAtPath(folder_ + "/none"), 0.0f);

  // With an overlay held its caption shows the size.
  auto overlay = ShowProgressView::create();
  ASSERT_TRUE(overlay);
  mgr.setShowProgressView(overlay);
  mgr.folderSizeAtPath(folder_);
  const std::string caption = overlay->uploadLabel()->text();
  EXPECT_NE(caption.find("1.75"), std::string::npos) << caption;
  EXPECT_EQ(caption.find('%'), std::string::npos) << caption;
}

TEST_F(CacheMgrTest, ClearingCountsUpToAHundredRemovesEverythingAndKeepsTheFolder) {
  write("a.bin", kMiB);
  write("sub/b.bin", kMiB / 2);
  write("sub/deeper/c.bin", kMiB / 2);
  folder("empty");
  const size_t windowViews = window_->subviews().size();

  bool drawn = false;
  CacheMgr& mgr = CacheMgr::sharedInstance();
  const std::vector<Step> steps = clear(folder_, [&] {
    if (drawn) return;
    drawn = true;
    auto picture = plat::ui::snapshotImage(*window_);
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->size().height, window_->bounds().size.height);
    if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
      EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/clearing_cache.png"));
    }
  });

  // a.bin, empty, sub (with everything inside), then the gone items.
  ASSERT_EQ(steps.size(), 6u);
  const std::vector<std::string> percents = {"50%", "50%", "100%", "100%", "100%", "100%"};
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].percent, percents[i]);
    EXPECT_DOUBLE_EQ(steps[i].ring, steps[i].progress);
    EXPECT_EQ(steps[i].caption, LangUtil::langForKey("clearing_cache", "quilm"));
    EXPECT_TRUE(steps[i].onWindow);
  }
  EXPECT_FLOAT_EQ(mgr.total(), 2.0f);
  EXPECT_TRUE(plat::FileManager::isDirectory(folder_));
  EXPECT_TRUE(plat::FileManager::contentsOfDirectory(folder_).value_or(std::vector<std::string>{"?"}).empty());
  ASSERT_TRUE(mgr.showProgressView());
  EXPECT_EQ(mgr.showProgressView()->superview(), nullptr);
  EXPECT_EQ(window_->subviews().size(), windowViews);
  EXPECT_TRUE(drawn);
}

TEST_F(CacheMgrTest, AFolderOfEmptyItemsShowsAHundredAtOnce) {
  write("zero1", 0);
  write("inner/zero2", 0);
  const std::vector<Step> steps = clear(folder_);
  ASSERT_EQ(steps.size(), 3u);
  for (const Step& step : steps) {
    EXPECT_FLOAT_EQ(step.progress, 1.0f);
    EXPECT_EQ(step.percent, "100%");
  }
  EXPECT_TRUE(plat::FileManager::contentsOfDirectory(folder_).value_or(std::vector<std::string>{"?"}).empty());
}

TEST_F(CacheMgrTest, AMissingFolderShowsAndRemovesTheOverlayAndStillCleansTheImageStore) {
  auto& images = plat::net::ImageLoader::sharedInstance().imageCache();
  const std::string key = "http://127.0.0.1/picture.png";
  ASSERT_TRUE(images.storeOnDisk(key, std::make_shared<std::vector<uint8_t>>(16, 1)));
  const auto attributes = plat::FileManager::attributesOfItem(images.cachePathForKey(key));
  ASSERT_TRUE(attributes);
  const size_t windowViews = window_->subviews().size();

  // A day old: the clean keeps it.
  clock_->setWallTime(attributes->modificationDate + std::chrono::hours(24));
  EXPECT_TRUE(clear(folder_ + "/none").empty());
  EXPECT_TRUE(images.diskImageExists(key));
  auto overlay = CacheMgr::sharedInstance().showProgressView();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->uploadLabel()->text(),
            LangUtil::langForKey("clearing_cache", "quilm"));
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_EQ(window_->subviews().size(), windowViews);
  EXPECT_FALSE(plat::FileManager::fileExists(folder_ + "/none"));

  // Past the store's age: the next clearing's clean removes it.
  clock_->setWallTime(attributes->modificationDate + std::chrono::hours(24 * 8));
  clear(folder_ + "/none");
  EXPECT_FALSE(images.diskImageExists(key));
}

}  // namespace
