// Tests of plat::Calendar: parts of dates in a zone, dates from parts,
// calendar arithmetic across month ends and daylight-saving changes, and
// differences in calendar units.
#include "platform/Calendar.h"

#include <gtest/gtest.h>

namespace {

using plat::Calendar;
using plat::DateComponents;
using plat::TimeZone;

// Pins wall-clock parts, day counts and Unix seconds against one another. In the zone tests
// dateFromComponents turns parts into an instant, the calendar works on instants, and components
// gives parts back for comparison. The tests share no state, and those that need a zone build
// their calendar here. An unknown zone name falls back to GMT, so a Shanghai case would then be
// eight hours off and fail instead of stopping on an empty value.
Calendar in(const char* name) {
  return Calendar(TimeZone::named(name).value_or(TimeZone::gmt()));
}

// A negative nanos reaches back before the given second: calendarAt(0, -1) is one nanosecond
// before 1970.
plat::WallTime calendarAt(int64_t unixSeconds, int64_t nanos = 0) {
  return Calendar::fromUnix(unixSeconds, nanos);
}

// Hour, minute and second default to zero, so ymdhms(2017, 5, 1) means midnight. Parts go through
// without a range check, which lets the tests pass month 13, day 0 or hour 24.
DateComponents ymdhms(int64_t y, int64_t mo, int64_t d, int64_t h = 0, int64_t mi = 0,
                      int64_t s = 0) {
  DateComponents c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  return c;
}

TEST(CalendarCivilTest, DaysAndWeekdays) {
  EXPECT_EQ(Calendar::daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(Calendar::daysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(Calendar::daysFromCivil(1969, 12, 31), -1);
  // Weekdays run from 1 for Sunday to 7 for Saturday. Day -1 is a Wednesday, 4, so days before
  // 1970 must wrap around and not give a negative remainder.
  EXPECT_EQ(Calendar::weekdayFromDays(0), 5);  // Thursday
  EXPECT_EQ(Calendar::weekdayFromDays(Calendar::daysFromCivil(2000, 1, 1)), 7);
  EXPECT_EQ(Calendar::weekdayFromDays(Calendar::daysFromCivil(2017, 3, 12)), 1);
  EXPECT_EQ(Calendar::weekdayFromDays(-1), 4);
  // Samples about 2190 years on either side of 1970, years before year 1 included. A date that
  // does not convert back to its own day number, or whose day is outside its month, ends the test.
  for (int64_t days = -800000; days <= 800000; days += 997) {
    int64_t y, m, d;
    Calendar::civilFromDays(days, &y, &m, &d);
    ASSERT_EQ(Calendar::daysFromCivil(y, m, d), days);
    ASSERT_GE(d, 1);
    ASSERT_LE(d, Calendar::daysInMonth(y, m));
  }
  EXPECT_EQ(Calendar::daysInMonth(2016, 2), 29);
  EXPECT_EQ(Calendar::daysInMonth(1900, 2), 28);
  EXPECT_EQ(Calendar::daysInMonth(2000, 2), 29);
  EXPECT_EQ(Calendar::daysInMonth(2017, 4), 30);
  // Seconds round down, not toward zero, and the nanoseconds count up from there: half a second
  // before 1970 is second -1 plus 500000000.
  EXPECT_EQ(Calendar::unixSecondsOf(calendarAt(-1, 500000000)), -1);
  EXPECT_EQ(Calendar::nanosecondsOf(calendarAt(-1, 500000000)), 500000000);
  EXPECT_EQ(Calendar::unixSecondsOf(calendarAt(0, -1)), -1);
}

TEST(CalendarComponentsTest, PartsInTheZone) {
  // 2017-03-09 00:05:07.25 UTC.
  const plat::WallTime t = calendarAt(1489017907, 250000000);
  // The fields run year, month, day, hour, minute, second, nanosecond, weekday. Without a units
  // argument the nanosecond stays unset, though t has a quarter of a second.
  const DateComponents sh = in("Asia/Shanghai").components(t);
  EXPECT_EQ(sh, (DateComponents{2017, 3, 9, 8, 5, 7, std::nullopt, 5}));
  const DateComponents ny = in("America/New_York").components(t);
  EXPECT_EQ(ny, (DateComponents{2017, 3, 8, 19, 5, 7, std::nullopt, 4}));
  EXPECT_EQ(in("UTC").components(Calendar::kNanosecond | Calendar::kDay, t),
            (DateComponents{std::nullopt, std::nullopt, 9, std::nullopt, std::nullopt,
                            std::nullopt, 250000000, std::nullopt}));
}

TEST(CalendarComponentsTest, DatesFromParts) {
  const Calendar sh = in("Asia/Shanghai");
  EXPECT_EQ(sh.dateFromComponents(ymdhms(2017, 5, 1, 10, 0, 0)), calendarAt(1493604000));
  // Out of range parts carry over.
  EXPECT_EQ(sh.dateFromComponents(ymdhms(2016, 13, 1)), sh.dateFromComponents(ymdhms(2017, 1, 1)));
  EXPECT_EQ(sh.dateFromComponents(ymdhms(2017, 3, 0)), sh.dateFromComponents(ymdhms(2017, 2, 28)));
  EXPECT_EQ(sh.dateFromComponents(ymdhms(2017, 1, 1, 24, 0, 0)),
            sh.dateFromComponents(ymdhms(2017, 1, 2)));
  // A skipped wall time lands after the change: 02:30 is 03:30 daylight time.
  const Calendar ny = in("America/New_York");
  // The expected instant is 07:30 UTC: 02:30 is read with the five-hour offset in force before the
  // change, then shown with the four-hour one.
  EXPECT_EQ(ny.dateFromComponents(ymdhms(2017, 3, 12, 2, 30, 0)), calendarAt(1489303800));
  // A repeated one takes the first of the two.
  EXPECT_EQ(ny.dateFromComponents(ymdhms(2017, 11, 5, 1, 30, 0)), calendarAt(1509859800));
}

TEST(CalendarArithmeticTest, MonthEndsAndLeapDays) {
  const Calendar sh = in("Asia/Shanghai");
  const auto add = [&](const DateComponents& start, DateComponents by) {
    return sh.components(sh.dateByAddingComponents(by, sh.dateFromComponents(start)));
  };
  DateComponents oneMonth;
  oneMonth.month = 1;
  // February has no 31st, so the day is cut back to the month's last day and does not run over
  // into March.
  EXPECT_EQ(add(ymdhms(2017, 1, 31, 9), oneMonth).day, 28);
  EXPECT_EQ(add(ymdhms(2016, 1, 31, 9), oneMonth).day, 29);
  DateComponents oneYear;
  oneYear.year = 1;
  const DateComponents leap = add(ymdhms(2016, 2, 29), oneYear);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 28);
  DateComponents back;
  back.day = -1;
  back.hour = -1;
  const DateComponents earlier = add(ymdhms(2017, 3, 1, 0, 30), back);
  EXPECT_EQ(earlier.month, 2);
  EXPECT_EQ(earlier.day, 27);
  EXPECT_EQ(earlier.hour, 23);
}

TEST(CalendarArithmeticTest, DaysFollowTheWallClockHoursDoNot) {
  const Calendar ny = in("America/New_York");
  const plat::WallTime noon = calendarAt(1489251600);  // 2017-03-11 12:00 EST
  DateComponents oneDay;
  oneDay.day = 1;
  const plat::WallTime nextNoon = ny.dateByAddingComponents(oneDay, noon);
  EXPECT_EQ(nextNoon, calendarAt(1489334400));  // 2017-03-12 12:00 EDT, 23 hours later
  DateComponents dayOfHours;
  dayOfHours.hour = 24;
  // Hours are elapsed time: the clock skips one hour that night, so 24 hours after noon it shows
  // 13:00.
  EXPECT_EQ(ny.components(ny.dateByAddingComponents(dayOfHours, noon)).hour, 13);
}

// One span to measure. The units mask picks the parts to count, and expected leaves the parts
// outside it unset, which is not the same as a counted zero.
struct DifferenceCase {
  const char* name;
  const char* zone;
  DateComponents from;
  DateComponents to;
  unsigned units;
  DateComponents expected;
};

class CalendarDifferenceTest : public testing::TestWithParam<DifferenceCase> {};

TEST_P(CalendarDifferenceTest, LargestUnitsFirst) {
  const Calendar c = in(GetParam().zone);
  // Larger units take their whole share first and pass the rest down; what is left below the
  // smallest unit asked for is dropped. The parts turn negative when the second date is the
  // earlier one.
  const DateComponents got = c.components(GetParam().units, c.dateFromComponents(GetParam().from),
                                          c.dateFromComponents(GetParam().to));
  EXPECT_EQ(got, GetParam().expected);
}

DateComponents diff(std::optional<int64_t> y, std::optional<int64_t> mo,
                    std::optional<int64_t> d, std::optional<int64_t> h = std::nullopt,
                    std::optional<int64_t> mi = std::nullopt,
                    std::optional<int64_t> s = std::nullopt) {
  DateComponents c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  return c;
}

constexpr unsigned kAll = Calendar::kYearToSecond;
constexpr unsigned kYmd = Calendar::kYearMonthDay;

// In monthEnd, one month from 01-31 is cut to 02-28 and one more day reaches 03-01, giving 0, 1,
// 1. In backwards, a month before 03-01 is 02-01 and a day before that is 01-31, giving 0, -1, -1.
// A unit asked for alone takes the whole span, as in 366 days or 53 hours.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarDifferenceTest,
    testing::Values(
        DifferenceCase{"monthEnd", "Asia/Shanghai", ymdhms(2017, 1, 31), ymdhms(2017, 3, 1), kYmd,
                       diff(0, 1, 1)},
        DifferenceCase{"backwards", "Asia/Shanghai", ymdhms(2017, 3, 1), ymdhms(2017, 1, 31), kYmd,
                       diff(0, -1, -1)},
        DifferenceCase{"twentyYearsAndADay", "Asia/Shanghai", ymdhms(1997, 3, 8, 10),
                       ymdhms(2017, 3, 9, 10), Calendar::kYear, diff(20, {}, {})},
        DifferenceCase{"oneDayShortOfTwenty", "Asia/Shanghai", ymdhms(1997, 3, 10, 10),
                       ymdhms(2017, 3, 9, 10), Calendar::kYear, diff(19, {}, {})},
        DifferenceCase{"hoursMinutesSeconds", "Asia/Shanghai", ymdhms(2017, 3, 9, 8, 0, 1),
                       ymdhms(2017, 3, 9, 11, 59, 0), kAll, diff(0, 0, 0, 3, 58, 59)},
        DifferenceCase{"justUnderAnHour", "Asia/Shanghai", ymdhms(2017, 3, 9, 8, 0, 0),
                       ymdhms(2017, 3, 9, 8, 59, 59), kAll, diff(0, 0, 0, 0, 59, 59)},
        DifferenceCase{"future", "Asia/Shanghai", ymdhms(2017, 3, 9, 8, 30, 0),
                       ymdhms(2017, 3, 9, 8, 0, 0), kAll, diff(0, 0, 0, 0, -30, 0)},
        DifferenceCase{"daysOnly", "Asia/Shanghai", ymdhms(2016, 1, 1), ymdhms(2017, 1, 1),
                       Calendar::kDay, diff({}, {}, 366)},
        DifferenceCase{"hoursOnly", "Asia/Shanghai", ymdhms(2017, 1, 1), ymdhms(2017, 1, 3, 5),
                       Calendar::kHour, diff({}, {}, {}, 53)},
        // A day across the spring change is 23 hours of the wall clock.
        DifferenceCase{"acrossDaylightChange", "America/New_York", ymdhms(2017, 3, 11, 12),
                       ymdhms(2017, 3, 12, 11, 30), Calendar::kDay | Calendar::kHour |
                       Calendar::kMinute, diff({}, {}, 0, 22, 30)},
        DifferenceCase{"wholeDayAcrossChange", "America/New_York", ymdhms(2017, 3, 11, 12),
                       ymdhms(2017, 3, 12, 12), Calendar::kDay | Calendar::kHour,
                       diff({}, {}, 1, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarDayTest, StartOfDay) {
  const Calendar sh = in("Asia/Shanghai");
  // The instant is 08:05:07 on the 9th in Shanghai, so its day began at 16:00 UTC on the 8th. In
  // UTC its day began only 307 seconds earlier.
  EXPECT_EQ(sh.startOfDay(calendarAt(1489017907, 5)), calendarAt(1488988800));
  EXPECT_EQ(in("UTC").startOfDay(calendarAt(1489017907)), calendarAt(1489017600));
}

}  // namespace
