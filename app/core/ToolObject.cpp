/*
 * Gathers stateless helpers, several of which guard a call to another class against missing input.
 * Message building goes in two steps: getmessageDictionaryWithtype fills the dictionary, then
 * getmessageStrWithtype adds the room and writes the result as ASCII text. The typed dictionary
 * getters hand their work to BaseModel, so its rules decide what a missing or mistyped value
 * gives. The second moveview wraps its finish action in a delegate check and relies on the first
 * for the animation.
 */
#include "app/core/ToolObject.h"

#include "app/core/BaseModel.h"
#include "app/core/LogUtil.h"
#include "app/core/StringUtil.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "platform/Bundle.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

const char* const kMessageTypeKey = "MESSAGETYPE";
const char* const kMessageTextKey = "MESSAGETEXT";
const char* const kMessageSenderKey = "SENDERID";
const char* const kMessageRoomKey = "ROOMID";
const char* const kMessageOtherKey = "OTHEROBJECT";

namespace {
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kTenMinutes = 600;
constexpr int64_t kDefaultCamera = 0;
const char* const kCameraSwitchedLog = "succece";
const char* const kCameraFailedLog = "fail";

void putIfGiven(Json::Value& dic, const char* key, const Json::Value& value) {
  if (!value.isNull()) dic[key] = value;
}

// Compact JSON with every unit outside ASCII as a \u escape.
std::string asciiJson(const Json::Value& value) {
  const std::u16string units = plat::text::toUtf16(plat::json::write(value, plat::json::Style::kCompact));
  std::string out;
  // One byte per unit is the least needed; each escaped unit takes six, so the string may still
  // grow.
  out.reserve(units.size());
  for (char16_t unit : units) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else {
      out += plat::text::format("\\u%04x", static_cast<unsigned>(unit));
    }
  }
  return out;
}
}  // namespace

std::optional<plat::ui::Color> ToolObject::colorWithHexString(std::string_view text) {
  const auto rgb = StringUtil::hexColorComponents(text, false);
  if (!rgb) return std::nullopt;
  // Dividing by 255.0 keeps the fraction that integer division would lose: "#FF8000" gives red 1,
  // green about 0.502 and blue 0, with full opacity.
  return plat::ui::Color::rgba((*rgb)[0] / 255.0, (*rgb)[1] / 255.0, (*rgb)[2] / 255.0, 1);
}

Json::Value ToolObject::getmessageDictionaryWithtype(const Json::Value& type,
                                                     const Json::Value& text,
                                                     const Json::Value& to_id,
                                                     const std::optional<Json::Value>& other) {
  Json::Value dic(Json::objectValue);
  putIfGiven(dic, kMessageTypeKey, type);
  putIfGiven(dic, kMessageTextKey, text);
  putIfGiven(dic, kMessageSenderKey, to_id);
  // Unlike the other fields, a JSON null inside `other` is still written under its key; only an
  // absent optional leaves the key out.
  if (other) dic[kMessageOtherKey] = *other;
  return dic;
}

std::string ToolObject::getmessageStrWithtype(const Json::Value& type, const Json::Value& text,
                                              const Json::Value& to_id, const Json::Value& room_id,
                                              const std::optional<Json::Value>& other) {
  Json::Value dic = getmessageDictionaryWithtype(type, text, to_id, other);
  // A null room leaves "ROOMID" out, by the same rule as type, text and sender.
  putIfGiven(dic, kMessageRoomKey, room_id);
  return asciiJson(dic);
}

double ToolObject::getbottom(const plat::ui::View& view) {
  const plat::ui::Rect f = view.frame();
  // The result is in the coordinates of the frame: y 20 and height 44 give 64, the y at which a
  // view placed directly below would start.
  return f.origin.y + f.size.height;
}

double ToolObject::getrightpoint(const plat::ui::View& view) {
  const plat::ui::Rect f = view.frame();
  return f.origin.x + f.size.width;
}

plat::ui::Image::Ptr ToolObject::getImage(const std::string& fileName) {
  const std::optional<std::string> path = plat::Bundle::main().pathForResource(fileName, "");
  // A missing resource is caught here, since the path is dereferenced in the next step.
  if (!path) return nullptr;
  return plat::ui::Image::imageWithContentsOfFile(*path);
}

void ToolObject::cammeron(bool on) {
  // No video control before the context has started (or without one):
  // taken as 0.
  const std::shared_ptr<HVXContext> context = QUtil::sharedContext();
  const std::shared_ptr<HVXVideoCtrl> control = context ? context->videoCtrl() : nullptr;
  // The completion callback does nothing, so the log line reflects the immediate answer of the
  // call and not how the switch ended.
  const int result = control ? control->enableCamera(kDefaultCamera, on, [](int) {}) : 0;
  // The AV kit answers 0 when the switch has started.
  LogUtil::d(result == 0 ? kCameraSwitchedLog : kCameraFailedLog);
}

Json::Value ToolObject::getstringValueinarr(const Json::Value& array, int64_t index) {
  // The index is tested while still signed; cast first, a negative one would turn into a large
  // unsigned value. Anything but an array gives the empty text as well.
  if (array.isArray() && index >= 0 && index < static_cast<int64_t>(array.size())) {
    return array[static_cast<Json::ArrayIndex>(index)];
  }
  return Json::Value("");
}

// The total is split by remainders: `r` is what is left of the day and `q` what is left of the
// hour. For 3725, `r` is 3725, `q` is 125, and h, m, s are 1, 2, 5, which gives "1:02:05".
// Negative input fails the comparisons below and comes out as "00:00".
std::string ToolObject::getCDstring(int64_t t) {
  const int64_t r = t % kSecondsPerDay;
  const int64_t q = r % kSecondsPerHour;
  // Hours, minutes and seconds are below a day, so they always fit an int.
  const int s = static_cast<int>(q % kSecondsPerMinute);
  const int m = static_cast<int>(q / kSecondsPerMinute);
  const int h = static_cast<int>(r / kSecondsPerHour);
  if (t >= kSecondsPerDay) {
    // From a day on the parts are not padded: 90061 gives "1 1:1:1".
    return plat::text::format("%d %d:%d:%d", static_cast<int>(t / kSecondsPerDay), h, m, s);
  }
  std::string secondsText = "00";
  // A single-digit value gets its leading zero by hand, and 0 keeps the preset "00".
  if (s > 9) {
    secondsText = plat::text::format("%d", s);
  } else if (s > 0) {
    secondsText = plat::text::format("0%d", s);
  }
  std::string minutesText = "00";
  // `q` still holds minutes and seconds together, so 600 is the point where the minutes reach two
  // digits: 605 gives "10:05", 65 gives "01:05".
  if (q >= kTenMinutes) {
    minutesText = plat::text::format("%d", m);
  } else if (q >= kSecondsPerMinute) {
    minutesText = plat::text::format("0%d", m);
  }
  // Below an hour the hour part is left out altogether; above it, the hours are not padded.
  if (r < kSecondsPerHour) return plat::text::format("%s:%s", minutesText.c_str(), secondsText.c_str());
  return plat::text::format("%d:%s:%s", h, minutesText.c_str(), secondsText.c_str());
}

// This getter and the six after it pass their arguments on unchanged, so a change to BaseModel's
// conversions reaches the callers of both classes.
std::string ToolObject::getStringValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getStringValueInDic(dic, key);
}
int64_t ToolObject::getIntValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getIntValueInDic(dic, key);
}
int64_t ToolObject::getLongValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getLongValueInDic(dic, key);
}
double ToolObject::getDoubleValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getDoubleValueInDic(dic, key);
}
float ToolObject::getFloatValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getFloatValueInDic(dic, key);
}
bool ToolObject::getBoolValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getBoolValueInDic(dic, key);
}
Json::Value ToolObject::getArrayValueInDic(const Json::Value& dic, const std::string& key) {
  return BaseModel::getArrayValueInDic(dic, key);
}

plat::ui::Image::Ptr ToolObject::compositePicture(const plat::ui::Image::Ptr& base,
                                                  const plat::ui::Image::Ptr& overlay,
                                                  const plat::ui::Rect& rect) {
  // The base sets the size of the result, so without one there is nothing to draw on. A missing
  // overlay is allowed and gives the base alone.
  if (!base) return nullptr;
  const plat::ui::Size size = base->size();
  return plat::ui::drawImage(size, false, 1, [&](plat::ui::GraphicsContext& ctx) {
    // The base has to be drawn first, or it would cover the overlay. `rect` is in the base's
    // coordinates, and parts beyond its size fall outside the picture.
    ctx.drawImage(*base, plat::ui::Rect(0, 0, size.width, size.height));
    if (overlay) ctx.drawImage(*overlay, rect);
  });
}

void ToolObject::moveview(const std::shared_ptr<plat::ui::View>& view, const plat::ui::Rect& rect,
                          float time, std::function<void()> finshaction) {
  // With no view the finish action does not run either, so callers must not count on it for
  // necessary clean-up.
  if (!view) return;
  plat::ui::View::animateWithDuration(
      time, [&] { view->setFrame(rect); },
      [finish = std::move(finshaction)](bool) {
        if (finish) finish();
      });
}

void ToolObject::moveview(const std::shared_ptr<plat::ui::View>& view, const plat::ui::Rect& rect,
                          float time, std::function<void()> finshaction,
                          std::weak_ptr<void> delegate) {
  moveview(view, rect, time, [finish = std::move(finshaction), delegate = std::move(delegate)] {
    // The delegate is held weakly and looked up when the animation ends, so the move does not keep
    // it alive. A weak pointer that was empty from the start also suppresses the finish action.
    if (finish && delegate.lock()) finish();
  });
}
