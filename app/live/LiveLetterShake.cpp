/*
 * Turns incoming chat messages into a sideways shake of a button. A batch is unpacked into single
 * messages, and each passes the same tests on its conversation, the button and the time since the
 * last shake. That time is the one piece of state, so the messages of one batch share a single
 * gap: the first that qualifies shakes, and the rest fall inside its gap.
 */
#include "app/live/LiveLetterShake.h"

#include <chrono>

#include "app/chat/ChatNotifications.h"
#include "app/core/AppServerMgr.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"

namespace {
namespace liveletter {
constexpr double kShakeSeconds = 0.3;
constexpr const char* kShakeKeyPath = "transform.translation.x";

int32_t nowSeconds() {
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(plat::Clock::current().wallNow().time_since_epoch()).count());
}
}  // namespace liveletter
}  // namespace

void LiveLetterShake::takeBatch(const plat::Notification& notification, plat::ui::Button* button) {
  const auto batch = notification.object.as<BQNewMessages>();
  if (!batch) return;
  for (const auto& msg : batch->msgs) {
    if (msg) take(*msg, button);
  }
}

void LiveLetterShake::take(const ZELMessage& message, plat::ui::Button* button) {
  const auto conversation = message.getConversation();
  if (!conversation || conversation->getType() != ZELConversationTypeC2C) return;
  if (conversation->getReceiver() == AppServerMgr::sharedInstance().getImAdminAccount()) return;
  if (!button) return;
  const int32_t now = liveletter::nowSeconds();
  // With the last shake at second 100, messages at 101 and 102 are dropped and one at 103 shakes.
  if (last_ > 0 && now - last_ < kGapSeconds) return;
  auto wobble = plat::ui::KeyframeAnimation::animationWithKeyPath(liveletter::kShakeKeyPath);
  // Starts and ends at 0, so the button comes to rest where it stood.
  wobble->values = {0, -5, 5, -5, 5, 0};
  wobble->duration = liveletter::kShakeSeconds;
  button->layer().addAnimation(wobble, kAnimationKey);
  // Set only once the shake is added: a message refused above, or one without a button, does not
  // start the gap.
  last_ = now;
}
