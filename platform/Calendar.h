// Calendar: the Gregorian calendar in a time zone: the parts of a date
// (year, month, day, hour, minute, second, weekday), dates from parts,
// adding calendar units, and differences between dates in calendar units.
//
// Years, months and days move the wall clock of the zone (a day across a
// daylight-saving change is 23 or 25 hours); hours, minutes and seconds are
// elapsed time. Weekdays count from 1 (Sunday) to 7 (Saturday).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"

namespace plat {

struct DateComponents {
  std::optional<int64_t> year;
  std::optional<int64_t> month;
  std::optional<int64_t> day;
  std::optional<int64_t> hour;
  std::optional<int64_t> minute;
  std::optional<int64_t> second;
  std::optional<int64_t> nanosecond;
  std::optional<int64_t> weekday;

  bool operator==(const DateComponents&) const = default;
};

class Calendar {
 public:
  enum Unit : unsigned {
    kYear = 1u << 0,
    kMonth = 1u << 1,
    kDay = 1u << 2,
    kHour = 1u << 3,
    kMinute = 1u << 4,
    kSecond = 1u << 5,
    kNanosecond = 1u << 6,
    kWeekday = 1u << 7,
    kYearMonthDay = kYear | kMonth | kDay,
    kYearToSecond = kYear | kMonth | kDay | kHour | kMinute | kSecond,
  };

  explicit Calendar(TimeZone zone);
  // The Gregorian calendar in the device's time zone.
  static Calendar current();

  const TimeZone& timeZone() const { return zone_; }
  void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }

  // The asked parts of `date` in the calendar's zone.
  DateComponents components(unsigned units, WallTime date) const;
  // Year, month, day, hour, minute, second and weekday.
  DateComponents components(WallTime date) const;

  // The date of the given parts; a missing year is 1, a missing month or
  // day 1, missing times 0, and parts out of range carry over (month 13 is
  // January of the next year, day 0 the last day of the month before). A
  // wall time that clocks skip lands after the change.
  WallTime dateFromComponents(const DateComponents& parts) const;

  // `date` moved by the given parts (weekday ignored): years, then months,
  // then days on the wall clock (a day of month that the new month lacks
  // becomes its last day), then the elapsed hours, minutes and seconds.
  WallTime dateByAddingComponents(const DateComponents& parts, WallTime date) const;

  // The difference from `from` to `to` in the asked units, largest first:
  // each unit takes as many whole steps as fit without passing `to`, the
  // smaller units the rest. All parts are negative when `to` is earlier.
  DateComponents components(unsigned units, WallTime from, WallTime to) const;

  // Midnight of the day of `date` (or the first instant of that day when
  // midnight is skipped).
  WallTime startOfDay(WallTime date) const;

  // ---- Civil dates (proleptic Gregorian, days since 1970-01-01) ----
  static int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
  static void civilFromDays(int64_t days, int64_t* year, int64_t* month, int64_t* day);
  static bool isLeapYear(int64_t year);
  static int daysInMonth(int64_t year, int64_t month);
  // 1 (Sunday) to 7 (Saturday).
  static int weekdayFromDays(int64_t days);
  static int64_t floorDiv(int64_t a, int64_t b);
  // Whole seconds since 1970 (toward the past) and the nanoseconds within.
  static int64_t unixSecondsOf(WallTime date);
  static int64_t nanosecondsOf(WallTime date);
  static WallTime fromUnix(int64_t seconds, int64_t nanoseconds = 0);

 private:
  TimeZone zone_;
};

}  // namespace plat
