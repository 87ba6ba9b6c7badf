// BQAudioButton: the input bar's hold-to-talk button. It tells its
// delegate when a touch lands on it (beginRecord), when the finger leaves
// it or comes back (readyOutUp, readyInUp: once per crossing of its edge)
// and where the finger is lifted (outUp outside, inUp inside). The touch
// landing is told by a swipe recogniser that asks the button whether to
// take each touch. Made with make(); owned by the input bar; main thread.
#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

class BQAudioButtonDelegate {
 public:
  virtual ~BQAudioButtonDelegate() = default;
  virtual void beginRecord() {}
  virtual void readyOutUp() {}
  virtual void readyInUp() {}
  virtual void outUp() {}
  virtual void inUp() {}
};

class BQAudioButton : public plat::ui::Button, public plat::ui::GestureRecognizerDelegate {
 public:
  // A button with its touch-down recogniser attached.
  static std::shared_ptr<BQAudioButton> make(const plat::ui::Rect& frame = plat::ui::Rect());
  explicit BQAudioButton(const plat::ui::Rect& frame = plat::ui::Rect());

  void setDelegate(std::weak_ptr<BQAudioButtonDelegate> delegate) { delegate_ = std::move(delegate); }
  BQAudioButtonDelegate* delegate() const { return delegate_.lock().get(); }
  bool isOut() const { return isOut_; }

  bool gestureRecognizerShouldReceiveTouch(plat::ui::GestureRecognizer& recognizer,
                                           const plat::ui::Touch& touch) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesCancelled(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                        const plat::ui::Event& event) override;

 private:
  void lifted(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches);

  bool isOut_ = false;
  std::weak_ptr<BQAudioButtonDelegate> delegate_;
};
