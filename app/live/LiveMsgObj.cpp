/*
 * Converts live-room messages between JSON text and records, and works out what whiteboard and
 * member-change messages mean for a room. A received message goes from liveMsgFromMessage to
 * liveMsgFromElem, which parses the element's text into a LiveMsgObj; that record's own text is
 * then the input for the function matching its type. The effect functions return plain values and
 * leave applying them to the caller.
 */
#include "app/live/LiveMsgObj.h"

#include <cmath>
#include <limits>

#include "app/course/CourseExtModel.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/Json.h"
#include "platform/Text.h"

PLAT_RECORD_FIELDS(LiveMsgObj, BaseModel, PLAT_FIELD(type), PLAT_FIELD(text), PLAT_FIELD(sender))
PLAT_RECORD_FIELDS(LiveMemberChangeMsgModel, BaseModel, PLAT_FIELD(change_type), PLAT_FIELD(total_number),
                   PLAT_FIELD(uid), PLAT_FIELD(is_superstudent))
PLAT_RECORD_FIELDS(LiveWbStatusModel, BaseModel, PLAT_FIELD(isInSK), PLAT_FIELD(bgUrl))

namespace {
namespace livemsg {

// A record of type R filled from a JSON text; none when the text is not a
// JSON object.
template <typename R>
std::optional<R> recordOfJson(const std::string& json) {
  const auto value = plat::json::parse(json);
  // Valid JSON of another kind, such as 5 or [1], is refused as well, while {} passes and gives a
  // record of default values.
  if (!value || !value->isObject()) return std::nullopt;
  R record;
  record.fillFromDictionary(*value);
  return record;
}

std::string jsonOf(const plat::Record& record) {
  return plat::json::write(record.toDictionary(), plat::json::Style::kCompact);
}

}  // namespace livemsg
}  // namespace

LiveMsgObj::LiveMsgObj(int64_t type, std::optional<std::string> text, std::optional<std::string> sender)
    : type(type), text(std::move(text)), sender(std::move(sender)) {}

std::optional<LiveMsgObj> LiveMsgObj::initWithJsonStr(const std::string& json) {
  return livemsg::recordOfJson<LiveMsgObj>(json);
}

std::string LiveMsgObj::getJsonStr() const { return livemsg::jsonOf(*this); }

std::optional<LiveMemberChangeMsgModel> LiveMemberChangeMsgModel::initWithJsonStr(const std::string& json) {
  return livemsg::recordOfJson<LiveMemberChangeMsgModel>(json);
}

std::string LiveMemberChangeMsgModel::getJsonStr() const { return livemsg::jsonOf(*this); }

std::optional<LiveWbStatusModel> LiveWbStatusModel::initWithJsonStr(const std::string& json) {
  return livemsg::recordOfJson<LiveWbStatusModel>(json);
}

std::string LiveWbStatusModel::getJsonStr() const { return livemsg::jsonOf(*this); }

int32_t LiveIMMsgModel::offsetOf(int64_t stampSeconds, double beginTimeMs) {
  // Stamp 100 with begin time 97500.5 gives 2499.5, cut to 2499; stamp 90 gives -7500.5, cut
  // towards zero to -7500. Multiplying as double keeps a huge stamp from overflowing an integer.
  const double offset = std::trunc(static_cast<double>(stampSeconds) * 1000.0 - beginTimeMs);
  // A stamp or begin time that is far off (or not a number) would not fit
  // the offset's 32 bits: it is held at the nearest end.
  if (std::isnan(offset)) return 0;
  // Both ends are tested before the cast, because converting a double outside the range of int32_t
  // is undefined. Infinities end here too.
  if (offset >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (offset <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(offset);
}

LiveIMMsgModel LiveIMMsgModel::withBeginTime(std::shared_ptr<ZELMessage> msg, double beginTimeMs) {
  // The stamp is read before msg is moved away in the next statement. A null message counts as
  // stamp 0.
  const int64_t stamp = msg ? msg->timestamp() : 0;
  return LiveIMMsgModel(std::move(msg), offsetOf(stamp, beginTimeMs));
}

std::optional<LiveMsgObj> liveMsgFromElem(const ZELElem* elem, const std::string& imSender) {
  // The cast gives null for a null element as well as for another element type, so both leave by
  // the same return.
  const auto* textElem = dynamic_cast<const ZELTextElem*>(elem);
  if (!textElem) return std::nullopt;
  // Text that is no JSON object still yields a record, a default one, which then gets the IM
  // sender below.
  LiveMsgObj record = LiveMsgObj::initWithJsonStr(textElem->text.value_or("")).value_or(LiveMsgObj());
  if (!record.sender || record.sender->empty()) record.sender = imSender;
  return record;
}

std::optional<LiveMsgObj> liveMsgFromMessage(const ZELMessage& message) {
  if (message.elemCount() < 1) return std::nullopt;
  // Holding the shared_ptr keeps the element alive while the raw pointer is in use.
  const std::shared_ptr<ZELElem> first = message.getElem(0);
  return liveMsgFromElem(first.get(), message.sender());
}

int64_t liveMemberCountFromText(const std::string& text) { return plat::text::integerValue(text); }

LiveWbStatusEffect liveWbStatusEffect(const std::string& text) {
  LiveWbStatusEffect effect;
  const auto status = LiveWbStatusModel::initWithJsonStr(text);
  if (!status) return effect;
  effect.open = status->isInSK >= 1;
  // An empty path is treated like a missing one, so background is set only when there is a path to
  // apply.
  if (status->bgUrl && !status->bgUrl->empty()) effect.background = status->bgUrl;
  return effect;
}

LiveWbStatusModel liveWbStatusOfBoard(bool whiteboardOpen, const std::string& courseExt) {
  LiveWbStatusModel status;
  status.isInSK = whiteboardOpen ? 1 : 0;
  const auto ext = CourseExtModel::fromJsonText(courseExt);
  if (ext && !ext->wb_bg_url.empty()) status.bgUrl = ext->wb_bg_url;
  return status;
}

LiveMemberChangeEffect liveMemberChangeEffect(const std::string& text, const std::string& loginUid,
                                              bool showsSuperStudentList) {
  LiveMemberChangeEffect effect;
  const auto change = LiveMemberChangeMsgModel::initWithJsonStr(text);
  if (!change) return effect;
  // The count and uid are reported for a change_type other than entered or left too; the list then
  // stays unchanged.
  effect.memberCount = change->total_number;
  effect.uid = change->uid.value_or("");
  // Without the empty check, a message lacking a uid would match an empty loginUid.
  const bool self = !effect.uid.empty() && effect.uid == loginUid;
  const bool entered = change->change_type == kLiveMemberEntered;
  // The two self flags exclude each other. If the signed-in user enters as a super student in a
  // room without the list, both stay false and only the count and uid are filled.
  if (change->is_superstudent) {
    if (showsSuperStudentList && entered) effect.list = LiveMemberChangeEffect::List::kAddFront;
    if (showsSuperStudentList && change->change_type == kLiveMemberLeft) effect.list = LiveMemberChangeEffect::List::kRemove;
    effect.selfEnteredAsSuperStudent = showsSuperStudentList && entered && self;
  } else {
    effect.selfEnteredAsMember = entered && self;
  }
  return effect;
}
