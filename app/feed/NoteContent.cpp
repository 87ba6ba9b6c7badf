/*
 * Turns a saved note's JSON into what the note rows draw: the content object, picture sizes,
 * picture addresses and the time text. ofSavedNote takes the embedded "content" text and hands it
 * to read, whose UploadModel then feeds the size and address functions. Both kinds of note row use
 * these results, so their box heights follow the same rule. Missing or malformed input ends in
 * defaults, not in an error.
 */
#include "app/feed/NoteContent.h"

#include <cmath>
#include <initializer_list>

#include "app/core/JOSN.h"
#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/core/TimeUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace notecontent {

constexpr const char* kContentKey = "content";
constexpr const char* kContentTypeKey = "content_type";
constexpr const char* kWidthKey = "weith";
constexpr const char* kHeightKey = "heigh";
constexpr const char* kOtherWidthKey = "width";
constexpr const char* kOtherHeightKey = "height";
constexpr const char* kThumbnailSuffix = "-s";
constexpr const char* kTimeKey = "%dM%dD %02d:%02d";

// A table text with integer places ("%d", or "%02d" and the like with a
// width and zero padding) filled in order; the text is never used as a
// printf format. Places beyond the values, and other "%" sequences, stay.
std::string fillIntegers(const std::string& text, std::initializer_list<int64_t> values) {
  // For example "%dM%dD %02d:%02d" with 3, 7, 9, 5 becomes "3M7D 09:05".
  std::string out;
  auto next = values.begin();
  size_t at = 0;
  while (at < text.size()) {
    const size_t place = text.find('%', at);
    if (place == std::string::npos) break;
    out.append(text, at, place - at);
    size_t end = place + 1;
    const bool zeros = end < text.size() && text[end] == '0';
    if (zeros) ++end;
    size_t width = 0;
    // Stops reading digits once the width reaches 100, so a long run of digits can neither
    // overflow nor demand huge padding. In "%5000d" it stops at 500, the next character is not
    // "d", and the sequence stays as plain text.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && width < 100) {
      width = width * 10 + static_cast<size_t>(text[end] - '0');
      ++end;
    }
    if (end < text.size() && text[end] == 'd' && next != values.end()) {
      std::string digits = plat::text::textFromInteger(*next++);
      if (digits.size() < width) digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
      out += digits;
      at = end + 1;
    } else {
      // Copies just the "%" and resumes right behind it, so the characters looked at in between
      // are not lost.
      out.push_back('%');
      at = place + 1;
    }
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  return out;
}

}  // namespace notecontent

// A size key that is present wins even if its value is null, since isMember only asks whether the
// key exists. {"width": 400, "heigh": 200} reads as 400 × 200. The second setAttributes call gets
// an object holding the substitutes alone, and relies on fields without a key keeping their
// values.
UploadModel NoteContent::read(const std::string& contentText) {
  using namespace notecontent;
  UploadModel content;
  const auto object = JOSN::stringToJson(contentText);
  if (!object || !object->isObject()) return content;
  ModelUtils::setAttributes(content, *object);
  // The other size keys, only where the own ones are missing.
  Json::Value size(Json::objectValue);
  if (!object->isMember(kWidthKey) && object->isMember(kOtherWidthKey)) size[kWidthKey] = (*object)[kOtherWidthKey];
  if (!object->isMember(kHeightKey) && object->isMember(kOtherHeightKey)) size[kHeightKey] = (*object)[kOtherHeightKey];
  ModelUtils::setAttributes(content, size);
  return content;
}

// A missing "content", or one that is not a string, is read as empty text instead of being
// converted.
UploadModel NoteContent::ofSavedNote(const Json::Value& savedNote) {
  const Json::Value* text = plat::json::find(savedNote, notecontent::kContentKey);
  return read(text && text->isString() ? text->asString() : std::string());
}

int32_t NoteContent::contentType(const Json::Value& savedNote) {
  const Json::Value* type = plat::json::find(savedNote, notecontent::kContentTypeKey);
  return type ? plat::json::intValue(*type) : 0;
}

// The comparisons are written negated so that a NaN side, for which every comparison is false,
// also falls back to the square. A height of 0 with a positive width is accepted and gives 0.
double NoteContent::pictureHeight(double width, const UploadModel& content) {
  double w = content.weith;
  double h = content.heigh;
  // A size that cannot be drawn (none, a negative or an endless side) is
  // taken as the square of a picture without a size.
  if (!(w > 0) || !(h >= 0) || !std::isfinite(w) || !std::isfinite(h)) w = h = kMissingSide;
  // A 400 × 200 picture shown 255 wide is 255 * 200 / 400 = 127.5 high. Extreme sides can overflow
  // to infinity; the height then equals the width.
  const double height = width * h / w;
  return std::isfinite(height) ? height : width;
}

// At 255 wide a 300 × 600 picture would be 510 high and is limited to 170; a picture without a
// size would be 255 and is limited too.
double NoteContent::boxHeight(double width, const UploadModel& content) {
  const double height = pictureHeight(width, content);
  return height < kMaxBoxHeight ? height : kMaxBoxHeight;
}

// The base is searched for anywhere in the name, so an address that was already completed is not
// prefixed a second time.
std::string NoteContent::pictureURL(const std::string& imageurl, const std::string& fullMarker) {
  const std::string base = ImageUtil::getFullPath("");
  if (imageurl.find(base) != std::string::npos || imageurl.find(fullMarker) != std::string::npos) return imageurl;
  return ImageUtil::getFullPath(imageurl);
}

std::string NoteContent::thumbnailURL(const std::string& url) {
  const size_t dot = url.rfind('.');
  if (dot == std::string::npos) return url;
  return url.substr(0, dot) + notecontent::kThumbnailSuffix + url.substr(dot);
}

// The order of the values is fixed, so the localised text must have its places in that order: four
// in Chinese, five otherwise with the year third. A text with only four places outside Chinese
// would show the year where the hour belongs. Date parts that are absent are shown as 0.
std::string NoteContent::timeText(const std::string& milliseconds) {
  const plat::DateComponents date = TimeUtil::getDateInfoByTimestamp(plat::text::doubleValue(milliseconds));
  const std::string format = LangUtil::langForKey(notecontent::kTimeKey, kFeedTextsTable);
  const int64_t month = date.month.value_or(0);
  const int64_t day = date.day.value_or(0);
  const int64_t hour = date.hour.value_or(0);
  const int64_t minute = date.minute.value_or(0);
  if (LangUtil::isChinese()) return notecontent::fillIntegers(format, {month, day, hour, minute});
  return notecontent::fillIntegers(format, {month, day, date.year.value_or(0), hour, minute});
}
