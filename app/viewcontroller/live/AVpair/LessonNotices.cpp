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
}  // namespace lessonnotices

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
