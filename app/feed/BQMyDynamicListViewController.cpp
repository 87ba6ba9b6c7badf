#include "app/feed/BQMyDynamicListViewController.h"

#include <cmath>

#include "app/core/TimeUtil.h"
#include "app/feed/BQDynamicListTableView.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/ImageUtil.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"

namespace mydynamiclist {
constexpr const char* kAllKey = "all";
constexpr const char* kMyKey = "my";
constexpr double kSegmentFont = 14;
constexpr double kSegmentRadius = 8;
}  // namespace mydynamiclist

BQMyDynamicListViewController::~BQMyDynamicListViewController() = default;

void BQMyDynamicListViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace mydynamiclist;
  BaseViewController::viewDidLoad();
  std::weak_ptr<BQMyDynamicListViewController> weak =
      std::static_pointer_cast<BQMyDynamicListViewController>(shared_from_this());

  segmentControl_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{feedtexts::text(kAllKey), feedtexts::text(kMyKey)},
      ui::Rect(0, 0, kSegmentWidth, kSegmentHeight));
  segmentControl_->setSelectedSegmentIndex(0);
  segmentControl_->layer().setCornerRadius(kSegmentRadius);
  segmentControl_->layer().setMasksToBounds(true);
  segmentControl_->layer().setBorderColor(ui::Color::whiteColor());
  segmentControl_->layer().setBorderWidth(1);
  segmentControl_->setTitleFont(ui::Font::systemFontOfSize(kSegmentFont), ui::kControlStateSelected);
  segmentControl_->setTitleColor(ui::Color::redColor(), ui::kControlStateSelected);
  segmentControl_->setTitleFont(ui::Font::systemFontOfSize(kSegmentFont), ui::kControlStateNormal);
  segmentControl_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  segmentControl_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->segmentChanged();
      },
      ui::kControlEventValueChanged);
  navigationItem()->setTitleView(segmentControl_);

  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  scrollView_ = ui::make<ui::ScrollView>(ui::Rect{{0, top}, {bounds.width(), bounds.height() - top}});
  scrollView_->setBackgroundColor(ui::Color::whiteColor());
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setContentSize(ui::Size{bounds.width() * 2, 0});
  scrollView_->setDelegate(
      std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<BQMyDynamicListViewController>(
          shared_from_this())));
  view()->addSubview(scrollView_);

  const auto me = std::static_pointer_cast<BQMyDynamicListViewController>(shared_from_this());
  allList_ = BQDynamicListTableView::create(scrollView_->bounds(), ui::TableViewStyle::Grouped);
  allList_->setType(BQDynamicListTableView::kFollowedType);
  allList_->setBaseVc(me);
  scrollView_->addSubview(allList_);
  allList_->beginRefreshing();
  myList_ = BQDynamicListTableView::create(scrollView_->bounds(), ui::TableViewStyle::Grouped);
  myList_->setType(BQDynamicListTableView::kOwnType);
  myList_->setBaseVc(me);
  myList_->setHidden(true);
  scrollView_->addSubview(myList_);
  myList_->beginRefreshing();
  selectWithIndex(0);
  TimeUtil::delayCall(static_cast<float>(kSecondPageDelay), [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    const ui::Rect frame = screen->myList_->frame();
    screen->myList_->setFrame({{screen->allList_->frame().width(), frame.origin.y}, frame.size});
    screen->myList_->setHidden(false);
  });
}

void BQMyDynamicListViewController::updateViewForLanguage() {
  if (!segmentControl_) return;
  segmentControl_->setTitle(feedtexts::text(mydynamiclist::kAllKey), 0);
  segmentControl_->setTitle(feedtexts::text(mydynamiclist::kMyKey), 1);
}

void BQMyDynamicListViewController::selectWithIndex(int index) {
  allList_->setScrollsToTop(index == 0);
  myList_->setScrollsToTop(index != 0);
}

void BQMyDynamicListViewController::segmentChanged() {
  const int index = segmentControl_->selectedSegmentIndex();
  selectWithIndex(index);
  plat::ui::View::animateWithDuration(kSegmentSeconds, [this, index] {
    scrollView_->setContentOffset(plat::ui::Point{scrollView_->bounds().width() * index, 0});
  });
}

void BQMyDynamicListViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  if (width <= 0) return;
  const int index = static_cast<int>(std::trunc((scrollView.contentOffset().x + width / 2) / width));
  segmentControl_->setSelectedSegmentIndex(index);
  selectWithIndex(index);
}
