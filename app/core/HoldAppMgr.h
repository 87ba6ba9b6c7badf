// HoldAppMgr: keeps the application running in the background by playing
// a silent sound in an endless loop, so that the IM connection, lesson
// calls and live classes are not suspended. It follows the application
// into the background and back by itself; the lesson waiting room can hold
// the sound on across a return to the foreground while a call is being set
// up. Process-wide, created at start-up; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseMgr.h"
#include "platform/AudioPlayer.h"
#include "platform/NotificationCenter.h"

// The silent sound among the resources.
inline constexpr const char* kHoldSoundName = "bgrun";
inline constexpr const char* kHoldSoundType = "mp3";

class HoldAppMgr : public BaseMgr {
 public:
  static HoldAppMgr& sharedInstance();

  void initPlayer();
  // YES while a lesson call is being set up.
  void stopHoldplayer(bool flag) { holdplayer_ = flag; }
  bool holdplayer() const { return holdplayer_; }

  void didEnterBackground(const plat::Notification& notification);
  void WillEnterForeground(const plat::Notification& notification);

  // Null when the sound could not be loaded.
  std::shared_ptr<plat::AudioPlayer> player() const { return player_; }
  const std::string& lastCategory() const { return lastCategory_; }

  // Back to a freshly made manager (the player made again), observing
  // again.
  void resetForTesting();

 private:
  HoldAppMgr() = default;
  void init();

  std::shared_ptr<plat::AudioPlayer> player_;
  std::string lastCategory_;
  bool holdplayer_ = false;
};
