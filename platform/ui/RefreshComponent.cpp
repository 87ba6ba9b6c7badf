#include "platform/ui/RefreshComponent.h"

#include <algorithm>

#include "platform/DateFormat.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace plat::ui {

namespace {
constexpr const char* kArrow = "\u2193";
const Color kTextGray = Color::fromBytes(90, 90, 90);
}  // namespace

// ---- Base ----

RefreshComponent::RefreshComponent() {
  setAutoresizingMask(kAutoresizingFlexibleWidth);
  setBackgroundColor(Color::clearColor());
  stateLabel_ = std::make_shared<Label>();
  stateLabel_->setFont(Font::boldSystemFontOfSize(14));
  stateLabel_->setTextColor(kTextGray);
  stateLabel_->setTextAlignment(TextAlignment::Center);
  stateLabel_->setBackgroundColor(Color::clearColor());
  addSubview(stateLabel_);
  loading_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loading_->setHidesWhenStopped(true);
  addSubview(loading_);
}

RefreshComponent::~RefreshComponent() {
  if (scrollHandle_.lock() && scrollView_) scrollView_->removeScrollObserver(observer_);
}

void RefreshComponent::prepare() {}

void RefreshComponent::installIn(ScrollView& scrollView) {
  if (scrollView_ == &scrollView) return;
  if (scrollHandle_.lock() && scrollView_) scrollView_->removeScrollObserver(observer_);
  scrollView_ = &scrollView;
  scrollHandle_ = scrollView.shared();
  insetTop_ = scrollView.contentInset().top;
  insetBottom_ = scrollView.contentInset().bottom;
  scrollView.setAlwaysBounceVertical(true);
  removeFromSuperview();
  scrollView.addSubview(shared());
  std::weak_ptr<Responder> weak = weak_from_this();
  observer_ = scrollView.addScrollObserver([weak](ScrollView&, ScrollView::ScrollEvent event) {
    auto self = weak.lock();
    if (!self) return;
    auto* c = static_cast<RefreshComponent*>(self.get());
    switch (event) {
      case ScrollView::ScrollEvent::DidScroll: c->scrollViewContentOffsetDidChange(); break;
      case ScrollView::ScrollEvent::DidEndDragging: c->scrollViewDidEndDragging(); break;
      case ScrollView::ScrollEvent::ContentSizeDidChange:
        c->placeInScrollView();
        c->scrollViewContentSizeDidChange();
        break;
      default: break;
    }
  });
  placeInScrollView();
  if (state_ == RefreshState::WillRefresh) setState(RefreshState::Refreshing);
}

void RefreshComponent::setInsetTop(double top) {
  if (!scrollView_) return;
  EdgeInsets i = scrollView_->contentInset();
  i.top = top;
  scrollView_->setContentInset(i);
}

void RefreshComponent::setInsetBottom(double bottom) {
  if (!scrollView_) return;
  EdgeInsets i = scrollView_->contentInset();
  i.bottom = bottom;
  scrollView_->setContentInset(i);
}

void RefreshComponent::setState(RefreshState state) {
  state_ = state;
  refreshLabels();
  if (state == RefreshState::Refreshing) loading_->startAnimating();
  else loading_->stopAnimating();
}

void RefreshComponent::beginRefreshing() {
  if (state_ == RefreshState::Refreshing) return;
  if (!scrollView_) {
    state_ = RefreshState::WillRefresh;
    return;
  }
  setState(RefreshState::Refreshing);
}

void RefreshComponent::endRefreshing() {
  if (state_ == RefreshState::Idle) return;
  setState(RefreshState::Idle);
}

void RefreshComponent::runAction() {
  // A copy: the action may replace itself.
  Action action = action_;
  auto keep = shared();
  if (action) action();
}

void RefreshComponent::setTitle(const std::string& title, RefreshState state) {
  titles_[state] = title;
  refreshLabels();
}

std::string RefreshComponent::title(RefreshState state) const {
  auto it = titles_.find(state);
  return it == titles_.end() ? std::string() : it->second;
}

void RefreshComponent::setActivityIndicatorViewStyle(int style) {
  loading_->setActivityIndicatorViewStyle(static_cast<ActivityIndicatorViewStyle>(style));
}

void RefreshComponent::refreshLabels() {
  stateLabel_->setText(title(state_));
  setNeedsLayout();
}

// ---- Normal header ----

RefreshNormalHeader::RefreshNormalHeader() {
  timeLabel_ = std::make_shared<Label>();
  timeLabel_->setFont(Font::boldSystemFontOfSize(14));
  timeLabel_->setTextColor(kTextGray);
  timeLabel_->setTextAlignment(TextAlignment::Center);
  timeLabel_->setBackgroundColor(Color::clearColor());
  addSubview(timeLabel_);
  arrow_ = std::make_shared<Label>();
  arrow_->setText(kArrow);
  arrow_->setTextColor(kTextGray);
  arrow_->setTextAlignment(TextAlignment::Center);
  addSubview(arrow_);
}

void RefreshNormalHeader::prepare() {
  RefreshComponent::prepare();
  setFrame({{0, -kRefreshHeaderHeight}, {frame().width(), kRefreshHeaderHeight}});
  titles_[RefreshState::Idle] = "Pull down to refresh";
  titles_[RefreshState::Pulling] = "Release to refresh";
  titles_[RefreshState::Refreshing] = "Loading ...";
  refreshLabels();
  setLastUpdatedTimeKey(timeKey_);
}

std::optional<WallTime> RefreshNormalHeader::lastUpdatedTime() const {
  return UserDefaults::standardUserDefaults().dateForKey(timeKey_);
}

void RefreshNormalHeader::setLastUpdatedTimeKey(const std::string& key) {
  timeKey_ = key;
  if (timeLabel_->isHidden()) return;
  const auto date = lastUpdatedTime();
  if (timeText_) {
    timeLabel_->setText(timeText_(date));
    return;
  }
  if (!date) {
    timeLabel_->setText("Last updated: No record");
    return;
  }
  const WallTime now = Clock::current().wallNow();
  DateFormatter day("yyyy-MM-dd"), year("yyyy");
  std::string text;
  if (day.stringFromDate(*date) == day.stringFromDate(now)) text = "Today " + DateFormatter("HH:mm").stringFromDate(*date);
  else if (year.stringFromDate(*date) == year.stringFromDate(now)) text = DateFormatter("MM-dd HH:mm").stringFromDate(*date);
  else text = DateFormatter("yyyy-MM-dd HH:mm").stringFromDate(*date);
  timeLabel_->setText("Last updated: " + text);
}

void RefreshNormalHeader::placeInScrollView() {
  if (!scrollView()) return;
  setFrame({{0, -kRefreshHeaderHeight}, {scrollView()->bounds().width(), kRefreshHeaderHeight}});
}

void RefreshNormalHeader::setState(RefreshState state) {
  const RefreshState old = this->state();
  if (old == state) return;
  RefreshComponent::setState(state);
  ScrollView* sv = scrollView();
  arrow_->setHidden(state == RefreshState::Refreshing);
  arrow_->setTransform(state == RefreshState::Pulling ? AffineTransform::makeRotation(3.14159265358979)
                                                      : AffineTransform());
  if (!sv) return;
  if (state == RefreshState::Refreshing) {
    setInsetTop(originalInsetTop() + kRefreshHeaderHeight);
    // The header stays in view while the list refreshes.
    if (!sv->isDragging()) sv->setContentOffset({sv->contentOffset().x, -(originalInsetTop() + kRefreshHeaderHeight)}, true);
    setPullingPercent(1);
    runAction();
  } else if (old == RefreshState::Refreshing) {
    setInsetTop(originalInsetTop());
    UserDefaults::standardUserDefaults().setDate(Clock::current().wallNow(), lastUpdatedTimeKey());
    setLastUpdatedTimeKey(lastUpdatedTimeKey());
    setPullingPercent(0);
    if (!sv->isDragging() && sv->contentOffset().y < sv->minimumContentOffset().y) {
      sv->setContentOffset({sv->contentOffset().x, sv->minimumContentOffset().y}, true);
    }
  }
}

void RefreshNormalHeader::scrollViewContentOffsetDidChange() {
  ScrollView* sv = scrollView();
  if (!sv || state() == RefreshState::Refreshing) return;
  const double offsetY = sv->contentOffset().y;
  const double happen = -originalInsetTop();
  if (offsetY > happen) {
    setPullingPercent(0);
    return;
  }
  const double toPulling = happen - kRefreshHeaderHeight;
  setPullingPercent((happen - offsetY) / kRefreshHeaderHeight);
  if (!sv->isDragging()) return;
  if (state() == RefreshState::Idle && offsetY < toPulling) setState(RefreshState::Pulling);
  else if (state() == RefreshState::Pulling && offsetY >= toPulling) setState(RefreshState::Idle);
}

void RefreshNormalHeader::scrollViewDidEndDragging() {
  if (state() == RefreshState::Pulling) beginRefreshing();
}

void RefreshNormalHeader::layoutSubviews() {
  const Rect b = bounds();
  const bool showsTime = !timeLabel_->isHidden();
  const double half = showsTime ? b.height() / 2 : b.height();
  stateLabel()->setFrame({{0, 0}, {b.width(), half}});
  if (showsTime) timeLabel_->setFrame({{0, half}, {b.width(), b.height() - half}});
  const double textWidth = std::max(stateLabel()->sizeThatFits(b.size).width, showsTime ? timeLabel_->sizeThatFits(b.size).width : 0);
  const double arrowX = std::max(10.0, b.width() / 2 - textWidth / 2 - 30);
  arrow_->setBounds({{0, 0}, {20, 40}});
  arrow_->setCenter({arrowX, b.height() / 2});
  loadingView()->setCenter({arrowX, b.height() / 2});
}

// ---- Footers ----

void RefreshFooter::prepare() {
  RefreshComponent::prepare();
  loadingView()->stopAnimating();
  setFrame({frame().origin, {frame().width(), kRefreshFooterHeight}});
  titles_[RefreshState::Idle] = "Pull up to load more";
  titles_[RefreshState::Pulling] = "Release to load more";
  titles_[RefreshState::Refreshing] = "Loading more ...";
  titles_[RefreshState::NoMoreData] = "No more data";
  refreshLabels();
}

void RefreshFooter::endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }

void RefreshFooter::resetNoMoreData() {
  if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

void RefreshFooter::layoutSubviews() {
  const Rect b = bounds();
  stateLabel()->setFrame(b);
  const double textWidth = stateLabel()->sizeThatFits(b.size).width;
  loadingView()->setCenter({std::max(10.0, b.width() / 2 - textWidth / 2 - 30), b.height() / 2});
}

double RefreshBackFooter::overflow() const {
  ScrollView* sv = scrollView();
  if (!sv) return 0;
  return sv->contentSize().height - (sv->bounds().height() - originalInsetBottom() - originalInsetTop());
}

double RefreshBackFooter::happenOffsetY() const {
  const double over = overflow();
  return over > 0 ? over - originalInsetTop() : -originalInsetTop();
}

void RefreshBackFooter::placeInScrollView() {
  ScrollView* sv = scrollView();
  if (!sv) return;
  const double y = std::max(sv->contentSize().height,
                            sv->bounds().height() - originalInsetTop() - originalInsetBottom());
  setFrame({{0, y}, {sv->bounds().width(), kRefreshFooterHeight}});
}

void RefreshBackFooter::scrollViewContentSizeDidChange() { placeInScrollView(); }

void RefreshBackFooter::setState(RefreshState state) {
  const RefreshState old = this->state();
  if (old == state) return;
  RefreshComponent::setState(state);
  ScrollView* sv = scrollView();
  if (!sv) return;
  if (state == RefreshState::Refreshing) {
    const double over = overflow();
    setInsetBottom(originalInsetBottom() + kRefreshFooterHeight + (over < 0 ? -over : 0));
    if (!sv->isDragging()) sv->setContentOffset({sv->contentOffset().x, happenOffsetY() + kRefreshFooterHeight}, true);
    runAction();
  } else if (old == RefreshState::Refreshing) {
    setInsetBottom(originalInsetBottom());
    if (!sv->isDragging() && sv->contentOffset().y > sv->maximumContentOffset().y) {
      sv->setContentOffset({sv->contentOffset().x, sv->maximumContentOffset().y}, true);
    }
  }
}

void RefreshBackFooter::scrollViewContentOffsetDidChange() {
  ScrollView* sv = scrollView();
  if (!sv || state() == RefreshState::Refreshing) return;
  const double offsetY = sv->contentOffset().y;
  const double happen = happenOffsetY();
  if (offsetY <= happen) return;
  setPullingPercent((offsetY - happen) / kRefreshFooterHeight);
  if (state() == RefreshState::NoMoreData || !sv->isDragging()) return;
  const double toPulling = happen + kRefreshFooterHeight;
  if (state() == RefreshState::Idle && offsetY > toPulling) setState(RefreshState::Pulling);
  else if (state() == RefreshState::Pulling && offsetY <= toPulling) setState(RefreshState::Idle);
}

void RefreshBackFooter::scrollViewDidEndDragging() {
  if (state() == RefreshState::Pulling) beginRefreshing();
}

void RefreshAutoFooter::placeInScrollView() {
  ScrollView* sv = scrollView();
  if (!sv) return;
  setFrame({{0, sv->contentSize().height}, {sv->bounds().width(), kRefreshFooterHeight}});
  // The footer's room below the content, once.
  if (!isHidden() && sv->contentInset().bottom < originalInsetBottom() + kRefreshFooterHeight) {
    setInsetBottom(originalInsetBottom() + kRefreshFooterHeight);
  }
  if (gestureRecognizers().empty()) {
    std::weak_ptr<Responder> weak = weak_from_this();
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
      auto self = weak.lock();
      if (!self) return;
      auto* footer = static_cast<RefreshAutoFooter*>(self.get());
      if (footer->state() == RefreshState::Idle) footer->beginRefreshing();
    }));
  }
}

void RefreshAutoFooter::setState(RefreshState state) {
  if (this->state() == state) return;
  RefreshComponent::setState(state);
  if (state == RefreshState::Refreshing) runAction();
}

void RefreshAutoFooter::scrollViewContentSizeDidChange() { placeInScrollView(); }

void RefreshAutoFooter::scrollViewContentOffsetDidChange() {
  ScrollView* sv = scrollView();
  if (!sv || state() != RefreshState::Idle || !automatic_ || isHidden()) return;
  const double h = sv->bounds().height();
  const double contentH = sv->contentSize().height;
  if (sv->contentInset().top + contentH <= h) return;  // fits: only a pull starts it
  if (sv->contentOffset().y >= contentH - h + sv->contentInset().bottom) beginRefreshing();
}

void RefreshAutoFooter::scrollViewDidEndDragging() {
  ScrollView* sv = scrollView();
  if (!sv || state() != RefreshState::Idle || isHidden()) return;
  const double h = sv->bounds().height();
  const double contentH = sv->contentSize().height;
  if (sv->contentInset().top + contentH <= h) {
    if (sv->contentOffset().y >= -sv->contentInset().top) beginRefreshing();
  } else if (sv->contentOffset().y >= contentH + sv->contentInset().bottom - h) {
    beginRefreshing();
  }
}

}  // namespace plat::ui
