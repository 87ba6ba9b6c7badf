/*
 * Shows two record lists side by side in a paging scroll view and lets the rows of the current one
 * be edited. idx_ names the current page, and getCurTableView turns it into the list that edit,
 * delete and cancel act on. The segment switch and the swipe both end editing first, then change
 * idx_, then refresh the right button. Leaving edit mode has two paths: setEditing(false) deletes
 * the picked rows, while clickCancelBtn drops them.
 */
#include "app/course/MyCourseViewController.h"

#include <cmath>

#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/MyNewCourseTableViewCell.h"
#include "app/course/MyNewLiveTableViewCell.h"
#include "app/course/OneToOneCourseTableView.h"
#include "app/live/LiveCourseTableView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace mycoursescreen {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
constexpr double kIndicatorWidth = 90;
constexpr double kSegmentFontSize = 14;
constexpr double kHatTop = 80;
constexpr double kTipGap = 14;
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }
}  // namespace mycoursescreen

MyCourseViewController::~MyCourseViewController() = default;

// The truncated bar height keeps the views below on whole points: a bar of 44.5 counts as 44.
double MyCourseViewController::topHeights() const {
  // The status bar and the navigation bar (its height truncated).
  double bar = plat::ui::kNavigationBarHeight;
  if (auto* nav = navigationController()) bar = nav->navigationBar()->frame().height();
  return plat::ui::kStatusBarHeight + std::trunc(bar);
}

// What is left for a list below the bars and the segment switch, which is as high as the
// navigation bar. With a screen of 667, a status bar of 20 and a navigation bar of 44 that is 667
// - 64 - 44 = 559.
double MyCourseViewController::pageHeight() const {
  const double h = plat::ui::Screen::mainScreen().bounds().height();
  const double n = topHeights() - plat::ui::kStatusBarHeight;
  return std::trunc(h - topHeights() - n);
}

std::shared_ptr<plat::ui::BarButtonItem> MyCourseViewController::editButton() {
  namespace ui = plat::ui;
  // The screen owns this button, so its handler must hold the screen weakly or neither would be
  // freed.
  std::weak_ptr<MyCourseViewController> weak = std::static_pointer_cast<MyCourseViewController>(shared_from_this());
  return ui::BarButtonItem::itemWithTitle(mycoursescreen::text("edit"), ui::BarButtonItemStyle::Plain,
                                          [weak](ui::BarButtonItem&) {
                                            // The same button starts and ends editing: the flag is
                                            // read at the tap, so a tap while its title is
                                            // "delete" calls setEditing(false) and deletes.
                                            if (auto self = weak.lock()) self->setEditing(!self->editing_, true);
                                          });
}

void MyCourseViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace mycoursescreen;
  BaseViewController::viewDidLoad();
  editing_ = false;
  idx_ = 0;
  const double top = topHeights();
  const double n = top - ui::kStatusBarHeight;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  editButton_ = editButton();
  navigationItem()->setRightBarButtonItem(editButton_);
  setTitle(text("Learning Record"));
  // Needs the screen to be owned by a std::shared_ptr already; shared_from_this throws otherwise.
  auto self = std::static_pointer_cast<MyCourseViewController>(shared_from_this());

  segmentView_ = SegmentView::initWithFrame({{0, top}, {w, n}}, {text("OneToOne"), text("Lesson")},
                                            static_cast<int64_t>(kSegmentFontSize), false,
                                            static_cast<int64_t>(kIndicatorWidth));
  segmentView_->setDelegate(std::static_pointer_cast<SegmentViewDelegate>(self));
  view()->addSubview(segmentView_);

  const double p = pageHeight();
  // The view starts half a point higher and the lists sit at y 0.5 inside it, so their rows still
  // begin on a whole point: with top 64 and n 44 the view is at 107.5 and the lists at 108.
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{0, std::trunc(n + top) - 0.5}, {w, p + 0.5}});
  // Two pages wide; the height of 0 leaves nothing to scroll vertically, so vertical drags are
  // left to the lists.
  scrollView_->setContentSize({2 * w, 0});
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
  view()->addSubview(scrollView_);

  courseTableView_ = OneToOneCourseTableView::create({{0, 0.5}, {w, p}});
  MyNewCourseTableViewCell::registerInterfaceFile();
  courseTableView_->registerNibForCellReuseIdentifier(MyNewCourseTableViewCell::kInterfaceFile,
                                                      OneToOneCourseTableView::kReuseIdentifier);
  // The list gets its screen before it loads, because addNoDataView on that screen is how an empty
  // result is shown.
  courseTableView_->setViewCtroller(self);
  courseTableView_->loadData();
  courseTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  scrollView_->addSubview(courseTableView_);

  liveCourseTableView_ = LiveCourseTableView::create({{0, 0.5}, {w, p}});
  MyNewLiveTableViewCell::registerInterfaceFile();
  liveCourseTableView_->registerNibForCellReuseIdentifier(MyNewLiveTableViewCell::kInterfaceFile,
                                                          LiveCourseTableView::kReuseIdentifier);
  liveCourseTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  liveCourseTableView_->setViewCtroller(self);
  // The live list is built at x 0, on top of the one-to-one list, and must stay hidden until the
  // delayed call has moved it to the second page.
  liveCourseTableView_->setHidden(true);
  liveCourseTableView_->loadData();
  scrollView_->addSubview(liveCourseTableView_);

  // The screen may be closed before the delay has passed, so the call holds it weakly and then
  // does nothing.
  std::weak_ptr<MyCourseViewController> weak = self;
  TimeUtil::delayCall(static_cast<float>(kLiveListDelaySeconds), [weak, w] {
    auto screen = weak.lock();
    if (!screen || !screen->liveCourseTableView_) return;
    ui::Rect f = screen->liveCourseTableView_->frame();
    f.origin.x = w;
    screen->liveCourseTableView_->setFrame(f);
    screen->liveCourseTableView_->setHidden(false);
  });
}

// Any index but 0 means the live list. The result is null until viewDidLoad has built the lists.
std::shared_ptr<PQBaseTableView> MyCourseViewController::getCurTableView() const {
  if (idx_ != 0) return liveCourseTableView_;
  return courseTableView_;
}

void MyCourseViewController::updateBtns(bool editing) {
  namespace ui = plat::ui;
  using namespace mycoursescreen;
  if (editing) {
    std::weak_ptr<MyCourseViewController> weak = std::static_pointer_cast<MyCourseViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithTitle(
        text("cancel"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto self = weak.lock()) self->clickCancelBtn();
        }));
    if (editButton_) editButton_->setTitle(text("delete"));
  } else {
    navigationItem()->setLeftBarButtonItem(nullptr);
    if (editButton_) editButton_->setTitle(text("edit"));
  }
}

// Switching off also carries out the deletion, after the list has left its edit mode. Cancelling
// must therefore not go through here.
void MyCourseViewController::setTableViewEditing(bool editing) {
  auto list = getCurTableView();
  if (!list) return;
  list->setCanEdit(editing);
  list->setEditing(editing, true);
  if (editing) return;
  if (list == courseTableView_) {
    courseTableView_->clickDelBtn();
  } else if (liveCourseTableView_) {
    liveCourseTableView_->clickDelBtn();
  }
}

// The second argument is ignored; the changes are always animated. Passing false deletes the
// picked rows, so code that only wants to leave edit mode has to call clickCancelBtn.
void MyCourseViewController::setEditing(bool editing, bool) {
  updateBtns(editing);
  editing_ = editing;
  navigationItem()->setHidesBackButton(editing, true);
  setTableViewEditing(editing);
}

void MyCourseViewController::clickCancelBtn() {
  // Makes the call harmless outside edit mode, so that page changes can make it every time.
  if (!editing_) return;
  updateBtns(false);
  editing_ = false;
  navigationItem()->setHidesBackButton(false, true);
  auto list = getCurTableView();
  if (!list) return;
  list->setCanEdit(false);
  list->setEditing(false, true);
  if (list == courseTableView_) {
    courseTableView_->clickCancelBtn();
  } else if (liveCourseTableView_) {
    liveCourseTableView_->clickCancelBtn();
  }
}

void MyCourseViewController::segmentViewSelectIndex(SegmentView&, int64_t index) {
  // Has to run before idx_ changes: it looks up the list through idx_, and afterwards would cancel
  // the new page's list and leave the old one in edit mode.
  clickCancelBtn();
  idx_ = static_cast<int32_t>(index);
  if (scrollView_) {
    scrollView_->setContentOffset({scrollView_->frame().width() * static_cast<double>(index), 0}, true);
  }
  updateRightBtn();
}

void MyCourseViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  clickCancelBtn();
  const double width = scrollView.frame().width();
  // Adding half a page rounds to the nearest one. At width 375, offset 190 gives 377.5 / 375, page
  // 1, and offset 180 gives 367.5 / 375, page 0. A width of 0 falls back to page 0 instead of
  // dividing by it.
  idx_ = width > 0 ? static_cast<int32_t>((scrollView.contentOffset().x + width * 0.5) / width) : 0;
  if (segmentView_) segmentView_->setSelectIndex(idx_);
  updateRightBtn();
}

// Both callers have ended edit mode before this, so the title can go back to "edit" without
// asking. A page that has a no-data view gets no button.
void MyCourseViewController::updateRightBtn() {
  if ((idx_ == 0 && noNotiView1_) || (idx_ == 1 && noNotiView2_)) {
    navigationItem()->setRightBarButtonItem(nullptr);
    return;
  }
  if (editButton_) editButton_->setTitle(mycoursescreen::text("edit"));
  navigationItem()->setRightBarButtonItem(editButton_);
}

void MyCourseViewController::addNoDataView(int which) {
  namespace ui = plat::ui;
  const double w = ui::Screen::mainScreen().bounds().width();
  const double p = pageHeight();
  if (which == 1) {
    noNotiView1_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, p}});
    initNoDataiView(*noNotiView1_);
    navigationItem()->setRightBarButtonItem(nullptr);
  } else {
    // Placed one screen width to the right, where the live list's page is.
    noNotiView2_ = std::make_shared<ui::View>(ui::Rect{{w, 0}, {w, p}});
    initNoDataiView(*noNotiView2_);
  }
}

void MyCourseViewController::initNoDataiView(plat::ui::View& page) {
  namespace ui = plat::ui;
  using namespace mycoursescreen;
  page.setBackgroundColor(ui::Color::whiteColor());
  auto hat = std::make_shared<ui::ImageView>();
  hat->setImage(ui::Image::imageNamed("HomeHat"));
  // The size must be known before centring: an image 95 wide on a page of 375 starts at x 140.
  hat->sizeToFit();
  ui::Rect f = hat->frame();
  f.origin = {(page.bounds().width() - f.width()) / 2, kHatTop};
  hat->setFrame(f);
  page.addSubview(hat);
  auto tip = std::make_shared<ui::Label>();
  tip->setText(text("You're too lazy, no studying history!"));
  tip->setTextColor(ui::Color::fromBytes(90, 90, 90));
  tip->setFont(ui::Font::systemFontOfSize(15));
  tip->setTextAlignment(ui::TextAlignment::Center);
  tip->sizeToFit();
  ui::Rect t = tip->frame();
  t.origin = {(page.bounds().width() - t.width()) / 2, hat->frame().maxY() + kTipGap};
  tip->setFrame(t);
  page.addSubview(tip);
  // page.shared() needs a page held by a std::shared_ptr, as addNoDataView makes it. The scroll
  // view is created before either list loads, so an empty result finds it in place.
  if (scrollView_) scrollView_->addSubview(page.shared());
}
