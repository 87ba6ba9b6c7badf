// The quick viewer of a stored picture, downloaded from a loopback resource
// server.
#include <gtest/gtest.h>

#include "app/core/AppServerMgr.h"
#include "app/ui/ImageUtil.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace {

// The fixture keeps one subview, source_, in the window before a test opens the viewer;
// shownPicture() depends on that count.
class QuickViewerDownloadTest : public apptest::LoopbackClientTest {
 protected:
  void SetUp() override {
    LoopbackClientTest::SetUp();
    // Resource files come from a folder of the server's.
    server_.stop();
    // The resources folder is passed to start(), so the server is stopped and started again. The
    // port is read after the restart, and the client is pointed at that address.
    testnet::AppServerOptions options;
    options.resourcesFolder = plat::AppPaths::documents() + "/res";
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    const std::string host = "127.0.0.1:" + std::to_string(server_.port());
    apptest::useAppServerAt(host);
    AppServerMgr::resetForTesting();
    plat::ui::Application::sharedApplication().resetForTesting();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    source_ = plat::ui::make<plat::ui::View>(plat::ui::Rect(30, 300, 60, 60));
    window_->addSubview(source_);
  }
  void TearDown() override {
    window_.reset();
    plat::ui::Application::sharedApplication().resetForTesting();
    LoopbackClientTest::TearDown();
  }
  // The picture the opened viewer shows.
  plat::ui::Image::Ptr shownPicture() {
    // The window starts with source_ alone, so a second subview means the viewer is up. The result
    // is null when the wait runs out or when tag 1 is not an image view.
    if (!runUntil([&] { return window_->subviews().size() == 2; })) return nullptr;
    auto* shown = dynamic_cast<plat::ui::ImageView*>(window_->subviews().back()->viewWithTag(1));
    return shown ? shown->image() : nullptr;
  }
  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::View> source_;
};

TEST_F(QuickViewerDownloadTest, TheDownloadedPictureOpensFromTheSourceView) {
  const auto bytes = viewkittest::noisePicture(120, 80)->jpegData(0.8);
  // The path given to showImage is relative: the server finds it below user/image in its resources
  // folder.
  const std::string folder = plat::AppPaths::documents() + "/res/user/image/2026/03/14";
  ASSERT_TRUE(plat::FileManager::createDirectory(folder, true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(folder + "/9-1.jpg", bytes));
  ImageUtil::showImage(source_, "2026/03/14/9-1.jpg");
  const auto picture = shownPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 120);
  EXPECT_EQ(picture->pixelHeight(), 80);
  // source_ sits directly in the window, so its frame of (30, 300, 60, 60) is already in window
  // coordinates.
  EXPECT_EQ(ImageUtil::quickViewerRect(), plat::ui::Rect(30, 300, 60, 60));
}

TEST_F(QuickViewerDownloadTest, AFailedDownloadShowsThePlaceholder) {
  ImageUtil::showImage(source_, "gone.jpg");
  const auto picture = shownPicture();
  ASSERT_TRUE(picture);
  // This test writes no gone.jpg, so the picture is told apart by its name, not its size.
  EXPECT_EQ(picture->name(), "head");
}

}  // namespace
