// RefreshControl: the system's pull-to-refresh control for a scroll view
// (added as its subview): a pull past 60 points starts refreshing and sends
// value-changed; endRefreshing() puts the content back. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Control.h"

namespace plat::ui {

class ActivityIndicatorView;
class Label;
class ScrollView;

class RefreshControl : public Control {
 public:
  static constexpr double kTriggerDistance = 60;

  RefreshControl();
  ~RefreshControl() override;

  bool isRefreshing() const { return refreshing_; }
  // In code: no value-changed is sent.
  void beginRefreshing();
  void endRefreshing();
  const std::string& attributedTitle() const { return title_; }
  void setAttributedTitle(const std::string& title);

  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  void offsetChanged();
  void start(bool byUser);
  ScrollView* scroll_ = nullptr;
  uint64_t observer_ = 0;
  std::weak_ptr<View> scrollHandle_;
  bool refreshing_ = false;
  bool armed_ = true;
  double insetTop_ = 0;
  std::string title_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<Label> label_;
};

}  // namespace plat::ui
