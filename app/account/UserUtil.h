// UserUtil: the process-wide user utility: what start-up does with a
// stored sign-in and the sign-in screen, the screen on top, user pages,
// avatar addresses, avatar and name views filled from the user cache, the
// application badge, the forbidden-nickname check and the rate-limited
// notice to a teacher a call did not reach. It holds no state of its own.
// Main thread.
// It also carries the account prompts: the sign-in stack, the nickname
// screen at launch and the signed-in-elsewhere alert; the instance hears
// "SHOW_LOGIN_NOTIFITION" for as long as the process lives.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/ui/AlertView.h"

inline constexpr const char* kMessageBadgeNumberKey = "MESSAGE_BADGE_NUMBER";
inline constexpr const char* kUserCenterBadgeNumberKey = "USERCENTER_BADGE_NUMBER";
// Followed by the signed-in login_uid: target uid → archived CallTimeModel.
inline constexpr const char* kUserCallTeacherTimeKey = "USER_CALL_TEARCHER_TIME";
inline constexpr const char* kDefaultHeadImage = "default_head.jpg";
// The type of the notice sendMsg sends.
inline constexpr const char* kTeacherCallFailedType = "INVTEACHFAILD";
// sendMsg sends to one target at most once in this many seconds.
inline constexpr int64_t kTeacherNoticeIntervalSeconds = 300;
// Posted by any screen that wants the sign-in stack shown.
inline constexpr const char* kShowLoginNotification = "SHOW_LOGIN_NOTIFITION";
// The tag of the signed-in-elsewhere alert.
inline constexpr int kSignedInElsewhereAlertTag = 1000001;

namespace plat::ui {
class ImageView;
class Label;
class NavigationController;
class ScreenController;
class ViewController;
}  // namespace plat::ui

class UserUtil : public plat::ui::AlertViewDelegate {
 public:
  static UserUtil& sharedInstance();

  // With a stored nickname: loads the user's information and starts the IM
  // sign-in; without: presents the nickname screen on the key window's root
  // screen and sends nothing.
  void checkNickNameWhenAppStart();
  // Presents, animated, a navigation stack rooted at the sign-in entry
  // screen on the application window's root screen; once it shows, every
  // navigation stack among the current screen's children goes back to its
  // root (the tabs show their first screens after the sign-in).
  void shodErodi();
  // The same stack presented by `screen`, animated / without animation.
  void shodErodi(const std::shared_ptr<plat::ui::ScreenController>& screen);
  void shodErodiLaunch(const std::shared_ptr<plat::ui::ScreenController>& screen);
  // `screen` presents, animated, a navigation stack rooted at the nickname
  // screen.
  void showNicknameVC(const std::shared_ptr<plat::ui::ScreenController>& screen);
  // Tells the user that the account signed in elsewhere: a live room on top
  // is closed first, then an alert of tag 1000001 whose button opens the
  // sign-in stack.
  void alertShodErodi();
  // Tells the user that the sign-in kept on this device could not be read
  // (its keychain was damaged and set aside): signs out locally, then an
  // alert of the same tag whose button opens the sign-in stack.
  void alertSignInLost();
  // Signed in: signs out locally, then alertShodErodi.
  void handlerImSignError();
  // The signed-in-elsewhere alert's button (any) runs shodErodi().
  void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int buttonIndex) override;
  // Sets the application icon's badge number to the sum of the counts the
  // messages and me tabs stored ("MESSAGE_BADGE_NUMBER",
  // "USERCENTER_BADGE_NUMBER").
  static void updateApplicationBadgeNum();

  // The screen in front: the last presented screen from the key window's
  // root; for the tab bar its selected tab, for a navigation tab its top.
  std::shared_ptr<plat::ui::ScreenController> getPresentedViewController() const;
  // The screen that owns the normal-level window's first view, else that
  // window's root.
  std::shared_ptr<plat::ui::ScreenController> getCurrentVC() const;

  // The resource base, "user/image/" and `path`, nothing added between.
  static std::string getImageFullPathWithPath(const std::string& path);
  // Fills `avatar` (when given) and `name` from the cached user; true.
  bool setInfoByUID(const std::string& uid, plat::ui::ImageView* avatar, plat::ui::Label* name);
  // The cached user's nickname, or the empty text.
  std::string getNameByUID(const std::string& uid) const;

  // Push another user's page, animated.
  void goUserIndexWithVc(plat::ui::NavigationController& nav, const std::string& uid);
  void goHomeUserIndexWithVc(plat::ui::NavigationController& nav, const std::string& uid);
  void goUserIndexWithVc(plat::ui::NavigationController& nav, const std::string& uid,
                         bool isNeedRead, const Json::Value& dataList);

  // Sends `msg` to the target as a "INVTEACHFAILD" notice unless one went
  // to that target within the last 300 s (per signed-in user, kept across
  // starts); a failed send is not reported.
  void sendMsg(const std::string& msg, const std::string& toUid);
  // Records now as the target's last notice time.
  void saveTime(const std::string& toUid);
  // False when the text equals one of the forbidden nicknames exactly.
  bool isEnableSubmit(const std::string& text) const;

 private:
  UserUtil();
  // The instance is process-wide and never destroyed; the shared pointer
  // only lends it to the alert as its (weak) delegate.
  std::shared_ptr<UserUtil> asDelegate_;
};
