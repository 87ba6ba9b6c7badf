/*
 * Holds the picker's date, passing each change after construction through clamp to respect the
 * optional maximum; only chooseDate sends value-changed.
 */
#include "platform/ui/DatePicker.h"

#include "platform/Calendar.h"

namespace plat::ui {

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(Clock::current().wallNow()) {}

WallTime DatePicker::clamp(WallTime date) const {
  if (maximumDate_ && date > *maximumDate_) return *maximumDate_;
  return date;
}

void DatePicker::setDate(WallTime date, bool) {
  date_ = clamp(date);
  setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<WallTime> date) {
  maximumDate_ = date;
  date_ = clamp(date_);
}

void DatePicker::chooseDate(WallTime date) {
  // An action may release the picker, so this reference holds it until the return.
  auto keep = shared();
  date_ = clamp(date);
  setNeedsDisplay();
  sendActionsForControlEvents(kControlEventValueChanged);
}

std::string DatePicker::dumpDetails() const {
  return "date=" + std::to_string(Calendar::unixSecondsOf(date_)) + " locale=" + locale_;
}

}  // namespace plat::ui
