/*
 * Turns one JSON message into a typed event, or into nothing when a part it needs is absent or
 * malformed. The "t" string picks the kind, and the two helpers then read the coordinates that
 * kind carries, so a returned event has finite numbers and a bounded text.
 */
#include "tools/host/liveview/LiveViewEvent.h"

#include <cmath>

#include "platform/Json.h"

namespace host {

namespace {
namespace liveviewevent {
// A missing key reads as a JSON null, which is not numeric, so it fails like a wrong type. On a
// non-finite number *out has already been written; callers must drop it on false.
bool number(const Json::Value& message, const char* key, double* out) {
  const Json::Value& v = message[key];
  if (!v.isNumeric()) return false;
  *out = v.asDouble();
  return std::isfinite(*out);
}

bool point(const Json::Value& message, plat::ui::Point* out) {
  return number(message, "x", &out->x) && number(message, "y", &out->y);
}

}  // namespace liveviewevent
}  // namespace

std::optional<LiveViewEvent> parseLiveViewEvent(std::string_view json) {
  const auto message = plat::json::parse(json);
  // The object check has to come before the lookup of "t": JsonCpp does not allow lookup by key on
  // an array, a string or a number.
  if (!message || !message->isObject() || !(*message)["t"].isString()) return std::nullopt;
  const std::string kind = (*message)["t"].asString();
  LiveViewEvent event;
  if (kind == "down" || kind == "move" || kind == "up") {
    event.kind = kind == "down" ? LiveViewEvent::Kind::Down
                 : kind == "move" ? LiveViewEvent::Kind::Move
                                  : LiveViewEvent::Kind::Up;
    if (!liveviewevent::point(*message, &event.at)) return std::nullopt;
    return event;
  }
  if (kind == "cancel") {
    event.kind = LiveViewEvent::Kind::Cancel;
    return event;
  }
  if (kind == "wheel") {
    event.kind = LiveViewEvent::Kind::Wheel;
    if (!liveviewevent::point(*message, &event.at) || !liveviewevent::number(*message, "dx", &event.delta.x) ||
        !liveviewevent::number(*message, "dy", &event.delta.y)) {
      return std::nullopt;
    }
    return event;
  }
  if (kind == "text") {
    event.kind = LiveViewEvent::Kind::Text;
    if (!(*message)["s"].isString()) return std::nullopt;
    event.text = (*message)["s"].asString();
    // The limit counts bytes, not characters: 2048 two-byte UTF-8 letters still pass, 2049 do not.
    if (event.text.empty() || event.text.size() > kLiveViewTextMax) return std::nullopt;
    return event;
  }
  if (kind == "key" && (*message)["k"].isString()) {
    const std::string key = (*message)["k"].asString();
    if (key == "Backspace") {
      event.kind = LiveViewEvent::Kind::Backspace;
      return event;
    }
    if (key == "Enter") {
      event.kind = LiveViewEvent::Kind::Return;
      return event;
    }
  }
  return std::nullopt;
}

}  // namespace host
