// The image uploader's versions, built from the core's upload result, and
// its answers when it cannot start an upload.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/Vossa/source/IMCoreImageUploadWrapper.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELImageUploader.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserBdhCallBacks.h"
#include "imkit/interface/source/IOSEnv.h"
#include "tests/imkit/Vossa/source/ManagerTestSupport.h"

namespace imageuploadertest {

// The id is stored once for the whole picture. Each version's uuid is expected to be its type
// number, an underscore and this id, for example "2_5f3a9c" for the thumbnail.
constexpr const char* kPictureId = "5f3a9c";

// A transfer result for a picture stored at width x height, with an
// address for each version the mask names (1 full, 2 thumbnail, 4 large).
openbdh::DownloadInfo storedPicture(uint32_t width, uint32_t height, unsigned withUrls = 7) {
  openbdh::DownloadInfo info;
  info.file_id = kPictureId;
  // The two arrays run in parallel, so index 1 describes the thumbnail: type 2 with 4000 bytes.
  // Their order is also the order the tests expect in imageList.
  const uint32_t sizes[] = {30000, 4000, 12000};
  const uint32_t types[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    openbdh::DownloadEntry entry;
    entry.type = types[i];
    entry.size = sizes[i];
    // The type numbers are single bits and double as mask bits. With withUrls = 5, types 1 and 4
    // get an address, while 5 & 2 is 0 and the thumbnail's address stays empty.
    if (withUrls & types[i]) entry.url = "http://127.0.0.1:1/p/" + std::to_string(types[i]);
    // Just the full version carries a width and height. The sizes expected of the thumbnail and
    // the large version must therefore be worked out from the full one during conversion.
    if (types[i] == 1) {
      entry.width = width;
      entry.height = height;
    }
    info.entries.push_back(entry);
  }
  return info;
}

// The element the wrapper hands its success block for `info`.
std::shared_ptr<ZELImageElem> wrappedElem(const openbdh::DownloadInfo& info, int* failures) {
  // The success block writes into this local by reference, and it is read as soon as OnSuccess
  // returns. The helper thus relies on the block running inside that call.
  std::shared_ptr<ZELImageElem> got;
  // The wrapper is created with new and never deleted here, because delivering a result makes it
  // release itself. It must not be touched after OnSuccess or OnError.
  auto* wrapper = new IMCoreImageUploadWrapper(
      [&got](std::shared_ptr<ZELImageElem> elem) { got = std::move(elem); },
      [failures](int, const std::string&) { ++*failures; });
  static_cast<imcore::IImageUploadCallback*>(wrapper)->OnSuccess(
      imcore::PicUpCallBack::BuildResult(info));
  return got;
}

// One picture size with the sizes expected of its two smaller versions. The full version is
// expected to keep width and height unchanged, so it needs no columns.
struct VersionCase {
  uint32_t width, height;
  int32_t thumbWidth, thumbHeight;
  int32_t largeWidth, largeHeight;
};

class ImageUploaderVersionsTest : public testing::TestWithParam<VersionCase> {};

TEST_P(ImageUploaderVersionsTest, ScalesTheShorterSideAndNamesEachVersion) {
  const VersionCase c = GetParam();
  int failures = 0;
  std::shared_ptr<ZELImageElem> elem = wrappedElem(storedPicture(c.width, c.height), &failures);
  ASSERT_TRUE(elem);
  EXPECT_EQ(failures, 0);
  // The count is asserted before the list is indexed. A version left out would shorten the list,
  // and the references below would then read past its end.
  ASSERT_EQ(elem->imageList.size(), 3u);
  const ZELImage& full = *elem->imageList[0];
  const ZELImage& thumb = *elem->imageList[1];
  const ZELImage& large = *elem->imageList[2];
  EXPECT_EQ(full.type, 1);
  EXPECT_EQ(thumb.type, 2);
  EXPECT_EQ(large.type, 4);
  EXPECT_EQ(full.uuid, std::string("1_") + kPictureId);
  EXPECT_EQ(thumb.uuid, std::string("2_") + kPictureId);
  EXPECT_EQ(large.uuid, std::string("4_") + kPictureId);
  EXPECT_EQ(full.width, static_cast<int32_t>(c.width));
  EXPECT_EQ(full.height, static_cast<int32_t>(c.height));
  EXPECT_EQ(thumb.width, c.thumbWidth);
  EXPECT_EQ(thumb.height, c.thumbHeight);
  EXPECT_EQ(large.width, c.largeWidth);
  EXPECT_EQ(large.height, c.largeHeight);
  EXPECT_EQ(full.size, 30000);
  EXPECT_EQ(thumb.size, 4000);
  EXPECT_EQ(large.size, 12000);
  EXPECT_EQ(full.url, "http://127.0.0.1:1/p/1");
  EXPECT_EQ(thumb.url, "http://127.0.0.1:1/p/2");
  EXPECT_EQ(large.url, "http://127.0.0.1:1/p/4");
  // Everything else stays as a new element has it.
  EXPECT_FALSE(elem->path);
  // The conversion fills the image list and leaves the sending options alone, so level and taskId
  // must still hold a new element's values.
  EXPECT_EQ(elem->level, 1);
  EXPECT_EQ(elem->taskId, 0u);
  EXPECT_FALSE(elem->selfIdentifier);
}

// The shorter side is brought down to 198 for the thumbnail and 720 for the large version. For
// 2000x1000 the factors are 198/1000 and 720/1000, giving 396x198 and 1440x720. A shorter side
// already within the limit is not enlarged: 1000x500 keeps its size as large, and 150x100 keeps it
// in both. If either side is 0, both smaller versions become 0x0.
INSTANTIATE_TEST_SUITE_P(
    StoredSizes, ImageUploaderVersionsTest,
    testing::Values(VersionCase{2000, 1000, 396, 198, 1440, 720},
                    VersionCase{1000, 500, 396, 198, 1000, 500},
                    VersionCase{500, 1000, 198, 396, 500, 1000},
                    VersionCase{1000, 1000, 198, 198, 720, 720},
                    VersionCase{150, 100, 150, 100, 150, 100},
                    VersionCase{0, 1000, 0, 0, 0, 0},
                    VersionCase{1000, 0, 0, 0, 0, 0}));

TEST(ImageUploaderWrapperTest, LeavesOutVersionsWithoutAnAddress) {
  int failures = 0;
  std::shared_ptr<ZELImageElem> elem = wrappedElem(storedPicture(2000, 1000, 1 | 4), &failures);
  ASSERT_TRUE(elem);
  // The list closes up instead of keeping a gap, so the large version moves to index 1. Readers
  // have to find a version by its type and not by its position.
  ASSERT_EQ(elem->imageList.size(), 2u);
  EXPECT_EQ(elem->imageList[0]->type, 1);
  EXPECT_EQ(elem->imageList[1]->type, 4);
  EXPECT_EQ(elem->imageList[1]->width, 1440);

  // With no address at all the result is still a success: the element is delivered with an empty
  // list.
  elem = wrappedElem(storedPicture(2000, 1000, 0), &failures);
  ASSERT_TRUE(elem);
  EXPECT_TRUE(elem->imageList.empty());
}

TEST(ImageUploaderWrapperTest, AnErrorReachesOnlyTheFailureBlockAndEmptyBlocksAreSkipped) {
  int successes = 0;
  std::vector<std::pair<int, std::string>> failures;
  auto* wrapper = new IMCoreImageUploadWrapper(
      [&successes](std::shared_ptr<ZELImageElem>) { ++successes; },
      [&failures](int code, const std::string& text) { failures.emplace_back(code, text); });
  // The code and text are expected to reach the failure block unchanged. This call also releases
  // the wrapper, which is why the test has no delete.
  static_cast<imcore::IImageUploadCallback*>(wrapper)->OnError(-997, "task is canceled");
  EXPECT_EQ(successes, 0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, -997);
  EXPECT_EQ(failures[0].second, "task is canceled");

  // Without blocks both results only release the wrapper (the sanitizer
  // run sees a leak or a double free).
  imcore::IImageUploadCallback* bare = new IMCoreImageUploadWrapper(nullptr, nullptr);
  bare->OnSuccess(imcore::PicUpCallBack::BuildResult(storedPicture(10, 10)));
  // A second wrapper is needed because OnSuccess has just released the first one; calling OnError
  // on the old pointer would use freed memory.
  bare = new IMCoreImageUploadWrapper(nullptr, nullptr);
  bare->OnError(-1, "x");
}

// Collects the core's log lines, so that a test can wait for one.
class UploaderLogLines {
 public:
  void add(const std::string& line) {
    // Lines are added by the core's logging and read by the waiting test, possibly on different
    // threads, so both sides take the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  bool waitFor(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before waiting, so a line that came before this call also counts,
    // and it is tested again after each wake-up. If the text does not turn up within 10 seconds,
    // the result is false.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// Shares ownership of the collected lines, so they stay valid for as long as the core keeps this
// callback, even if the fixture has dropped its own pointer.
class UploaderLogCallback final : public imcore::ILogMsgCallback {
 public:
  explicit UploaderLogCallback(std::shared_ptr<UploaderLogLines> lines) : lines_(std::move(lines)) {}
  void OnLogMsg(const std::string& line, int, const std::string&) override { lines_->add(line); }

 private:
  std::shared_ptr<UploaderLogLines> lines_;
};

class ImageUploaderRefusalTest : public managertest::ManagerTest {
 protected:
  // The core's lines go through its LOG queue to `lines_`.
  void SetUp() override {
    // The core context is one shared instance, so state left by an earlier test is cleared before
    // the manager fixture starts. The context is then initialised, and the callback's level is set
    // before LOGGER_INIT hands over the callback.
    imcore::IMCoreCtx::GetInstance().resetForTesting();
    ManagerTest::SetUp();
    imcore::IMCoreCtx& ctx = imcore::IMCoreCtx::GetInstance();
    ctx.InitOpenIM("", testing::TempDir(), &IOSEnv::instance());
    ctx.LOGGER_SETLOGCBLEVEL("DEBUG");
    ctx.LOGGER_INIT(testing::TempDir() + "uploader_test", "ERROR", false,
                    new UploaderLogCallback(lines_));
  }
  void TearDown() override {
    // Teardown runs in the opposite order to setup: the manager fixture ends first, then the core
    // context it works with is reset.
    ManagerTest::TearDown();
    imcore::IMCoreCtx::GetInstance().resetForTesting();
  }

  std::shared_ptr<UploaderLogLines> lines_ = std::make_shared<UploaderLogLines>();
  // Both blocks add to one counter, so a single comparison with 0 proves that neither success nor
  // failure was reported.
  int blocks_ = 0;
  ZELImageUploader::Succ succ() {
    return [this](std::shared_ptr<ZELImageElem>) { ++blocks_; };
  }
  ZELImageUploader::Fail fail() {
    return [this](int, const std::string&) { ++blocks_; };
  }
};

TEST_F(ImageUploaderRefusalTest, ANilPathIsRefusedWithZeroWhetherOrNotSignedIn) {
  // The answer is 0 before and after signing in, while a real path with nobody signed in answers
  // 1. The path must therefore be tested before the sign-in state.
  EXPECT_EQ(ZELImageUploader::submitUploadTask(std::nullopt, 0, succ(), fail()), 0u);
  SignIn();
  EXPECT_EQ(ZELImageUploader::submitUploadTask(std::nullopt, 0, succ(), fail()), 0u);
  // A block might have been posted to the main loop, so the loop is drained first; otherwise a
  // count of 0 could just mean that the block had not run yet.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(blocks_, 0);
}

TEST_F(ImageUploaderRefusalTest, NobodySignedInAnswersOneAndRunsNoBlock) {
  EXPECT_EQ(ZELImageUploader::submitUploadTask(std::string("/tmp/picture.jpg"), 0, succ(), fail()),
            1u);
  // No task 7 exists in this test. The 1 is the answer for nobody signed in, and the same call
  // gives 0 once the manager has a user.
  EXPECT_EQ(ZELImageUploader::getUploadingProgress(7), 1u);
  EXPECT_EQ(ZELImageUploader::compressPic(std::string("/tmp/a.jpg"), std::string("/tmp/b.jpg"), 1),
            1);
  ZELImageUploader::cancelTask(7);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(blocks_, 0);
}

TEST_F(ImageUploaderRefusalTest, ACoreUserNotReadyAnswersZeroAndLogsWhy) {
  SignIn();
  EXPECT_EQ(ZELImageUploader::submitUploadTask(std::string("/tmp/picture.jpg"), 2, succ(), fail()),
            0u);
  // The line passes through the log queue, so it may arrive after submitUploadTask has returned.
  // The test waits for it instead of looking once.
  EXPECT_TRUE(lines_->waitFor("need to init before upload image"));
  EXPECT_EQ(ZELImageUploader::getUploadingProgress(7), 0u);
  EXPECT_EQ(ZELImageUploader::compressPic(std::string("/tmp/a.jpg"), std::nullopt, 1), 1);
  ZELImageUploader::cancelTask(7);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(blocks_, 0);
}

}  // namespace imageuploadertest
