// The saved-photos album: writes complete later on the main loop, with or
// without an error; the local album keeps each picture as a PNG under the
// data folder, numbered on after a restart, and refuses while told to.
#include "platform/ui/LocalSavedPhotosAlbum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/WorkQueue.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

class SavedPhotosAlbumTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedTestHome>();
  }
  void TearDown() override {
    WorkQueue::global().drain();
    SavedPhotosAlbum::setShared(nullptr);
    home_.reset();
    UiTest::TearDown();
  }
  static Image::Ptr picture(int width, int height, uint32_t argb) {
    auto image = std::make_shared<Image>(width, height, 1);
    for (uint32_t& p : image->mutablePixels()) p = argb;
    return image;
  }
  // Writes through the shared album and waits for its answer on the main loop.
  std::optional<std::string> write(const Image::Ptr& image) {
    bool answered = false;
    std::optional<std::string> error;
    writeImageToSavedPhotosAlbum(image, [&](const std::optional<std::string>& e) {
      EXPECT_TRUE(isMainThread());
      answered = true;
      error = e;
    });
    EXPECT_FALSE(answered);  // never before the call returns
    for (int i = 0; i < 2000 && !answered; ++i) {
      WorkQueue::global().drain();
      if (MainLoop::main().runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(answered);
    return error;
  }
  std::unique_ptr<ScopedTestHome> home_;
};

TEST_F(SavedPhotosAlbumTest, PicturesAreKeptAsNumberedPngFilesUnderTheDataFolder) {
  auto album = std::make_shared<LocalSavedPhotosAlbum>();
  SavedPhotosAlbum::setShared(album);
  EXPECT_EQ(write(picture(30, 20, 0xFFFF0000u)), std::nullopt);
  EXPECT_EQ(write(picture(5, 5, 0xFF0000FFu)), std::nullopt);
  const std::string folder = AppPaths::home() + "/SavedPhotos";
  EXPECT_EQ(LocalSavedPhotosAlbum::folder(), folder);
  ASSERT_EQ(LocalSavedPhotosAlbum::photoPaths(),
            (std::vector<std::string>{folder + "/IMG_0001.png", folder + "/IMG_0002.png"}));
  auto first = Image::imageWithContentsOfFile(folder + "/IMG_0001.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelWidth(), 30);
  EXPECT_EQ(first->pixels(), picture(30, 20, 0xFFFF0000u)->pixels());
  // A new album over the same folder (the next start) numbers on.
  SavedPhotosAlbum::setShared(std::make_shared<LocalSavedPhotosAlbum>());
  EXPECT_EQ(write(picture(5, 5, 0xFF00FF00u)), std::nullopt);
  EXPECT_EQ(LocalSavedPhotosAlbum::photoPaths().back(), folder + "/IMG_0003.png");
}

TEST_F(SavedPhotosAlbumTest, FailuresAnswerWithAReasonAndKeepNothing) {
  auto album = std::make_shared<LocalSavedPhotosAlbum>();
  SavedPhotosAlbum::setShared(album);
  album->setFailure("The album is full");
  EXPECT_EQ(write(picture(4, 4, 0xFFFF0000u)), std::optional<std::string>("The album is full"));
  album->setFailure(std::nullopt);
  EXPECT_TRUE(write(nullptr).has_value());
  EXPECT_TRUE(LocalSavedPhotosAlbum::photoPaths().empty());
  // A file where the folder should be: the write fails, later.
  ASSERT_TRUE(FileManager::writeAtomically(LocalSavedPhotosAlbum::folder(), std::string("x")));
  EXPECT_TRUE(write(picture(4, 4, 0xFFFF0000u)).has_value());
  // Without a completion nothing is called and nothing breaks.
  album->setFailure("busy");
  writeImageToSavedPhotosAlbum(picture(4, 4, 0xFFFF0000u), {});
  MainLoop::main().runUntilIdle();
}

}  // namespace
}  // namespace plat::ui
