// BQLiveListMainView: the pager of the live-course screen: a segment bar of
// the page titles over a horizontally paging scroll view holding one page
// per title. A segment tap scrolls to its page in 0.2 s; a released scroll
// selects the page whose centre is nearer; both tell `index`. Owned by its
// screen; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/ScrollView.h"

namespace plat::ui {
class SegmentedControl;
}  // namespace plat::ui

class BQLiveListMainView : public plat::ui::View, public plat::ui::ScrollViewDelegate {
 public:
  static constexpr double kPageAnimation = 0.2;

  explicit BQLiveListMainView(const plat::ui::Rect& frame);
  static std::shared_ptr<BQLiveListMainView> initWithFrame(const plat::ui::Rect& frame,
                                                           const std::vector<std::string>& items, double size,
                                                           const plat::ui::Color& titColor,
                                                           const plat::ui::Color& selectedTitColor,
                                                           double segmentControlH);

  void segmentChanged();
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;

  void setIndex(std::function<void(int)> block) { index_ = std::move(block); }
  const std::shared_ptr<plat::ui::SegmentedControl>& segmentControl() const { return segmentControl_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }

 private:
  std::shared_ptr<plat::ui::SegmentedControl> segmentControl_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::function<void(int)> index_;
};
