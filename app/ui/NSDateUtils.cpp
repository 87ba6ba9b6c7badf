/*
 * Reads two clocks: the device clock for the plain stamp, the date parts and the day tests, and
 * the login manager's server time for the millisecond stamp. The day tests compare calendar fields
 * or formatted days rather than elapsed seconds, so they turn over at midnight.
 */
#include "app/ui/NSDateUtils.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "platform/DateFormat.h"
#include "platform/Text.h"

namespace {
constexpr const char* kDefaultDateFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kDayFormat = "yyyy-MM-dd";

plat::WallTime now() { return plat::Clock::current().wallNow(); }
}  // namespace

std::string NSDateUtils::timeStamp() {
  return plat::text::format("%.0f", plat::Clock::current().unixSeconds());
}

std::string NSDateUtils::timeStampMsec() {
  // The last three digits are fixed, so calls within the same second can give equal text; it is no
  // unique key.
  return plat::text::format("%.0f000", LoginMgr::sharedInstance().getServerTime());
}

plat::DateComponents NSDateUtils::currentDate() {
  return plat::Calendar::current().components(plat::Calendar::kYearToSecond, now());
}

std::optional<plat::WallTime> NSDateUtils::stringToDate(const std::string& text,
                                                        const std::optional<std::string>& format) {
  // Only a missing format falls back to the default; an empty one is used as it stands.
  plat::DateFormatter formatter(format ? *format : std::string(kDefaultDateFormat));
  return formatter.dateFromString(text);
}

bool NSDateUtils::isThisYear(plat::WallTime date) {
  const auto calendar = plat::Calendar::current();
  return calendar.components(plat::Calendar::kYear, date).year ==
         calendar.components(plat::Calendar::kYear, now()).year;
}

bool NSDateUtils::isYesterday(plat::WallTime date) {
  const plat::DateFormatter formatter(kDayFormat);
  // Formatting and parsing with a day-only pattern drops the time of day. Without that, 23:50
  // against 00:10 the next morning would differ by 20 minutes and count as no day at all.
  const auto day = formatter.dateFromString(formatter.stringFromDate(date));
  const auto today = formatter.dateFromString(formatter.stringFromDate(now()));
  if (!day || !today) return false;
  const auto diff =
      plat::Calendar::current().components(plat::Calendar::kYearMonthDay, *day, *today);
  return diff.year == 0 && diff.month == 0 && diff.day == 1;
}

bool NSDateUtils::isToday(plat::WallTime date) {
  const plat::DateFormatter formatter(kDayFormat);
  return formatter.stringFromDate(date) == formatter.stringFromDate(now());
}
