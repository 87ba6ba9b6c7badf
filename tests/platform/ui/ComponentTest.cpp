// Collection views, the refresh control, pickers, keyboard notices,
// scroll-view gestures, interface files, the circular progress view, the
// image cropper and the segmented page controller with its drawn segment
// bar.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegmentedPageController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

class ComponentTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    UiTest::TearDown();
  }
  std::shared_ptr<Window> window_;
};

class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  std::vector<IndexPath> selected;
  int collectionViewNumberOfItemsInSection(CollectionView&, int) override { return 30; }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& c,
                                                                          const IndexPath& p) override {
    return c.dequeueReusableCellWithReuseIdentifier("item", p);
  }
  void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

TEST_F(ComponentTest, FlowLayoutPlacesItemsAndTapsSelect) {
  CollectionViewFlowLayout layout;
  layout.itemSize = {90, 90};
  layout.minimumInteritemSpacing = 10;
  layout.minimumLineSpacing = 20;
  layout.sectionInset = {10, 10, 10, 10};
  auto grid = std::make_shared<Grid>();
  auto view = std::make_shared<CollectionView>(Rect{{0, 0}, {320, 300}}, layout);
  view->registerClassForCellWithReuseIdentifier<CollectionViewCell>("item");
  view->setDataSource(grid);
  view->setDelegate(grid);
  window_->addSubview(view);
  view->reloadData();
  // Three to a row: 10 + 90 + 10 + 90 + 10 + 90 = 300 <= 310.
  EXPECT_EQ(view->frameForItemAtIndexPath(IndexPath::forRow(2, 0)), (Rect{{210, 10}, {90, 90}}));
  EXPECT_EQ(view->frameForItemAtIndexPath(IndexPath::forRow(3, 0)), (Rect{{10, 120}, {90, 90}}));
  EXPECT_EQ(view->contentSize().height, 10 + 10 * 90 + 9 * 20 + 10);
  // Rows at 10, 120, 230 show in 0..300.
  EXPECT_EQ(view->visibleCells().size(), 9u);
  view->setContentOffset({0, 600});
  for (auto& p : view->indexPathsForVisibleItems()) EXPECT_GE(p.row, 15);
  window_->layoutTree();
  TouchInjector touch(*window_);
  auto cell = view->cellForItemAtIndexPath(IndexPath::forRow(16, 0));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(touch.tapView(*cell));
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{IndexPath::forRow(16, 0)}));
  EXPECT_TRUE(cell->isSelected());
}

class CountedGrid : public CollectionViewDataSource {
 public:
  explicit CountedGrid(int items) : items(items) {}
  int items;
  int collectionViewNumberOfItemsInSection(CollectionView&, int) override { return items; }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& c,
                                                                          const IndexPath& p) override {
    return c.dequeueReusableCellWithReuseIdentifier("item", p);
  }
};

TEST_F(ComponentTest, AFlowLayoutsFooterHeightFollowsEachSectionAlsoAnEmptyOne) {
  CollectionViewFlowLayout layout;
  layout.itemSize = {90, 90};
  layout.minimumLineSpacing = 20;
  layout.sectionInset = {15, 9, 10, 9};
  layout.footerHeight = 10;
  struct Case {
    int items;
    double height;
  };
  // 9 + 90 + 10 + 90 + 10 + 90 = 299 <= 311: three to a line.
  for (const Case& c : {Case{0, 15 + 10 + 10}, Case{3, 15 + 90 + 10 + 10}, Case{4, 15 + 90 + 20 + 90 + 10 + 10}}) {
    auto grid = std::make_shared<CountedGrid>(c.items);
    auto view = std::make_shared<CollectionView>(Rect{{0, 0}, {320, 300}}, layout);
    view->registerClassForCellWithReuseIdentifier<CollectionViewCell>("item");
    view->setDataSource(grid);
    view->reloadData();
    EXPECT_DOUBLE_EQ(view->contentSize().height, c.height) << c.items;
  }
}

TEST_F(ComponentTest, AHorizontalFlowLayoutFillsColumnsAndGrowsInWidth) {
  CollectionViewFlowLayout layout;
  layout.scrollDirection = CollectionViewScrollDirection::Horizontal;
  layout.itemSize = {40, 40};
  layout.minimumInteritemSpacing = 10;
  layout.minimumLineSpacing = 5;
  layout.sectionInset = {0, 8, 0, 8};
  auto grid = std::make_shared<CountedGrid>(7);
  auto view = std::make_shared<CollectionView>(Rect{{0, 0}, {100, 40}}, layout);
  view->registerClassForCellWithReuseIdentifier<CollectionViewCell>("item");
  view->setDataSource(grid);
  window_->addSubview(view);
  view->reloadData();
  // One item to a column of 40 points: 8 + 7 * 40 + 6 * 5 + 8.
  EXPECT_EQ(view->frameForItemAtIndexPath(IndexPath::forRow(0, 0)), (Rect{{8, 0}, {40, 40}}));
  EXPECT_EQ(view->frameForItemAtIndexPath(IndexPath::forRow(2, 0)), (Rect{{98, 0}, {40, 40}}));
  EXPECT_DOUBLE_EQ(view->contentSize().width, 8 + 7 * 40 + 6 * 5 + 8);
  EXPECT_DOUBLE_EQ(view->contentSize().height, 40);
  EXPECT_EQ(view->visibleCells().size(), 3u);
  view->setContentOffset({200, 0});
  for (auto& p : view->indexPathsForVisibleItems()) EXPECT_GE(p.row, 3);
  // Two to a column when the view is tall enough.
  auto tall = std::make_shared<CollectionView>(Rect{{0, 0}, {100, 90}}, layout);
  tall->registerClassForCellWithReuseIdentifier<CollectionViewCell>("item");
  tall->setDataSource(grid);
  tall->reloadData();
  EXPECT_EQ(tall->frameForItemAtIndexPath(IndexPath::forRow(1, 0)), (Rect{{8, 50}, {40, 40}}));
  EXPECT_EQ(tall->frameForItemAtIndexPath(IndexPath::forRow(2, 0)), (Rect{{53, 0}, {40, 40}}));
  EXPECT_DOUBLE_EQ(tall->contentSize().width, 8 + 4 * 40 + 3 * 5 + 8);
}

class Rows : public TableViewDataSource {
 public:
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 20; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override {
    return std::make_shared<TableViewCell>();
  }
};

TEST_F(ComponentTest, RefreshControlSendsValueChangedOncePerPull) {
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<TableView>(Rect{{0, 0}, {320, 400}});
  table->setDataSource(rows);
  window_->addSubview(table);
  table->reloadData();
  auto control = std::make_shared<RefreshControl>();
  int changes = 0;
  control->addTarget(nullptr, [&](Control&) { ++changes; }, kControlEventValueChanged);
  table->addSubview(control);
  TouchInjector touch(*window_);
  touch.drag({160, 100}, {160, 350}, 0.4, 10);
  EXPECT_TRUE(control->isRefreshing());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(table->contentOffset().y, -RefreshControl::kTriggerDistance);
  touch.drag({160, 100}, {160, 350}, 0.4, 10);
  EXPECT_EQ(changes, 1);
  control->endRefreshing();
  EXPECT_EQ(table->contentInset().top, 0);
  EXPECT_EQ(table->contentOffset().y, 0);
}

class Wheels : public PickerViewDataSource, public PickerViewDelegate {
 public:
  int days = 8;
  std::vector<std::pair<int, int>> picked;
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int pickerViewNumberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? days : 24; }
  std::string pickerViewTitleForRow(PickerView&, int row, int c) override {
    return (c == 0 ? "d" : "h") + std::to_string(row);
  }
  double pickerViewWidthForComponent(PickerView& p, int c) override { return c == 0 ? p.bounds().width() / 2 : 0; }
  void pickerViewDidSelectRow(PickerView&, int row, int c) override { picked.emplace_back(row, c); }
};

TEST_F(ComponentTest, PickerSpinsReloadsAndKeepsSelectionInRange) {
  auto wheels = std::make_shared<Wheels>();
  auto picker = std::make_shared<PickerView>(Rect{{0, 0}, {320, 216}});
  picker->setDataSource(wheels);
  picker->setDelegate(wheels);
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->widthForComponent(0), 160);
  EXPECT_EQ(picker->widthForComponent(1), 160);  // the rest
  EXPECT_EQ(picker->titlesInComponent(0).back(), "d7");
  picker->spinToRow(6, 0);
  picker->spinToRow(40, 1);  // stops at the end
  EXPECT_EQ(wheels->picked, (std::vector<std::pair<int, int>>{{6, 0}, {23, 1}}));
  picker->selectRow(2, 1, false);  // in code: not told
  EXPECT_EQ(wheels->picked.size(), 2u);
  wheels->days = 3;
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  EXPECT_EQ(picker->selectedRowInComponent(1), 2);
  EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

TEST_F(ComponentTest, PickerTapOnAShownRowSpinsItsWheelAndKeepsTheTouch) {
  auto wheels = std::make_shared<Wheels>();
  auto behind = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
  auto picker = std::make_shared<PickerView>(Rect{{0, 100}, {320, 216}});
  picker->setDataSource(wheels);
  picker->setDelegate(wheels);
  window_->addSubview(behind);
  behind->addSubview(picker);
  picker->layoutIfNeeded();
  TouchInjector finger(*window_);
  // Rows are 32 high around the middle (108): the next row of the hour
  // wheel is centred at 140, two rows down at 172.
  finger.tap({240, 100 + 140});
  finger.tap({80, 100 + 172});
  EXPECT_EQ(wheels->picked, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));
  // A tap on the selected row, or beside every row, changes nothing.
  finger.tap({80, 100 + 108});
  finger.tap({80, 100 + 2});
  EXPECT_EQ(wheels->picked.size(), 2u);
  EXPECT_EQ(picker->rowAtPoint({80, 108 + 32}), (std::optional<std::pair<int, int>>{{3, 0}}));
}

TEST_F(ComponentTest, KeyboardAnnouncesFrameChangesAndFirstResponder) {
  std::vector<std::string> seen;
  std::vector<ObserverToken> tokens;
  for (const char* name : {kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification,
                           kKeyboardDidChangeFrameNotification, kKeyboardWillHideNotification,
                           kFirstResponderDidChangeNotification}) {
    tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
        name, {}, [&seen, name](const Notification&) { seen.push_back(name); }));
  }
  auto field = std::make_shared<TextField>(Rect{{10, 10}, {200, 30}});
  window_->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  advance(Keyboard::kAnimationDuration + 0.01);
  EXPECT_TRUE(window_->endEditing(true));
  advance(Keyboard::kAnimationDuration + 0.01);
  EXPECT_EQ(seen, (std::vector<std::string>{kFirstResponderDidChangeNotification, kKeyboardWillChangeFrameNotification,
                                            kKeyboardWillShowNotification, kKeyboardDidChangeFrameNotification,
                                            kFirstResponderDidChangeNotification, kKeyboardWillChangeFrameNotification,
                                            kKeyboardWillHideNotification, kKeyboardDidChangeFrameNotification}));
  for (auto& t : tokens) NotificationCenter::defaultCenter().removeObserver(t);
}

TEST_F(ComponentTest, ScrollViewDelegateHearsDragsDecelerationAndPinches) {
  struct Listener : ScrollViewDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<View> zoomed = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("begin"); }
    void scrollViewDidEndDragging(ScrollView&, bool d) override { calls.push_back(d ? "end+decel" : "end"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("decelerated"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
    void scrollViewDidZoom(ScrollView&) override { calls.push_back("zoom"); }
    void scrollViewDidEndZooming(ScrollView&, View*, double s) override { calls.push_back("zoomed " + std::to_string(int(s))); }
  };
  auto listener = std::make_shared<Listener>();
  auto scroll = std::make_shared<ScrollView>(Rect{{0, 0}, {100, 100}});
  scroll->setContentSize({100, 300});
  scroll->setDelegate(listener);
  scroll->addSubview(listener->zoomed);
  window_->addSubview(scroll);
  TouchInjector touch(*window_);
  touch.pan({50, 90}, {50, 40});
  // Pulled past the top: it springs back and decelerates.
  touch.pan({50, 10}, {50, 90});
  EXPECT_EQ(scroll->contentOffset().y, 0);
  advance(0.31);
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"begin", "end", "begin", "end+decel", "decelerated"}));
  listener->calls.clear();
  scroll->setMaximumZoomScale(4);
  scroll->pinch(3, 3);
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"zoom", "zoom", "zoom", "zoomed 3"}));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
  scroll->setContentOffset({0, 50});
  scroll->scrollToTop();
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A paging scroll view moved to a page inside an animation is drawn
// sliding there over the animation's time, its offset set at once; a move
// outside an animation, or of a scroll view that does not page, is drawn
// at once; a move during a slide ends it where it is set.
TEST_F(ComponentTest, APagingScrollViewIsDrawnSlidingToItsPageDuringAnAnimation) {
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  const auto makePages = [&](bool paging) {
    auto pages = std::make_shared<ScrollView>(Rect{{0, 0}, {100, 50}});
    pages->setPagingEnabled(paging);
    pages->setContentSize({300, 50});
    for (int i = 0; i < 3; ++i) {
      auto page = std::make_shared<View>(Rect{{100.0 * i, 0}, {100, 50}});
      page->setBackgroundColor(Color::fromBytes((colours[i] >> 16) & 0xFF, (colours[i] >> 8) & 0xFF, colours[i] & 0xFF));
      pages->addSubview(page);
    }
    pages->setContentOffset({100, 0});
    return pages;
  };
  // The colour drawn at a point of the scroll view, as 0xRRGGBB.
  const auto drawnAt = [](ScrollView& view, double x) {
    const auto picture = snapshotImage(view, 1);
    const Color c = picture->pixelAt(static_cast<int>(x), 25);
    return (static_cast<uint32_t>(std::lround(c.red * 255)) << 16) |
           (static_cast<uint32_t>(std::lround(c.green * 255)) << 8) | static_cast<uint32_t>(std::lround(c.blue * 255));
  };
  auto paging = makePages(true);
  View::animateWithDuration(0.7, [&] { paging->setContentOffset({200, 0}); });
  EXPECT_EQ(paging->contentOffset().x, 200) << "set at once";
  EXPECT_EQ(drawnAt(*paging, 50), colours[1]) << "the slide begins on the page it leaves";
  advance(0.35);
  EXPECT_NEAR(paging->drawnContentOffset().x, 150, 0.5) << "halfway";
  EXPECT_EQ(drawnAt(*paging, 25), colours[1]);
  EXPECT_EQ(drawnAt(*paging, 75), colours[2]);
  advance(0.36);
  EXPECT_EQ(drawnAt(*paging, 50), colours[2]) << "on the new page once the time is over";
  // Set again during a slide: drawn where it is set, at once.
  View::animateWithDuration(0.7, [&] { paging->setContentOffset({0, 0}); });
  advance(0.2);
  paging->setContentOffset({100, 0});
  EXPECT_EQ(drawnAt(*paging, 50), colours[1]);
  // Animated scrolling slides too, over 0.3 s.
  paging->setContentOffset({200, 0}, true);
  EXPECT_EQ(drawnAt(*paging, 50), colours[1]);
  advance(0.31);
  EXPECT_EQ(drawnAt(*paging, 50), colours[2]);

  auto plain = makePages(false);
  View::animateWithDuration(0.7, [&] { plain->setContentOffset({200, 0}); });
  EXPECT_EQ(drawnAt(*plain, 50), colours[2]) << "a scroll view that does not page is drawn at its offset";
}

// A view whose outlets an interface file binds.
class ProfileView : public View, public InterfaceFileOwner, public InterfaceFileObject {
 public:
  std::shared_ptr<Label> nameLabel;
  bool awoke = false;
  void bindOutlet(const std::string& name, const std::shared_ptr<View>& view) override {
    if (name == "nameLabel") nameLabel = std::dynamic_pointer_cast<Label>(view);
  }
  void awakeFromNib() override { awoke = nameLabel != nullptr; }
};

TEST_F(ComponentTest, InterfaceFilesBindOutletsAndAnswerTheLastObject) {
  InterfaceFiles::shared().registerFile("ProfileView", [](InterfaceFileLoad& load) {
    auto view = std::make_shared<ProfileView>();
    auto label = std::make_shared<Label>();
    label->setText("Ann");
    view->addSubview(label);
    load.outlet("nameLabel", label);
    return std::vector<std::shared_ptr<View>>{std::make_shared<View>(), view};
  });
  auto view = InterfaceFiles::shared().load<ProfileView>("ProfileView");
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->nameLabel);
  EXPECT_EQ(view->nameLabel->text(), "Ann");
  EXPECT_TRUE(view->awoke);
  EXPECT_EQ(InterfaceFiles::shared().loadLast("Nothing"), nullptr);
  EXPECT_EQ(InterfaceFiles::shared().loadNamed("ProfileView").size(), 2u);
  InterfaceFiles::shared().unregisterFile("ProfileView");
}

TEST_F(ComponentTest, CircularProgressClampsAndEndsClockwiseFromTop) {
  CircularProgressView ring(Rect{{0, 0}, {40, 40}});
  ring.setProgress(0.25);
  EXPECT_NEAR(ring.endAngle(), 3.14159265 / 2, 1e-6);
  ring.setProgress(1.7);
  EXPECT_EQ(ring.progress(), 1);
  ring.setProgress(-1);
  EXPECT_EQ(ring.progress(), 0);
}

TEST_F(ComponentTest, CircularProgressDrawsItsTrackAndFillsClockwiseFromTop) {
  CircularProgressView ring(Rect{{0, 0}, {40, 40}});
  ring.setLineWidth(4);
  ring.setTrackTintColor(Color::whiteColor());
  ring.setProgressTintColor(Color::fromBytes(248, 62, 63));
  ring.setProgress(0.5);
  auto drawing = drawImage(Size{40, 40}, true, 1, [&](GraphicsContext& g) { ring.renderInContext(g); });
  ASSERT_TRUE(drawing);
  // Half way: the right side filled, the left side the track.
  const Color right = drawing->pixelAt(38, 20);
  const Color left = drawing->pixelAt(1, 20);
  EXPECT_GT(right.red, 0.9);
  EXPECT_LT(right.green, 0.4);
  EXPECT_GT(left.red, 0.9);
  EXPECT_GT(left.green, 0.9);
}

TEST_F(ComponentTest, CropperKeepsTheFrameCoveredAndCropsWhatItShows) {
  // 200 x 100 pixels under a 100 x 100 frame at (0, 100).
  auto image = std::make_shared<Image>(200, 100);
  struct Done : ImageCropperDelegate {
    Image::Ptr out;
    bool cancelled = false;
    void imageCropperDidFinished(ImageCropperViewController&, Image::Ptr i) override { out = i; }
    void imageCropperDidCancel(ImageCropperViewController&) override { cancelled = true; }
  };
  auto done = std::make_shared<Done>();
  auto cropper = std::make_shared<ImageCropperViewController>(image, Rect{{0, 100}, {100, 100}}, 3);
  cropper->setDelegate(done);
  // The picture grew to cover the frame's height: 200 x 100 points.
  EXPECT_EQ(cropper->imageFrame().size, (Size{200, 100}));
  cropper->moveImageBy({-500, 40});
  EXPECT_EQ(cropper->imageFrame().origin, (Point{-100, 100}));
  cropper->scaleImageBy(10);
  EXPECT_EQ(cropper->imageFrame().width(), 600);  // the limit
  cropper->scaleImageBy(0.01);
  EXPECT_EQ(cropper->imageFrame().width(), 200);
  cropper->confirm();
  ASSERT_TRUE(done->out);
  EXPECT_EQ(done->out->size(), (Size{100, 100}));
  cropper->cancel();
  EXPECT_TRUE(done->cancelled);
}

class ListPage : public ViewController, public SegmentPage {
 public:
  explicit ListPage(std::string title) : title_(std::move(title)) {}
  void loadView() override {
    table_ = std::make_shared<TableView>(Screen::mainScreen().bounds());
    rows_ = std::make_shared<Rows>();
    table_->setDataSource(rows_);
    setView(table_);
  }
  std::string segmentTitle() override { return title_; }
  ScrollView* streachScrollView() override { return table_.get(); }
  std::shared_ptr<TableView> table_;

 private:
  std::string title_;
  std::shared_ptr<Rows> rows_;
};

TEST_F(ComponentTest, SegmentedPagesCollapseTheHeaderAndSwitchBySegment) {
  auto profile = std::make_shared<ListPage>("Profile");
  auto feed = std::make_shared<ListPage>("Feed");
  auto pages = std::make_shared<SegmentedPageController>(std::vector<ViewController::Ptr>{profile, feed});
  pages->setSegmentMiniTopInset(64);
  std::vector<double> insets;
  pages->setSegmentToInsetObserver([&](double h) { insets.push_back(h); });
  std::vector<size_t> clicks;
  pages->setClickSegementObserver([&](size_t i) { clicks.push_back(i); });
  window_->setRootViewController(pages);
  EXPECT_EQ(pages->segmentBarHeight(), SegmentedPageController::kSegmentBarHeight);
  EXPECT_EQ(pages->segmentView()->titleForSegmentAtIndex(1), "Feed");
  EXPECT_EQ(profile->table_->contentInset().top, 320 + 44);
  EXPECT_EQ(profile->table_->contentOffset().y, -(320 + 44));
  profile->table_->setContentOffset({0, -(200 + 44)});
  EXPECT_EQ(pages->segmentToInset(), 200);
  profile->table_->setContentOffset({0, 300});
  EXPECT_EQ(pages->segmentToInset(), 64);
  EXPECT_EQ(insets, (std::vector<double>{200, 64}));
  pages->segmentView()->setSelectedSegmentIndex(1);
  pages->segmentView()->sendActionsForControlEvents(kControlEventValueChanged);
  EXPECT_EQ(pages->selectedIndex(), 1u);
  EXPECT_EQ(clicks, (std::vector<size_t>{1}));
  EXPECT_EQ(ScreenController::topScreen(pages), feed);
  // One page alone: no bar.
  pages->setViewControllers({profile});
  EXPECT_EQ(pages->segmentBarHeight(), 0);
  EXPECT_TRUE(pages->segmentView()->isHidden());
}

// The segment bar as drawn over red lists: an opaque white strip whose
// titles take the owner's colours and whose selected title alone has the
// indicator line under it; the line moves with the selection.
TEST_F(ComponentTest, TheSegmentBarIsOpaqueWithALineUnderTheSelectedTitleOnly) {
  auto profile = std::make_shared<ListPage>("Profile");
  auto feed = std::make_shared<ListPage>("Feed");
  auto pages = std::make_shared<SegmentedPageController>(std::vector<ViewController::Ptr>{profile, feed});
  window_->setRootViewController(pages);
  for (auto* page : {profile.get(), feed.get()}) {
    page->view();
    page->table_->setBackgroundColor(Color::redColor());
  }
  auto bar = pages->segmentView();
  const Color dark = Color::fromBytes(90, 90, 90);
  const Color accent = Color::fromBytes(242, 173, 46);
  bar->setTitleColor(dark, kControlStateNormal);
  bar->setTitleColor(accent, kControlStateSelected);
  bar->setSelectionIndicator(accent);
  window_->layoutIfNeeded();
  const Rect frame = bar->convertRectToView(bar->bounds(), nullptr);
  ASSERT_EQ(frame, (Rect{{0, 320}, {320, 44}}));

  const auto near = [](const Color& c, const Color& want) {
    const auto d = [](double a, double b) { return std::abs(Color::toByte(a) - Color::toByte(b)) <= 8; };
    return d(c.red, want.red) && d(c.green, want.green) && d(c.blue, want.blue);
  };
  // How many pixels of a band of the picture have a colour.
  const auto count = [](const Image& shot, const Rect& band, const std::function<bool(const Color&)>& is) {
    int n = 0;
    for (int y = static_cast<int>(band.minY()); y < static_cast<int>(band.maxY()); ++y) {
      for (int x = static_cast<int>(band.minX()); x < static_cast<int>(band.maxX()); ++x) n += is(shot.pixelAt(x, y));
    }
    return n;
  };
  const auto check = [&](size_t selected) {
    SCOPED_TRACE("segment " + std::to_string(selected) + " selected");
    auto shot = snapshotImage(*window_, 1);
    ASSERT_TRUE(shot);
    // Beside and between the titles the strip is white, nowhere the red
    // below it.
    for (double x : {2.0, 20.0, 130.0, 158.0, 162.0, 200.0, 290.0, 318.0}) {
      EXPECT_TRUE(near(shot->pixelAt(static_cast<int>(x), 330), Color::whiteColor())) << x;
    }
    EXPECT_EQ(count(*shot, Rect(0, 320, 320, 44), [&](const Color& c) { return near(c, Color::redColor()); }), 0);
    for (size_t i = 0; i < 2; ++i) {
      const Rect segment = bar->rectForSegmentAtIndex(i);
      // The line: the two bottom rows under the middle of the title.
      const Rect line(segment.midX() - 10, 362, 20, 2);
      const int lit = count(*shot, line, [&](const Color& c) { return near(c, accent); });
      if (i == selected) {
        EXPECT_EQ(lit, 40) << "the line under the selected title";
      } else {
        EXPECT_EQ(lit, 0) << "no line under the other title";
      }
      // The title itself, in its state's colour.
      const Rect title(segment.minX(), 330, segment.width(), 24);
      const Color want = i == selected ? accent : dark;
      EXPECT_GT(count(*shot, title, [&](const Color& c) { return near(c, want); }), 5) << "title " << i;
    }
    // The line ends a little past the title: the strip's ends stay white.
    const Rect chosen = bar->selectionIndicatorRect();
    EXPECT_LT(chosen.width(), bar->rectForSegmentAtIndex(selected).width());
    EXPECT_EQ(count(*shot, Rect(bar->rectForSegmentAtIndex(selected).minX(), 362, 4, 2),
                    [&](const Color& c) { return near(c, accent); }),
              0);
  };
  check(0);
  pages->selectPage(1);
  check(1);
  // No selection: no line.
  pages->clearData();
  EXPECT_TRUE(bar->selectionIndicatorRect().isEmpty());
}

// The pages change while the controller is coming on the screen (a user
// page whose record arrives during its push): the page that showed hears
// it go, the new first page comes, and once the push is over every page
// stands, shown or not.
TEST_F(ComponentTest, PagesReplacedWhileComingLeaveNoneHalfCome) {
  auto profile = std::make_shared<ListPage>("Profile");
  auto feed = std::make_shared<ListPage>("Feed");
  auto pages = std::make_shared<SegmentedPageController>(std::vector<ViewController::Ptr>{profile, feed});
  pages->view();
  pages->beginAppearanceTransition(true, true);
  ASSERT_TRUE(profile->isInAppearanceTransition());
  pages->setViewControllers({feed, profile});
  EXPECT_FALSE(profile->isAppearingOrVisible()) << "the page that was coming went";
  EXPECT_FALSE(profile->isInAppearanceTransition());
  pages->endAppearanceTransition();
  EXPECT_TRUE(feed->isVisible());
  EXPECT_FALSE(profile->isInAppearanceTransition());
  // The page shown before and after stays shown, without a second coming.
  pages->setViewControllers({feed});
  EXPECT_TRUE(feed->isVisible());
  EXPECT_FALSE(profile->isAppearingOrVisible());
  // Back to two: the profile comes only when its segment is chosen.
  pages->setViewControllers({feed, profile});
  EXPECT_FALSE(profile->isAppearingOrVisible());
  pages->changeSegmentControl();
  EXPECT_TRUE(profile->isVisible());
  EXPECT_FALSE(feed->isAppearingOrVisible());
}

}  // namespace
}  // namespace plat::ui
