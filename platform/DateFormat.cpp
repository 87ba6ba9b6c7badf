// DateFormatter and Locale: Unicode date patterns, written and read.
#include "platform/DateFormat.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Calendar.h"

namespace plat {

// ---- Locale ----

struct Locale::Names {
  const char* monthsFull[12];
  const char* monthsShort[12];
  const char* monthsNarrow[12];
  const char* weekdaysFull[7];
  const char* weekdaysShort[7];
  const char* weekdaysNarrow[7];
  const char* am;
  const char* pm;
  // Index 0 is the era before year 1, index 1 the one from year 1 on; eraName() indexes by that
  // order.
  const char* erasShort[2];
  const char* erasFull[2];
  const char* erasNarrow[2];
};

namespace {

constexpr Locale::Names kEnglish = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"S", "M", "T", "W", "T", "F", "S"},
    "AM",
    "PM",
    {"BC", "AD"},
    {"Before Christ", "Anno Domini"},
    {"B", "A"},
};

constexpr Locale::Names kSimplifiedChinese = {
    {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月",
     "十二月"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
    {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
    {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
    {"日", "一", "二", "三", "四", "五", "六"},
    "上午",
    "下午",
    {"公元前", "公元"},
    {"公元前", "公元"},
    {"公元前", "公元"},
};

constexpr Locale::Names kTraditionalChinese = {
    {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月",
     "十二月"},
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
    {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
    {"週日", "週一", "週二", "週三", "週四", "週五", "週六"},
    {"日", "一", "二", "三", "四", "五", "六"},
    "上午",
    "下午",
    {"西元前", "西元"},
    {"西元前", "西元"},
    {"西元前", "西元"},
};

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '-') c = '_';
  }
  return out;
}

const Locale::Names* namesFor(const std::string& identifier) {
  const std::string id = lowerAscii(identifier);
  // The underscore in the test keeps out other languages whose codes begin with "zh"; whatever is
  // not Chinese gets the English names.
  if (id != "zh" && id.rfind("zh_", 0) != 0) return &kEnglish;
  // "zh_HK" is traditional through its region and "zh_Hant" through its script; a bare "zh" is
  // simplified.
  const bool traditional = id.find("hant") != std::string::npos ||
                           id.find("_tw") != std::string::npos ||
                           id.find("_hk") != std::string::npos ||
                           id.find("_mo") != std::string::npos;
  return traditional ? &kTraditionalChinese : &kSimplifiedChinese;
}

struct LocaleRegistry {
  std::mutex mutex;
  std::optional<Locale> device;
};

LocaleRegistry& localeRegistry() {
  // Never freed, so that current() still works while other statics are being destroyed.
  static LocaleRegistry* r = new LocaleRegistry();
  return *r;
}

}  // namespace

// The table is looked up from the member because the parameter has been moved from by then, so
// identifier_ must be declared before names_ in the class.
Locale::Locale(std::string identifier)
    : identifier_(std::move(identifier)), names_(namesFor(identifier_)) {}

// Hands out a copy made under the lock, so a later setCurrent() leaves it unchanged. "en_US"
// stands in until a locale is set and again after setCurrent() gets none.
Locale Locale::current() {
  LocaleRegistry& r = localeRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.device ? *r.device : Locale("en_US");
}

void Locale::setCurrent(std::optional<Locale> locale) {
  LocaleRegistry& r = localeRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.device = std::move(locale);
}

std::string Locale::monthName(int month, Width width) const {
  if (month < 1 || month > 12) return {};
  const auto& list = width == Width::kFull    ? names_->monthsFull
                     : width == Width::kShort ? names_->monthsShort
                                              : names_->monthsNarrow;
  return list[month - 1];
}

std::string Locale::weekdayName(int weekday, Width width) const {
  if (weekday < 1 || weekday > 7) return {};
  const auto& list = width == Width::kFull    ? names_->weekdaysFull
                     : width == Width::kShort ? names_->weekdaysShort
                                              : names_->weekdaysNarrow;
  return list[weekday - 1];
}

std::string Locale::amPm(bool pm) const { return pm ? names_->pm : names_->am; }

std::string Locale::eraName(bool anno, Width width) const {
  const auto& list = width == Width::kFull    ? names_->erasFull
                     : width == Width::kShort ? names_->erasShort
                                              : names_->erasNarrow;
  return list[anno ? 1 : 0];
}

// ---- Patterns ----

namespace {

constexpr int64_t kDay = 86400;

// One piece of a pattern: a run of the same field letter with its length, or literal text.
// "yyyy-MM" becomes y with 4, the literal "-" and M with 2.
struct Token {
  char letter = 0;  // 0: literal text
  int count = 0;
  std::string literal;
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isField(char c) {
  switch (c) {
    case 'G': case 'y': case 'M': case 'L': case 'd': case 'D': case 'E': case 'a':
    case 'H': case 'k': case 'h': case 'K': case 'm': case 's': case 'S': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

void addLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (text.empty()) return;
  // Neighbouring literals are joined, so two literal tokens never follow one another and the
  // reader compares the text between fields in one step.
  if (!tokens.empty() && tokens.back().letter == 0) {
    tokens.back().literal += text;
  } else {
    tokens.push_back(Token{0, 0, std::string(text)});
  }
}

// Splits a pattern into fields and literals. Quotes protect letters, and a doubled quote stands
// for one quote inside and outside quoted text: "h 'o''clock'" gives h with 1 and the literal "
// o'clock".
std::vector<Token> tokenize(std::string_view p) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\'') {
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        addLiteral(tokens, "'");
        i += 2;
        continue;
      }
      std::string quoted;
      size_t j = i + 1;
      while (j < p.size()) {
        if (p[j] == '\'') {
          if (j + 1 < p.size() && p[j + 1] == '\'') {
            quoted.push_back('\'');
            j += 2;
            continue;
          }
          break;
        }
        quoted.push_back(p[j++]);
      }
      addLiteral(tokens, quoted);
      i = j + 1;  // past the closing quote (an unclosed one runs to the end)
      continue;
    }
    if (isAsciiLetter(c)) {
      size_t j = i;
      while (j < p.size() && p[j] == c) ++j;
      if (isField(c)) {
        tokens.push_back(Token{c, static_cast<int>(j - i), {}});
      } else {
        addLiteral(tokens, p.substr(i, j - i));
      }
      i = j;
      continue;
    }
    // This goes byte by byte; the bytes of a UTF-8 character are joined again by addLiteral().
    addLiteral(tokens, p.substr(i, 1));
    ++i;
  }
  return tokens;
}

bool isNumeric(const Token& t) {
  switch (t.letter) {
    case 'y': case 'd': case 'D': case 'H': case 'k': case 'h': case 'K': case 'm':
    case 's': case 'S':
      return true;
    case 'M': case 'L':
      return t.count <= 2;
    default:
      return false;
  }
}

Locale::Width widthOf(int count) {
  if (count == 4) return Locale::Width::kFull;
  if (count == 5) return Locale::Width::kNarrow;
  return Locale::Width::kShort;
}

std::string padded(int64_t value, int count) {
  // The sign is added after filling and not counted, so -5 with a count of 2 gives "-05". A longer
  // number is never cut: 2026 with a count of 1 stays "2026".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < static_cast<size_t>(count)) {
    digits.insert(0, static_cast<size_t>(count) - digits.size(), '0');
  }
  return value < 0 ? "-" + digits : digits;
}

// "+0800", "+08:00", "GMT+08:00", "GMT+8" forms of an offset.
std::string offsetText(int offset, bool colon, bool gmt, bool shortHours) {
  const char sign = offset < 0 ? '-' : '+';
  // The offset is in seconds and its odd seconds are dropped. 19800 makes 330 minutes, so h = 5
  // and m = 30: "+0530", or "GMT+5:30" with short hours.
  const int a = std::abs(offset) / 60;
  const int h = a / 60, m = a % 60;
  std::string out = gmt ? "GMT" : "";
  out.push_back(sign);
  if (shortHours) {
    out += std::to_string(h);
    if (m != 0) out += ":" + padded(m, 2);
    return out;
  }
  out += padded(h, 2);
  if (colon) out.push_back(':');
  out += padded(m, 2);
  return out;
}

std::string formatZone(const Token& t, int offset) {
  // For an offset of 28800, up to three Z give "+0800", four "GMT+08:00" and five or more
  // "+08:00". Only the longer forms have a word for zero; the short one writes "+0000".
  if (t.letter == 'Z') {
    if (t.count <= 3) return offsetText(offset, false, false, false);
    if (t.count == 4) return offset == 0 ? "GMT" : offsetText(offset, true, true, false);
    return offset == 0 ? "Z" : offsetText(offset, true, false, false);
  }
  // 'z': the zone in the GMT form (names of zones are not kept).
  if (offset == 0) return "GMT";
  return offsetText(offset, true, true, t.count <= 3);
}

// ---- Reading ----

struct Cursor {
  // A view into the caller's text. The readers move pos past what they take, and some have moved
  // it already when they fail, so a failed read has to end the whole parse.
  std::string_view text;
  size_t pos = 0;
  bool atEnd() const { return pos >= text.size(); }
  std::string_view rest() const { return text.substr(pos); }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Up to `max` digits (at least one, or exactly `exact` when it is set).
std::optional<int64_t> readNumber(Cursor& c, int exact, size_t* digitsRead) {
  const size_t start = c.pos;
  // Without an exact count, 18 digits is the limit, as any number of that length fits in int64_t.
  const size_t limit = exact > 0 ? static_cast<size_t>(exact) : 18;
  int64_t value = 0;
  while (c.pos < c.text.size() && isDigit(c.text[c.pos]) && c.pos - start < limit) {
    value = value * 10 + (c.text[c.pos] - '0');
    ++c.pos;
  }
  const size_t n = c.pos - start;
  if (n == 0 || (exact > 0 && n != static_cast<size_t>(exact))) return std::nullopt;
  if (digitsRead) *digitsRead = n;
  return value;
}

bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = text[i], b = word[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The longest of `names` that the text starts with (case aside); its
// 1-based index, or 0.
template <typename NameOf>
int matchName(Cursor& c, int count, NameOf nameOf) {
  int best = 0;
  size_t bestLength = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string name = nameOf(i);
    // The narrow Chinese months show why the longest wins: "12" also starts with "1". Names of
    // equal length keep the first index, so a narrow "J" reads as January.
    if (name.size() > bestLength && startsWithNoCase(c.rest(), name)) {
      best = i;
      bestLength = name.size();
    }
  }
  c.pos += bestLength;
  return best;
}

// "Z", "GMT"/"UTC"/"UT" with or without an offset, or a bare offset
// ("+08", "+0800", "+08:00", "+8", "+8:00").
std::optional<int> readOffset(Cursor& c) {
  if (startsWithNoCase(c.rest(), "Z") && !startsWithNoCase(c.rest(), "Z0")) {
    c.pos += 1;
    return 0;
  }
  bool named = false;
  // "UTC" is tried before "UT", which would leave its "C" unread.
  for (const char* prefix : {"GMT", "UTC", "UT"}) {
    if (startsWithNoCase(c.rest(), prefix)) {
      c.pos += std::char_traits<char>::length(prefix);
      named = true;
      break;
    }
  }
  if (c.atEnd() || (c.text[c.pos] != '+' && c.text[c.pos] != '-')) {
    if (named) return 0;
    return std::nullopt;
  }
  const int sign = c.text[c.pos] == '-' ? -1 : 1;
  ++c.pos;
  size_t digits = 0;
  std::optional<int64_t> first = readNumber(c, 0, &digits);
  if (!first || digits > 4) return std::nullopt;
  int64_t hours, minutes = 0;
  // One or two digits are hours, with minutes possibly after a colon; three or four hold both, so
  // "+530" splits into 5 and 30.
  if (digits <= 2) {
    hours = *first;
    if (!c.atEnd() && c.text[c.pos] == ':') {
      ++c.pos;
      std::optional<int64_t> m = readNumber(c, 2, nullptr);
      if (!m) return std::nullopt;
      minutes = *m;
    }
  } else {
    hours = *first / 100;
    minutes = *first % 100;
  }
  if (hours > 23 || minutes > 59) return std::nullopt;
  return sign * static_cast<int>(hours * 3600 + minutes * 60);
}

struct Fields {
  // A field stays empty until the text gives it, so that a missing value can be told from a zero.
  // The four hour fields are kept apart because their ranges differ and are checked only at the
  // end.
  std::optional<int64_t> era, year, month, day, dayOfYear;
  std::optional<int64_t> hour24, hour1to24, hour1to12, hour0to11;
  std::optional<int64_t> minute, second, nanos;
  std::optional<bool> pm;
  std::optional<int> offset;
};

int currentYear() {
  const WallTime now = Clock::current().wallNow();
  int64_t y, m, d;
  Calendar::civilFromDays(Calendar::floorDiv(Calendar::unixSecondsOf(now), kDay), &y, &m, &d);
  return static_cast<int>(y);
}

// Two digits of a year: the year in [now - 80, now + 20).
int64_t resolveTwoDigitYear(int64_t twoDigits) {
  // With the current year 2026 the window starts at 1946: 26 first becomes 1926, lies before it
  // and moves to 2026, while 46 stays 1946 and 45 becomes 2045.
  const int64_t start = currentYear() - 80;
  int64_t year = start / 100 * 100 + twoDigits;
  if (year < start) year += 100;
  return year;
}

}  // namespace

// ---- DateFormatter ----

DateFormatter::DateFormatter() : DateFormatter(std::string()) {}

DateFormatter::DateFormatter(std::string pattern)
    : pattern_(std::move(pattern)),
      locale_(Locale::current()),
      zone_(TimeZone::defaultTimeZone()) {}

DateFormatter::DateFormatter(std::string pattern, Locale locale, TimeZone zone)
    : pattern_(std::move(pattern)), locale_(std::move(locale)), zone_(std::move(zone)) {}

std::string DateFormatter::stringFromDate(WallTime date) const {
  const int64_t t = Calendar::unixSecondsOf(date);
  const int offset = zone_.secondsFromGmt(t);
  const int64_t local = t + offset;
  // The division must round down: one second before 1970 is day -1 and second 86399, not day 0 and
  // second -1.
  const int64_t days = Calendar::floorDiv(local, kDay);
  const int64_t secondOfDay = local - days * kDay;
  int64_t year, month, day;
  Calendar::civilFromDays(days, &year, &month, &day);
  const int64_t hour = secondOfDay / 3600;
  const int64_t nanos = Calendar::nanosecondsOf(date);
  const bool anno = year > 0;
  // The calendar counts a year 0, which is 1 BC; year -1 is 2 BC.
  const int64_t yearOfEra = anno ? year : 1 - year;

  std::string out;
  for (const Token& tk : tokenize(pattern_)) {
    switch (tk.letter) {
      case 0: out += tk.literal; break;
      case 'G': out += locale_.eraName(anno, widthOf(tk.count)); break;
      case 'y':
        // Two letters alone cut the year, 2026 to "26"; one letter writes it in full and four fill
        // it with zeros.
        out += tk.count == 2 ? padded(yearOfEra % 100, 2) : padded(yearOfEra, tk.count);
        break;
      case 'M':
      case 'L':
        if (tk.count <= 2) {
          out += padded(month, tk.count);
        } else {
          out += locale_.monthName(static_cast<int>(month), widthOf(tk.count));
        }
        break;
      case 'd': out += padded(day, tk.count); break;
      case 'D': out += padded(days - Calendar::daysFromCivil(year, 1, 1) + 1, tk.count); break;
      case 'E':
        out += locale_.weekdayName(Calendar::weekdayFromDays(days), widthOf(tk.count));
        break;
      case 'a': out += locale_.amPm(hour >= 12); break;
      case 'H': out += padded(hour, tk.count); break;
      // Midnight is 24 for k, 12 for h and 0 for H and K; noon is 12 for h and 0 for K.
      case 'k': out += padded(hour == 0 ? 24 : hour, tk.count); break;
      case 'h': out += padded(hour % 12 == 0 ? 12 : hour % 12, tk.count); break;
      case 'K': out += padded(hour % 12, tk.count); break;
      case 'm': out += padded(secondOfDay / 60 % 60, tk.count); break;
      case 's': out += padded(secondOfDay % 60, tk.count); break;
      case 'S': {
        // Fractions are cut, not rounded, to the letters' digits.
        std::string digits = padded(nanos, 9);
        // Nine digits first keep the leading zeros: 5000000 nanoseconds are "005000000", and SSS
        // gives "005". More than nine letters are filled with zeros.
        digits.resize(static_cast<size_t>(tk.count), '0');
        out += digits;
        break;
      }
      case 'Z':
      case 'z': out += formatZone(tk, offset); break;
    }
  }
  return out;
}

// First walks the pattern and the text together and collects fields, then checks the ranges and
// builds the time. The first mismatch, or text left over at the end, ends the call without a
// value.
std::optional<WallTime> DateFormatter::dateFromString(std::string_view text) const {
  const std::vector<Token> tokens = tokenize(pattern_);
  Cursor c{text, 0};
  Fields f;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& tk = tokens[i];
    if (tk.letter == 0) {
      if (c.rest().substr(0, tk.literal.size()) != tk.literal) return std::nullopt;
      c.pos += tk.literal.size();
      continue;
    }
    if (isNumeric(tk)) {
      // Between neighbouring numbers nothing marks the border, so the letter count does:
      // "yyyyMMdd" reads "20260131" as 4 digits, 2 digits and, for the last field, whatever digits
      // follow.
      const bool abutting = i + 1 < tokens.size() && isNumeric(tokens[i + 1]);
      size_t digits = 0;
      const std::optional<int64_t> n = readNumber(c, abutting ? tk.count : 0, &digits);
      if (!n) return std::nullopt;
      switch (tk.letter) {
        // The window applies only when pattern and text are both short: "yy" reads "2026" as 2026,
        // and "yyyy" reads "26" as the year 26.
        case 'y': f.year = (tk.count <= 2 && digits == 2) ? resolveTwoDigitYear(*n) : *n; break;
        case 'M':
        case 'L': f.month = n; break;
        case 'd': f.day = n; break;
        case 'D': f.dayOfYear = n; break;
        case 'H': f.hour24 = n; break;
        case 'k': f.hour1to24 = n; break;
        case 'h': f.hour1to12 = n; break;
        case 'K': f.hour0to11 = n; break;
        case 'm': f.minute = n; break;
        case 's': f.second = n; break;
        case 'S': {
          int64_t nanos = *n;
          // The digits are a fraction: "5" scales to 500000000 nanoseconds, and digits past the
          // ninth are cut.
          for (size_t k = digits; k < 9; ++k) nanos *= 10;
          for (size_t k = 9; k < digits; ++k) nanos /= 10;
          f.nanos = nanos;
          break;
        }
      }
      continue;
    }
    switch (tk.letter) {
      case 'M':
      case 'L': {
        const Locale::Width w = widthOf(tk.count);
        const int m = matchName(c, 12, [&](int k) { return locale_.monthName(k, w); });
        if (m == 0) return std::nullopt;
        f.month = m;
        break;
      }
      case 'E': {
        const Locale::Width w = widthOf(tk.count);
        // The weekday must be a known name but is not stored, so it has no say in the date.
        if (matchName(c, 7, [&](int k) { return locale_.weekdayName(k, w); }) == 0) {
          return std::nullopt;
        }
        break;
      }
      case 'a': {
        const int k = matchName(c, 2, [&](int k) { return locale_.amPm(k == 2); });
        if (k == 0) return std::nullopt;
        f.pm = k == 2;
        break;
      }
      case 'G': {
        const Locale::Width w = widthOf(tk.count);
        const int k = matchName(c, 2, [&](int k) { return locale_.eraName(k == 2, w); });
        if (k == 0) return std::nullopt;
        f.era = k == 2 ? 1 : 0;
        break;
      }
      case 'Z':
      case 'z': {
        const std::optional<int> offset = readOffset(c);
        if (!offset) return std::nullopt;
        f.offset = offset;
        break;
      }
    }
  }
  if (!c.atEnd()) return std::nullopt;

  // Missing parts default to 1 January 2000, so "HH:mm" alone gives a time on that day.
  int64_t year = f.year.value_or(2000);
  // Checked before the era is applied: 1 BC is typed as 1 and becomes year 0 only in the next
  // step.
  if (year < 1) return std::nullopt;
  if (f.era && *f.era == 0) year = 1 - year;
  int64_t month = f.month.value_or(1);
  int64_t day = f.day.value_or(1);
  // The day of the year counts only when the pattern gives neither month nor day. In 2024 day 60
  // is 29 February.
  if (f.dayOfYear && !f.month && !f.day) {
    const int64_t length = Calendar::isLeapYear(year) ? 366 : 365;
    if (*f.dayOfYear < 1 || *f.dayOfYear > length) return std::nullopt;
    Calendar::civilFromDays(Calendar::daysFromCivil(year, 1, 1) + *f.dayOfYear - 1, &year,
                            &month, &day);
  }
  if (month < 1 || month > 12) return std::nullopt;
  // A day the month lacks is refused, not carried over: 30 February gives nothing.
  if (day < 1 || day > Calendar::daysInMonth(year, month)) return std::nullopt;

  const bool pm = f.pm.value_or(false);
  int64_t hour;
  // The first hour field in this order wins, and the AM/PM marker acts only on the 12-hour forms
  // or on its own.
  if (f.hour24) {
    if (*f.hour24 > 23) return std::nullopt;
    hour = *f.hour24;
  } else if (f.hour1to24) {
    if (*f.hour1to24 < 1 || *f.hour1to24 > 24) return std::nullopt;
    hour = *f.hour1to24 % 24;
  } else if (f.hour1to12) {
    if (*f.hour1to12 > 12) return std::nullopt;
    // The remainder turns 12 into 0 first, so 12 AM is hour 0 and 12 PM hour 12.
    hour = *f.hour1to12 % 12 + (pm ? 12 : 0);
  } else if (f.hour0to11) {
    if (*f.hour0to11 > 11) return std::nullopt;
    hour = *f.hour0to11 + (pm ? 12 : 0);
  } else {
    hour = pm ? 12 : 0;
  }
  const int64_t minute = f.minute.value_or(0);
  const int64_t second = f.second.value_or(0);
  // readNumber() takes no sign, so upper bounds are enough; a second of 60 is refused.
  if (minute > 59 || second > 59) return std::nullopt;

  const int64_t local =
      Calendar::daysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
  int offset;
  // An offset in the text wins over the formatter's zone.
  if (f.offset) {
    offset = *f.offset;
  } else {
    const TimeZone::LocalResolution r = zone_.resolveLocal(local);
    // A local time that the zone's clock jumps over does not exist, so there is nothing to answer.
    if (r.skipped) return std::nullopt;
    offset = r.offset;
  }
  return Calendar::fromUnix(local - offset, f.nanos.value_or(0));
}

}  // namespace plat
