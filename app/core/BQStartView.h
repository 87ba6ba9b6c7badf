// BQStartView: the first-run view over the whole window. It ends the
// first-run state ("BQSTART" = "1") and runs its end block (the start-up's
// push registration) when it ends: at the end of the introduction video or
// by a tap on the close area, which shows after 21 s. The video view joins
// with the inline video player; until then the view stays white, as with a
// missing video, and the close area ends it.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class BQStartView : public plat::ui::View {
 public:
  static constexpr double kCloseSize = 80;
  static constexpr double kCloseBottomMargin = 30;
  static constexpr float kCloseShowsAfter = 21;
  static constexpr float kEndDelay = 0.3f;

  // Builds the view and starts it.
  static std::shared_ptr<BQStartView> initWithFrame(const plat::ui::Rect& frame);
  explicit BQStartView(const plat::ui::Rect& frame);
  ~BQStartView() override;

  // The video's end of playback.
  void playEnd();
  // Ends the view; also the close area's action.
  void end();
  // The application became active again: the video resumes.
  void BecomeActive();

  const std::function<void()>& endBlock() const { return endBlock_; }
  void setEndBlock(std::function<void()> block) { endBlock_ = std::move(block); }
  std::shared_ptr<plat::ui::Button> btnClose() const { return btnClose_; }

 private:
  void start();

  std::shared_ptr<plat::ui::Button> btnClose_;
  std::function<void()> endBlock_;
  bool ended_ = false;
};
