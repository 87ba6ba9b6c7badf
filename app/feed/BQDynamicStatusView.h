// BQDynamicStatusView: the badge of a course row in the feed: its left part
// (`freeBtn`) tells the price class (super student or free; hidden for a
// paid course), its right part (`playBtn`) the live state (playing with
// the live picture, or playback). The view takes no touches; the feed cell
// places it and gives it the row's record. Owned by that cell; main
// thread.
#pragma once

#include <memory>

#include "platform/ui/View.h"

class BQDynamicModel;

namespace plat::ui {
class Button;
}

class BQDynamicStatusView : public plat::ui::View {
 public:
  // 50 × 26 until a record sizes it.
  static constexpr double kWidth = 50;
  static constexpr double kHeight = 26;

  BQDynamicStatusView();

  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  // Shows the record's price class and live state and fits the view's
  // width to what shows.
  void setModel(std::shared_ptr<BQDynamicModel> model);

  const std::shared_ptr<plat::ui::Button>& freeBtn() const { return freeBtn_; }
  const std::shared_ptr<plat::ui::Button>& playBtn() const { return playBtn_; }

 private:
  // The button fitted to its content, then `extra` wider, as high as the view.
  void fit(plat::ui::Button& button, double extra) const;

  std::shared_ptr<BQDynamicModel> model_;
  std::shared_ptr<plat::ui::Button> freeBtn_;
  std::shared_ptr<plat::ui::Button> playBtn_;
};
