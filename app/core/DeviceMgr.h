// DeviceMgr: the device and the user's presence: the flags that screens
// set (busy, live, foreground, online) and the server configuration check.
// The device and presence reports and the configuration request come with
// the device manager; until then the flags are kept and nothing is sent,
// as for a signed-out user.
#pragma once

class DeviceMgr {
 public:
  static DeviceMgr& sharedInstance();

  void setIsAppOnForeground(bool v) { isAppOnForeground_ = v; }
  bool isAppOnForeground() const { return isAppOnForeground_; }
  void setIsOnline(bool v) { isOnline_ = v; }
  bool isOnline() const { return isOnline_; }
  void setIsBusy(bool v) { isBusy_ = v; }
  bool getIsBusy() const { return isBusy_; }
  void setIsLiveing(bool v) { isLiveing_ = v; }
  bool isLiveing() const { return isLiveing_; }

  // Fetches the server configuration and offers its update.
  void checkAppCofig();

  void resetForTesting();

 private:
  DeviceMgr() = default;
  bool isAppOnForeground_ = true;
  bool isOnline_ = false;
  bool isBusy_ = false;
  bool isLiveing_ = false;
};
