// BQStartView: the first-run view over the whole window. It ends the
// first-run state ("BQSTART" = "1") and runs its end block (the start-up's
// push registration) when it ends: at the end of the introduction video
// "start.mp4" or by a tap on the close area, which shows after 21 s. A
// missing or unplayable video leaves the view white until then. The video
// resumes when the application becomes active again.
#pragma once

#include <functional>
#include <memory>

#include "app/ui/BQAVPlayerMp4View.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class BQStartView : public plat::ui::View, public BQAVPlayerMp4ViewDelegate {
 public:
  static constexpr double kCloseSize = 80;
  static constexpr double kCloseBottomMargin = 30;
  static constexpr float kCloseShowsAfter = 21;
  static constexpr float kEndDelay = 0.3f;
  static constexpr const char* kVideoName = "start";
  static constexpr const char* kVideoType = "mp4";

  // Builds the view and starts it.
  static std::shared_ptr<BQStartView> initWithFrame(const plat::ui::Rect& frame);
  explicit BQStartView(const plat::ui::Rect& frame);
  ~BQStartView() override;

  // The video's end of playback.
  void playEnd() override;
  // Ends the view; also the close area's action.
  void end();
  // The application became active again: the video resumes.
  void BecomeActive();

  const std::function<void()>& endBlock() const { return endBlock_; }
  void setEndBlock(std::function<void()> block) { endBlock_ = std::move(block); }
  std::shared_ptr<plat::ui::Button> btnClose() const { return btnClose_; }
  std::shared_ptr<BQAVPlayerMp4View> mp4() const { return mp4_; }

 private:
  void start();
  void build();

  std::shared_ptr<BQAVPlayerMp4View> mp4_;
  std::shared_ptr<plat::ui::Button> btnClose_;
  std::function<void()> endBlock_;
  bool ended_ = false;
};
