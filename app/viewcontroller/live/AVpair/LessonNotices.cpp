#include "app/viewcontroller/live/AVpair/LessonNotices.h"

#include <cmath>

#include "app/core/BaseMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace lessonnotices {
// Amounts beyond this many fen are no bill a lesson makes; they read as
// this much, so that the yuan stay a whole number.
constexpr double kLargestFen = 1e15;

std::optional<Json::Value> objectOf(const std::optional<std::string>& text) {
  auto parsed = plat::json::parse(text.value_or(""));
  if (!parsed || !parsed->isObject()) return std::nullopt;
  return parsed;
}

std::string member(const Json::Value& object, const char* key) {
  const Json::Value* v = object.isObject() ? plat::json::find(object, key) : nullptr;
  return v && !v->isNull() ? plat::json::textForm(*v) : std::string();
}

// A whole number of minutes of a JSON value: numbers and decimal texts;
// anything else, or beyond 64 bits, is 0.
int64_t minutesOf(const Json::Value& object) {
  const Json::Value* v = object.isObject() ? plat::json::find(object, "duration") : nullptr;
  if (!v || v->isNull()) return 0;
  const double value = plat::text::doubleValue(plat::json::textForm(*v));
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return 0;
  return static_cast<int64_t>(value);
}

LessonResult resultOf(const Json::Value& object) {
  LessonResult result;
  result.duration = minutesOf(object);
  result.original_price = member(object, "original_price");
  result.unpay_price = member(object, "unpay_price");
  result.total_price = member(object, "total_price");
  return result;
}
}  // namespace lessonnotices

std::optional<LessonResult> readStopReply(const Json::Value& envelope) {
  const Json::Value* code = envelope.isObject() ? plat::json::find(envelope, "code") : nullptr;
  const std::string text = code ? plat::json::textForm(*code) : std::string();
  if (text != "0" && text != "603") return std::nullopt;
  const Json::Value* content = plat::json::find(envelope, "content");
  return lessonnotices::resultOf(content ? *content : Json::Value());
}

LessonResult readEndNotice(const std::optional<std::string>& msg) {
  const auto object = lessonnotices::objectOf(msg);
  return lessonnotices::resultOf(object ? *object : Json::Value());
}

LessonInviteReply readInviteReply(const Json::Value& envelope) {
  using namespace lessonnotices;
  LessonInviteReply reply;
  reply.accepted = BaseMgr::isAccepted(envelope);
  if (!reply.accepted) {
    reply.message = BaseMgr::messageOf(envelope);
    return reply;
  }
  const Json::Value* content = envelope.isObject() ? plat::json::find(envelope, "content") : nullptr;
  if (!content) return reply;
  reply.roomId = member(*content, "room_id");
  double fen = plat::text::doubleValue(member(*content, "unpay_money"));
  if (!std::isfinite(fen)) fen = 0;
  fen = std::fmax(-kLargestFen, std::fmin(kLargestFen, fen));
  reply.unpaidYuan = static_cast<int64_t>(std::trunc(fen * 0.01));
  return reply;
}

std::string recordIdOfNotice(const std::optional<std::string>& msg) {
  const auto object = lessonnotices::objectOf(msg);
  return object ? lessonnotices::member(*object, "record_id") : std::string();
}

std::string recordIdOfContent(const Json::Value& content) { return lessonnotices::member(content, "record_id"); }

bool isCancelOf(const std::optional<std::string>& msg, const std::string& uid, const std::string& roomId) {
  const auto object = lessonnotices::objectOf(msg);
  return object && lessonnotices::member(*object, "uid") == uid && lessonnotices::member(*object, "room_id") == roomId;
}

std::optional<std::string> groupIdOfText(const std::optional<std::string>& text) {
  const auto object = lessonnotices::objectOf(text);
  if (!object || lessonnotices::member(*object, "tag") != "gid") return std::nullopt;
  std::string gid = lessonnotices::member(*object, "msg");
  if (gid.empty()) return std::nullopt;
  return gid;
}
