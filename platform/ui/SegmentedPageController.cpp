/*
 * Shows one of several child controllers beneath a header and a segment bar that move with the
 * page's scrolling. selectPage is the centre: it swaps the page views, puts header and bar above
 * them, watches the new page's scroll view and lays out. layoutPages insets the scroll views so
 * that their content starts below the bar, and ends in follow, which places header and bar from
 * the watched offset. The scroll observer calls follow directly, so scrolling moves them without a
 * new layout. Pages may be set before the view is loaded; loadView then takes them up.
 */
#include "platform/ui/SegmentedPageController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"

namespace plat::ui {

namespace segmentedpages {
constexpr double kTitleSize = 15;
}  // namespace segmentedpages

SegmentedPageController::SegmentedPageController(std::vector<Ptr> controllers) : pages_(std::move(controllers)) {}

SegmentedPageController::~SegmentedPageController() {
  // watched_ is a bare pointer, so the weak handle is asked first whether the scroll view still
  // lives.
  if (watchedHandle_.lock() && watched_) watched_->removeScrollObserver(observer_);
  if (isViewLoaded()) {
    // The view can outlive this controller, and its layout callback holds a bare pointer to it.
    if (auto* v = dynamic_cast<ContainerView*>(view().get())) v->dropLayout();
  }
}

// An empty, clear header; its frame comes from follow, so no size is needed here.
std::shared_ptr<View> SegmentedPageController::customHeaderView() {
  auto header = std::make_shared<View>();
  header->setBackgroundColor(Color::clearColor());
  return header;
}

// Null for a page that is no SegmentPage; such a page gets no insets, and the header stays at full
// height over it.
ScrollView* SegmentedPageController::scrollOf(const Ptr& page) const {
  auto* p = dynamic_cast<SegmentPage*>(page.get());
  return p ? p->streachScrollView() : nullptr;
}

void SegmentedPageController::loadView() {
  SegmentedPageController* self = this;
  // The callback takes a bare pointer because a strong one would make a cycle: controller, view,
  // callback, controller. The destructor drops it.
  auto view = std::make_shared<ContainerView>(Screen::mainScreen().bounds(), [self] { self->layoutPages(); });
  view->setBackgroundColor(Color::whiteColor());
  // Set before the calls below, since selectPage and layoutPages do nothing until the view is
  // loaded.
  setView(view);
  header_ = customHeaderView();
  segment_ = std::make_shared<SegmentedControl>();
  // An opaque strip over the lists, so that nothing of the page shows
  // between the titles; the selected title is marked by a line under it.
  // Its owner gives the titles and the line its own colours.
  segment_->setBackgroundColor(Color::whiteColor());
  segment_->setOpaque(true);
  for (unsigned state : {kControlStateNormal, kControlStateSelected}) {
    segment_->setTitleFont(Font::systemFontOfSize(segmentedpages::kTitleSize), state);
  }
  segment_->setTitleColor(Color::darkGrayColor(), kControlStateNormal);
  segment_->setTitleColor(Color::blackColor(), kControlStateSelected);
  segment_->setSelectionIndicator(Color::blackColor(), kSegmentIndicatorHeight);
  // The controller owns the control, so a strong reference in its action would keep both alive for
  // good.
  std::weak_ptr<Responder> weak = weak_from_this();
  segment_->addTarget(nullptr, [weak](Control& c) {
    auto s = weak.lock();
    if (!s) return;
    auto* pc = static_cast<SegmentedPageController*>(s.get());
    const int index = static_cast<SegmentedControl&>(c).selectedSegmentIndex();
    if (index < 0) return;
    // The page is switched first, so the click observer finds the new one already selected.
    pc->selectPage(static_cast<size_t>(index));
    if (pc->clickObserver_) pc->clickObserver_(static_cast<size_t>(index));
  }, kControlEventValueChanged);
  // Walks a copy, so that a change to pages_ during the calls cannot upset the loop.
  for (auto& page : std::vector<Ptr>(pages_)) addChildViewController(page);
  // The segments must exist before selectPage marks one, as the control turns an unknown index
  // into no selection.
  refreashData();
  selectPage(0);
}

void SegmentedPageController::setViewControllers(std::vector<Ptr> controllers) {
  // The page that shows after the change (selectPage below): a page that
  // showed, or was coming, and does not stay shown hears that it goes, so
  // that none is left half come.
  const Ptr staying = controllers.empty() ? nullptr : controllers[std::min(selected_, controllers.size() - 1)];
  for (auto& page : pages_) {
    const bool going = isViewLoaded() && page != staying && page->isAppearingOrVisible();
    // The page is told before its view leaves and again after, the same order as in selectPage.
    if (going) page->beginAppearanceTransition(false, false);
    if (page->isViewLoaded()) page->view()->removeFromSuperview();
    if (going) page->endAppearanceTransition();
    page->removeFromParentViewController();
  }
  pages_ = std::move(controllers);
  // Until the view is loaded it is enough to store the pages; loadView adds them as children.
  if (!isViewLoaded()) return;
  for (auto& page : pages_) addChildViewController(page);
  if (selected_ >= pages_.size()) selected_ = 0;
  refreashData();
  selectPage(selected_);
}

// Rebuilds the bar from the pages but does not switch the page shown. The bar's index is read
// first because clearing the segments resets it. An index of 2 with two pages left becomes 1; with
// nothing marked, selected_ is used.
void SegmentedPageController::refreashData() {
  if (!segment_) return;
  const int keep = segment_->selectedSegmentIndex();
  segment_->removeAllSegments();
  for (size_t i = 0; i < pages_.size(); ++i) {
    auto* p = dynamic_cast<SegmentPage*>(pages_[i].get());
    // A page without a title still gets a segment, so that segment and page indexes match.
    segment_->insertSegmentWithTitle(p ? p->segmentTitle() : "", i);
  }
  // Without pages the upper limit would be -1, below the lower one, which std::clamp does not
  // allow.
  if (!pages_.empty()) segment_->setSelectedSegmentIndex(std::clamp(keep < 0 ? static_cast<int>(selected_) : keep, 0,
                                                                    static_cast<int>(pages_.size()) - 1));
  segment_->setHidden(pages_.size() < 2);
  layoutPages();
}

void SegmentedPageController::initSegmentViewWithContrllers() {
  refreashData();
  selectPage(0);
}

// Goes to the second page; with fewer than two pages selectPage ignores it.
void SegmentedPageController::changeSegmentControl() { selectPage(1); }

// Clears only the mark on the bar: the page stays shown and selected_ keeps its index, from which
// refreashData restores the mark. Meanwhile a tap on that page's segment counts as a change and is
// sent.
void SegmentedPageController::clearData() {
  if (segment_) segment_->setSelectedSegmentIndex(-1);
}

// An index out of range is ignored. Selecting the current page again does not take its view down,
// but still renews the stacking, the observer and the layout.
void SegmentedPageController::selectPage(size_t index) {
  if (index >= pages_.size() || !isViewLoaded()) return;
  auto from = selected_ < pages_.size() ? pages_[selected_] : nullptr;
  auto to = pages_[index];
  // Pages hear of coming and going only while this controller is itself appearing or visible.
  const bool shown = isAppearingOrVisible();
  if (from != to && from && from->isViewLoaded() && from->view()->superview() == view().get()) {
    if (shown) from->beginAppearanceTransition(false, false);
    from->view()->removeFromSuperview();
    if (shown) from->endAppearanceTransition();
  }
  // Changed after the old page has gone and before the new one comes, so childrenForAppearance
  // names the right page in both halves.
  selected_ = index;
  segment_->setSelectedSegmentIndex(static_cast<int>(index));
  if (to->view()->superview() != view().get()) {
    if (shown) to->beginAppearanceTransition(true, false);
    // The page goes to the back; header and bar are added after it, the bar last, to lie above.
    view()->insertSubviewAtIndex(to->view(), 0);
    if (shown) to->endAppearanceTransition();
  }
  view()->addSubview(header_);
  view()->addSubview(segment_);
  // Must precede layoutPages, whose follow would otherwise read the offset of the page just left.
  watch();
  layoutPages();
  ScreenController::notifyScreensChanged();
}

void SegmentedPageController::setIsNeedCallView(bool on) {
  needCallView_ = on;
  layoutPages();
}

// Removes the old observer before adding one, so watching the same page again does not make it
// report twice.
void SegmentedPageController::watch() {
  if (watchedHandle_.lock() && watched_) watched_->removeScrollObserver(observer_);
  watched_ = selected_ < pages_.size() ? scrollOf(pages_[selected_]) : nullptr;
  watchedHandle_.reset();
  if (!watched_) return;
  watchedHandle_ = watched_->shared();
  std::weak_ptr<Responder> weak = weak_from_this();
  observer_ = watched_->addScrollObserver([weak](ScrollView&, ScrollView::ScrollEvent e) {
    if (e != ScrollView::ScrollEvent::DidScroll) return;
    if (auto s = weak.lock()) static_cast<SegmentedPageController*>(s.get())->follow();
  });
}

void SegmentedPageController::layoutPages() {
  if (!isViewLoaded()) return;
  const Rect b = view()->bounds();
  const double top = kHeaderHeight + segmentBarHeight();
  for (auto& page : pages_) {
    if (!page->isViewLoaded()) continue;
    page->view()->setFrame(b);
    if (ScrollView* sv = scrollOf(page)) {
      // The list starts below the header and the bar.
      EdgeInsets i = sv->contentInset();
      const double bottom = needCallView_ ? kCallViewExtraHeight : 0;
      // Insets that already fit are left alone, and with them the list's offset.
      if (i.top == top && i.bottom == bottom) continue;
      // Judged by the old inset, before it is replaced. A list with inset 0 and offset 0 is at its
      // top and moves to -top; one scrolled further keeps its offset.
      const bool atTop = sv->contentOffset().y <= -i.top;
      i.top = top;
      i.bottom = bottom;
      sv->setContentInset(i);
      if (atTop) sv->setContentOffset({sv->contentOffset().x, -top});
    }
  }
  follow();
}

void SegmentedPageController::follow() {
  if (!isViewLoaded() || !header_) return;
  double height = kHeaderHeight;
  // At rest the offset is -(header + bar), which gives the full header height. Were the header
  // 200, the bar 40 and miniTop_ 60, offset -240 would give 200, -210 would give 170, and 0 would
  // give -40, raised to 60. Pulling down past the top stays at 200. std::clamp needs miniTop_ to
  // be no more than kHeaderHeight.
  if (watched_) height = std::clamp(-watched_->contentOffset().y - segmentBarHeight(), miniTop_, kHeaderHeight);
  const Rect b = view()->bounds();
  // The header keeps its size and slides up out of the view; the bar follows its lower edge.
  header_->setFrame({{0, height - kHeaderHeight}, {b.width(), kHeaderHeight}});
  segment_->setFrame({{0, height}, {b.width(), segmentBarHeight()}});
  if (height != toInset_) {
    // Stored before the observer is called, so a follow started from inside it does not report the
    // same height again.
    toInset_ = height;
    if (insetObserver_) insetObserver_(height);
  }
}

std::vector<ViewController::Ptr> SegmentedPageController::childrenForAppearance() const {
  if (selected_ < pages_.size() && isViewLoaded()) return {pages_[selected_]};
  return {};
}

// The presented controller comes after the page, as it lies above it.
std::vector<std::shared_ptr<ScreenController>> SegmentedPageController::screensOnTop() const {
  std::vector<std::shared_ptr<ScreenController>> on;
  if (selected_ < pages_.size()) on.push_back(pages_[selected_]);
  if (presentedViewController()) on.push_back(presentedViewController());
  return on;
}

}  // namespace plat::ui
