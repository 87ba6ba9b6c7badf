/*
 * Plays one stream through a player that the view replaces on each start, and watches that
 * player's buffer to detect a stall. start() reports connecting, makes the player, starts it on
 * mediaURL() and arms the repeating buffer test. Player events and failed tests reach the owner
 * through the delegate; a stall asks the owner for another address, and its answer leads back
 * through stop() and start(). Blocks that run later hold the view weakly, so neither the timer nor
 * a delayed report keeps it alive. The view must already be held by a std::shared_ptr when these
 * methods run, because they call shared_from_this().
 */
#include "app/live/BQNodeVedioView.h"

#include <cmath>

#include "app/core/NotificationUtil.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace {
namespace nodevideo {

void activateAudio() {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  session.setCategory(plat::kAudioSessionCategoryPlayAndRecord, plat::kAudioSessionOptionDefaultToSpeaker);
  session.setActive(true);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace nodevideo
}  // namespace

std::shared_ptr<BQNodeVedioView> BQNodeVedioView::init(const plat::ui::Rect& frame) {
  auto view = std::make_shared<BQNodeVedioView>(frame);
  view->observe();
  return view;
}

BQNodeVedioView::BQNodeVedioView(const plat::ui::Rect& frame) : BQBaseVedioView(frame) {
  nodevideo::activateAudio();
}

BQNodeVedioView::~BQNodeVedioView() {
  // Both registrations use this object as their key, so they have to go before its address becomes
  // invalid.
  NotificationUtil::removeObserver(this);
  if (lp_) lp_->stopPlay();
}

void BQNodeVedioView::observe() {
  // The flag keeps a second call from registering both notifications twice; clearAll() resets it
  // when it removes them.
  if (observing_) return;
  observing_ = true;
  NotificationUtil::registerNotification(
      this, [](const plat::Notification&) { nodevideo::activateAudio(); },
      plat::ui::kApplicationDidBecomeActiveNotification);
  // Entering the background changes nothing.
  NotificationUtil::registerNotification(this, [](const plat::Notification&) {},
                                         plat::ui::kApplicationDidEnterBackgroundNotification);
}

void BQNodeVedioView::start() {
  showOnConnecting();
  initPalyer();
  // Has to follow initPalyer(), which sets the player that pl() starts.
  pl();
  std::weak_ptr<BQNodeVedioView> weak = std::static_pointer_cast<BQNodeVedioView>(shared_from_this());
  timerTestBuffer_ = plat::Timer(plat::seconds(kBufferTestSeconds), true, [weak] {
    if (auto self = weak.lock()) self->handlerTestBuffer();
  });
}

void BQNodeVedioView::pasue() {
  BQBaseVedioView::pasue();
  // The player is stopped but kept, so play() can start the same one again through pl().
  if (lp_) lp_->stopPlay();
}

void BQNodeVedioView::play() {
  BQBaseVedioView::play();
  pl();
}

void BQNodeVedioView::stopVideo() {
  std::weak_ptr<BQNodeVedioView> weak = std::static_pointer_cast<BQNodeVedioView>(shared_from_this());
  // The player is captured now because the block runs later, when start() may already have put
  // another one in lp_. The captured one is stopped in either case, even if the view is gone by
  // then, and lp_ is cleared only if it still holds that player.
  std::shared_ptr<plat::net::StreamPlayer> player = lp_;
  plat::postToMain([weak, player] {
    if (player) player->stopPlay();
    auto self = weak.lock();
    if (self && self->lp_ == player) self->lp_.reset();
  });
}

void BQNodeVedioView::clearAll() {
  NotificationUtil::removeObserver(this);
  observing_ = false;
  stopVideo();
  clearTimer();
}

void BQNodeVedioView::clearTimer() { timerTestBuffer_.invalidate(); }

double BQNodeVedioView::getBufferLength() { return lp_ ? static_cast<double>(lp_->getBufferLength()) : 0; }

void BQNodeVedioView::showOnConnecting() {
  std::weak_ptr<BQNodeVedioView> weak = std::static_pointer_cast<BQNodeVedioView>(shared_from_this());
  // On the main loop, in the order of the events.
  plat::MainLoop::main().postDelayed(plat::seconds(kOwnerDelaySeconds), [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto owner = self->delegate()) owner->onConnecting();
  });
}

void BQNodeVedioView::initPalyer() {
  // The outgoing player is stopped before lp_ lets go of it. If the kit makes no player, lp_ stays
  // null, pl() does nothing and the buffer test reads a length of 0.
  if (lp_) lp_->stopPlay();
  lp_ = plat::net::StreamPlayerKit::shared().makePlayer();
  if (!lp_) return;
  lp_->setDelegate(std::static_pointer_cast<BQNodeVedioView>(shared_from_this()));
  lp_->setupVideoWidget(std::static_pointer_cast<plat::ui::View>(shared_from_this()),
                        plat::ui::ContentMode::ScaleAspectFill);
  lp_->setBufferTime(kBufferTime);
  lp_->setMaxBufferTime(kMaxBufferTime);
}

void BQNodeVedioView::pl() {
  if (lp_) lp_->startPlay(mediaURL());
}

// The replacement covers the whole address, not only its scheme, and each call appends another
// suffix, so call it once per address.
void BQNodeVedioView::convertURL() { setMediaURL(nodevideo::replaceAll(mediaURL(), "rtmp", "http") + ".flv"); }

void BQNodeVedioView::onPlayEvent(int code, const std::string&) {
  switch (code) {
    case plat::net::kStreamEventConnecting:
    case plat::net::kStreamEventDisconnected:
    case plat::net::kStreamEventReconnecting:
    case plat::net::kStreamEventStreamFailed:
    case plat::net::kStreamEventStreamEnded:
    case plat::net::kStreamEventLoading:
      showOnConnecting();
      break;
    case plat::net::kStreamEventPlaying: {
      std::weak_ptr<BQNodeVedioView> weak = std::static_pointer_cast<BQNodeVedioView>(shared_from_this());
      // On the main loop, in the order of the events.
      plat::MainLoop::main().postDelayed(plat::seconds(kOwnerDelaySeconds), [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto owner = self->delegate()) owner->onPlaying();
      });
      break;
    }
    default:
      break;
  }
}

bool BQNodeVedioView::askForFreshUrl() {
  auto owner = delegate();
  if (!owner) return false;
  std::weak_ptr<BQNodeVedioView> weak = std::static_pointer_cast<BQNodeVedioView>(shared_from_this());
  // The answer may come after the view is gone, hence the weak pointer. The address is set before
  // start(), since pl() reads mediaURL() at that moment.
  return owner->getNewPlayUrlWithBlock([weak](const std::string& url) {
    auto self = weak.lock();
    if (!self) return;
    self->setMediaURL(url);
    self->stop();
    self->start();
  });
}

void BQNodeVedioView::handlerTestBuffer() {
  // A paused view leaves the counters as they are, so a run of equal lengths or an empty spell
  // carries on after the pause.
  if (isPause()) return;
  const int64_t length = lp_ ? lp_->getBufferLength() : 0;
  if (length == lastBufferLen_) {
    // The fifth test in a row with the same length: a frozen stream.
    const int64_t before = bufferLenSameTiwce_++;
    // `before` is the count without this test. If 300 is first seen at one test, the next five
    // equal tests give 0, 1, 2, 3 and 4, and the last of them is the stall, about 10 s after 300
    // appeared.
    if (before >= kSameLengthTests) {
      showOnConnecting();
      // The count restarts only if the owner took the request; otherwise the next equal test, 2 s
      // later, announces the stall and asks again.
      if (askForFreshUrl()) bufferLenSameTiwce_ = 0;
      return;
    }
  } else {
    lastBufferLen_ = length;
    bufferLenSameTiwce_ = 0;
  }
  if (auto owner = delegate()) owner->responeCurrentBufferLen(length);
  if (length != 0) {
    notdataTime_ = 0;
    return;
  }
  const auto now = static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds()));
  // 0 means that no empty spell is being timed. When the length drops from 300 to 0, that test
  // stores the time; the tests 2, 4 and 6 s later are too early, and the one at 8 s passes the 7 s
  // limit and asks for an address.
  if (notdataTime_ == 0) {
    notdataTime_ = now;
    return;
  }
  if (now - notdataTime_ < kEmptySeconds) return;
  askForFreshUrl();
  // Cleared whatever the owner answered, so a refused request waits for another full empty spell.
  notdataTime_ = 0;
}
