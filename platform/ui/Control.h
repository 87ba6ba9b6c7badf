// Control: the base of buttons, sliders, switches, segmented controls,
// page controls and text fields: enabled, selected and highlighted states,
// touch tracking, and target-action for control events (touch down, touch
// up inside, value changed, editing events). A disabled control passes its
// touches on up the responder chain and sends nothing. Main thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

enum ControlState : unsigned {
  kControlStateNormal = 0,
  kControlStateHighlighted = 1u << 0,
  kControlStateDisabled = 1u << 1,
  kControlStateSelected = 1u << 2,
};

enum ControlEvents : unsigned {
  kControlEventTouchDown = 1u << 0,
  kControlEventTouchDownRepeat = 1u << 1,
  kControlEventTouchDragInside = 1u << 2,
  kControlEventTouchDragOutside = 1u << 3,
  kControlEventTouchDragEnter = 1u << 4,
  kControlEventTouchDragExit = 1u << 5,
  kControlEventTouchUpInside = 1u << 6,
  kControlEventTouchUpOutside = 1u << 7,
  kControlEventTouchCancel = 1u << 8,
  kControlEventValueChanged = 1u << 12,
  kControlEventEditingDidBegin = 1u << 16,
  kControlEventEditingChanged = 1u << 17,
  kControlEventEditingDidEnd = 1u << 18,
  kControlEventEditingDidEndOnExit = 1u << 19,
  kControlEventAllTouchEvents = 0x00000FFFu,
  kControlEventAllEditingEvents = 0x000F0000u,
  kControlEventAllEvents = 0xFFFFFFFFu,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  explicit Control(const Rect& frame = Rect());

  // Calls `action` for each of `events`; `target` names the registration
  // for removeTarget (it may be null).
  void addTarget(const void* target, Action action, unsigned events);
  // Drops the registrations of `target` (all targets when null) for
  // `events`.
  void removeTarget(const void* target, unsigned events);
  size_t targetCount() const { return targets_.size(); }
  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; }

  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 protected:
  // Tracking hooks for subclasses (sliders follow the finger).
  virtual bool beginTracking(const Touch& touch) { (void)touch; return true; }
  virtual bool continueTracking(const Touch& touch) { (void)touch; return true; }
  virtual void endTracking(const Touch& touch, bool inside) { (void)touch; (void)inside; }
  virtual void cancelTracking() {}
  // Called after enabled, selected or highlighted changed.
  virtual void stateDidChange() {}

 private:
  struct Target {
    const void* target;
    Action action;
    unsigned events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace plat::ui
