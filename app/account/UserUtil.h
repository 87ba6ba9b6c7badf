// UserUtil: the process-wide user utility: what start-up does with a
// stored sign-in, and the sign-in screen.
//
// The nickname check and the sign-in screen come with the account
// subsystem's screens; until then both leave the screens as they are.
#pragma once

#include <memory>

inline constexpr const char* kMessageBadgeNumberKey = "MESSAGE_BADGE_NUMBER";
inline constexpr const char* kUserCenterBadgeNumberKey = "USERCENTER_BADGE_NUMBER";

namespace plat::ui {
class ScreenController;
}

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

 private:
  UserUtil() = default;
};
