// NSDateUtils: time stamps as text, today's date parts, parsing of date
// texts and the year, today and yesterday tests, in the device's calendar
// and time zone. Free of shared state; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/Calendar.h"
#include "platform/Clock.h"

class NSDateUtils {
 public:
  // Device seconds since 1970, rounded ("%.0f").
  static std::string timeStamp();
  // The server clock in whole seconds followed by "000".
  static std::string timeStampMsec();
  // Year to second of now.
  static plat::DateComponents currentDate();
  // The date a text denotes under the format ("yyyy-MM-dd HH:mm:ss" when
  // none), in the device's locale and zone.
  static std::optional<plat::WallTime> stringToDate(const std::string& text,
                                                    const std::optional<std::string>& format);
  static bool isThisYear(plat::WallTime date);
  static bool isYesterday(plat::WallTime date);
  static bool isToday(plat::WallTime date);
};
