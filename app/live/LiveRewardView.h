// LiveRewardView: the popup with which a student rewards the teacher of a
// live class in coins, in the room or in a playback: six fixed amounts, a
// field for any other amount, the cached coin balance and cancel and
// confirm buttons. It checks the amount (1 to 5000 coins, no more than the
// cached balance), sends the reward through LiveMgr and tells its delegate,
// the room that opened it. It lives inside a dimming view on the key window
// from `init` until it closes (cancel, a result of confirm, or the room's
// `cancle`); a closed popup is not shown again. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/core/BaseView.h"
#include "app/live/LiveRewardViewDelegate.h"
#include "platform/ui/TextField.h"

class BQTextField;
class LiveModel;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace plat::ui

// The keyboard states of `kbStatus`.
inline constexpr int64_t kLiveRewardKbNone = 0;
inline constexpr int64_t kLiveRewardKbHidden = 1;
inline constexpr int64_t kLiveRewardKbHiding = 2;
inline constexpr int64_t kLiveRewardKbShown = 3;
inline constexpr int64_t kLiveRewardKbShowing = 4;

class LiveRewardView : public BaseView, public plat::ui::TextFieldDelegate {
 public:
  static constexpr int kTagCancel = 10000;
  static constexpr int kTagConfirm = 10001;
  static constexpr int64_t kMinCoins = 1;
  static constexpr int64_t kMaxCoins = 5000;
  static constexpr int kShowLive = 1;
  static constexpr int kShowPlayback = 2;
  static constexpr double kFadeSeconds = 0.2;
  static constexpr double kBottomMargin = 110;
  static constexpr std::array<int, 6> kAmounts{5, 20, 50, 100, 500, 1000};

  // Builds the popup and puts it on the key window at once, inside its
  // dimming view, and asks for a fresh balance.
  static std::shared_ptr<LiveRewardView> init();
  LiveRewardView();
  ~LiveRewardView() override;

  void setLiveInfo(std::shared_ptr<LiveModel> info) { liveInfo_ = std::move(info); }
  const std::shared_ptr<LiveModel>& liveInfo() const { return liveInfo_; }
  void setDelegate(std::weak_ptr<LiveRewardViewDelegate> d) { delegate_ = std::move(d); }
  void setShowType(int type) { showType_ = type; }
  int showType() const { return showType_; }

  // Fades in over 0.2 s.
  void show();
  // The same as tapping cancel.
  void cancle();

  // ---- Button actions ----
  void tagClick(plat::ui::Button& button);
  void btnClick(plat::ui::Button& button);
  void comfirmClick();
  void cancleClick();

  bool textFieldShouldChangeCharactersInRange(plat::ui::TextField& field, plat::text::Range range,
                                              const std::string& replacement) override;

  // ---- Keyboard ----
  void keyboardWillShow(const plat::Notification& notification);
  void keyboardWillHide(const plat::Notification& notification);
  void hideKbAnima(double height, double duration);

  // ---- What tests look at ----
  plat::ui::View* mBackgroundView() const { return mBackgroundView_.get(); }
  const std::array<std::shared_ptr<plat::ui::Button>, 6>& btns() const { return btns_; }
  plat::ui::Button& btnCancle() const { return *btnCancle_; }
  plat::ui::Button& btnComfirm() const { return *btnComfirm_; }
  BQTextField& tfMoney() const { return *tfMoney_; }
  plat::ui::Label& balanceLabel() const { return *balanceLabel_; }
  plat::ui::ImageView& balanceIcon() const { return *balanceIcon_; }
  plat::ui::Label& titleLabel() const { return *titleLabel_; }
  double tmpKeyBoradHeight() const { return tmpKeyBoradHeight_; }
  int64_t kbStatus() const { return kbStatus_; }
  bool isClosed() const { return closed_; }

 private:
  void build();
  void layoutBalance();
  void selectOnly(plat::ui::Button* chosen);
  void markFieldError(const std::string& text);
  static double kbHeight(const plat::Notification& notification);
  std::shared_ptr<LiveRewardView> self();

  std::shared_ptr<plat::ui::Control> mBackgroundView_;
  std::array<std::shared_ptr<plat::ui::Button>, 6> btns_;
  double tmpKeyBoradHeight_ = 0;
  int64_t kbStatus_ = kLiveRewardKbNone;
  std::shared_ptr<LiveModel> liveInfo_;
  std::weak_ptr<LiveRewardViewDelegate> delegate_;
  std::shared_ptr<plat::ui::Button> btnCancle_;
  std::shared_ptr<plat::ui::Button> btnComfirm_;
  std::shared_ptr<BQTextField> tfMoney_;
  std::shared_ptr<plat::ui::Label> titleLabel_;
  std::shared_ptr<plat::ui::View> balanceRow_;
  std::shared_ptr<plat::ui::ImageView> balanceIcon_;
  std::shared_ptr<plat::ui::Label> balanceLabel_;
  int showType_ = kShowLive;
  bool closing_ = false;
  bool closed_ = false;
};
