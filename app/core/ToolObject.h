// ToolObject: class operations the feature screens share: six-digit hex
// colours, safe reads of server dictionaries, the dictionary and JSON text
// of a lesson message, the countdown text of a lesson timer, a few frame
// and image helpers, a view-move animation and the camera switch of the AV
// context. No state; the view, image and camera operations on the main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat::ui {
class View;
}

// Keys of the lesson message dictionary.
extern const char* const kMessageTypeKey;   // "MESSAGETYPE"
extern const char* const kMessageTextKey;   // "MESSAGETEXT"
extern const char* const kMessageSenderKey;  // "SENDERID"
extern const char* const kMessageRoomKey;   // "ROOMID"
extern const char* const kMessageOtherKey;  // "OTHEROBJECT"

class ToolObject {
 public:
  // "#RRGGBB" or "RRGGBB" (blanks around, any case); none for any other
  // text. A pair that does not read gives 0.
  static std::optional<plat::ui::Color> colorWithHexString(std::string_view text);

  // The lesson message: "MESSAGETYPE", "MESSAGETEXT", "SENDERID" from the
  // first three, "OTHEROBJECT" only when `other` is given. A null type,
  // text or to_id leaves its key out.
  static Json::Value getmessageDictionaryWithtype(const Json::Value& type, const Json::Value& text,
                                                  const Json::Value& to_id,
                                                  const std::optional<Json::Value>& other);
  // The same with "ROOMID", as compact JSON with every character outside
  // ASCII written "\u" and four hex digits (a surrogate pair as two).
  static std::string getmessageStrWithtype(const Json::Value& type, const Json::Value& text,
                                           const Json::Value& to_id, const Json::Value& room_id,
                                           const std::optional<Json::Value>& other);

  static double getbottom(const plat::ui::View& view);
  static double getrightpoint(const plat::ui::View& view);
  // The bundle resource of that file name (extension included), read
  // afresh; null when there is none.
  static plat::ui::Image::Ptr getImage(const std::string& fileName);
  // Switches the default camera of the AV context on or off.
  static void cammeron(bool on);
  // The element at the index, else the empty text.
  static Json::Value getstringValueinarr(const Json::Value& array, int64_t index);
  // "mm:ss", "h:mm:ss", or "d h:m:s" from a day on.
  static std::string getCDstring(int64_t seconds);

  // Safe getters with the model base's rules.
  static std::string getStringValueInDic(const Json::Value& dic, const std::string& key);
  static int64_t getIntValueInDic(const Json::Value& dic, const std::string& key);
  static int64_t getLongValueInDic(const Json::Value& dic, const std::string& key);
  static double getDoubleValueInDic(const Json::Value& dic, const std::string& key);
  static float getFloatValueInDic(const Json::Value& dic, const std::string& key);
  static bool getBoolValueInDic(const Json::Value& dic, const std::string& key);
  static Json::Value getArrayValueInDic(const Json::Value& dic, const std::string& key);

  // The base drawn at its size (scale 1), the overlay into the rectangle.
  static plat::ui::Image::Ptr compositePicture(const plat::ui::Image::Ptr& base,
                                               const plat::ui::Image::Ptr& overlay,
                                               const plat::ui::Rect& rect);
  // Animates the view's frame to the rectangle over `time` seconds; when
  // it ends, the finish action runs (not when it is empty, nor, in the
  // second form, when the delegate it belongs to is gone).
  static void moveview(const std::shared_ptr<plat::ui::View>& view, const plat::ui::Rect& rect,
                       float time, std::function<void()> finshaction);
  static void moveview(const std::shared_ptr<plat::ui::View>& view, const plat::ui::Rect& rect,
                       float time, std::function<void()> finshaction,
                       std::weak_ptr<void> delegate);
};
