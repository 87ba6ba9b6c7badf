// LiveAnchorView: the card at the top of a live-class screen that shows
// who is teaching: the avatar with a V badge for member teachers, the
// nickname, the viewer count and a pulsing follow button. Built from the
// interface file "LiveAnchorView"; the room gives it the teacher's id and
// updates the count. The card loads the profile, follows on a tap, keeps
// its follow button in step with "ATTENTIONCHANCE" from anywhere, leaves
// upward while the keyboard is up and slides away when the room hides its
// controls. It is a control, so the room can react to taps on it. Owned by
// its superview; the delegate is not owned. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/InterfaceFile.h"

namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui
class UserModel;

class LiveAnchorViewDelegate {
 public:
  virtual ~LiveAnchorViewDelegate() = default;
  virtual void setInfoComplete() {}
  virtual void onNotice() {}
};

class LiveAnchorView : public plat::ui::Control, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LiveAnchorView";
  static constexpr int kTagBg = 1002;
  static constexpr int kTagAvatar = 1003;
  static constexpr int kTagNickname = 1004;
  static constexpr int kTagNum = 1005;
  static constexpr int kTagWhite = 1006;
  static constexpr int kTagTopBg = 1008;
  static constexpr int kTagAddBg = 101;
  static constexpr int kTagAdd = 202;
  static constexpr int kTagAddFace = 201;
  static constexpr int kTagAddCaption = 301;
  static constexpr int kTagBadgeHolder = 2001;
  static constexpr const char* kBackgroundColour = "ff6600";
  static constexpr double kNicknameMaxWidth = 120;
  static constexpr int32_t kPulses = 5;
  static constexpr double kPulseDelay = 0.3;
  static constexpr double kPulseSeconds = 0.1;
  static constexpr double kPulseScale = 1.05;
  static constexpr double kPulseAlpha = 0.6;
  static constexpr double kSlideSeconds = 0.5;
  static constexpr double kKeyboardSeconds = 0.2;
  static constexpr double kKeyboardTop = -100;

  explicit LiveAnchorView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~LiveAnchorView() override;

  static void registerInterfaceFile();
  static std::shared_ptr<LiveAnchorView> loadFromInterfaceFile();

  void awakeFromNib() override;
  void setData(int64_t uid);
  void setInfo(const std::shared_ptr<UserModel>& user);
  void setNum(int64_t count);
  // The count last shown.
  int64_t num() const { return num_; }
  void btnAddClick(plat::ui::Button& button);
  void hideBtnAdd();
  void datachance(const plat::Notification& notification);
  void starAnimate();
  void animate();
  void toggleAnima(bool hide);
  void keyboardWillShow(const plat::Notification& notification);
  void keyboardWillHide(const plat::Notification& notification);
  void updateSubviewsFrame();
  void layoutSubviews() override;

  bool isGz() const { return isGz_; }
  void setIsGz(bool on);
  void setDelegate(std::weak_ptr<LiveAnchorViewDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<UserModel>& mUser() const { return mUser_; }
  int32_t animateCount() const { return animateCount_; }
  double myY() const { return myY_; }
  plat::ui::ImageView* imgBg() const { return imgBg_.get(); }
  plat::ui::ImageView* imgAvatar() const { return imgAvatar_.get(); }
  plat::ui::Label* labLive() const { return labLive_.get(); }
  plat::ui::Label* labNum() const { return labNum_.get(); }
  plat::ui::ImageView* imgWhite() const { return imgWhite_.get(); }
  plat::ui::ImageView* imgTopBg() const { return imgTopBg_.get(); }
  plat::ui::View* btnAddbg() const { return btnAddbg_.get(); }
  plat::ui::Button* btnAdd() const { return btnAdd_.get(); }
  plat::ui::View* btnAddbg201() const { return btnAddbg201_.get(); }
  plat::ui::Button* btnAdd301() const { return btnAdd301_.get(); }
  plat::ui::View* bg() const { return bg_.get(); }
  plat::ui::ImageView* lvImageView() const { return lvImageView_.get(); }

 private:
  template <class T>
  std::shared_ptr<T> part(int tag);
  void applyCompactLayout();
  void endCardAt(double right);

  std::shared_ptr<plat::ui::ImageView> imgBg_;
  std::shared_ptr<plat::ui::ImageView> imgAvatar_;
  std::shared_ptr<plat::ui::Label> labLive_;
  std::shared_ptr<plat::ui::Label> labNum_;
  std::shared_ptr<plat::ui::ImageView> imgWhite_;
  std::shared_ptr<plat::ui::ImageView> imgTopBg_;
  std::shared_ptr<plat::ui::View> btnAddbg_;
  std::shared_ptr<plat::ui::Button> btnAdd_;
  std::shared_ptr<plat::ui::View> btnAddbg201_;
  std::shared_ptr<plat::ui::Button> btnAdd301_;
  std::shared_ptr<plat::ui::View> bg_;
  std::shared_ptr<plat::ui::ImageView> lvImageView_;
  std::shared_ptr<UserModel> mUser_;
  int32_t animateCount_ = 0;
  double myY_ = 0;
  bool isGz_ = false;
  std::weak_ptr<LiveAnchorViewDelegate> delegate_;
  int64_t num_ = 0;
};
