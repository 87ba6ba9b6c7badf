/*
 * Follows the enclosing scroll view through one observer and turns a long enough pull into a
 * refresh. Joining a superview registers that observer; its events arm the control when a drag
 * begins and test the offset on each scroll. Starting widens the top inset so that the spinner
 * stays in view, and ending gives the saved inset back. The raw scroll view pointer is used for
 * clean-up only while the weak handle shows that the view still lives.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace plat::ui {

// The negative y places the control just above the content, out of sight until a pull; the width
// of 320 lasts only until a scroll view is joined.
RefreshControl::RefreshControl() : Control(Rect{{0, -kTriggerDistance}, {320, kTriggerDistance}}) {
  setAutoresizingMask(kAutoresizingFlexibleWidth);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner_->setHidesWhenStopped(false);
  addSubview(spinner_);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::systemFontOfSize(12));
  label_->setTextAlignment(TextAlignment::Center);
  label_->setTextColor(Color::grayColor());
  addSubview(label_);
}

RefreshControl::~RefreshControl() {
  if (scrollHandle_.lock() && scroll_) scroll_->removeScrollObserver(observer_);
}

void RefreshControl::didMoveToSuperview() {
  // The observer id belongs to the old scroll view, so it is removed before scroll_ is
  // overwritten.
  if (scrollHandle_.lock() && scroll_) scroll_->removeScrollObserver(observer_);
  scroll_ = dynamic_cast<ScrollView*>(superview());
  scrollHandle_.reset();
  if (!scroll_) return;
  scrollHandle_ = scroll_->shared();
  insetTop_ = scroll_->contentInset().top;
  scroll_->setAlwaysBounceVertical(true);
  setFrame({{0, -kTriggerDistance}, {scroll_->bounds().width(), kTriggerDistance}});
  std::weak_ptr<Responder> weak = weak_from_this();
  observer_ = scroll_->addScrollObserver([weak](ScrollView&, ScrollView::ScrollEvent e) {
    auto self = weak.lock();
    if (!self) return;
    auto* rc = static_cast<RefreshControl*>(self.get());
    if (e == ScrollView::ScrollEvent::DidScroll) rc->offsetChanged();
    // Starting disarms the control and only a new drag arms it again, so a pull still held after
    // endRefreshing() does not start a second refresh.
    if (e == ScrollView::ScrollEvent::WillBeginDragging) rc->armed_ = !rc->refreshing_;
  });
}

void RefreshControl::offsetChanged() {
  if (!scroll_ || refreshing_ || !armed_ || !scroll_->isDragging()) return;
  // With a top inset of 64 the refresh starts at an offset of -124 or less.
  if (scroll_->contentOffset().y <= -(insetTop_ + kTriggerDistance)) start(true);
}

void RefreshControl::start(bool byUser) {
  if (refreshing_) return;
  refreshing_ = true;
  armed_ = false;
  spinner_->startAnimating();
  if (scroll_) {
    EdgeInsets i = scroll_->contentInset();
    // Read again here because the inset may have changed since the control was installed.
    insetTop_ = i.top;
    i.top = insetTop_ + kTriggerDistance;
    scroll_->setContentInset(i);
  }
  // Sent last, so a handler that calls endRefreshing() straight away finds the saved inset and
  // gets it restored.
  if (byUser) sendActionsForControlEvents(kControlEventValueChanged);
}

void RefreshControl::beginRefreshing() { start(false); }

void RefreshControl::endRefreshing() {
  if (!refreshing_) return;
  refreshing_ = false;
  spinner_->stopAnimating();
  if (!scroll_) return;
  EdgeInsets i = scroll_->contentInset();
  i.top = insetTop_;
  scroll_->setContentInset(i);
  // During a drag the finger keeps the offset. Otherwise, with the inset back from 124 to 64, an
  // offset of -124 lies below the minimum of -64 and is animated there.
  if (!scroll_->isDragging() && scroll_->contentOffset().y < scroll_->minimumContentOffset().y) {
    scroll_->setContentOffset({scroll_->contentOffset().x, scroll_->minimumContentOffset().y}, true);
  }
}

void RefreshControl::setAttributedTitle(const std::string& title) {
  title_ = title;
  label_->setText(title);
  setNeedsLayout();
}

void RefreshControl::layoutSubviews() {
  const Rect b = bounds();
  const bool titled = !title_.empty();
  spinner_->setCenter({b.midX(), titled ? b.height() / 2 - 8 : b.height() / 2});
  label_->setFrame({{0, b.height() - 20}, {b.width(), 16}});
  label_->setHidden(!titled);
}

}  // namespace plat::ui
