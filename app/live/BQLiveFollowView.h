// BQLiveFollowView: the small pill-shaped follow button ("+" and the follow
// text) that the viewer's room shows near its exit button while the viewer
// does not follow the room's teacher. A tap follows the teacher through the
// follow manager; the view hides itself once the viewer follows the teacher
// (here or on any screen, "ATTENTIONCHANCE") and shows itself again after an
// unfollow. It is hidden while either flag is set: `hiddenWai` (the room
// keeps it hidden) or `hiddennei` (the teacher's profile is not loaded yet,
// or the viewer follows). It can pulse to draw attention and leaves the
// screen while the keyboard is up. Owned by the room's view; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class LiveAnchorViewDelegate;
class UserModel;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
}

class BQLiveFollowView : public plat::ui::View {
 public:
  static constexpr int kPulses = 5;
  static constexpr double kPulseSeconds = 0.1;
  static constexpr double kPulseDelay = 0.3;
  static constexpr double kPulseScale = 1.05;
  static constexpr double kPulseAlpha = 0.6;
  static constexpr double kKeyboardSeconds = 0.2;
  static constexpr double kKeyboardTop = -100;

  static std::shared_ptr<BQLiveFollowView> initWithFrame(const plat::ui::Rect& frame);
  explicit BQLiveFollowView(const plat::ui::Rect& frame);
  ~BQLiveFollowView() override;

  // Loads the teacher's profile; hidden from inside until it says the
  // viewer does not follow.
  void setData(int64_t uid);
  void starAnimate();
  // The alpha only: 0 for YES, 1 for NO.
  void toggleAnima(bool hide);

  bool hiddenWai() const { return hiddenWai_; }
  void setHiddenWai(bool hidden);
  bool hiddennei() const { return hiddennei_; }
  void setHiddennei(bool hidden);
  double myY() const { return myY_; }
  void setMyY(double y) { myY_ = y; }
  void setDelegate(std::weak_ptr<LiveAnchorViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<UserModel>& model() const { return model_; }
  void setModel(std::shared_ptr<UserModel> model) { model_ = std::move(model); }

  void btnAddClick();
  void keyboardWillShow(const plat::Notification& notification);
  void keyboardWillHide(const plat::Notification& notification);
  void datachance(const plat::Notification& notification);

  // ---- What tests look at ----
  plat::ui::View& bg() const { return *bg_; }
  plat::ui::Button& btnAdd() const { return *btnAdd_; }
  plat::ui::Button& bgbtnAdd() const { return *bgbtnAdd_; }
  int animateCount() const { return animateCount_; }

 private:
  void build();
  void animate();
  void applyHidden();
  std::shared_ptr<BQLiveFollowView> self();

  std::shared_ptr<plat::ui::View> bg_;
  std::shared_ptr<plat::ui::Button> bgbtnAdd_;
  std::shared_ptr<plat::ui::Button> btnAdd_;
  int animateCount_ = 0;
  bool hiddenWai_ = false;
  bool hiddennei_ = false;
  std::shared_ptr<UserModel> model_;
  std::weak_ptr<LiveAnchorViewDelegate> delegate_;
  double myY_ = 0;
};
