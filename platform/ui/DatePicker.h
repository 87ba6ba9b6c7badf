// DatePicker: the wheel picker of a date (date mode: day, month and year
// wheels). It holds the shown date, never later than its latest date when
// one is set, and the locale its wheels are written in. A user's spin
// (chooseDate) moves the date and sends value-changed; setDate in code
// sends nothing. Main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/ui/Control.h"

namespace plat::ui {

enum class DatePickerMode { Time, Date, DateAndTime };

class DatePicker : public Control {
 public:
  // The wheels' own height.
  static constexpr double kHeight = 216;

  explicit DatePicker(const Rect& frame = Rect());

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
  // The shown date; the clock's now until one is set.
  WallTime date() const { return date_; }
  void setDate(WallTime date, bool animated = false);
  std::optional<WallTime> maximumDate() const { return maximumDate_; }
  // A later shown date moves back to it.
  void setMaximumDate(std::optional<WallTime> date);
  // "en", "zh_CN", ...
  const std::string& locale() const { return locale_; }
  void setLocale(const std::string& locale) { locale_ = locale; }

  // ---- The user, played by the host and tests ----
  // Spins the wheels to `date` (kept within the latest date), then sends
  // value-changed.
  void chooseDate(WallTime date);

  std::string dumpDetails() const override;

 private:
  WallTime clamp(WallTime date) const;

  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  WallTime date_;
  std::optional<WallTime> maximumDate_;
  std::string locale_ = "en";
};

}  // namespace plat::ui
