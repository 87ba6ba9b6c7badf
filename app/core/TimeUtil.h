// TimeUtil: delayed calls and the one-second repeating timer, whose blocks
// always run on the main loop, and the conversions between the server's
// millisecond timestamps, dates and display texts (the relative "minutes
// ago" texts of feeds, messages and notices). Class operations only; the
// date operations use the device's locale, time zone and calendar.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/Calendar.h"
#include "platform/Clock.h"

class TimeUtil {
 public:
  // A running repeating timer; cancel it with cancleTimer.
  class TimerSource {
   public:
    bool isCancelled() const { return cancelled_.load(); }

   private:
    friend class TimeUtil;
    std::atomic<bool> cancelled_{false};
  };

  static TimeUtil& sharedInstance();

  // After `seconds` (taken in single precision, as whole nanoseconds) a
  // background task hands `block` to the main loop: it runs there, never
  // before the delay. Any thread.
  static void delayCall(float seconds, std::function<void()> block);
  // Fires now and then every second, whatever `seconds` says (the period is
  // fixed); each firing runs `block` on the main loop. Any thread.
  static std::shared_ptr<TimerSource> interval(double seconds, std::function<void()> block);
  // No firing starts after this.
  static void cancleTimer(const std::shared_ptr<TimerSource>& timer);

  // Year, month, day, hour, minute and second of the date `milliseconds`
  // after 1970.
  static plat::DateComponents getDateInfoByTimestamp(double milliseconds);
  static std::string getTimestrWithDate(plat::WallTime date, const std::string& format);
  // `milliseconds` is a decimal text of milliseconds since 1970.
  static std::string getTimestrWithTimestamp(const std::string& milliseconds,
                                             const std::string& format);
  // The text parsed with `format`, as a millisecond timestamp ending in
  // "000"; "0000" when it does not parse.
  static std::string getTimestamptrWithTimes(const std::string& text, const std::string& format);
  // "HH:mm" when the timestamp falls on the server's today, else
  // "MM-dd HH:mm".
  static std::string getMyDateTimestamp(const std::string& milliseconds);
  // "just", "%.0f minutes ago", "%.0f hours ago" (table "varsk") or
  // getMyDateTimestamp, after how long ago the timestamp is on the server
  // clock.
  static std::string getDateStr1ByTimestamp(const std::string& milliseconds);

 private:
  TimeUtil() = default;
};
