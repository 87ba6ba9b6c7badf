#include <gtest/gtest.h>

#include <memory>

#include "AppClientTestSupport.h"
#include "app/core/CacheHelper.h"
#include "app/core/FileHelper.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"

namespace {

class CacheHelperTest : public apptest::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    folder_ = FileHelper::sharedInstance().getDocumentPath() + "/mirandel/Data/";
    ASSERT_TRUE(FileHelper::sharedInstance().createDirectory(folder_));
  }
  // Puts the clock at the file's modification second plus `seconds`.
  std::unique_ptr<plat::ScopedClock> clockAfterWrite(const std::string& key, double seconds) {
    const auto attributes =
        plat::FileManager::attributesOfItem(CacheHelper::sharedInstance().getCacheDataFilePath(key));
    EXPECT_TRUE(attributes);
    const int64_t written = plat::Calendar::unixSecondsOf(attributes->modificationDate);
    auto clock = std::make_shared<plat::ManualClock>(
        plat::WallTime(std::chrono::seconds(written)) + plat::seconds(seconds));
    return std::make_unique<plat::ScopedClock>(clock);
  }
  std::string folder_;
};

TEST_F(CacheHelperTest, KeyLeavesOutChangingPieces) {
  const std::string a =
      "http://h:80/liveapi/x?appkey=k&current=1&login_uid=4&qrzt_ct=100&version=1&sign=AA";
  const std::string b =
      "http://h:80/liveapi/x?appkey=k&current=2&login_uid=4&qrzt_ct=200&version=1&sign=BB";
  EXPECT_EQ(CacheHelper::cacheKey(a), "http://h:80/liveapi/x?appkey=klogin_uid=4version=1");
  auto& cache = CacheHelper::sharedInstance();
  EXPECT_EQ(cache.getCacheFileName(a), cache.getCacheFileName(b));
  for (const char* other : {
           "http://h:80/liveapi/x?appkey=k&current=1&login_uid=5&qrzt_ct=100&version=1&sign=AA",
           "http://h:80/liveapi/x?appkey=k&current=1&login_uid=4&qrzt_ct=100&version=2&sign=AA",
           "http://h:80/liveapi/x?appkey=k&current=1&login_uid=4&page=2&qrzt_ct=100&version=1",
           "http://h:81/liveapi/x?appkey=k&current=1&login_uid=4&qrzt_ct=100&version=1&sign=AA",
       }) {
    EXPECT_NE(cache.getCacheFileName(a), cache.getCacheFileName(other)) << other;
  }
  // A piece without "=" is named by all of it; only exact names are left out.
  EXPECT_EQ(CacheHelper::cacheKey("a&sign&signs=1&current="), "asigns=1");
}

TEST_F(CacheHelperTest, NamesAndPaths) {
  auto& cache = CacheHelper::sharedInstance();
  EXPECT_EQ(cache.getCacheFileName("findhomepage.plist"),
            plat::Crypto::md5Hex(std::string("findhomepage.plist")));
  EXPECT_EQ(cache.getCacheFileName("findhomepage.plist").size(), 32u);
  EXPECT_EQ(cache.getCacheDataFilePath("findhomepage.plist"),
            plat::AppPaths::documents() + "/mirandel/Data/" +
                cache.getCacheFileName("findhomepage.plist"));
}

TEST_F(CacheHelperTest, WriteReadAndReplace) {
  auto& cache = CacheHelper::sharedInstance();
  EXPECT_EQ(cache.readCacheFileWithUrl("k"), std::nullopt);
  EXPECT_EQ(cache.loadFileDataWithUrl("k"), std::nullopt);
  ASSERT_TRUE(cache.writeCacheWithData("{\"code\":5}", "k"));
  EXPECT_EQ(cache.readCacheFileWithUrl("k"), "{\"code\":5}");
  ASSERT_TRUE(cache.writeCacheWithFile("中文", "k"));
  EXPECT_EQ(cache.readCacheFileWithUrl("k"), "中文");
  // Bytes that are not UTF-8 are not a text.
  ASSERT_TRUE(plat::FileManager::writeAtomically(cache.getCacheDataFilePath("k"),
                                                 std::string("\xff\xfe", 2)));
  EXPECT_EQ(cache.readCacheFileWithUrl("k"), std::nullopt);
  EXPECT_EQ(cache.loadFileDataWithUrl("k")->size(), 2u);
}

TEST_F(CacheHelperTest, WriteIntoMissingFolderFails) {
  ASSERT_TRUE(FileHelper::sharedInstance().removeItemAtPath(folder_));
  EXPECT_FALSE(CacheHelper::sharedInstance().writeCacheWithData("x", "k"));
}

TEST_F(CacheHelperTest, FreshnessCountsWholeSeconds) {
  auto& cache = CacheHelper::sharedInstance();
  EXPECT_FALSE(cache.isLoadCache("k", 60));
  ASSERT_TRUE(cache.writeCacheWithData("{}", "k"));
  struct Case {
    double after;
    int64_t cacheTime;
    bool fresh;
  } cases[] = {
      {0, 60, true},    {59, 60, true},  {59.999, 60, true}, {60, 60, false},
      {61, 60, false},  {0, 0, false},   {0, -5, false},     {0, 1, true},
      {-1, 0, true},  // a file from the future
  };
  for (const auto& c : cases) {
    auto scoped = clockAfterWrite("k", c.after);
    EXPECT_EQ(cache.isLoadCache("k", c.cacheTime), c.fresh)
        << c.after << " s for " << c.cacheTime;
  }
}

}  // namespace

// An answer kept for a server the application no longer talks to (its key
// names the server's host and port) is removed; the answers of the servers
// in use and the other stores of the folder (untagged) stay.
TEST_F(CacheHelperTest, AnswersOfServersNoLongerUsedAreRemovedAndTheOtherFilesStay) {
  auto& cache = CacheHelper::sharedInstance();
  // Names of no server: the answers' keys are all the test looks at.
  constexpr const char* kApi = "http://api.example:8001";
  constexpr const char* kResources = "http://resources.example:8002";
  EXPECT_EQ(CacheHelper::originOf(std::string(kApi) + "/liveapi/x?appkey=k&a=1"), kApi);
  EXPECT_EQ(CacheHelper::originOf("findhomepage.plist"), "");
  const std::string old = "http://api.example:7001/liveapi/base/getServerConfig?appkey=k";
  const std::string now = std::string(kApi) + "/liveapi/base/getServerConfig?appkey=k";
  const std::string picture = std::string(kResources) + "/live-res/banner.json";
  for (const std::string& address : {old, now, picture}) {
    ASSERT_TRUE(cache.writeCacheWithData("{\"code\":0}", address));
    cache.markAnswer(address);
  }
  ASSERT_TRUE(cache.writeCacheWithData("[]", "findhomepage.plist"));
  if (!plat::FileManager::tagOf(cache.getCacheDataFilePath(old), "answer-origin")) {
    GTEST_SKIP() << "this file system keeps no tags with its files";
  }
  EXPECT_EQ(cache.removeAnswersNotFrom({kApi, kResources}), 1u);
  EXPECT_FALSE(plat::FileManager::fileExists(cache.getCacheDataFilePath(old)));
  EXPECT_EQ(cache.readCacheFileWithUrl(now), "{\"code\":0}");
  EXPECT_EQ(cache.readCacheFileWithUrl(picture), "{\"code\":0}");
  EXPECT_EQ(cache.readCacheFileWithUrl("findhomepage.plist"), "[]");
  EXPECT_EQ(cache.removeAnswersNotFrom({kApi, kResources}), 0u);
  // A server that went out of use: its answers go, the others stay.
  EXPECT_EQ(cache.removeAnswersNotFrom({kApi}), 1u);
  EXPECT_EQ(cache.readCacheFileWithUrl(now), "{\"code\":0}");
}
