// NSStringUtils: the small fixed text rules of the application: MD5 digests
// and the password hash, upload file names, the thumbnail, video and voice
// forms of a stored media path, image placeholders inside texts ("[" path
// ".jpg" "]"), relative times of a date text, and a few trims and cuts.
// Lengths and ranges count UTF-16 units, as the phone's texts do. Free of
// shared state; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

class NSStringUtils {
 public:
  // 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes (up to
  // the first NUL).
  static std::string toMd5(const std::string& text);
  // toMd5 twice: what registration and password requests send.
  static std::string secretRole(const std::string& text);
  static bool isMoblePhone(const std::string& text);

  // Upload stamp: the seconds since 1970, then five random digits.
  static std::string uploadStamp();
  // "<year>/<MM>/<dd>/<id>-<stamp>.jpg" and the same with "-s" before
  // ".jpg", of one date and one stamp.
  static std::vector<std::string> getFileNamesWithLoginID(const std::string& loginId);
  // The first of those names for the signed-in user.
  static std::string getFileName();

  // The size the text takes in the font, wrapped at `maxW` with unlimited
  // height (not rounded); without a width, on one line.
  static plat::ui::Size sizeWithFont(const std::string& text, const plat::ui::Font& font,
                                     double maxW);
  static plat::ui::Size sizeWithFont(const std::string& text, const plat::ui::Font& font);
  // The height the text needs at the width, rounded up, plus 2.
  static double heightForWith(const std::string& text, double width,
                              const plat::ui::Color& color, const plat::ui::Font& font);

  static bool isHttp(const std::optional<std::string>& text);
  // Whole Gregorian years from the birthday to now, as text.
  static std::optional<std::string> fromDateToAge(const std::optional<plat::WallTime>& birthday);
  // The relative time of a date written in `text` ("刚刚", "5分钟前",
  // "3小时前", "昨天 08:05", "MM-dd HH:mm", "yyyy-MM-dd HH:mm"); none when
  // the text does not parse under the format.
  static std::optional<std::string> dateCompareNow(const std::string& text);
  static std::optional<std::string> dateCompareNow(const std::string& text,
                                                   const std::string& format);
  // Without leading and trailing spaces and tabs (line breaks stay).
  static std::string Trim(const std::string& text);
  static std::string getThumbnailImageURL(const std::string& path);
  static std::string getThumbnailImageURL(const std::string& path, const std::string& suffix);
  static std::string getMp4URL(const std::string& path);
  static std::string getAacURL(const std::string& path);
  // The first n - 1 units of a text longer than n units (1 <= n).
  static std::string cutWithLen(const std::string& text, int64_t n);
  static std::string replace(const std::string& text, const std::string& target,
                             const std::string& replacement);
  // The image placeholders of the text, in order (UTF-16 ranges).
  static std::vector<plat::text::Range> numOfImages(const std::optional<std::string>& text);
  static std::optional<std::string> noPlaceHolderString(const std::optional<std::string>& text);
  // Without placeholders, trimmed, and without any "\n" or "\r".
  static std::optional<std::string> pureString(const std::optional<std::string>& text);
  // Display length: 1 per unit of one UTF-8 byte, 2 per other unit.
  static int64_t getBytes(const std::string& text);
};
