// BadgeValue: the red count badge of the tab bar and the recent-messages
// list: "red-dot2" behind counts up to 9, "red-dot3" above, "99+" above 99,
// hidden below 1; exactly the picture's size; it takes no touches. Owned by
// the view it sits on; main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Button.h"

class BadgeValue : public plat::ui::Button {
 public:
  static std::shared_ptr<BadgeValue> badgeValueWithCenter(plat::ui::Point center);
  BadgeValue();

  void setValue(int32_t value);
  // The count last stored.
  int32_t value() const { return value_; }

 private:
  void showPicture(const char* name);

  int32_t value_ = 0;
};
