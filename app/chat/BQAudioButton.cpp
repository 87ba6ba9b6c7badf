/*
 * Turns the touches on one button into the delegate's record events. The landing comes from the
 * recogniser's question whether to take a touch, while moves and lifts come from the button's own
 * touch overrides. isOut_ remembers on which side of the edge the finger was last seen, so that a
 * move is told only when it crosses.
 */
#include "app/chat/BQAudioButton.h"

#include "platform/ui/Touch.h"

// The recogniser needs a shared pointer to the button as its delegate, which a constructor cannot
// give. A button built directly has no recogniser and so never tells beginRecord.
std::shared_ptr<BQAudioButton> BQAudioButton::make(const plat::ui::Rect& frame) {
  auto button = std::make_shared<BQAudioButton>(frame);
  auto recognizer = std::make_shared<plat::ui::SwipeGestureRecognizer>([](plat::ui::GestureRecognizer&) {});
  // The recogniser only tells the touch landing: the button's own touch
  // handling must see every move and the lift, even of a quick stroke.
  recognizer->setCancelsTouchesInView(false);
  recognizer->setDelaysTouchesEnded(false);
  recognizer->setDelegate(std::static_pointer_cast<plat::ui::GestureRecognizerDelegate>(button));
  button->addGestureRecognizer(recognizer);
  return button;
}

BQAudioButton::BQAudioButton(const plat::ui::Rect& frame) : plat::ui::Button(frame) {}

bool BQAudioButton::gestureRecognizerShouldReceiveTouch(plat::ui::GestureRecognizer& /*recognizer*/,
                                                        const plat::ui::Touch& /*touch*/) {
  if (auto* d = delegate()) d->beginRecord();
  return true;
}

// Left empty because gestureRecognizerShouldReceiveTouch has already told the landing.
void BQAudioButton::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& /*touches*/,
                                 const plat::ui::Event& /*event*/) {}

void BQAudioButton::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& /*event*/) {
  if (touches.empty()) return;
  const bool inside = bounds().contains(touches.front()->locationInView(this));
  // Example for a button 100 wide: moves at x 50, 120, 130 and 40 tell nothing, readyOutUp,
  // nothing, readyInUp.
  if (inside && isOut_) {
    isOut_ = false;
    if (auto* d = delegate()) d->readyInUp();
  } else if (!inside && !isOut_) {
    isOut_ = true;
    if (auto* d = delegate()) d->readyOutUp();
  }
}

void BQAudioButton::lifted(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches) {
  if (touches.empty()) return;
  // Measured afresh instead of read from isOut_, so a lift outside is told as outUp even when no
  // move came before it.
  const bool inside = bounds().contains(touches.front()->locationInView(this));
  auto* d = delegate();
  if (!d) return;
  if (inside) {
    d->inUp();
  } else {
    d->outUp();
  }
}

void BQAudioButton::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& /*event*/) {
  lifted(touches);
}

void BQAudioButton::touchesCancelled(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                     const plat::ui::Event& /*event*/) {
  // A touch the system cancels ends like a lift, so a recording begun on landing still gets its
  // inUp or outUp.
  lifted(touches);
}
