#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/FileManager.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tools/host/HostSnapshots.h"

namespace host {
namespace {

struct Page : plat::ui::ScreenController {
  std::shared_ptr<plat::ui::View> view = plat::ui::make<plat::ui::View>();
  std::vector<std::shared_ptr<plat::ui::ScreenController>> above;
  std::shared_ptr<plat::ui::View> screenView() override { return view; }
  std::vector<std::shared_ptr<plat::ui::ScreenController>> screensOnTop() const override { return above; }
};
struct Detail : Page {};

class HostSnapshotsTest : public plat::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    folder_ = plat::FileManager::createUniqueFolder("", "tavolen-snapshots-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    UiTest::TearDown();
  }
  std::string folder_;
};

TEST_F(HostSnapshotsTest, PicturesTheKeyWindowWhenTheTopScreenChangesAndAtExit) {
  auto window = plat::ui::make<plat::ui::Window>(plat::ui::Rect(0, 0, 40, 60));
  window->setBackgroundColor(plat::ui::Color::redColor());
  window->makeKeyAndVisible();
  HostSnapshots snapshots(folder_ + "/pictures");
  std::string error;
  ASSERT_TRUE(snapshots.start(&error)) << error;
  auto root = std::make_shared<Page>();
  window->setRootViewController(root);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(snapshots.picturesWritten(), 1);
  // The same top screen again: no new picture.
  plat::ui::ScreenController::notifyScreensChanged();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(snapshots.picturesWritten(), 1);
  root->above.push_back(std::make_shared<Detail>());
  plat::ui::ScreenController::notifyScreensChanged();
  plat::MainLoop::main().runUntilIdle();
  snapshots.writeExitPicture();
  EXPECT_EQ(snapshots.picturesWritten(), 3);
  for (const char* name : {"001-Page.png", "002-Detail.png", "003-exit.png"}) {
    const auto path = folder_ + "/pictures/" + name;
    auto picture = plat::ui::Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(picture) << path;
    EXPECT_EQ(picture->size().width * picture->scale(), picture->pixelWidth());
    EXPECT_GT(picture->pixelAt(1, 1).red, 0.9) << path;
  }
  // Beside each picture, the window's text at that moment.
  const std::pair<const char*, const char*> dumps[] = {
      {"001-Page.txt", "top screen Page\n"}, {"002-Detail.txt", "top screen Detail\n"},
      {"003-exit.txt", "top screen Detail\n"}};
  for (const auto& [name, top] : dumps) {
    const auto text = plat::FileManager::contentsOfFile(folder_ + "/pictures/" + name);
    ASSERT_TRUE(text) << name;
    EXPECT_NE(text->find("root screen Page\n"), std::string::npos) << *text;
    EXPECT_NE(text->find(top), std::string::npos) << *text;
  }
}

TEST_F(HostSnapshotsTest, AFolderThatCannotBeMadeIsAnError) {
  const std::string file = folder_ + "/plain-file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  HostSnapshots snapshots(file + "/inside");
  std::string error;
  EXPECT_FALSE(snapshots.start(&error));
  EXPECT_NE(error.find("cannot make snapshot folder"), std::string::npos);
}

}  // namespace
}  // namespace host
