// Calendar: Gregorian date arithmetic on the wall clock of a time zone.
#include "platform/Calendar.h"

#include <chrono>
#include <limits>

namespace plat {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kNanos = 1000000000;

// The wall-clock reading of one instant in one zone. days * 86400 + secondOfDay gives back the
// local second count; year, month and day are the same days value in civil form.
struct LocalParts {
  int64_t year, month, day;
  int64_t secondOfDay;  // 0..86399
  int64_t nanos;        // 0..999999999
  int64_t days;         // local days since 1970
};

int64_t nanosSinceEpoch(WallTime t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

Calendar::Calendar(TimeZone zone) : zone_(std::move(zone)) {}

Calendar Calendar::current() { return Calendar(TimeZone::defaultTimeZone()); }

// Division rounded toward minus infinity, where C++ rounds toward zero: floorDiv(-1, 86400) is -1,
// so the second before 1970 falls in day -1 at second 86399. For a positive b the remainder a - q
// * b is thus 0..b-1, which the date code needs for times before 1970. b must not be zero.
int64_t Calendar::floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t Calendar::daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the year before, so a leap day comes last in the
  // counted year and shifts no other month.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Days before a month counted from March as 0: April (1) gives 155 / 5 = 31, May (2) gives 308 /
  // 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970,
  // which therefore gives 0.
  return era * 146097 + doe - 719468;
}

void Calendar::civilFromDays(int64_t z, int64_t* year, int64_t* month, int64_t* day) {
  z += 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term keeps day 146096, the leap day
  // that ends an era, in year 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

bool Calendar::isLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Calendar::daysInMonth(int64_t year, int64_t month) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An impossible month has no days; the check also keeps the table index in range.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

int Calendar::weekdayFromDays(int64_t days) {
  // 1 January 1970 was a Thursday (5).
  return static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7) + 1;
}

// Floors, and pairs with nanosecondsOf: a quarter second before 1970 is second -1 with 750000000
// nanoseconds.
int64_t Calendar::unixSecondsOf(WallTime date) { return floorDiv(nanosSinceEpoch(date), kNanos); }

int64_t Calendar::nanosecondsOf(WallTime date) {
  const int64_t ns = nanosSinceEpoch(date);
  return ns - floorDiv(ns, kNanos) * kNanos;
}

WallTime Calendar::fromUnix(int64_t seconds, int64_t nanoseconds) {
  // The clock counts nanoseconds in 64 bits (years 1678 to 2261); dates
  // beyond are held at its ends rather than wrapping around.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / kNanos - 1;
  // Moves whole seconds out of the nanoseconds, negative ones included. Both lines need the
  // original nanoseconds, so the seconds are adjusted first.
  seconds += floorDiv(nanoseconds, kNanos);
  nanoseconds -= floorDiv(nanoseconds, kNanos) * kNanos;
  // The limit lies a second inside the 64-bit range, so the product plus up to 999999999
  // nanoseconds cannot overflow in the last line.
  if (seconds > kMax) return WallTime(std::chrono::nanoseconds(std::numeric_limits<int64_t>::max()));
  if (seconds < -kMax) return WallTime(std::chrono::nanoseconds(std::numeric_limits<int64_t>::min()));
  return WallTime(std::chrono::nanoseconds(seconds * kNanos + nanoseconds));
}

namespace {

LocalParts localParts(const TimeZone& zone, WallTime date) {
  const int64_t t = Calendar::unixSecondsOf(date);
  // The shifted count is then split as if it were UTC: at +8 hours, second 0 becomes 28800, which
  // is day 0 at 08:00.
  const int64_t local = t + zone.secondsFromGmt(t);
  LocalParts p{};
  p.days = Calendar::floorDiv(local, kSecondsPerDay);
  p.secondOfDay = local - p.days * kSecondsPerDay;
  p.nanos = Calendar::nanosecondsOf(date);
  Calendar::civilFromDays(p.days, &p.year, &p.month, &p.day);
  return p;
}

WallTime fromLocal(const TimeZone& zone, int64_t localSeconds, int64_t nanos) {
  // The inverse of localParts. A repeated wall time gives its earlier instant; a skipped one takes
  // the offset from before the change, so 02:30 in a one-hour gap reads 03:30.
  const int offset = zone.resolveLocal(localSeconds).offset;
  return Calendar::fromUnix(localSeconds - offset, nanos);
}

// Years and months, then days, added on the wall clock.
WallTime addCalendar(const TimeZone& zone, WallTime date, int64_t months, int64_t days) {
  // Keeps the exact instant. A trip through local time would move the second pass of a repeated
  // hour to the first.
  if (months == 0 && days == 0) return date;
  const LocalParts p = localParts(zone, date);
  // Months since year 0, so carries need no loop: November 2023 plus 3 is 24289, which is 2024
  // with remainder 1, February.
  const int64_t index = p.year * 12 + (p.month - 1) + months;
  const int64_t year = Calendar::floorDiv(index, 12);
  const int64_t month = index - year * 12 + 1;
  // The day is cut to the month's length before days are added: 31 January 2024 plus a month and a
  // day is 29 February, then 1 March.
  const int64_t day = std::min<int64_t>(p.day, Calendar::daysInMonth(year, month));
  const int64_t localDays = Calendar::daysFromCivil(year, month, day) + days;
  return fromLocal(zone, localDays * kSecondsPerDay + p.secondOfDay, p.nanos);
}

// Strict, so a step that lands exactly on the target still counts as fitting.
bool passes(WallTime candidate, WallTime to, int sign) {
  return sign > 0 ? candidate > to : candidate < to;
}

// The largest n (in the direction of `sign`) with step(n) not past `to`,
// starting from an estimate.
template <typename Step>
int64_t fitSteps(int64_t estimate, WallTime to, int sign, Step step) {
  // The estimate compares calendar fields only and may be off: 31 December to 1 January estimates
  // one year, and the first loop takes it back to 0. Both loops rely on step moving steadily in
  // the direction of sign.
  int64_t n = estimate;
  if (sign > 0 ? n < 0 : n > 0) n = 0;
  while (n != 0 && passes(step(n), to, sign)) n -= sign;
  while (!passes(step(n + sign), to, sign)) n += sign;
  return n;
}

}  // namespace

DateComponents Calendar::components(unsigned units, WallTime date) const {
  const LocalParts p = localParts(zone_, date);
  DateComponents c;
  if (units & kYear) c.year = p.year;
  if (units & kMonth) c.month = p.month;
  if (units & kDay) c.day = p.day;
  if (units & kHour) c.hour = p.secondOfDay / 3600;
  if (units & kMinute) c.minute = p.secondOfDay / 60 % 60;
  if (units & kSecond) c.second = p.secondOfDay % 60;
  if (units & kNanosecond) c.nanosecond = p.nanos;
  if (units & kWeekday) c.weekday = weekdayFromDays(p.days);
  return c;
}

DateComponents Calendar::components(WallTime date) const {
  return components(kYearToSecond | kWeekday, date);
}

WallTime Calendar::dateFromComponents(const DateComponents& parts) const {
  int64_t year = parts.year.value_or(1);
  const int64_t monthIndex = parts.month.value_or(1) - 1;
  // Months are brought into 1..12 first, as daysFromCivil needs; month 0 becomes December of the
  // year before. Days and times carry over by plain addition.
  year += floorDiv(monthIndex, 12);
  const int64_t month = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
  const int64_t days = daysFromCivil(year, month, 1) + parts.day.value_or(1) - 1;
  const int64_t local = days * kSecondsPerDay + parts.hour.value_or(0) * 3600 +
                        parts.minute.value_or(0) * 60 + parts.second.value_or(0);
  return fromLocal(zone_, local, parts.nanosecond.value_or(0));
}

WallTime Calendar::dateByAddingComponents(const DateComponents& parts, WallTime date) const {
  // Years and months are one move, so the day is cut only once: 29 February 2024 plus a year and a
  // month is 29 March 2025, not the 28th.
  const int64_t months = parts.year.value_or(0) * 12 + parts.month.value_or(0);
  WallTime out = addCalendar(zone_, date, months, parts.day.value_or(0));
  const int64_t seconds =
      parts.hour.value_or(0) * 3600 + parts.minute.value_or(0) * 60 + parts.second.value_or(0);
  return fromUnix(unixSecondsOf(out) + seconds, nanosecondsOf(out) + parts.nanosecond.value_or(0));
}

DateComponents Calendar::components(unsigned units, WallTime from, WallTime to) const {
  DateComponents c;
  const int sign = to >= from ? 1 : -1;
  WallTime cur = from;
  const LocalParts a = localParts(zone_, from);
  const LocalParts b = localParts(zone_, to);
  if (units & kYear) {
    // cur holds the date reached so far. The lambda reads it by reference, so it may move on only
    // after fitSteps has returned.
    const int64_t n = fitSteps(b.year - a.year, to, sign,
                               [&](int64_t k) { return addCalendar(zone_, cur, k * 12, 0); });
    cur = addCalendar(zone_, cur, n * 12, 0);
    c.year = n;
  }
  if (units & kMonth) {
    const LocalParts p = localParts(zone_, cur);
    const int64_t estimate = (b.year - p.year) * 12 + (b.month - p.month);
    const int64_t n = fitSteps(estimate, to, sign,
                               [&](int64_t k) { return addCalendar(zone_, cur, k, 0); });
    cur = addCalendar(zone_, cur, n, 0);
    c.month = n;
  }
  if (units & kDay) {
    const LocalParts p = localParts(zone_, cur);
    // Counts local day numbers rather than 86400-second spans, so a 23-hour day is still one day.
    const int64_t n = fitSteps(b.days - p.days, to, sign,
                               [&](int64_t k) { return addCalendar(zone_, cur, 0, k); });
    cur = addCalendar(zone_, cur, 0, n);
    c.day = n;
  }
  // The rest is elapsed time, cut toward zero unit by unit.
  int64_t rest = std::chrono::duration_cast<std::chrono::nanoseconds>(to - cur).count();
  // A unit not asked for leaves the rest untouched for the smaller ones: 90 minutes give 1 hour
  // and 30 minutes, or 90 minutes when hours are not asked.
  const auto take = [&](unsigned unit, int64_t size, std::optional<int64_t>* out) {
    if (!(units & unit)) return;
    *out = rest / size;
    rest -= **out * size;
  };
  take(kHour, 3600 * kNanos, &c.hour);
  take(kMinute, 60 * kNanos, &c.minute);
  take(kSecond, kNanos, &c.second);
  take(kNanosecond, 1, &c.nanosecond);
  return c;
}

WallTime Calendar::startOfDay(WallTime date) const {
  const LocalParts p = localParts(zone_, date);
  // Resolves midnight anew instead of subtracting secondOfDay, which would be off on a day whose
  // clock changed before the date.
  return fromLocal(zone_, p.days * kSecondsPerDay, 0);
}

}  // namespace plat
