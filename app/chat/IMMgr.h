// IMMgr: the application's IM manager. Only the new-message sound and
// vibration choices are kept so far (user defaults "IM_IS_SOUND" and
// "IM_IS_SHOCK", "1" or "0"); the IM sign-in and the JSON notices come with
// the chat subsystem.
#pragma once

inline constexpr const char* kIMIsSoundKey = "IM_IS_SOUND";
inline constexpr const char* kIMIsShockKey = "IM_IS_SHOCK";

class IMMgr {
 public:
  static IMMgr& sharedInstance();

  void setIsSound(bool isSound);
  void setIsShock(bool isShock);

 private:
  IMMgr() = default;
};
