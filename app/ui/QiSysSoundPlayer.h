// QiSysSoundPlayer: one system sound made from a sound file when the player
// is made, played plainly or as an alert, disposed of with the player.
// Main thread.
#pragma once

#include <string>

#include "platform/SystemSound.h"

class QiSysSoundPlayer {
 public:
  // A file that cannot be registered leaves the sound 0.
  explicit QiSysSoundPlayer(const std::string& soundPath);
  ~QiSysSoundPlayer();
  QiSysSoundPlayer(const QiSysSoundPlayer&) = delete;
  QiSysSoundPlayer& operator=(const QiSysSoundPlayer&) = delete;

  void playSystemSound();
  // May vibrate the device.
  void playAlertSound();
  plat::SystemSoundID soundID() const { return sound_; }

 private:
  plat::SystemSoundID sound_ = 0;
};
