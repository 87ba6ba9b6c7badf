// Image views filled from addresses through the image kit.
#include <gtest/gtest.h>

#include <vector>

#include "platform/net/ImageViewLoading.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using plat::net::ImageLoader;
using plat::ui::Image;
using plat::ui::ImageView;

// A real 4x3 PNG, drawn and encoded by the interface layer.
std::string pngBytes() {
  // The 4 x 3 size is what the tests look for to tell the loaded picture from the 1 x 1
  // placeholder.
  plat::ui::GraphicsContext context({4, 3}, true, 1);
  context.setFillColor(plat::ui::Color::redColor());
  context.fillRect({{0, 0}, {4, 3}});
  auto data = context.makeImage()->pngData();
  return std::string(data.begin(), data.end());
}

// Serves pictures that can really be decoded, because a view needs an Image and not just bytes. No
// missing.png is written, so loads of that name fail.
class ImageViewLoadingTest : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    nettest::writeFile(folder_ / "res" / "user" / "image" / "a.png", pngBytes());
    nettest::writeFile(folder_ / "res" / "user" / "image" / "b.png", pngBytes());
    // Each test hands its own loader to every call, with a cache below its own folder, so the
    // first load of an address really goes to the server.
    loader_ = std::make_unique<ImageLoader>((folder_ / "Library" / "Caches" / "ImageCache").string());
  }
  std::unique_ptr<ImageLoader> loader_;
};

TEST_F(ImageViewLoadingTest, PlaceholderFirstThenThePictureOnTheMainLoop) {
  auto view = std::make_shared<ImageView>();
  auto placeholder = std::make_shared<Image>(1, 1);
  int calls = 0;
  int64_t received = 0;
  Image::Ptr got;
  plat::net::setImageWithURL(
      *view, url("/live-res/user/image/a.png"), placeholder, 0, [&](int64_t r, int64_t) { received = r; },
      [&](Image::Ptr image, const plat::net::ImageResult& result) {
        // Checked inside the completion, since the thread can only be seen there.
        EXPECT_TRUE(plat::isMainThread());
        EXPECT_FALSE(result.error);
        got = image;
        ++calls;
      },
      loader_.get());
  // The main loop has not run yet, so the placeholder must have been set within the call itself.
  EXPECT_EQ(view->image(), placeholder);
  ASSERT_TRUE(runUntil([&] { return calls > 0; }));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), (plat::ui::Size{4, 3}));
  // Compares pointers: the completion receives the very Image that the view now shows, not a
  // second decoding of it.
  EXPECT_EQ(view->image(), got);
  EXPECT_GT(received, 0);

  // From memory: filled before the call returns.
  auto second = std::make_shared<ImageView>();
  // With no placeholder and no turn of the main loop, an image in the view right after this call
  // can only have come from the loader's memory.
  plat::net::setImageWithURL(*second, url("/live-res/user/image/a.png"), nullptr, 0, {}, {}, loader_.get());
  ASSERT_TRUE(second->image());
  EXPECT_EQ(second->image()->size(), (plat::ui::Size{4, 3}));
}

TEST_F(ImageViewLoadingTest, ANewerLoadWinsAndFailuresKeepThePlaceholder) {
  auto view = std::make_shared<ImageView>();
  // Collects names in order of completion, so one comparison shows both which load finished and
  // that no other did.
  std::vector<std::string> finished;
  plat::net::setImageWithURL(*view, url("/live-res/user/image/a.png"), nullptr, 0, {},
                             [&](Image::Ptr, const plat::net::ImageResult&) { finished.push_back("a"); }, loader_.get());
  auto placeholder = std::make_shared<Image>(2, 2);
  // Loading into the same view again cancels the load of a.png that is still on its way.
  plat::net::setImageWithURL(*view, url("/live-res/user/image/missing.png"), placeholder,
                             plat::net::kImageViewDelayPlaceholder, {},
                             [&](Image::Ptr image, const plat::net::ImageResult& r) {
                               EXPECT_FALSE(image);
                               EXPECT_TRUE(r.error);
                               finished.push_back("missing");
                             },
                             loader_.get());
  // The first load brought no placeholder and the flag holds back the second one's, so the view is
  // still empty.
  EXPECT_EQ(view->image(), nullptr);  // delayed placeholder
  ASSERT_TRUE(runUntil([&] { return !finished.empty(); }));
  // The first load was cancelled: its completion never comes.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(finished, (std::vector<std::string>{"missing"}));
  // The delayed placeholder appears once the load has failed.
  EXPECT_EQ(view->image(), placeholder);
}

// The last load into each view is kept while the view lives: its
// placeholder, whether its answer (a picture or a failure) came and
// whether it is still on its way (a cancelled one is not).
TEST_F(ImageViewLoadingTest, TheLastLoadIntoAViewIsKeptWithWhetherItWasAnswered) {
  auto view = std::make_shared<ImageView>();
  // A view that was never loaded into has no record.
  EXPECT_FALSE(plat::net::lastImageLoad(*view));
  auto placeholder = std::make_shared<Image>(1, 1);
  bool done = false;
  plat::net::setImageWithURL(*view, url("/live-res/user/image/a.png"), placeholder, 0, {},
                             [&](Image::Ptr, const plat::net::ImageResult&) { done = true; }, loader_.get());
  // Read before the main loop runs, while the answer cannot have been delivered yet.
  auto record = plat::net::lastImageLoad(*view);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->placeholder, placeholder);
  EXPECT_FALSE(record->answered);
  EXPECT_TRUE(record->underWay);
  ASSERT_TRUE(runUntil([&] { return done; }));
  // Asked for again, so the test does not rely on an earlier record changing in place.
  record = plat::net::lastImageLoad(*view);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->answered);
  EXPECT_TRUE(record->gotPicture);
  EXPECT_FALSE(record->underWay);
  // A newer load that fails replaces the record.
  done = false;
  // done is reset before this call because the wait below would otherwise end at once on the first
  // load's answer.
  plat::net::setImageWithURL(*view, url("/live-res/user/image/missing.png"), placeholder, 0, {},
                             [&](Image::Ptr, const plat::net::ImageResult&) { done = true; }, loader_.get());
  // The new record starts unanswered although the one it replaces was answered.
  EXPECT_FALSE(plat::net::lastImageLoad(*view)->answered);
  ASSERT_TRUE(runUntil([&] { return done; }));
  record = plat::net::lastImageLoad(*view);
  // A failure counts as an answer; only gotPicture tells it from a success.
  EXPECT_TRUE(record->answered);
  EXPECT_FALSE(record->gotPicture);
  EXPECT_EQ(record->url, url("/live-res/user/image/missing.png"));
  EXPECT_EQ(view->image(), placeholder);
  // A load cancelled on its way is neither answered nor under way.
  plat::net::setImageWithURL(*view, url("/live-res/user/image/b.png"), placeholder, 0, {}, {}, loader_.get());
  EXPECT_TRUE(plat::net::lastImageLoad(*view)->underWay);
  plat::net::cancelCurrentImageLoad(*view);
  record = plat::net::lastImageLoad(*view);
  EXPECT_FALSE(record->answered);
  EXPECT_FALSE(record->underWay);
}

}  // namespace
