// UserUtil: the process-wide user utility: what start-up does with a
// stored sign-in and the sign-in screen, the screen on top, user pages,
// avatar addresses, avatar and name views filled from the user cache, the
// application badge, the forbidden-nickname check and the rate-limited
// notice to a teacher a call did not reach. It holds no state of its own.
// Main thread.
//
// The nickname check and the sign-in screen come with the account
// subsystem's screens; until then both leave the screens as they are.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

inline constexpr const char* kMessageBadgeNumberKey = "MESSAGE_BADGE_NUMBER";
inline constexpr const char* kUserCenterBadgeNumberKey = "USERCENTER_BADGE_NUMBER";
// Followed by the signed-in login_uid: target uid → archived CallTimeModel.
inline constexpr const char* kUserCallTeacherTimeKey = "USER_CALL_TEARCHER_TIME";
inline constexpr const char* kDefaultHeadImage = "default_head.jpg";
// The type of the notice sendMsg sends.
inline constexpr const char* kTeacherCallFailedType = "INVTEACHFAILD";
// sendMsg sends to one target at most once in this many seconds.
inline constexpr int64_t kTeacherNoticeIntervalSeconds = 300;

namespace plat::ui {
class ImageView;
class Label;
class NavigationController;
class ScreenController;
class ViewController;
}  // namespace plat::ui

class UserUtil {
 public:
  static UserUtil& sharedInstance();

  // With a stored nickname: loads the user's information and starts the IM
  // sign-in; without: asks for a nickname.
  void checkNickNameWhenAppStart();
  // Presents the sign-in screen from `screen`.
  void shodErodi(const std::shared_ptr<plat::ui::ScreenController>& screen);
  // Tells the user that the account signed in elsewhere (an alert of tag
  // 1000001). Closing a live room first and opening the sign-in screen from
  // the alert's button come with the account subsystem's screens.
  void alertShodErodi();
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
  UserUtil() = default;
};
