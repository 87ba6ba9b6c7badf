/*
 * Checks the picture loader against a loopback server, then its cache on its own. The fixture puts
 * a PNG-headed body and an HTML page below the served folder, starts loads through one helper and
 * collects what their callbacks report in a Load. The tests run the main loop until an answer is
 * there, then compare the reported cache type or error with the number of requests the server
 * recorded, which tells a fetch from an answer out of memory, disk or a remembered failure. The
 * cache tests need no server and call the cache and the picture check directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/net/ImageLoader.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using plat::net::ImageCacheType;
using plat::net::ImageLoader;
using plat::net::ImageResult;
using testnet::Answer;

// Only the eight signature bytes are PNG; 5000 filler bytes follow, 5008 in all. It cannot be
// decoded, which is enough here because the loader hands back raw bytes and accepts data by how it
// starts.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(5000, 'x');

struct Load {
  // Counted rather than flagged, so that a completion called twice fails a test as well.
  int calls = 0;
  ImageResult result;
  int64_t lastReceived = 0;
};

class ImageLoaderTest : public nettest::LoopbackTest {
 protected:
  // The base set-up runs first because the files go below its folder_. What lies under res is
  // asked for as /live-res/...
  void SetUp() override {
    LoopbackTest::SetUp();
    nettest::writeFile(folder_ / "res" / "user" / "image" / "a.png", kPng);
    nettest::writeFile(folder_ / "res" / "user" / "image" / "page.html", "<html></html>");
    cacheFolder_ = (folder_ / "Library" / "Caches" / "ImageCache").string();
  }
  // Both callbacks write into out by reference, so a Load has to outlive its operation or be
  // cancelled. Most callers drop the returned operation, and the load still completes.
  std::shared_ptr<plat::net::ImageLoadOperation> load(ImageLoader& loader, const std::string& path,
                                                      Load& out, unsigned options = 0) {
    return loader.loadImage(
        url(path), options,
        [&out](int64_t received, int64_t) { out.lastReceived = received; },
        [&out](const ImageResult& r) {
          EXPECT_TRUE(plat::isMainThread());
          ++out.calls;
          out.result = r;
        });
  }
  // Adds one for each recorded request whose path matches exactly.
  size_t requestsFor(const std::string& path) {
    size_t n = 0;
    for (const auto& r : server_.recordedRequests()) n += r.path == path;
    return n;
  }
  std::string cacheFolder_;
};

TEST_F(ImageLoaderTest, FetchesAnAddressOnceForTwoViewsAndAnswersCached) {
  ImageLoader loader(cacheFolder_);
  const std::string path = "/live-res/user/image/a.png";
  EXPECT_FALSE(loader.cachedImageExistsForURL(url(path)));
  Load first, second;
  load(loader, path, first);
  // Joins the download already on its way for the same address; the single request counted below
  // depends on that.
  load(loader, path, second);
  EXPECT_EQ(first.calls + second.calls, 0);  // not before the bytes are there
  ASSERT_TRUE(runUntil([&] { return first.calls && second.calls; }));
  // Both loads waited for the same fetch, so both report None, the second one too.
  for (const Load* l : {&first, &second}) {
    EXPECT_EQ(l->calls, 1);
    ASSERT_TRUE(l->result.image);
    EXPECT_EQ(std::string(l->result.image->begin(), l->result.image->end()), kPng);
    EXPECT_EQ(l->result.cacheType, ImageCacheType::None);
    EXPECT_FALSE(l->result.error);
  }
  // The last progress call reports the whole body, 5008 bytes.
  EXPECT_EQ(first.lastReceived, static_cast<int64_t>(kPng.size()));
  EXPECT_EQ(requestsFor(path), 1u);
  EXPECT_TRUE(loader.cachedImageExistsForURL(url(path)));

  // A third view is filled from memory before the call returns.
  Load third;
  load(loader, path, third);
  EXPECT_EQ(third.calls, 1);
  EXPECT_EQ(third.result.cacheType, ImageCacheType::Memory);
  EXPECT_EQ(requestsFor(path), 1u);
}

TEST_F(ImageLoaderTest, DiskCacheSurvivesARestartOfTheKit) {
  const std::string path = "/live-res/user/image/a.png";
  {
    // The inner scope destroys this loader and its memory, so that only the cache folder is left
    // for the next one to answer from.
    ImageLoader loader(cacheFolder_);
    Load first;
    load(loader, path, first);
    ASSERT_TRUE(runUntil([&] { return first.calls > 0; }));
    ASSERT_TRUE(first.result.image);
  }  // the loader finishes its disk writes as it goes
  ImageLoader again(cacheFolder_);
  EXPECT_TRUE(again.cachedImageExistsForURL(url(path)));
  Load fromDisk;
  load(again, path, fromDisk);
  ASSERT_TRUE(runUntil([&] { return fromDisk.calls > 0; }));
  EXPECT_EQ(fromDisk.result.cacheType, ImageCacheType::Disk);
  ASSERT_TRUE(fromDisk.result.image);
  EXPECT_EQ(std::string(fromDisk.result.image->begin(), fromDisk.result.image->end()), kPng);
  // Still the one request of the first loader: the disk answer did not touch the server.
  EXPECT_EQ(requestsFor(path), 1u);

  // Clearing the disk cache (and memory) makes the next load fetch again.
  again.clearDisk();
  // Memory has to go too, since a copy left there could answer the next load without a request.
  again.clearMemory();
  EXPECT_FALSE(again.cachedImageExistsForURL(url(path)));
  Load refetched;
  load(again, path, refetched);
  ASSERT_TRUE(runUntil([&] { return refetched.calls > 0; }));
  EXPECT_EQ(refetched.result.cacheType, ImageCacheType::None);
  EXPECT_EQ(requestsFor(path), 2u);
}

TEST_F(ImageLoaderTest, AddressThatFailedIsNotAskedAgainUnlessRetried) {
  ImageLoader loader(cacheFolder_);
  struct Case {
    std::string path;
    std::string error;
  };
  // One address fails by its status, the other is delivered but its body does not start like a
  // picture. Each has its own path, so the request counts do not mix.
  const std::vector<Case> cases = {
      {"/live-res/user/image/missing.png", "Image request failed with status code 404"},
      {"/live-res/user/image/page.html", "Downloaded data is not a picture"},
  };
  for (const auto& c : cases) {
    Load failed;
    load(loader, c.path, failed);
    ASSERT_TRUE(runUntil([&] { return failed.calls > 0; })) << c.path;
    EXPECT_FALSE(failed.result.image);
    EXPECT_EQ(failed.result.error.value_or(""), c.error);
    EXPECT_FALSE(loader.cachedImageExistsForURL(url(c.path)));

    Load again;
    load(loader, c.path, again);
    EXPECT_EQ(again.calls, 1);  // at once, without a request
    EXPECT_EQ(again.result.error.value_or(""), "The address failed before");
    EXPECT_EQ(requestsFor(c.path), 1u);

    Load retried;
    // The flag lifts the refusal: the request count goes from 1 to 2, and the error is the real
    // one again instead of the remembered one.
    load(loader, c.path, retried, plat::net::kImageLoadRetryFailed);
    ASSERT_TRUE(runUntil([&] { return retried.calls > 0; }));
    EXPECT_EQ(retried.result.error.value_or(""), c.error);
    EXPECT_EQ(requestsFor(c.path), 2u);
  }
}

TEST_F(ImageLoaderTest, CancelledLoadsAreNotCalled) {
  Answer slow = Answer::text(200, kPng, "image/png");
  // The delay keeps the download on its way while the second load joins it and is cancelled.
  slow.delay = std::chrono::milliseconds(200);
  server_.setAnswer("/img/slow.png", slow, false);
  ImageLoader loader(cacheFolder_);
  Load kept, dropped;
  load(loader, "/img/slow.png", kept);
  auto operation = load(loader, "/img/slow.png", dropped);
  // Cancels one of two loads that share a download; the other must still get its picture.
  operation->cancel();
  ASSERT_TRUE(runUntil([&] { return kept.calls > 0; }));
  // Lets callbacks that are already queued run, so that a late call to the cancelled load would be
  // counted.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(dropped.calls, 0);
  EXPECT_TRUE(kept.result.image);

  // The only load of an address cancelled: its download stops too.
  Load alone;
  // The query makes this a different address, so the picture just cached cannot answer it.
  auto only = load(loader, "/img/slow.png?second", alone);
  // Waits until the server holds the request, so that the cancel meets a running download and not
  // one that has yet to start.
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 1; }));
  only->cancel();
  ASSERT_TRUE(runUntil([&] { return server_.pendingCount() == 0; }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(alone.calls, 0);
  EXPECT_FALSE(loader.cachedImageExistsForURL(url("/img/slow.png?second")));
}

// With a limit of 100 bytes, two entries of 40 fit and a third makes 120, so one has to go and 80
// remain.
TEST(ImageCacheTest, MemoryKeepsTheMostRecentWithinItsLimit) {
  const auto folder = nettest::makeTempFolder("tavolen-imgcache");
  plat::net::ImageCache cache(folder.string(), 100);
  auto bytes = [](size_t n) { return std::make_shared<const std::vector<uint8_t>>(n, 1); };
  cache.storeInMemory("a", bytes(40));
  cache.storeInMemory("b", bytes(40));
  // The lookup itself counts as a use. Without it "a" would be the oldest entry and would go in
  // place of "b".
  ASSERT_TRUE(cache.imageFromMemory("a"));  // "a" is now the most recent
  cache.storeInMemory("c", bytes(40));      // over the limit: "b" goes
  EXPECT_TRUE(cache.memoryImageExists("a"));
  EXPECT_FALSE(cache.memoryImageExists("b"));
  EXPECT_TRUE(cache.memoryImageExists("c"));
  EXPECT_EQ(cache.memoryBytes(), 80u);
  // MD5 of the address names the file.
  EXPECT_EQ(std::filesystem::path(cache.cachePathForKey("abc")).filename(),
            "900150983cd24fb0d6963f7d28e17f72");
  std::filesystem::remove_all(folder);
}

TEST(ImageCacheTest, RecognisesPictures) {
  // A plain literal ends at its first zero byte when it becomes a string, so the RIFF sample,
  // which has three of them, is given its length of 16.
  auto of = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  EXPECT_TRUE(plat::net::looksLikeImage(of("\xFF\xD8\xFF\xE0")));
  EXPECT_TRUE(plat::net::looksLikeImage(of(std::string("\x89PNG\r\n\x1A\n", 8))));
  EXPECT_TRUE(plat::net::looksLikeImage(of("GIF89a..")));
  EXPECT_TRUE(plat::net::looksLikeImage(of(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16))));
  EXPECT_FALSE(plat::net::looksLikeImage(of("<html>")));
  // Two bytes of the JPEG start are too few; the sample accepted above has four.
  EXPECT_FALSE(plat::net::looksLikeImage(of("\xFF\xD8")));
  EXPECT_FALSE(plat::net::looksLikeImage(of("")));
}

}  // namespace
