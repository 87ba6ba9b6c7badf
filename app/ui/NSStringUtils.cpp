/*
 * Text helpers for hashing, upload names, measuring, relative dates, media paths and image
 * placeholders. Upload names join the current date, a login ID and a random stamp, and the path
 * helpers derive sibling names by splitting at the dot. Placeholder work runs in two stages: a
 * scan finds bracketed .jpg paths as UTF-16 ranges, then the removal step cuts those ranges from
 * the same UTF-16 form. Ranges and lengths here count UTF-16 units, not bytes of the std::string.
 */
#include "app/ui/NSStringUtils.h"

#include <cmath>
#include <limits>
#include <regex>

#include "app/account/LoginMgr.h"
#include "app/ui/NSDateUtils.h"
#include "platform/Calendar.h"
#include "platform/Crypto.h"
#include "platform/DateFormat.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextLayout.h"

namespace {

// The largest single-precision value: the unbounded height (and width) of
// the measurements.
constexpr double kLargestFloat = 3.4028234663852886e38;
constexpr const char* kMobilePattern = "^((13[0-9])|(147)|(15[^4,\\D])|(18[0,5-9]))\\d{8}$";
constexpr const char* kDefaultCompareFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kCompareLocale = "en_US";
constexpr const char* kOtherYearFormat = "yyyy-MM-dd HH:mm";
constexpr const char* kYesterdayFormat = "昨天 HH:mm";
constexpr const char* kThisYearFormat = "MM-dd HH:mm";
constexpr const char* kJustNow = "刚刚";
constexpr const char* kMinutesAgo = "%d分钟前";
constexpr const char* kHoursAgo = "%d小时前";
// The same "-s" is written out in the second format of getFileNamesWithLoginID; change both
// together.
constexpr const char* kThumbnailSuffix = "-s";
constexpr const char* kPlaceholderExtension = ".jpg]";

// Characters of a placeholder's path: ".", "/", "-", ASCII letters and
// digits, and the CJK unified ideographs U+4E00 to U+9FA5.
bool isPlaceholderPathUnit(char16_t unit) {
  return unit == u'.' || unit == u'/' || unit == u'-' || (unit >= u'a' && unit <= u'z') ||
         (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
         (unit >= 0x4E00 && unit <= 0x9FA5);
}

char16_t lowerAscii(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Path "." extension: exactly two pieces at ".", else none.
std::optional<std::pair<std::string, std::string>> stemAndExtension(const std::string& path) {
  const auto pieces = plat::text::componentsSeparatedByString(path, ".");
  // "a/b.jpg" gives "a/b" and "jpg"; "a.b/c.jpg" has three pieces and "a" one, and the callers
  // then hand back the path unchanged.
  if (pieces.size() != 2) return std::nullopt;
  return std::make_pair(pieces[0], pieces[1]);
}

// The ranges must be ascending, must not overlap and must be counted in UTF-16 units of this same
// text; otherwise range.location - at would wrap around. numOfImages delivers them that way.
std::string removeRanges(const std::string& text, const std::vector<plat::text::Range>& ranges) {
  const std::u16string units = plat::text::toUtf16(text);
  std::u16string out;
  size_t at = 0;
  for (const auto& range : ranges) {
    out.append(units, at, range.location - at);
    at = range.end();
  }
  // Copies the tail after the last range, or the whole text when there are no ranges.
  out.append(units, at, std::u16string::npos);
  return plat::text::toUtf8(out);
}

}  // namespace

std::string NSStringUtils::toMd5(const std::string& text) {
  // Hashing stops at the first NUL, so a text with an embedded NUL hashes like the part before it.
  const auto nul = text.find('\0');
  return plat::Crypto::md5Hex(nul == std::string::npos ? text : text.substr(0, nul));
}

// The second pass hashes the hex text of the first digest, not its raw bytes; anything compared
// with this value must do the same.
std::string NSStringUtils::secretRole(const std::string& text) { return toMd5(toMd5(text)); }

bool NSStringUtils::isMoblePhone(const std::string& text) {
  // Built once, on the first call. The whole text has to match, so spaces or a country prefix
  // fail: 13812345678 passes, 15412345678 does not.
  static const std::regex pattern(kMobilePattern);
  return std::regex_match(text, pattern);
}

std::string NSStringUtils::uploadStamp() {
  uint32_t random = 0;
  plat::Crypto::randomBytes(&random, sizeof random);
  // The remainder is 0 to 89999, so adding 10000 keeps the random part at five digits: 90001
  // leaves 1 and gives 10001.
  return plat::text::format("%s%d", NSDateUtils::timeStamp().c_str(), static_cast<int>(random % 90000 + 10000));
}

std::vector<std::string> NSStringUtils::getFileNamesWithLoginID(const std::string& loginId) {
  const auto parts = NSDateUtils::currentDate();
  // Drawn once so that both names share it. getThumbnailImageURL then turns the first name into
  // the second, as long as the login ID contains no dot.
  const std::string stamp = uploadStamp();
  const long year = static_cast<long>(parts.year.value_or(0));
  const std::string month = plat::text::format("%02ld", static_cast<long>(parts.month.value_or(0)));
  const std::string day = plat::text::format("%02ld", static_cast<long>(parts.day.value_or(0)));
  return {plat::text::format("%ld/%s/%s/%s-%s.jpg", year, month.c_str(), day.c_str(), loginId.c_str(),
                             stamp.c_str()),
          plat::text::format("%ld/%s/%s/%s-%s-s.jpg", year, month.c_str(), day.c_str(), loginId.c_str(),
                             stamp.c_str())};
}

std::string NSStringUtils::getFileName() {
  // Takes the full-size name. Each call draws a new stamp, so derive the thumbnail name from this
  // result instead of calling again.
  return getFileNamesWithLoginID(LoginMgr::sharedInstance().getLoginUserInfo().login_uid)[0];
}

plat::ui::Size NSStringUtils::sizeWithFont(const std::string& text, const plat::ui::Font& font,
                                           double maxW) {
  return plat::ui::measureText(text, font, plat::ui::Size{maxW, kLargestFloat});
}

plat::ui::Size NSStringUtils::sizeWithFont(const std::string& text, const plat::ui::Font& font) {
  return sizeWithFont(text, font, kLargestFloat);
}

double NSStringUtils::heightForWith(const std::string& text, double width,
                                    const plat::ui::Color& color, const plat::ui::Font& font) {
  plat::ui::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = color;
  const plat::ui::Size size = plat::ui::measureAttributedText(
      plat::ui::AttributedString(text, attributes),
      plat::ui::Size{width, std::numeric_limits<double>::max()});
  // Narrowing to float first drops tiny rounding excess: 40.0000000001 becomes 40 and gives 42,
  // not 43. A height of 33.2 gives 36.
  return std::ceil(static_cast<float>(size.height)) + 2;
}

bool NSStringUtils::isHttp(const std::optional<std::string>& text) {
  // "https" passes as well; a missing text answers false.
  return text && plat::text::hasPrefix(*text, "http");
}

std::optional<std::string> NSStringUtils::fromDateToAge(
    const std::optional<plat::WallTime>& birthday) {
  if (!birthday) return std::nullopt;
  const auto diff = plat::Calendar::current().components(plat::Calendar::kYear, *birthday,
                                                         plat::Clock::current().wallNow());
  return plat::text::format("%d", static_cast<int>(diff.year.value_or(0)));
}

std::optional<std::string> NSStringUtils::dateCompareNow(const std::string& text) {
  return dateCompareNow(text, kDefaultCompareFormat);
}

std::optional<std::string> NSStringUtils::dateCompareNow(const std::string& text,
                                                         const std::string& format) {
  // The fixed locale keeps parsing independent of the device's language setting. The same
  // formatter later writes the answer, with only its pattern changed.
  plat::DateFormatter formatter(format, plat::Locale(kCompareLocale),
                                plat::TimeZone::defaultTimeZone());
  const auto date = formatter.dateFromString(text);
  if (!date) return std::nullopt;
  const auto diff = plat::Calendar::current().components(plat::Calendar::kYearToSecond, *date,
                                                         plat::Clock::current().wallNow());
  // The year test comes first, so on 1 January the day before is shown with its full date and not
  // as yesterday.
  if (!NSDateUtils::isThisYear(*date)) {
    formatter.setDateFormat(kOtherYearFormat);
    return formatter.stringFromDate(*date);
  }
  if (NSDateUtils::isYesterday(*date)) {
    formatter.setDateFormat(kYesterdayFormat);
    return formatter.stringFromDate(*date);
  }
  if (NSDateUtils::isToday(*date)) {
    // These are the hour and minute fields left after larger units are taken out, so they give the
    // full distance only because the date is known to be today. 59 minutes read as minutes; 90
    // minutes read as one hour.
    const int64_t hours = diff.hour.value_or(0);
    const int64_t minutes = diff.minute.value_or(0);
    if (hours < 1 && minutes < 1) return std::string(kJustNow);
    if (hours < 1) return plat::text::format(kMinutesAgo, static_cast<int>(minutes));
    return plat::text::format(kHoursAgo, static_cast<int>(hours));
  }
  formatter.setDateFormat(kThisYearFormat);
  return formatter.stringFromDate(*date);
}

std::string NSStringUtils::Trim(const std::string& text) { return plat::text::trimWhitespace(text); }

std::string NSStringUtils::getThumbnailImageURL(const std::string& path) {
  return getThumbnailImageURL(path, kThumbnailSuffix);
}

std::string NSStringUtils::getThumbnailImageURL(const std::string& path,
                                                const std::string& suffix) {
  const auto pieces = stemAndExtension(path);
  // "a/b.jpg" with "-s" becomes "a/b-s.jpg".
  return pieces ? plat::text::format("%s%s.%s", pieces->first.c_str(), suffix.c_str(), pieces->second.c_str())
                : path;
}

std::string NSStringUtils::getMp4URL(const std::string& path) {
  const auto pieces = stemAndExtension(path);
  // The old extension is dropped, whatever it was: "clip.mov" becomes "clip.mp4".
  return pieces ? plat::text::format("%s.mp4", pieces->first.c_str()) : path;
}

std::string NSStringUtils::getAacURL(const std::string& path) {
  const auto pieces = stemAndExtension(path);
  return pieces ? plat::text::format("%s.aac", pieces->first.c_str()) : path;
}

std::string NSStringUtils::cutWithLen(const std::string& text, int64_t n) {
  // The n >= 1 test comes first because a negative n would turn into a huge size in the cast, and
  // n - 1 must not fall below zero.
  if (n >= 1 && plat::text::utf16Length(text) > static_cast<size_t>(n)) {
    return plat::text::substringToIndex(text, static_cast<size_t>(n - 1));
  }
  return text;
}

std::string NSStringUtils::replace(const std::string& text, const std::string& target,
                                   const std::string& replacement) {
  return plat::text::replaceOccurrences(text, target, replacement);
}

// In "[a.jpg]" the run covers units 1 to 5 and stops at the "]" at 6, which gives the range at 0
// with length 7. Matches come out in ascending order without overlap, as removeRanges needs.
std::vector<plat::text::Range> NSStringUtils::numOfImages(const std::optional<std::string>& text) {
  std::vector<plat::text::Range> matches;
  if (!text) return matches;
  const std::u16string units = plat::text::toUtf16(*text);
  const std::u16string extension(kPlaceholderExtension, kPlaceholderExtension + 5);
  size_t at = 0;
  while (at < units.size()) {
    if (units[at] != u'[') {
      ++at;
      continue;
    }
    // The path runs over every allowed unit; a match ends with ".jpg]", the
    // last four units of the run being ".jpg" and the unit after it "]".
    size_t end = at + 1;
    while (end < units.size() && isPlaceholderPathUnit(units[end])) ++end;
    const size_t runLength = end - (at + 1);
    bool matched = false;
    // Five units is the least: ".jpg" and at least one path unit before it. This also keeps end -
    // 4 inside the run.
    if (end < units.size() && units[end] == u']' && runLength >= 5) {
      matched = true;
      for (size_t i = 0; i < 4; ++i) {
        // Case is folded, so ".JPG" matches too.
        if (lowerAscii(units[end - 4 + i]) != extension[i]) matched = false;
      }
    }
    if (matched) {
      matches.push_back({at, end + 1 - at});
      at = end + 1;
    } else {
      // Moving on by one unit lets a "[" that ended the failed run start its own match: "[[a.jpg]"
      // matches from the second bracket.
      ++at;
    }
  }
  return matches;
}

std::optional<std::string> NSStringUtils::noPlaceHolderString(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return removeRanges(*text, numOfImages(text));
}

std::optional<std::string> NSStringUtils::pureString(const std::optional<std::string>& text) {
  const auto bare = noPlaceHolderString(text);
  if (!bare) return std::nullopt;
  // Trimming follows the removal, so a space left beside a placeholder at either end goes too:
  // "[a.jpg] hi" becomes "hi".
  std::string out = Trim(*bare);
  out = plat::text::replaceOccurrences(out, "\n", "");
  return plat::text::replaceOccurrences(out, "\r", "");
}

int64_t NSStringUtils::getBytes(const std::string& text) {
  int64_t count = 0;
  // Counts one for ASCII and two for any other UTF-16 unit, not UTF-8 bytes: "a中" gives 3, and a
  // character stored as a surrogate pair gives 4.
  for (char16_t unit : plat::text::toUtf16(text)) count += unit < 0x80 ? 1 : 2;
  return count;
}
