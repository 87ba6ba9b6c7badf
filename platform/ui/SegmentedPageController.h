// SegmentedPageController: a screen of pages under a collapsible header
// and a segment bar. Each page is a child screen that names its segment
// title and the scroll view that drives the header: while the shown page
// scrolls up the header collapses down to the mini top inset, and comes
// back as it scrolls down. The segment bar (44 points) shows only with two
// or more pages: an opaque white strip of titles (dark grey, the selected
// one black with a line under it, until its owner gives them colours of
// its own through segmentView()). The current header height and segment taps are
// published to observers. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace plat::ui {

class ScrollView;
class SegmentedControl;

// What a page tells the controller.
class SegmentPage {
 public:
  virtual ~SegmentPage() = default;
  virtual std::string segmentTitle() { return ""; }
  virtual ScrollView* streachScrollView() { return nullptr; }
};

class SegmentedPageController : public ViewController {
 public:
  static constexpr double kHeaderHeight = 320;
  static constexpr double kSegmentBarHeight = 44;
  static constexpr double kCallViewExtraHeight = 45;
  static constexpr double kSegmentIndicatorHeight = 2;

  explicit SegmentedPageController(std::vector<Ptr> controllers = {});
  ~SegmentedPageController() override;

  // ---- Pages ----
  const std::vector<Ptr>& viewControllers() const { return pages_; }
  void setViewControllers(std::vector<Ptr> controllers);
  size_t selectedIndex() const { return selected_; }
  void selectPage(size_t index);
  // Rebuilds the segment bar and its indicator, keeping the selection.
  void refreashData();
  // Rebuilds the segment bar with the first segment selected.
  void initSegmentViewWithContrllers();
  // Selects the second segment.
  void changeSegmentControl();
  // Removes the indicator (no segment selected).
  void clearData();
  std::shared_ptr<SegmentedControl> segmentView() const { return segment_; }

  // ---- Header ----
  // The header view (a plain clear view unless a subclass makes its own).
  virtual std::shared_ptr<View> customHeaderView();
  double segmentMiniTopInset() const { return miniTop_; }
  void setSegmentMiniTopInset(double inset) { miniTop_ = inset; follow(); }
  bool isNeedCallView() const { return needCallView_; }
  void setIsNeedCallView(bool on);
  // The header's height now, between the mini top inset and its full
  // height.
  double segmentToInset() const { return toInset_; }
  double segmentBarHeight() const { return pages_.size() >= 2 ? kSegmentBarHeight : 0; }
  void setSegmentToInsetObserver(std::function<void(double)> o) { insetObserver_ = std::move(o); }
  void setClickSegementObserver(std::function<void(size_t)> o) { clickObserver_ = std::move(o); }

  void loadView() override;
  std::vector<std::shared_ptr<ScreenController>> screensOnTop() const override;

 protected:
  std::vector<Ptr> childrenForAppearance() const override;

 private:
  void layoutPages();
  void follow();
  void watch();
  ScrollView* scrollOf(const Ptr& page) const;

  std::vector<Ptr> pages_;
  size_t selected_ = 0;
  double miniTop_ = 0;
  double toInset_ = kHeaderHeight;
  bool needCallView_ = false;
  std::shared_ptr<View> header_;
  std::shared_ptr<SegmentedControl> segment_;
  std::function<void(double)> insetObserver_;
  std::function<void(size_t)> clickObserver_;
  ScrollView* watched_ = nullptr;
  std::weak_ptr<View> watchedHandle_;
  uint64_t observer_ = 0;
};

}  // namespace plat::ui
