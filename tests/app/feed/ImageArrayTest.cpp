// The conversation picture lists and the paging picture viewer: the list
// in time order beside the stored one in the order added, one entry per
// picture, a list per signed-in user and partner, what removing stores;
// the viewer's start page and lazy loading, a drag that loads the next
// neighbour and unzooms at its end, closing from any page; and the viewer
// drawn on three of the local content's pictures, zoomed and closed by a
// finger.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/feed/BQImageArrayView.h"
#include "app/feed/QDPhotoView.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/ui/PictureViewerTestSupport.h"
#include "tests/testnet/LocalContentPictures.h"

namespace imagearraytest {

namespace pvt = pictureviewertest;
namespace ui = plat::ui;

constexpr const char* kUid = "100001";

std::shared_ptr<BQImageArrayModel> picture(const std::string& id, double time, const std::string& big = "",
                                           const std::string& thumbnail = "") {
  auto m = std::make_shared<BQImageArrayModel>();
  m->setImageId(id);
  m->setTime(time);
  m->setBigIma(big.empty() ? "big-" + id : big);
  m->setThumbnail(thumbnail.empty() ? "small-" + id : thumbnail);
  return m;
}

std::vector<std::string> ids(const BQImageArrayMgr::List& list) {
  std::vector<std::string> out;
  for (const auto& m : list) out.push_back(m->imageId());
  return out;
}

class ImageArrayTest : public pvt::PictureViewerTest {
 protected:
  void SetUp() override {
    PictureViewerTest::SetUp();
    BQImageArrayMgr::resetForTesting();
    apptest::signIn(kUid, "token");
  }
  void TearDown() override {
    BQImageArrayMgr::resetForTesting();
    PictureViewerTest::TearDown();
  }
  static BQImageArrayMgr& mgr() { return BQImageArrayMgr::sharedInstance(); }
  static Json::Value stored(const std::string& partner) {
    return plat::UserDefaults::standardUserDefaults().objectForKey(std::string("BQImage") + kUid + "-V-" + partner);
  }
  static std::vector<std::string> storedIds(const std::string& partner) {
    std::vector<std::string> out;
    for (const Json::Value& e : stored(partner)) out.push_back(e["imageId"].asString());
    return out;
  }
  // `count` served pictures, each with its thumbnail, named by the prefix
  // (a name is loaded once: the image cache keeps it).
  std::vector<std::shared_ptr<BQImageArrayModel>> served(int count, const std::string& prefix = "p") {
    prefix_ = prefix;
    std::vector<std::shared_ptr<BQImageArrayModel>> list;
    for (int i = 1; i <= count; ++i) {
      const std::string name = prefix + std::to_string(i);
      list.push_back(picture(std::to_string(i), i, servePicture(name + ".png", 640, 480, pvt::kRed),
                             servePicture(name + "-s.png", 64, 48, pvt::kBlue)));
    }
    return list;
  }
  std::shared_ptr<BQImageArrayView> openViewer(std::vector<std::shared_ptr<BQImageArrayModel>> list,
                                               const std::string& key) {
    auto viewer = std::make_shared<BQImageArrayView>(std::move(list), key, from_);
    window_->addSubview(viewer);
    return viewer;
  }
  // The pages (counted from 1) that asked for their big picture.
  std::vector<int> bigPicturesAsked(int count) {
    settle();
    std::vector<int> asked;
    for (int i = 1; i <= count; ++i) {
      if (pictureRequests(prefix_ + std::to_string(i) + ".png") > 0) asked.push_back(i);
    }
    return asked;
  }
  std::vector<int> loadingPages(const BQImageArrayView& viewer) {
    std::vector<int> out;
    for (size_t i = 0; i < viewer.arrayView().size(); ++i) {
      if (viewer.arrayView()[i]->isBigLoaded()) out.push_back(static_cast<int>(i) + 1);
    }
    return out;
  }

  const ui::Rect from_{100, 200, 60, 45};
  std::string prefix_;
};

TEST_F(ImageArrayTest, TheViewersListGoesByTimeWhileTheStoredOneKeepsTheOrderAdded) {
  mgr().setUser("200001");
  EXPECT_EQ(mgr().key(), "BQImage100001-V-200001");
  for (double t : {30.0, 10.0, 20.0}) mgr().add(picture("t" + std::to_string(static_cast<int>(t)), t));
  EXPECT_EQ(ids(mgr().array()), (std::vector<std::string>{"t10", "t20", "t30"}));
  EXPECT_EQ(ids(mgr().saveArray()), (std::vector<std::string>{"t30", "t10", "t20"}));
  EXPECT_EQ(storedIds("200001"), (std::vector<std::string>{"t30", "t10", "t20"}));
  // Each entry by property name.
  const Json::Value first = stored("200001")[0];
  EXPECT_EQ(first["thumbnail"].asString(), "small-t30");
  EXPECT_EQ(first["bigIma"].asString(), "big-t30");
  EXPECT_TRUE(first["time"].isNumeric());
  EXPECT_DOUBLE_EQ(first["time"].asDouble(), 30);

  // The same picture again is stored once.
  mgr().add(picture("t10", 99));
  EXPECT_EQ(mgr().array().size(), 3u);
  EXPECT_EQ(stored("200001").size(), 3u);

  // Read back, the list is ordered again; the stored order stays.
  BQImageArrayMgr::resetForTesting();
  mgr().setUser("200001");
  EXPECT_EQ(ids(mgr().array()), (std::vector<std::string>{"t10", "t20", "t30"}));
  EXPECT_EQ(ids(mgr().saveArray()), (std::vector<std::string>{"t30", "t10", "t20"}));
  EXPECT_EQ(mgr().array()[0]->bigIma(), "big-t10");
}

TEST_F(ImageArrayTest, EachPartnerOfEachUserHasAListOfItsOwn) {
  mgr().setUser("A");
  mgr().add(picture("a1", 1));
  mgr().setUser("B");
  EXPECT_TRUE(mgr().array().empty());
  mgr().add(picture("b1", 1));
  mgr().setUser("A");
  EXPECT_EQ(ids(mgr().array()), (std::vector<std::string>{"a1"}));
  // Another signed-in user sees none of them.
  apptest::signIn("100002", "token2");
  mgr().setUser("A");
  EXPECT_TRUE(mgr().array().empty());
  EXPECT_EQ(mgr().key(), "BQImage100002-V-A");
  apptest::signIn(kUid, "token");
  mgr().setUser("B");
  EXPECT_EQ(ids(mgr().array()), (std::vector<std::string>{"b1"}));
}

TEST_F(ImageArrayTest, RemovingTakesTheFirstMatchOfEachListAndStoresOnlyWhatChanged) {
  // A stored list that holds a picture twice (and a missing field).
  Json::Value list(Json::arrayValue);
  for (const auto& [id, time] : std::vector<std::pair<std::string, double>>{{"x", 5}, {"y", 1}, {"x", 3}}) {
    Json::Value e(Json::objectValue);
    e["imageId"] = id;
    e["time"] = time;
    e["thumbnail"] = Json::nullValue;
    list.append(e);
  }
  plat::UserDefaults::standardUserDefaults().setObject(list, std::string("BQImage") + kUid + "-V-P");
  mgr().setUser("P");
  EXPECT_EQ(ids(mgr().array()), (std::vector<std::string>{"y", "x", "x"}));
  EXPECT_DOUBLE_EQ(mgr().array()[1]->time(), 3);
  EXPECT_EQ(mgr().array()[0]->thumbnail(), "") << "a null value reads back as the empty text";

  mgr().remove("x");
  EXPECT_EQ(ids(mgr().array()), (std::vector<std::string>{"y", "x"}));
  EXPECT_DOUBLE_EQ(mgr().array()[1]->time(), 5) << "the first of the time-ordered list went";
  EXPECT_EQ(storedIds("P"), (std::vector<std::string>{"y", "x"}));
  EXPECT_DOUBLE_EQ(stored("P")[1]["time"].asDouble(), 3) << "the first of the stored list went";

  // An unknown picture stores nothing: a value written behind the manager's
  // back stays.
  Json::Value marker(Json::arrayValue);
  marker.append("untouched");
  plat::UserDefaults::standardUserDefaults().setObject(marker, mgr().key());
  mgr().remove("nobody");
  EXPECT_EQ(stored("P"), marker);
  EXPECT_EQ(mgr().array().size(), 2u);

  mgr().removeAll();
  EXPECT_TRUE(mgr().array().empty());
  EXPECT_TRUE(mgr().saveArray().empty());
  EXPECT_TRUE(stored("P").isArray());
  EXPECT_EQ(stored("P").size(), 0u);

  // Without a partner chosen there is no list to keep.
  BQImageArrayMgr::resetForTesting();
  mgr().add(picture("loose", 1));
  EXPECT_EQ(mgr().array().size(), 1u);
  EXPECT_TRUE(plat::UserDefaults::standardUserDefaults().objectForKey("").isNull());
}

TEST_F(ImageArrayTest, TheViewerOpensAtItsKeyAndLoadsThatPageAndItsNeighbours) {
  struct Case {
    const char* what;
    int count;
    std::string key;
    size_t start;
    std::vector<int> loaded;  // pages counted from 1
  };
  const Case cases[] = {
      {"the third of five", 5, "3", 2, {2, 3, 4}},
      {"the first of five", 5, "1", 0, {1, 2}},
      {"the last of five", 5, "5", 4, {4, 5}},
      {"no picture with the key", 5, "none", 0, {1, 2}},
      {"the empty key on one picture", 1, "", 0, {1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = served(c.count, "case" + std::to_string(++n) + "-");
    if (c.key.empty()) list[0]->setImageId("");
    auto viewer = openViewer(list, c.key);
    EXPECT_EQ(viewer->currentPage(), c.start);
    EXPECT_EQ(viewer->frame(), ui::Screen::mainScreen().bounds());
    EXPECT_EQ(viewer->backgroundColor(), ui::Color::blackColor());
    EXPECT_TRUE(viewer->isPagingEnabled());
    EXPECT_FALSE(viewer->showsHorizontalScrollIndicator());
    EXPECT_FALSE(viewer->showsVerticalScrollIndicator());
    EXPECT_EQ(viewer->contentOffset(), (ui::Point{c.start * pvt::kScreenWidth, 0}));
    EXPECT_EQ(viewer->contentSize(), (ui::Size{c.count * pvt::kScreenWidth, pvt::kScreenHeight}));
    ASSERT_EQ(viewer->arrayView().size(), static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(viewer->arrayView()[i]->frame(),
                ui::Rect(i * pvt::kScreenWidth, 0, pvt::kScreenWidth, pvt::kScreenHeight));
      EXPECT_EQ(viewer->arrayView()[i]->fromRect(), from_);
      EXPECT_EQ(viewer->arrayView()[i]->model(), list[i]);
    }
    EXPECT_EQ(loadingPages(*viewer), c.loaded);
    EXPECT_EQ(bigPicturesAsked(c.count), c.loaded);
    // Only the opening page grows out of the rectangle.
    ASSERT_TRUE(runUntil([&] { return viewer->arrayView()[c.start]->activityIndicator()->isHidden(); }));
    EXPECT_FALSE(viewer->arrayView()[c.start]->fristLoadBigIma());
    viewer->removeFromSuperview();
    server_.clearRecordedRequests();
  }
  // Of several pictures with the key, the last; none at all: a black screen.
  auto list = served(3, "same-");
  list[0]->setImageId("same");
  list[2]->setImageId("same");
  EXPECT_EQ(openViewer(list, "same")->currentPage(), 2u);
  auto empty = openViewer({}, "x");
  EXPECT_TRUE(empty->arrayView().empty());
  EXPECT_EQ(empty->contentSize(), (ui::Size{0, pvt::kScreenHeight}));
}

TEST_F(ImageArrayTest, ADragTowardsTheNextPageLoadsItsNeighbourAndItsEndUnzooms) {
  auto viewer = openViewer(served(5), "2");
  ASSERT_EQ(loadingPages(*viewer), (std::vector<int>{1, 2, 3}));
  auto second = viewer->arrayView()[1];
  ASSERT_TRUE(runUntil([&] { return second->activityIndicator()->isHidden(); }));
  second->scrollView()->setZoomScale(2);
  ASSERT_DOUBLE_EQ(second->scrollView()->zoomScale(), 2);

  // A finger from the second page towards the third, past one page width.
  finger_->drag({250, 300}, {150, 300}, 0.3, 6);
  EXPECT_EQ(loadingPages(*viewer), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(bigPicturesAsked(5), (std::vector<int>{1, 2, 3, 4}));
  // The drag's end unzooms pages 2 to 4; the paging settles on the second.
  EXPECT_DOUBLE_EQ(second->scrollView()->zoomScale(), 1);
  advance(0.5);
  EXPECT_EQ(viewer->contentOffset(), (ui::Point{pvt::kScreenWidth, 0}));
  // Scrolled to the fourth page, the fifth loads.
  viewer->setContentOffset({3 * pvt::kScreenWidth, 0});
  EXPECT_EQ(loadingPages(*viewer), (std::vector<int>{1, 2, 3, 4, 5}));
  // A page loads once.
  viewer->setContentOffset({4 * pvt::kScreenWidth, 0});
  settle();
  EXPECT_EQ(pictureRequests("p5.png"), 1u);
}

TEST_F(ImageArrayTest, ASingleTapOnAnyPageClosesTheWholeViewer) {
  int n = 0;
  for (const char* key : {"1", "2", "3"}) {
    SCOPED_TRACE(key);
    std::weak_ptr<BQImageArrayView> gone;
    {
      auto viewer = openViewer(served(3, "close" + std::to_string(++n) + "-"), key);
      gone = viewer;
      const size_t page = viewer->currentPage();
      ASSERT_TRUE(runUntil([&] { return viewer->arrayView()[page]->activityIndicator()->isHidden(); }));
      finger_->tap({160, 284});
      advance(0.4);
      EXPECT_EQ(viewer->superview(), window_.get()) << "the page shrinks first";
      EXPECT_EQ(ui::TouchInjector::centerInWindow(*viewer->arrayView()[page]), (ui::Point{160, 284}));
      advance(0.35);
      EXPECT_FALSE(viewer->superview());
    }
    plat::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(gone.expired()) << "its pages and blocks hold it no more";
  }
}

// The viewer on three of the local content's pictures, as a chat opens it.
class ImageArrayLocalContentTest : public ImageArrayTest {
 protected:
  void SetUp() override {
    ImageArrayTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  }
  testnet::LocalContent content_;
};

TEST_F(ImageArrayLocalContentTest, ThreeSeededPicturesPageZoomAndCloseUnderAFinger) {
  const std::string base = pvt::PictureViewerTest::pictureAddress("local/");
  mgr().setUser("200001");
  const char* names[] = {"note/500002", "note/500004", "post/400001"};
  for (int i = 0; i < 3; ++i) {
    mgr().add(picture(std::to_string(i + 1), 100 - i, base + names[i] + ".jpg", base + names[i] + "-s.jpg"));
  }
  // Ordered by time: the post first; opened at the wide note picture.
  ASSERT_EQ(ids(mgr().array()), (std::vector<std::string>{"3", "2", "1"}));
  auto viewer = openViewer(mgr().array(), "2");
  ASSERT_EQ(viewer->currentPage(), 1u);
  for (const auto& page : viewer->arrayView()) {
    ASSERT_TRUE(runUntil([&] { return page->activityIndicator()->isHidden(); }));
  }
  advance(0.5);
  ASSERT_TRUE(runUntil([&] { return apptest::allAnswered(server_); }));
  for (const auto& request : server_.recordedRequests()) {
    EXPECT_EQ(request.status, 200) << request.path << ": every picture is served locally";
  }
  window_->layoutIfNeeded();
  auto drawing = apptest::drawn(*window_, "image-array");
  ASSERT_TRUE(drawing);
  const double scale = drawing->scale();
  auto at = [&](double x, double y) {
    return drawing->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  // 900 × 300 across the screen's width: 320 × 106.7, in the middle, on black.
  // (The picture's middle card has its colour from the middle up.)
  const uint32_t middleCard = localcontentpictures::centreRgb("user/image/local/note/500004.jpg");
  auto wide = viewer->arrayView()[1];
  EXPECT_NEAR(wide->minSize().height, 320.0 / 3, 1e-9);
  EXPECT_TRUE(apptest::nearColour(at(160, 284), middleCard));
  EXPECT_TRUE(apptest::nearColour(at(160, 284 - 60), 0x000000));
  EXPECT_TRUE(apptest::nearColour(at(160, 284 + 60), 0x000000));

  // A double tap zooms the page; a drag to the next page unzooms it.
  finger_->tap({160, 284}, 2);
  EXPECT_GT(wide->scrollView()->zoomScale(), 1);
  advance(0.5);
  window_->layoutIfNeeded();
  auto zoomed = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(zoomed);
  const int above = zoomed->pixelHeight() / 2 - 60 * static_cast<int>(scale);
  EXPECT_TRUE(apptest::nearColour(zoomed->pixelAt(zoomed->pixelWidth() / 2, above), middleCard))
      << "the picture now fills more of the screen";
  finger_->drag({300, 300}, {100, 300}, 0.3, 6);
  advance(0.5);
  EXPECT_DOUBLE_EQ(wide->scrollView()->zoomScale(), 1);
  EXPECT_EQ(viewer->contentOffset(), (ui::Point{2 * pvt::kScreenWidth, 0}));
  window_->layoutIfNeeded();
  auto next = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(next);
  const ui::Color middle = next->pixelAt(next->pixelWidth() / 2, next->pixelHeight() / 2);
  EXPECT_FALSE(apptest::nearColour(middle, middleCard)) << "another picture";
  EXPECT_FALSE(apptest::nearColour(middle, 0x000000));

  // A single tap closes the viewer.
  finger_->tap({160, 284});
  advance(0.8);
  EXPECT_FALSE(viewer->superview());
}

}  // namespace imagearraytest
