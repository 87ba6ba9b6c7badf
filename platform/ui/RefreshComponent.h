// Pull-to-refresh: a header that a pull past its height above the top of
// a scroll view starts, and footers below the content: the back footer
// (pulled past the end) and the auto footer (starts once scrolled into
// view). States: idle 1, pulling 2, refreshing 3, no more data 5; a title
// per state in the state label; the normal header also shows the time of
// the last refresh, kept in the user defaults under its key. Driven by the
// scroll view's offsets and drags; each runs its action once per refresh.
// Make them with create<T>(action) so prepare() runs on the finished
// object; install with installIn(). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/ui/View.h"

namespace plat::ui {

class ActivityIndicatorView;
class Label;
class ScrollView;

enum class RefreshState { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };

inline constexpr double kRefreshHeaderHeight = 54;
inline constexpr double kRefreshFooterHeight = 44;
// Seconds the content takes to settle when a refresh starts or ends.
inline constexpr double kRefreshAnimationSeconds = 0.25;

class RefreshComponent : public View {
 public:
  using Action = std::function<void()>;

  template <class T>
  static std::shared_ptr<T> create(Action action) {
    auto c = std::make_shared<T>();
    c->setRefreshingAction(std::move(action));
    c->prepare();
    return c;
  }
  ~RefreshComponent() override;

  // Puts the component in the scroll view and follows its scrolling.
  void installIn(ScrollView& scrollView);
  ScrollView* scrollView() const { return scrollView_; }

  void setRefreshingAction(Action action) { action_ = std::move(action); }
  RefreshState state() const { return state_; }
  virtual void setState(RefreshState state);
  bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
  void beginRefreshing();
  void endRefreshing();
  // How far the pull has gone, 0 to 1 and beyond.
  double pullingPercent() const { return percent_; }

  void setTitle(const std::string& title, RefreshState state);
  std::string title(RefreshState state) const;
  std::shared_ptr<Label> stateLabel() const { return stateLabel_; }
  std::shared_ptr<ActivityIndicatorView> loadingView() const { return loading_; }
  void setActivityIndicatorViewStyle(int style);

  // Sets the look up; subclasses add to it after calling the base.
  virtual void prepare();

 protected:
  RefreshComponent();
  virtual void scrollViewContentOffsetDidChange() {}
  virtual void scrollViewDidEndDragging() {}
  virtual void scrollViewContentSizeDidChange() {}
  virtual void placeInScrollView() {}
  void runAction();
  // The insets the scroll view had before the component changed them.
  double originalInsetTop() const { return insetTop_; }
  double originalInsetBottom() const { return insetBottom_; }
  void setInsetTop(double top);
  void setInsetBottom(double bottom);
  void refreshLabels();
  void setPullingPercent(double p) { percent_ = p; }

  std::map<RefreshState, std::string> titles_;

 private:
  ScrollView* scrollView_ = nullptr;
  uint64_t observer_ = 0;
  std::weak_ptr<View> scrollHandle_;
  Action action_;
  RefreshState state_ = RefreshState::Idle;
  double percent_ = 0;
  double insetTop_ = 0;
  double insetBottom_ = 0;
  std::shared_ptr<Label> stateLabel_;
  std::shared_ptr<ActivityIndicatorView> loading_;
};

// The header with an arrow, the state text and the last-update text.
class RefreshNormalHeader : public RefreshComponent {
 public:
  RefreshNormalHeader();
  static constexpr const char* kDefaultLastUpdatedTimeKey = "PQRefreshHeaderLastUpdatedTimeKey";

  std::shared_ptr<Label> lastUpdatedTimeLabel() const { return timeLabel_; }
  std::shared_ptr<Label> arrowView() const { return arrow_; }
  const std::string& lastUpdatedTimeKey() const { return timeKey_; }
  // Reads the stored time and shows it (subclasses word it their way).
  virtual void setLastUpdatedTimeKey(const std::string& key);
  std::optional<WallTime> lastUpdatedTime() const;
  // Words the stored time instead of the default wording.
  void setLastUpdatedTimeText(std::function<std::string(std::optional<WallTime>)> block) {
    timeText_ = std::move(block);
  }
  const std::function<std::string(std::optional<WallTime>)>& lastUpdatedTimeText() const { return timeText_; }

  void prepare() override;
  void setState(RefreshState state) override;
  void layoutSubviews() override;

 protected:
  void scrollViewContentOffsetDidChange() override;
  void scrollViewDidEndDragging() override;
  void placeInScrollView() override;

 private:
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<Label> arrow_;
  std::string timeKey_ = kDefaultLastUpdatedTimeKey;
  std::function<std::string(std::optional<WallTime>)> timeText_;
};

// Footers: end with no more data, and back to idle.
class RefreshFooter : public RefreshComponent {
 public:
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();
  void prepare() override;
  void layoutSubviews() override;

 protected:
  RefreshFooter() = default;
};

// Shows when the list is pulled past its end.
class RefreshBackFooter : public RefreshFooter {
 public:
  RefreshBackFooter() = default;
  void setState(RefreshState state) override;

 protected:
  void scrollViewContentOffsetDidChange() override;
  void scrollViewDidEndDragging() override;
  void scrollViewContentSizeDidChange() override;
  void placeInScrollView() override;

 private:
  // Content height beyond what the scroll view shows (0 when it fits).
  double overflow() const;
  double happenOffsetY() const;
};

// Sits after the content and starts by itself once scrolled into view.
class RefreshAutoFooter : public RefreshFooter {
 public:
  RefreshAutoFooter() = default;
  bool automaticallyRefresh() const { return automatic_; }
  void setAutomaticallyRefresh(bool on) { automatic_ = on; }
  void setState(RefreshState state) override;

 protected:
  void scrollViewContentOffsetDidChange() override;
  void scrollViewDidEndDragging() override;
  void scrollViewContentSizeDidChange() override;
  void placeInScrollView() override;

 private:
  bool automatic_ = true;
};

}  // namespace plat::ui
