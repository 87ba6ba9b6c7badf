// SegmentView: a row of text tabs on a white strip with a 3-point picture
// bar (the indicator) under the chosen tab that slides to a new choice in
// 0.2 s. It wraps a segmented control whose tint is clear, so only the
// title colours and the indicator show the selection; user choices reach a
// weak delegate. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
class SegmentedControl;
}  // namespace plat::ui

class SegmentView;

class SegmentViewDelegate {
 public:
  virtual ~SegmentViewDelegate() = default;
  virtual void segmentViewSelectIndex(SegmentView& view, int64_t index) = 0;
};

class SegmentView : public plat::ui::View {
 public:
  // The picture of the indicator.
  static const char* const kIndicatorImage;  // "slide"

  // Use create(); the constructor only keeps the frame.
  explicit SegmentView(const plat::ui::Rect& frame);
  static std::shared_ptr<SegmentView> initWithFrame(const plat::ui::Rect& frame,
                                                    const std::vector<std::string>& items,
                                                    int64_t size, bool border);
  static std::shared_ptr<SegmentView> initWithFrame(const plat::ui::Rect& frame,
                                                    const std::vector<std::string>& items,
                                                    int64_t size, bool border, int64_t lineWidth);

  void setIndicatorViewWidth(int64_t width);
  int64_t indicatorViewWidth() const { return indicatorViewWidth_; }
  // Selects in code: the indicator moves, the delegate is not told.
  void setSelectIndex(int64_t index);
  int64_t getSelectIndex() const;
  void setDelegate(std::weak_ptr<SegmentViewDelegate> d) { delegate_ = std::move(d); }

  plat::ui::SegmentedControl& segmentControl() const { return *segmentControl_; }
  plat::ui::ImageView& indicatorView() const { return *indicatorView_; }
  // The bottom line when built with the border flag, else null.
  std::shared_ptr<plat::ui::View> borderLine() const { return borderLine_; }

 private:
  void build(const std::vector<std::string>& items, int64_t size, bool border);
  void segmentChanged();
  void moveIndicatorAnimated();
  double indicatorX(int64_t index) const;

  std::shared_ptr<plat::ui::SegmentedControl> segmentControl_;
  std::shared_ptr<plat::ui::ImageView> indicatorView_;
  std::shared_ptr<plat::ui::View> borderLine_;
  int64_t itemsCount_ = 0;
  int64_t indicatorViewWidth_ = 0;
  std::weak_ptr<SegmentViewDelegate> delegate_;
};
