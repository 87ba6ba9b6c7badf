// TimeZone: compiled zone files (the TZif format of RFC 8536) and the
// POSIX rule strings that carry a zone past its last listed transition.
#include "platform/CalendarTimeZone.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Calendar.h"
#include "platform/FileManager.h"

namespace plat {
// Named rather than anonymous: the zone record, a class with external
// linkage, holds these types.
namespace tzfile {

constexpr char kDefaultDatabase[] = "/usr/share/zoneinfo";
constexpr int64_t kDay = 86400;

// One rule date of a POSIX zone string, with the local time it applies at.
struct RuleDate {
  enum class Kind { kJulianNoLeap, kJulianZero, kMonthWeekDay } kind = Kind::kMonthWeekDay;
  int day = 0;    // Jn: 1..365; n: 0..365; M: weekday 0 (Sunday)..6
  int week = 0;   // M: 1..5 (5 = last)
  int month = 0;  // M: 1..12
  // 02:00 by default. The parser accepts up to 167 hours either way, so the change may fall on a
  // neighbouring day.
  int64_t time = 7200;

  // Local seconds (of the zone's clock before the change) in `year`.
  int64_t localSeconds(int64_t year) const {
    int64_t days;
    if (kind == Kind::kJulianNoLeap) {
      days = Calendar::daysFromCivil(year, 1, 1) + day - 1;
      // This form never counts 29 February: day 60 is 1 March in every year, which in a leap year
      // is the 61st day.
      if (Calendar::isLeapYear(year) && day >= 60) ++days;
    } else if (kind == Kind::kJulianZero) {
      // Zero-based and counting the leap day: 59 is 29 February in a leap year, 1 March otherwise.
      days = Calendar::daysFromCivil(year, 1, 1) + day;
    } else {
      const int64_t first = Calendar::daysFromCivil(year, month, 1);
      const int firstWeekday = Calendar::weekdayFromDays(first) - 1;  // 0 = Sunday
      // The first such weekday, then whole weeks on. For M3.2.0 in 2024, 1 March is a Friday (5),
      // so (0 - 5 + 7) % 7 = 2 gives the 3rd, and one week more the 10th.
      int64_t dom = 1 + (day - firstWeekday + 7) % 7 + int64_t(week - 1) * 7;
      // Week 5 can run past the month's end and is then stepped back, which makes it the last such
      // weekday: M11.5.0 in 2024 gives 31, then 24.
      const int length = Calendar::daysInMonth(year, month);
      while (dom > length) dom -= 7;
      days = first + dom - 1;
    }
    return days * kDay + time;
  }
};

// Both offsets are seconds east of GMT. start is read on the standard clock and end on the
// daylight clock; neither has a meaning unless hasDst is set.
struct PosixRule {
  std::string stdName;
  int stdOffset = 0;  // seconds east
  bool hasDst = false;
  std::string dstName;
  int dstOffset = 0;
  RuleDate start;
  RuleDate end;
};

// ---- POSIX TZ strings ("CST-8", "EST5EDT,M3.2.0,M11.1.0") ----

class PosixParser {
 public:
  // A cursor over borrowed text, which must outlive the parser. The helpers advance i_ as they
  // match and do not rewind on failure, so one failure ends the whole parse and an instance serves
  // for one parse() call.
  explicit PosixParser(std::string_view s) : s_(s) {}

  std::optional<PosixRule> parse() {
    PosixRule r;
    if (!name(&r.stdName) || !offset(&r.stdOffset)) return std::nullopt;
    r.stdOffset = -r.stdOffset;  // POSIX counts west as positive
    if (i_ == s_.size()) return r;
    r.hasDst = true;
    if (!name(&r.dstName)) return std::nullopt;
    // Daylight time is an hour ahead of standard unless an offset of its own follows the name.
    r.dstOffset = r.stdOffset + 3600;
    if (i_ < s_.size() && s_[i_] != ',') {
      int west = 0;
      if (!offset(&west)) return std::nullopt;
      r.dstOffset = -west;
    }
    if (i_ == s_.size()) {
      // No dates given: the rule POSIX names as the default.
      r.start = RuleDate{RuleDate::Kind::kMonthWeekDay, 0, 2, 3, 7200};
      // The fields are kind, weekday, week, month, time: the first Sunday of November at 02:00,
      // after a start on the second Sunday of March.
      r.end = RuleDate{RuleDate::Kind::kMonthWeekDay, 0, 1, 11, 7200};
      return r;
    }
    if (!expect(',') || !date(&r.start) || !expect(',') || !date(&r.end)) return std::nullopt;
    // Text left over rejects the string, so a name that merely begins like a rule is not taken for
    // one.
    if (i_ != s_.size()) return std::nullopt;
    return r;
  }

 private:
  bool expect(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  bool name(std::string* out) {
    // The bracketed form allows digits and signs in a name: "<+08>-8" has the name "+08" and an
    // offset of 28800 seconds east.
    if (expect('<')) {
      const size_t close = s_.find('>', i_);
      if (close == std::string_view::npos) return false;
      *out = std::string(s_.substr(i_, close - i_));
      i_ = close + 1;
      return !out->empty();
    }
    const size_t start = i_;
    while (i_ < s_.size() && ((s_[i_] >= 'A' && s_[i_] <= 'Z') || (s_[i_] >= 'a' && s_[i_] <= 'z'))) {
      ++i_;
    }
    *out = std::string(s_.substr(start, i_ - start));
    return out->size() >= 3;
  }

  bool number(int* out, int max) {
    const size_t start = i_;
    int v = 0;
    // Three digits at most, enough for 167 hours, so v cannot overflow. A fourth digit stays
    // unread for the caller.
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9' && i_ - start < 3) {
      v = v * 10 + (s_[i_] - '0');
      ++i_;
    }
    if (i_ == start || v > max) return false;
    *out = v;
    return true;
  }

  // [+-]hh[:mm[:ss]] in seconds; hours up to 167 for rule times.
  bool hms(int* out, int maxHours) {
    // The sign covers the whole value, not just the hours: "-3:30" is -12600.
    int sign = 1;
    if (expect('-')) {
      sign = -1;
    } else {
      expect('+');
    }
    int h = 0, m = 0, sec = 0;
    if (!number(&h, maxHours)) return false;
    if (expect(':')) {
      if (!number(&m, 59)) return false;
      if (expect(':') && !number(&sec, 59)) return false;
    }
    *out = sign * (h * 3600 + m * 60 + sec);
    return true;
  }

  bool offset(int* out) { return hms(out, 24); }

  bool date(RuleDate* d) {
    if (expect('M')) {
      d->kind = RuleDate::Kind::kMonthWeekDay;
      if (!number(&d->month, 12) || d->month < 1 || !expect('.') || !number(&d->week, 5) ||
          d->week < 1 || !expect('.') || !number(&d->day, 6)) {
        return false;
      }
    } else if (expect('J')) {
      d->kind = RuleDate::Kind::kJulianNoLeap;
      if (!number(&d->day, 365) || d->day < 1) return false;
    } else {
      d->kind = RuleDate::Kind::kJulianZero;
      if (!number(&d->day, 365)) return false;
    }
    d->time = 7200;
    if (expect('/')) {
      int t = 0;
      if (!hms(&t, 167)) return false;
      d->time = t;
    }
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// The clock in force during a period: seconds east of GMT, whether that is daylight time, and its
// short name.
struct LocalType {
  int offset = 0;
  bool dst = false;
  std::string abbreviation;
};

std::string fixedName(int secondsFromGmt) {
  if (secondsFromGmt == 0) return "GMT";
  const int a = std::abs(secondsFromGmt);
  char buf[32];
  // Seconds are written only when there are some: 19800 gives "GMT+0530". The sign is printed
  // apart from the absolute value, so -1800 keeps its minus as "GMT-0030".
  if (a % 60 != 0) {
    std::snprintf(buf, sizeof buf, "GMT%c%02d%02d%02d", secondsFromGmt < 0 ? '-' : '+',
                  a / 3600, a / 60 % 60, a % 60);
  } else {
    std::snprintf(buf, sizeof buf, "GMT%c%02d%02d", secondsFromGmt < 0 ? '-' : '+', a / 3600,
                  a / 60 % 60);
  }
  return buf;
}

// Names of the database are paths below its directory: letters, digits and
// "/_+-", without "." components, so that a name can never reach a file
// outside the database.
bool isZoneName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') return false;
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '_' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return name.find("//") == std::string_view::npos;
}

}  // namespace tzfile

// What a TimeZone points to, shared through pointers to const and so not changed once handed out.
// transitions is sorted and as long as typeOf, whose entries index types; types has at least one
// entry. at() relies on all of this without checking.
struct TimeZone::Data {
  std::string name;
  std::vector<int64_t> transitions;
  std::vector<uint8_t> typeOf;  // local type of each transition
  std::vector<tzfile::LocalType> types;
  std::optional<tzfile::PosixRule> rule;

  tzfile::LocalType at(int64_t t) const {
    // From the last listed transition on, the rule decides. Without a rule the last transition's
    // type stays in force.
    if (!transitions.empty() && t >= transitions.back() && rule) return fromRule(t);
    if (transitions.empty()) return rule ? fromRule(t) : types.front();
    if (t < transitions.front()) return types.front();
    // Finds the first transition after t; the one before it is in force, so a change applies from
    // its own second. The check above guarantees that there is one before.
    const auto it = std::upper_bound(transitions.begin(), transitions.end(), t);
    return types[typeOf[static_cast<size_t>(it - transitions.begin() - 1)]];
  }

  tzfile::LocalType fromRule(int64_t t) const {
    const tzfile::PosixRule& r = *rule;
    if (!r.hasDst) return tzfile::LocalType{r.stdOffset, false, r.stdName};
    int64_t y, m, d;
    // The year is read on the standard clock, and both changes are worked out for that year.
    Calendar::civilFromDays(Calendar::floorDiv(t + r.stdOffset, tzfile::kDay), &y, &m, &d);
    // Each change is turned into UTC with the offset in force before it. For
    // "EST5EDT,M3.2.0,M11.1.0" in 2024, the start is 10 March 07:00 UTC and the end 3 November
    // 06:00 UTC.
    const int64_t start = r.start.localSeconds(y) - r.stdOffset;
    const int64_t end = r.end.localSeconds(y) - r.dstOffset;
    // South of the equator the start comes later in the year than the end, so daylight time is
    // everything outside the span from end to start.
    const bool dst = start < end ? (t >= start && t < end) : !(t >= end && t < start);
    return dst ? tzfile::LocalType{r.dstOffset, true, r.dstName} : tzfile::LocalType{r.stdOffset, false, r.stdName};
  }
};

namespace {

uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

int64_t be64(const unsigned char* p) {
  return static_cast<int64_t>(uint64_t(be32(p)) << 32 | be32(p + 4));
}

// Reads a TZif file; none when it is not one or is cut short.
std::shared_ptr<TimeZone::Data> parseTzif(const std::string& bytes, std::string name) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  constexpr size_t kHeader = 44;
  struct Counts {
    uint32_t isut, isstd, leap, time, type, chars;
  };
  // Checks the signature and bounds the counts, so that the sizes computed from them stay
  // reasonable. At least one type is required because at() falls back on the first one.
  const auto header = [&](size_t at, Counts* c) {
    if (at + kHeader > size || bytes.compare(at, 4, "TZif") != 0) return false;
    // The six counts follow the signature, the version byte and 15 reserved bytes.
    const unsigned char* h = p + at + 20;
    *c = Counts{be32(h), be32(h + 4), be32(h + 8), be32(h + 12), be32(h + 16), be32(h + 20)};
    return c->type >= 1 && c->type <= 256 && c->time <= 1000000 && c->chars <= 65536 &&
           c->leap <= 100000 && (c->isut == 0 || c->isut == c->type) &&
           (c->isstd == 0 || c->isstd == c->type);
  };
  // Size of a data block: transition times, their type indexes, 6-byte type records, abbreviation
  // text, leap-second records and the two flag arrays. Only the time values, also those within
  // leap records, grow from 4 to 8 bytes.
  const auto blockSize = [](const Counts& c, size_t timeSize) {
    return size_t(c.time) * timeSize + c.time + size_t(c.type) * 6 + c.chars +
           size_t(c.leap) * (timeSize + 4) + c.isstd + c.isut;
  };

  Counts c{};
  if (!header(0, &c)) return nullptr;
  const char version = bytes[4];
  size_t at = kHeader;
  size_t timeSize = 4;
  if (version >= '2') {
    // Skip the 32-bit block; the 64-bit one follows with its own header.
    at += blockSize(c, 4);
    // Replaces the counts with those of the 64-bit block, so the skip above has to use the old
    // ones first.
    if (!header(at, &c)) return nullptr;
    at += kHeader;
    timeSize = 8;
  }
  // One check covers the whole block, so the loops below read without bounds tests of their own;
  // only the indexes stored in the data are still checked.
  if (at + blockSize(c, timeSize) > size) return nullptr;

  auto data = std::make_shared<TimeZone::Data>();
  data->name = std::move(name);
  const unsigned char* q = p + at;
  for (uint32_t i = 0; i < c.time; ++i, q += timeSize) {
    // The 32-bit value passes through int32_t to keep its sign; otherwise a transition before 1970
    // would land in the far future.
    data->transitions.push_back(timeSize == 8 ? be64(q) : int32_t(be32(q)));
  }
  for (uint32_t i = 0; i < c.time; ++i, ++q) {
    // at() uses this index unchecked.
    if (*q >= c.type) return nullptr;
    data->typeOf.push_back(*q);
  }
  const unsigned char* typeBlock = q;
  const char* chars = reinterpret_cast<const char*>(typeBlock + size_t(c.type) * 6);
  for (uint32_t i = 0; i < c.type; ++i) {
    const unsigned char* t = typeBlock + size_t(i) * 6;
    const uint8_t index = t[5];
    if (index >= c.chars) return nullptr;
    const char* abbrStart = chars + index;
    // The length is limited to what remains of the text, since the last abbreviation may lack its
    // terminator.
    const size_t abbrLength = ::strnlen(abbrStart, c.chars - index);
    data->types.push_back(
        tzfile::LocalType{static_cast<int32_t>(be32(t)), t[4] != 0, std::string(abbrStart, abbrLength)});
  }
  // at() searches by halves, which needs ascending times.
  if (!std::is_sorted(data->transitions.begin(), data->transitions.end())) return nullptr;
  at += blockSize(c, timeSize);
  // After the 64-bit block the rule stands between two newlines. An empty or unreadable one leaves
  // rule unset, and the file is still accepted.
  if (version >= '2' && at < size && bytes[at] == '\n') {
    const size_t close = bytes.find('\n', at + 1);
    if (close != std::string::npos && close > at + 1) {
      data->rule = tzfile::PosixParser(std::string_view(bytes).substr(at + 1, close - at - 1)).parse();
    }
  }
  return data;
}

// A zone without transitions: at() answers its single type, unless the caller adds a rule.
std::shared_ptr<TimeZone::Data> fixedData(int secondsFromGmt, std::string name) {
  auto data = std::make_shared<TimeZone::Data>();
  data->types.push_back(tzfile::LocalType{secondsFromGmt, false, tzfile::fixedName(secondsFromGmt)});
  data->name = std::move(name);
  return data;
}

// State shared by the whole process; every field is read and written under mutex.
struct ZoneRegistry {
  std::mutex mutex;
  std::string directory;
  bool directoryChosen = false;
  // The transparent comparison lets named() search by string_view without building a string.
  std::map<std::string, std::shared_ptr<const TimeZone::Data>, std::less<>> zones;
  std::optional<TimeZone> deviceZone;
  // The system's zone as last read, with the TZ text it was read under and
  // when (every log line stamps the local time, so the setting is not read
  // again for each).
  std::optional<TimeZone> systemZone;
  std::optional<std::string> systemTz;
  std::chrono::steady_clock::time_point systemReadAt;
};

ZoneRegistry& zoneRegistry() {
  // Never deleted, so zones can still be looked up while static objects are destroyed at exit.
  static ZoneRegistry* r = new ZoneRegistry();
  return *r;
}

// The caller holds the mutex. TZDIR is read on first use only, and an empty value counts as unset.
std::string directoryLocked(ZoneRegistry& r) {
  if (!r.directoryChosen) {
    const char* env = std::getenv("TZDIR");
    r.directory = env && *env ? env : tzfile::kDefaultDatabase;
    r.directoryChosen = true;
  }
  return r.directory;
}

}  // namespace

TimeZone::TimeZone(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

std::optional<TimeZone> TimeZone::named(std::string_view name) {
  if (name == "GMT" || name == "UTC") return TimeZone(fixedData(0, std::string(name)));
  if (!tzfile::isZoneName(name)) return std::nullopt;
  ZoneRegistry& r = zoneRegistry();
  std::string path;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (auto it = r.zones.find(name); it != r.zones.end()) return TimeZone(it->second);
    path = directoryLocked(r) + "/" + std::string(name);
  }
  // The file is read outside the lock, so slow storage does not hold up other threads. Failures
  // are not remembered; the next call tries the file again.
  const std::optional<std::string> bytes = FileManager::contentsOfFile(path);
  if (!bytes) return std::nullopt;
  std::shared_ptr<const Data> data = parseTzif(*bytes, std::string(name));
  if (!data) return std::nullopt;
  std::lock_guard<std::mutex> lock(r.mutex);
  // When two threads loaded the same zone, emplace keeps the first entry and the second caller
  // simply uses its own copy.
  r.zones.emplace(std::string(name), data);
  return TimeZone(std::move(data));
}

TimeZone TimeZone::gmt() { return TimeZone(fixedData(0, "GMT")); }

TimeZone TimeZone::fixed(int secondsFromGmt) {
  return TimeZone(fixedData(secondsFromGmt, tzfile::fixedName(secondsFromGmt)));
}

TimeZone TimeZone::systemTimeZone() {
  // Read again at most once a second, and at once when TZ changes.
  constexpr auto kReread = std::chrono::seconds(1);
  const char* env = std::getenv("TZ");
  const std::optional<std::string> tz = env ? std::optional<std::string>(env) : std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  ZoneRegistry& r = zoneRegistry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // The optional text tells an unset TZ from an empty one, so a switch between the two also
    // causes a new read.
    if (r.systemZone && r.systemTz == tz && now - r.systemReadAt < kReread) return *r.systemZone;
  }
  // Must run unlocked: it calls named(), which takes the same non-recursive mutex.
  TimeZone zone = readSystemTimeZone();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.systemZone = zone;
  r.systemTz = tz;
  r.systemReadAt = now;
  return zone;
}

// Tries the sources in order and takes the first that gives a zone: TZ, the /etc/localtime link,
// the name in /etc/timezone, the content of /etc/localtime, and finally GMT.
TimeZone TimeZone::readSystemTimeZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string tzText = tz[0] == ':' ? tz + 1 : tz;
    // Names go before rules, since text such as "EST5EDT" can be both, and a zone file also
    // carries past changes.
    if (auto zone = named(tzText)) return *zone;
    // named() refuses a leading slash, so an absolute path is read here as a zone file.
    if (!tzText.empty() && tzText.front() == '/') {
      if (auto bytes = FileManager::contentsOfFile(tzText)) {
        if (auto data = parseTzif(*bytes, tzText)) return TimeZone(std::move(data));
      }
    }
    // A rule string such as "CST-8" stands for itself.
    if (auto rule = tzfile::PosixParser(tzText).parse()) {
      // With no transitions, at() goes straight to the rule. The offset is read here before the
      // rule is moved away.
      auto data = fixedData(rule->stdOffset, tzText);
      data->rule = std::move(rule);
      return TimeZone(std::move(data));
    }
  }
  char link[512];
  const ssize_t n = readlink("/etc/localtime", link, sizeof link - 1);
  if (n > 0) {
    // readlink does not terminate its result, so the string is built from the returned length.
    const std::string target(link, static_cast<size_t>(n));
    const size_t at = target.find("zoneinfo/");
    if (at != std::string::npos) {
      // Skips the 9 characters of "zoneinfo/": a link to "/usr/share/zoneinfo/Asia/Tokyo" gives
      // "Asia/Tokyo".
      if (auto zone = named(target.substr(at + 9))) return *zone;
    }
  }
  if (auto name = FileManager::contentsOfFile("/etc/timezone")) {
    const size_t end = name->find_first_of(" \n\r\t");
    if (auto zone = named(name->substr(0, end))) return *zone;
  }
  if (auto bytes = FileManager::contentsOfFile("/etc/localtime")) {
    // A plain copy of a zone file does not tell its name, so the zone is called "localtime".
    if (auto data = parseTzif(*bytes, "localtime")) return TimeZone(std::move(data));
  }
  return gmt();
}

TimeZone TimeZone::defaultTimeZone() {
  {
    ZoneRegistry& r = zoneRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The lock ends with this block, because systemTimeZone() takes it again.
    if (r.deviceZone) return *r.deviceZone;
  }
  return systemTimeZone();
}

// An empty value removes the override, and the system's zone applies again.
void TimeZone::setDefaultTimeZone(std::optional<TimeZone> zone) {
  ZoneRegistry& r = zoneRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.deviceZone = std::move(zone);
}

std::string TimeZone::databaseDirectory() {
  ZoneRegistry& r = zoneRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return directoryLocked(r);
}

void TimeZone::setDatabaseDirectory(std::string directory) {
  ZoneRegistry& r = zoneRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.directory = std::move(directory);
  r.directoryChosen = true;
  // Cached zones came from the old folder, and the system's zone may have too. TimeZone objects
  // already handed out keep their data, as does a zone set as the default.
  r.zones.clear();
  r.systemZone.reset();
}

const std::string& TimeZone::name() const { return data_->name; }

int TimeZone::secondsFromGmt(int64_t unixSeconds) const { return data_->at(unixSeconds).offset; }

int TimeZone::secondsFromGmt(WallTime date) const {
  return secondsFromGmt(Calendar::unixSecondsOf(date));
}

bool TimeZone::isDaylightSavingTime(WallTime date) const {
  return data_->at(Calendar::unixSecondsOf(date)).dst;
}

std::string TimeZone::abbreviation(WallTime date) const {
  return data_->at(Calendar::unixSecondsOf(date)).abbreviation;
}

TimeZone::LocalResolution TimeZone::resolveLocal(int64_t local) const {
  // Offsets well before and after the instant: zones change at most once
  // within such a window.
  const int before = secondsFromGmt(local - tzfile::kDay);
  const int after = secondsFromGmt(local + tzfile::kDay);
  const bool beforeFits = secondsFromGmt(local - before) == before;
  const bool afterFits = secondsFromGmt(local - after) == after;
  if (beforeFits && afterFits) {
    // Repeated: the earlier instant is the one with the larger offset.
    return LocalResolution{std::max(before, after), false};
  }
  if (beforeFits) return LocalResolution{before, false};
  if (afterFits) return LocalResolution{after, false};
  // Neither fits, so the clocks skipped this time. On 10 March 2024, 02:30 at -5 hours is 07:30
  // UTC, where -4 already applies, and at -4 hours it is 06:30 UTC, where -5 still does.
  return LocalResolution{before, true};
}

bool TimeZone::operator==(const TimeZone& other) const {
  // Equal names are enough, even if the data was loaded from different folders. "GMT" and "UTC"
  // differ, though their offsets agree.
  return data_ == other.data_ || data_->name == other.data_->name;
}

}  // namespace plat
