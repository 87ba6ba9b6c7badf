// UserAlertView: the user card of the live screens, shown for a tapped user
// other than the signed-in one: avatar with the VIP badge, nickname with
// the gender mark, place, and a row of actions (follow, private chat and
// home page on the card of the room's teacher; private chat and home page
// on anyone else's), a silence button where the signed-in user manages the
// room (`im_room_is_gm` of LiveMgr) and a report button. The card lies in a
// dimming backdrop on the key window from `init` until `cancle`; the
// window's view tree keeps it alive. A touch that ends on the backdrop or
// on the card away from its buttons closes it. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseView.h"

class BQHeadView;
class UserModel;
namespace plat::ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace plat::ui

// Posted with the silenced user's id as object once a silence holds.
inline constexpr const char* kUserAlertSilencedNotification = "BQNotificationSilenced";

class UserAlertView : public BaseView {
 public:
  using Block = std::function<void()>;

  // Tags of the button rows.
  static constexpr int kTagChat = 1001;
  static constexpr int kTagIndex = 1002;
  static constexpr int kTagOwnerFollow = 2001;
  static constexpr int kTagOwnerChat = 2002;
  static constexpr int kTagOwnerIndex = 2003;
  // 24 hours.
  static constexpr uint32_t kSilenceSeconds = 86400;
  // The IM code of a member who is silenced already.
  static constexpr int32_t kCodeAlreadySilenced = 10004;
  static constexpr double kFadeSeconds = 0.2;
  static constexpr double kCardHeight = 270;

  // The backdrop with the empty card, on the key window at once.
  static std::shared_ptr<UserAlertView> init();
  UserAlertView();

  void setPrivateClick(Block block) { bPrivateChat_ = std::move(block); }
  void setAttentionClick(Block block) { bAttention_ = std::move(block); }
  void setShowIndex(Block block) { bShowIndex_ = std::move(block); }
  // Looks the user up in the user cache, fills the card and fades it in.
  void show(const std::string& uid, bool isLiveOwner);
  void initShowView(const std::shared_ptr<UserModel>& model, bool isLiveOwner);

  void btnClick(plat::ui::Button& button);
  void gmClick();
  void jbClick();
  // Fades out (0.2 s), then leaves the window with its backdrop.
  void cancle();

  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  // The button descriptions ("name", "tag", "enabled") of a card.
  static Json::Value buttonList(const std::shared_ptr<UserModel>& model, bool isLiveOwner);

  // ---- What tests look at ----
  const std::string& uid() const { return uid_; }
  bool isLiveOwner() const { return isLiveOwner_; }
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  plat::ui::View* mBackgroundView() const;
  const std::vector<std::shared_ptr<plat::ui::Button>>& rowButtons() const { return rowButtons_; }
  plat::ui::Button* silenceButton() const { return btnSilence_.get(); }
  plat::ui::Button* reportButton() const { return btnReport_.get(); }
  plat::ui::Label* nameLabel() const { return labName_.get(); }
  plat::ui::Label* placeLabel() const { return labPlace_.get(); }
  plat::ui::ImageView* genderImage() const { return imgGender_.get(); }
  plat::ui::ImageView* vipBadge() const { return imgV_.get(); }
  plat::ui::View* greyPart() const { return grey_.get(); }
  // The card of the key window, or null.
  static std::shared_ptr<UserAlertView> current();

 private:
  std::shared_ptr<UserAlertView> self();
  void silenced();

  std::shared_ptr<plat::ui::Control> mBackgroundView_;
  std::shared_ptr<UserModel> userModel_;
  Block bPrivateChat_;
  Block bAttention_;
  Block bShowIndex_;
  bool isLiveOwner_ = false;
  std::string uid_;
  bool closing_ = false;
  std::shared_ptr<plat::ui::View> panel_;
  std::shared_ptr<plat::ui::View> grey_;
  std::shared_ptr<plat::ui::ImageView> imgAvatar_;
  std::shared_ptr<plat::ui::ImageView> imgV_;
  std::shared_ptr<plat::ui::ImageView> imgGender_;
  std::shared_ptr<plat::ui::Label> labName_;
  std::shared_ptr<plat::ui::Label> labPlace_;
  std::shared_ptr<plat::ui::Button> btnSilence_;
  std::shared_ptr<plat::ui::Button> btnReport_;
  std::vector<std::shared_ptr<plat::ui::Button>> rowButtons_;
};
