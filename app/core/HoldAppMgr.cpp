/*
 * Plays a looping sound while the application is in the background and pauses it on return,
 * changing the audio session's category around it. init() loads the player and registers two
 * notification handlers, which then drive the rest. lastCategory_ carries the earlier category
 * from one handler to the other, and holdplayer_ makes the return skip both the restore and the
 * pause.
 */
#include "app/core/HoldAppMgr.h"

#include "app/core/DeviceMgr.h"
#include "app/core/NotificationUtil.h"
#include "platform/AudioSession.h"
#include "platform/Bundle.h"
#include "platform/ui/Application.h"

namespace {
constexpr int kLoopForever = -1;
}  // namespace

HoldAppMgr& HoldAppMgr::sharedInstance() {
  // Made once and never deleted, because the registered handlers capture `this`.
  static HoldAppMgr* instance = [] {
    auto* made = new HoldAppMgr();
    made->init();
    return made;
  }();
  return *instance;
}

void HoldAppMgr::init() {
  initPlayer();
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { didEnterBackground(n); },
      plat::ui::kApplicationDidEnterBackgroundNotification);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { WillEnterForeground(n); },
      plat::ui::kApplicationWillEnterForegroundNotification);
}

void HoldAppMgr::initPlayer() {
  player_.reset();
  const auto path = plat::Bundle::main().pathForResource(kHoldSoundName, kHoldSoundType);
  // Without the sound the keep-alive does nothing.
  if (path) player_ = plat::AudioPlayer::createWithContentsOfFile(*path);
  if (player_) player_->setNumberOfLoops(kLoopForever);
}

void HoldAppMgr::didEnterBackground(const plat::Notification&) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  // Read before setCategory() below replaces it.
  lastCategory_ = session.category();
  // Mixed with others, so that the silent sound silences no other
  // application.
  session.setCategory(plat::kAudioSessionCategoryPlayback, plat::kAudioSessionOptionMixWithOthers);
  if (player_) player_->play();
}

void HoldAppMgr::WillEnterForeground(const plat::Notification&) {
  if (holdplayer_) return;
  // The saved category comes back only while the device manager reports busy; otherwise the
  // playback category stays set.
  if (!lastCategory_.empty() && DeviceMgr::sharedInstance().getIsBusy()) {
    plat::AudioSession& session = plat::AudioSession::sharedInstance();
    session.setCategory(lastCategory_, plat::kAudioSessionOptionDuckOthers);
    session.setActive(true);
  }
  if (player_) player_->pause();
}

void HoldAppMgr::resetForTesting() {
  // Must precede init(), which registers both handlers again.
  NotificationUtil::removeObserver(this);
  lastCategory_.clear();
  holdplayer_ = false;
  init();
}
