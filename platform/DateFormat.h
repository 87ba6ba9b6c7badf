// DateFormatter: dates written and read by Unicode date patterns
// ("yyyy-MM-dd HH:mm:ss", "MM-dd", "yyyy年MM月dd日", "EEEE", "hh:mm a") in
// a locale and a time zone; Locale: the names those patterns show.
//
// Pattern letters: G era; y year (yy: two digits); M and L month (M, MM
// digits; MMM short name; MMMM full name; MMMMM narrow); d day; D day of
// the year; E weekday (E to EEE short, EEEE full, EEEEE narrow); a AM/PM;
// H 0-23, k 1-24, h 1-12, K 0-11; m minute; s second; S fraction of a
// second; Z offset (Z to ZZZ "+0800", ZZZZ "GMT+08:00", ZZZZZ "+08:00");
// z zone (z to zzz "GMT+8", zzzz "GMT+08:00"). Text between single quotes
// is literal ('' is a quote), as is every character that is not an ASCII
// letter; other ASCII letters stand for themselves.
//
// Reading is strict, as the phone's formatters are by default: the whole
// text must match, numbers must be in range for their field (no 30
// February, no hour 25), and a wall time that the zone's clocks skip does
// not read. Fields the pattern lacks come from 1 January 2000, 00:00:00.
// Two year digits under "y" or "yy" read as the year that falls within 80
// years before and 20 years after the current year (plat::Clock); a weekday
// is matched but does not move the date.
// A number field directly followed by another number field takes exactly
// as many digits as its letters; otherwise it takes every digit there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"

namespace plat {

class Locale {
 public:
  // Locales by identifier ("en_US", "en_US_POSIX", "zh_CN", "zh-Hans",
  // "zh_TW", "zh_Hant_HK", ...). Names come in English, Simplified Chinese
  // (zh, zh_Hans, zh_CN, zh_SG) or Traditional Chinese (zh_Hant, zh_TW,
  // zh_HK, zh_MO); any other identifier shows English names.
  explicit Locale(std::string identifier);

  // The device's locale: the one last set, else "en_US".
  static Locale current();
  static void setCurrent(std::optional<Locale> locale);

  const std::string& identifier() const { return identifier_; }

  enum class Width { kShort, kFull, kNarrow };
  std::string monthName(int month, Width width) const;      // 1..12
  std::string weekdayName(int weekday, Width width) const;  // 1 (Sunday)..7
  std::string amPm(bool pm) const;
  std::string eraName(bool anno, Width width) const;        // false: before the era

  struct Names;

 private:
  std::string identifier_;
  const Names* names_;
};

class DateFormatter {
 public:
  // The device's locale and time zone, an empty pattern.
  DateFormatter();
  explicit DateFormatter(std::string pattern);
  DateFormatter(std::string pattern, Locale locale, TimeZone zone);

  const std::string& dateFormat() const { return pattern_; }
  void setDateFormat(std::string pattern) { pattern_ = std::move(pattern); }
  const Locale& locale() const { return locale_; }
  void setLocale(Locale locale) { locale_ = std::move(locale); }
  const TimeZone& timeZone() const { return zone_; }
  void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }

  std::string stringFromDate(WallTime date) const;
  // None when the text does not match the pattern.
  std::optional<WallTime> dateFromString(std::string_view text) const;

 private:
  std::string pattern_;
  Locale locale_;
  TimeZone zone_;
};

}  // namespace plat
