// Tests of plat::DateFormatter: the application's patterns written at a
// fixed time in fixed zones and locales, strict reading, two-digit years on
// the manual clock, and wall times at daylight-saving changes.
#include "platform/DateFormat.h"

#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "platform/Text.h"

namespace {

using plat::Calendar;
using plat::DateFormatter;
using plat::Locale;
using plat::TimeZone;

// A name the zone data does not know gives GMT instead of an empty optional being dereferenced.
// Without Asia/Shanghai the tests would then fail with times eight hours early, 00:05 for 08:05,
// and not stop the program.
TimeZone zoneOrGmt(const char* name) { return TimeZone::named(name).value_or(TimeZone::gmt()); }

// Builds the wall time from whole seconds since 1970 and a separate part in nanoseconds, so that a
// fraction is given exactly and does not pass through a floating-point number.
plat::WallTime dateAt(int64_t unixSeconds, int64_t nanos = 0) {
  return Calendar::fromUnix(unixSeconds, nanos);
}

// 2017-03-09 08:05:07.123 in Shanghai (a Thursday).
const int64_t kFixed = 1489017907;

// One row of the writing table: the pattern, written in the locale at the given second in
// Shanghai, must give exactly this text.
struct FormatCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it
  // must be unique in the table and hold only letters, digits and underscores.
  const char* name;
  const char* locale;
  const char* pattern;
  int64_t unixSeconds;
  const char* text;
};

class DateFormatWriteTest : public testing::TestWithParam<FormatCase> {};

// Every row is written with the same fraction of a second, 0.123456789. Only patterns with the
// letter S show it, so "HH:mm:ss" still ends in 07, cut and not rounded.
TEST_P(DateFormatWriteTest, WritesPattern) {
  const DateFormatter f(GetParam().pattern, Locale(GetParam().locale), zoneOrGmt("Asia/Shanghai"));
  EXPECT_EQ(f.stringFromDate(dateAt(GetParam().unixSeconds, 123456789)), GetParam().text);
}

// Rows that need another hour move away from kFixed: 45000 seconds are 12 h 30 min, so 08:05
// becomes 20:35. 1488990600 is 00:30 in Shanghai, which k writes as 24 and h as 12; 1489032900 is
// 12:15, which K writes as 0. The day of the year is 31 + 28 + 9 = 68. Eleven letters S give the
// nine digits of the nanoseconds and two zeros. A letter without a meaning here, Q, is copied, and
// an unknown locale writes English names.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateFormatWriteTest,
    testing::Values(
        FormatCase{"dateTime", "en_US", "yyyy-MM-dd HH:mm:ss", kFixed, "2017-03-09 08:05:07"},
        FormatCase{"hourFolder", "en_US", "yyyy-MM-dd--HH", kFixed, "2017-03-09--08"},
        FormatCase{"monthDay", "en_US", "MM-dd", kFixed, "03-09"},
        FormatCase{"monthDayTime", "en_US", "MM-dd HH:mm", kFixed, "03-09 08:05"},
        FormatCase{"time", "en_US", "HH:mm", kFixed, "08:05"},
        FormatCase{"compactDay", "en_US", "yyyyMMdd", kFixed, "20170309"},
        FormatCase{"chineseDate", "en_US", "yyyy年MM月dd日", kFixed, "2017年03月09日"},
        FormatCase{"yesterday", "en_US", "昨天 HH:mm", kFixed, "昨天 08:05"},
        FormatCase{"shortWeekday", "en_US", "EEE", kFixed, "Thu"},
        FormatCase{"fullWeekday", "en_US", "EEEE", kFixed, "Thursday"},
        FormatCase{"narrowWeekday", "en_US", "EEEEE", kFixed, "T"},
        FormatCase{"amPm", "en_US", "hh:mm a", kFixed, "08:05 AM"},
        FormatCase{"pm", "en_US", "h a", kFixed + 45000, "8 PM"},
        FormatCase{"midnight24", "en_US", "k:mm", 1488990600, "24:30"},
        FormatCase{"midnight12", "en_US", "h:mm a", 1488990600, "12:30 AM"},
        FormatCase{"noonK", "en_US", "K:mm a", 1489032900, "0:15 PM"},
        FormatCase{"shortYear", "en_US", "yy/M/d", kFixed, "17/3/9"},
        FormatCase{"monthNames", "en_US", "MMM d, yyyy / MMMM", kFixed, "Mar 9, 2017 / March"},
        FormatCase{"fraction", "en_US", "HH:mm:ss.SSS", kFixed, "08:05:07.123"},
        FormatCase{"longFraction", "en_US", "s.SSSSSSSSSSS", kFixed, "7.12345678900"},
        FormatCase{"dayOfYear", "en_US", "D DDD", kFixed, "68 068"},
        FormatCase{"era", "en_US", "G yyyy", kFixed, "AD 2017"},
        FormatCase{"offsets", "en_US", "Z|ZZZZ|ZZZZZ|z|zzzz", kFixed,
                   "+0800|GMT+08:00|+08:00|GMT+8|GMT+08:00"},
        FormatCase{"quoted", "en_US", "'Today is' EEEE", kFixed, "Today is Thursday"},
        FormatCase{"quotes", "en_US", "'o''clock' h''", kFixed, "o'clock 8'"},
        FormatCase{"isoLiteral", "en_US", "yyyy-MM-dd'T'HH:mm:ss", kFixed, "2017-03-09T08:05:07"},
        FormatCase{"otherLetters", "en_US", "yyyy Q", kFixed, "2017 Q"},
        FormatCase{"zhShortWeekday", "zh_CN", "EEE", kFixed, "周四"},
        FormatCase{"zhFullWeekday", "zh_CN", "EEEE", kFixed, "星期四"},
        FormatCase{"zhAmPm", "zh_CN", "a h:mm", kFixed + 45000, "下午 8:35"},
        FormatCase{"zhMonths", "zh_CN", "MMM|MMMM", kFixed, "3月|三月"},
        FormatCase{"zhLongDate", "zh_CN", "yyyy年M月d日 EEEE", kFixed, "2017年3月9日 星期四"},
        FormatCase{"zhHansId", "zh-Hans", "EEE", kFixed, "周四"},
        FormatCase{"zhTraditional", "zh_TW", "EEE|EEEE", kFixed, "週四|星期四"},
        FormatCase{"unknownLocale", "fr_FR", "EEE MMM", kFixed, "Thu Mar"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST can share the name of the fixture above, because the table's tests run under the
// prefix of their instantiation, as Patterns/DateFormatWriteTest.
TEST(DateFormatWriteTest, OtherZonesAndTheUtcEdge) {
  const DateFormatter ny("yyyy-MM-dd HH:mm zzzz", Locale("en_US"), zoneOrGmt("America/New_York"));
  EXPECT_EQ(ny.stringFromDate(dateAt(kFixed)), "2017-03-08 19:05 GMT-05:00");
  // Midnight UTC on 1 July is still 30 June in New York, and the offset is the one of that date:
  // four hours in summer, where the March time above has five.
  EXPECT_EQ(ny.stringFromDate(dateAt(1498867200)), "2017-06-30 20:00 GMT-04:00");
  const DateFormatter utc("yyyy-MM-dd HH:mm:ss ZZZZZ|ZZZZ", Locale("en_US"), TimeZone::gmt());
  EXPECT_EQ(utc.stringFromDate(dateAt(0)), "1970-01-01 00:00:00 Z|GMT");
  // One second before 1970 must borrow from the day. A division that rounds towards zero would
  // stay on 1 January.
  EXPECT_EQ(utc.stringFromDate(dateAt(-1)), "1969-12-31 23:59:59 Z|GMT");
  // A zone that is not a whole number of hours: 00:05 UTC becomes 05:35. The short form z drops
  // the leading zero of the hour but keeps the minutes.
  const DateFormatter india("HH:mm Z z", Locale("en_US"), zoneOrGmt("Asia/Kolkata"));
  EXPECT_EQ(india.stringFromDate(dateAt(kFixed)), "05:35 +0530 GMT+5:30");
}

// ---- Reading ----

struct ParseCase {
  // One row of the reading table. As in the writing table, this becomes part of the test's name.
  const char* name;
  const char* locale;
  const char* pattern;
  const char* text;
  std::optional<int64_t> unixSeconds;  // none: does not read
  // Left out by most rows, which then expect a whole second; a pattern that reads a fraction
  // states it here.
  int64_t nanos = 0;
};

class DateFormatReadTest : public testing::TestWithParam<ParseCase> {};

// The formatter's zone is Shanghai for every row, so a text without an offset of its own is taken
// as Shanghai time.
TEST_P(DateFormatReadTest, ReadsStrictly) {
  const DateFormatter f(GetParam().pattern, Locale(GetParam().locale), zoneOrGmt("Asia/Shanghai"));
  const std::optional<plat::WallTime> got = f.dateFromString(GetParam().text);
  // A row without a time expects a refusal and ends here, since there is no value to compare with.
  if (!GetParam().unixSeconds) {
    EXPECT_FALSE(got.has_value()) << GetParam().text;
    return;
  }
  // Must stop the test when nothing was read, because the next line dereferences the result.
  ASSERT_TRUE(got.has_value()) << GetParam().text;
  EXPECT_EQ(*got, dateAt(*GetParam().unixSeconds, GetParam().nanos));
}

const std::optional<int64_t> kNone = std::nullopt;

// Fields the pattern lacks come from 1 January 2000: "10:30" is 946693800, which is 02:30 UTC on
// that day. A weekday is read but moves nothing: 9 March 2000 was a Thursday, yet "Monday, March
// 9" still gives the 9th. An offset in the text wins over the formatter's zone, so 00:05:07+0000
// is kFixed. In patterns without separators each field takes its full width and the last takes
// what is left: "2017039" is 2017, 03, 9, while "2017309" gives month 30 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateFormatReadTest,
    testing::Values(
        ParseCase{"dateTime", "en_US", "yyyy-MM-dd HH:mm:ss", "2017-03-09 08:05:07", kFixed},
        ParseCase{"minutes", "en_US", "yyyy-MM-dd HH:mm", "2017-05-01 10:00", 1493604000},
        ParseCase{"shortDigits", "en_US", "yyyy-MM-dd HH:mm:ss", "2017-5-1 8:05:07", 1493597107},
        ParseCase{"timeOnlyIn2000", "en_US", "HH:mm", "10:30", 946693800},
        ParseCase{"monthDayIn2000", "en_US", "MM-dd", "03-09", 952531200},
        ParseCase{"leapDay", "en_US", "yyyy-MM-dd", "2016-02-29", 1456675200},
        ParseCase{"compact", "en_US", "yyyyMMdd", "20170309", 1488988800},
        ParseCase{"monthNameAnyCase", "en_US", "MMM d, yyyy", "mar 9, 2017", 1488988800},
        ParseCase{"fullMonthName", "en_US", "MMMM d yyyy", "March 9 2017", 1488988800},
        ParseCase{"weekdayDoesNotMove", "en_US", "EEEE, MMMM d", "Monday, March 9", 952531200},
        ParseCase{"pm", "en_US", "hh:mm a", "08:05 PM", 946728300},
        ParseCase{"midnightAm", "en_US", "hh:mm a", "12:00 AM", 946656000},
        ParseCase{"noonPm", "en_US", "hh:mm a", "12:00 pm", 946699200},
        ParseCase{"offset", "en_US", "yyyy-MM-dd'T'HH:mm:ssZ", "2017-03-09T00:05:07+0000", kFixed},
        ParseCase{"offsetColon", "en_US", "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ",
                  "2017-03-09T08:05:07.123+08:00", kFixed, 123000000},
        ParseCase{"offsetZulu", "en_US", "yyyy-MM-dd'T'HH:mm:ssZZZZZ", "2017-03-09T00:05:07Z",
                  kFixed},
        ParseCase{"offsetGmt", "en_US", "HH:mm:ss ZZZZ yyyy-MM-dd", "19:05:07 GMT-05:00 2017-03-08",
                  kFixed},
        ParseCase{"chineseDate", "en_US", "yyyy年MM月dd日", "2017年03月09日", 1488988800},
        ParseCase{"zhLongDate", "zh_CN", "yyyy年M月d日 EEEE", "2017年3月9日 星期四", 1488988800},
        ParseCase{"zhAfternoon", "zh_CN", "a h:mm", "下午 8:30", 946729800},
        ParseCase{"thirtiethFebruary", "en_US", "yyyy-MM-dd", "2017-02-30", kNone},
        ParseCase{"notALeapYear", "en_US", "yyyy-MM-dd", "2017-02-29", kNone},
        ParseCase{"monthThirteen", "en_US", "yyyy-MM-dd", "2017-13-01", kNone},
        ParseCase{"hour25", "en_US", "HH:mm", "25:00", kNone},
        ParseCase{"minute60", "en_US", "HH:mm", "10:60", kNone},
        ParseCase{"hour13Of12", "en_US", "hh:mm", "13:00", kNone},
        ParseCase{"trailingText", "en_US", "yyyy-MM-dd", "2017-05-01 10:00", kNone},
        ParseCase{"missingField", "en_US", "yyyy-MM-dd HH:mm", "2017-05-01", kNone},
        ParseCase{"abuttingLastTakesRest", "en_US", "yyyyMMdd", "2017039", 1488988800},
        ParseCase{"abuttingMissingDay", "en_US", "yyyyMMdd", "201703", kNone},
        ParseCase{"abuttingShortMonth", "en_US", "yyyyMMdd", "2017309", kNone},
        ParseCase{"literalMismatch", "en_US", "yyyy-MM-dd'T'HH", "2017-03-09 08", kNone},
        ParseCase{"empty", "en_US", "yyyy-MM-dd", "", kNone},
        ParseCase{"letters", "en_US", "yyyy-MM-dd", "abcd-ef-gh", kNone},
        ParseCase{"unknownMonth", "en_US", "MMM d", "Foo 9", kNone},
        ParseCase{"englishNameInChinese", "zh_CN", "EEE", "Thu", kNone},
        ParseCase{"yearZero", "en_US", "yyyy", "0000", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateFormatReadTest, TwoDigitYearsWithinEightyYearsBack) {
  // The manual clock starts on 1 January 2026: two digits name 1946 to 2045.
  plat::ScopedClock clock(std::make_shared<plat::ManualClock>());
  // The formatter is made after the manual clock is in place, and GMT keeps the year read from
  // shifting at a zone's edge.
  const DateFormatter f("yy-MM-dd", Locale("en_US"), TimeZone::gmt());
  const Calendar gmt(TimeZone::gmt());
  EXPECT_EQ(gmt.components(*f.dateFromString("17-03-09")).year, 2017);
  // 45 and 46 lie on the two sides of the window's end: 2045 is its last year, while 2046 would be
  // outside, so 46 goes back a century to 1946.
  EXPECT_EQ(gmt.components(*f.dateFromString("45-01-01")).year, 2045);
  EXPECT_EQ(gmt.components(*f.dateFromString("46-01-01")).year, 1946);
  EXPECT_EQ(gmt.components(*f.dateFromString("99-12-31")).year, 1999);
  // More digits than two are the year itself.
  EXPECT_EQ(gmt.components(*f.dateFromString("2017-03-09")).year, 2017);
}

// New York moves from 02:00 to 03:00 on 12 March 2017 and from 02:00 back to 01:00 on 5 November.
TEST(DateFormatReadTest, DaylightSavingChanges) {
  const DateFormatter f("yyyy-MM-dd HH:mm", Locale("en_US"), zoneOrGmt("America/New_York"));
  EXPECT_FALSE(f.dateFromString("2017-03-12 02:30").has_value());  // clocks skip it
  // Half an hour after the change, already at four hours from UTC: 07:30 UTC.
  EXPECT_EQ(f.dateFromString("2017-03-12 03:30"), dateAt(1489303800));
  // 01:30 happens at 05:30 UTC and again at 06:30 UTC, 3600 seconds later; the earlier one is
  // expected.
  EXPECT_EQ(f.dateFromString("2017-11-05 01:30"), dateAt(1509859800));  // the first of two
}

// The texts are compared and not the times, because a pattern may drop part of the time: the one
// ending in HH:mm loses the seven seconds and the fraction, and reads back as 08:05:00.
TEST(DateFormatReadTest, WrittenTextsReadBack) {
  for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy年MM月dd日 HH:mm", "EEE, d MMM yyyy hh:mm:ss a Z",
                              "yyyyMMddHHmmss", "MMMM d yyyy HH:mm:ss.SSS ZZZZZ"}) {
    for (const char* locale : {"en_US", "zh_CN"}) {
      const DateFormatter f(pattern, Locale(locale), zoneOrGmt("Asia/Shanghai"));
      // A whole number of milliseconds, so that the three digits of SSS hold the fraction without
      // loss.
      const plat::WallTime t = dateAt(kFixed, 123000000);
      const std::optional<plat::WallTime> back = f.dateFromString(f.stringFromDate(t));
      ASSERT_TRUE(back.has_value()) << pattern << " " << f.stringFromDate(t);
      EXPECT_EQ(f.stringFromDate(*back), f.stringFromDate(t)) << pattern;
      // Only a pattern with a capital S carries the fraction, so only there must the time itself
      // come back; the small s of the seconds does not match.
      if (std::string(pattern).find('S') != std::string::npos) {
        EXPECT_EQ(*back, t) << pattern;
      }
    }
  }
}

// A date text read as a millisecond time stamp ending in "000".
TEST(DateFormatReadTest, MillisecondStampOfADateText) {
  const DateFormatter f("yyyy-MM-dd HH:mm", Locale("en_US"), zoneOrGmt("Asia/Shanghai"));
  const std::optional<plat::WallTime> t = f.dateFromString("2017-05-01 10:00");
  ASSERT_TRUE(t.has_value());
  // The zeros are text put after the seconds, not a multiplication: 1493604000 is printed without
  // decimals and "000" follows. A double holds a whole number of this size exactly.
  EXPECT_EQ(plat::text::format("%.0f000", static_cast<double>(Calendar::unixSecondsOf(*t))),
            "1493604000000");
}

// A formatter made from a pattern alone takes the current locale and the default zone. Both belong
// to the whole process, so they must be set before the formatter is made and cleared afterwards.
TEST(DateFormatDefaultsTest, DeviceLocaleAndZone) {
  Locale::setCurrent(Locale("zh_CN"));
  TimeZone::setDefaultTimeZone(zoneOrGmt("Asia/Tokyo"));
  const DateFormatter f("EEE HH:mm");
  EXPECT_EQ(f.locale().identifier(), "zh_CN");
  EXPECT_EQ(f.timeZone().name(), "Asia/Tokyo");
  EXPECT_EQ(f.stringFromDate(dateAt(kFixed)), "周四 09:05");
  // Clearing with nullopt returns to the device's own values, here en_US, and keeps Chinese names
  // and Tokyo time out of the tests that run later.
  Locale::setCurrent(std::nullopt);
  TimeZone::setDefaultTimeZone(std::nullopt);
  EXPECT_EQ(Locale::current().identifier(), "en_US");
  // A formatter can also be made empty and filled in by its setters; the next text written follows
  // the new pattern and zone.
  DateFormatter g;
  EXPECT_EQ(g.dateFormat(), "");
  g.setDateFormat("MM");
  g.setTimeZone(TimeZone::gmt());
  EXPECT_EQ(g.stringFromDate(dateAt(kFixed)), "03");
}

}  // namespace
