// The readers of application messages: the lesson types' previews and the
// parsed record of every other type.
#include <chrono>

#include "app/account/LoginMgr.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/core/TimeUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"

PLAT_RECORD_FIELDS(BQImTextTypeModel, plat::Record, PLAT_FIELD(textType), PLAT_FIELD(text),
                   PLAT_FIELD(title), PLAT_FIELD(value), PLAT_FIELD(type), PLAT_FIELD(image),
                   PLAT_FIELD(uid), PLAT_FIELD(group_id), PLAT_FIELD(group_name),
                   PLAT_FIELD(nickname), PLAT_FIELD(teacher_nickname),
                   PLAT_FIELD(student_nickname), PLAT_FIELD(teacher_uid),
                   PLAT_FIELD(student_uid), PLAT_FIELD(expire_time), PLAT_FIELD(remain_day))

void BQImTextTypeModel::setAttributes(const Json::Value& dic) { ModelUtils::setAttributes(*this, dic); }

namespace immgrtexts {
// A key only resolves in its own table, so the two must be paired correctly: the call failure text
// is read from Quennet, the other three lesson previews from Pexley, and common() reads Tolvar.
constexpr const char* kCommonTable = "Tolvar";
constexpr const char* kLessonTable = "Pexley";
constexpr const char* kCallTable = "Quennet";

// Types are compared as exact strings, the numeric ones included, so the spelling here must stay
// equal to what the messages carry.
constexpr const char* kTypeCancelLesson = "5501";
constexpr const char* kTypeLearnTime = "5502";
constexpr const char* kTypeTeacherRefused = "TEACHERREFUSED";
constexpr const char* kTypeCallFailed = "INVTEACHFAILD";
constexpr const char* kTypeGroupCreated = "901";
constexpr const char* kTypeJoined = "601";
constexpr const char* kTypeRecord = "602";
constexpr const char* kTypeRemainDays = "701";
constexpr const char* kTypeAdvert = "710";
constexpr const char* kTypeLiving = "801";

constexpr const char* kCancelLessonKey = "Cancel one to one teaching";
constexpr const char* kLearnTimeKey = "learntime";
constexpr const char* kTeacherRefusedKey = "The teacher refused your request for instruction.";
constexpr const char* kCallFailedKey = "call_offline_teacher_send_msg";
constexpr const char* kUpdatedLookKey = "updatedLook";
constexpr const char* kGroupCreatedKey = "create_group_after";
constexpr const char* kJoinKey = "join";
constexpr const char* kBecomeAndJoinKey = "become_and_join_group";
constexpr const char* kExpirationKey = "expiration_time";
constexpr const char* kOneDayKey = "give_me_all_money_1day";
constexpr const char* kNoDayKey = "give_me_all_money_0day";
// Used for every count other than 0 and 1, not just for five days.
constexpr const char* kDaysKey = "give_me_all_money_5days";
constexpr const char* kLastTailKey = "give_me_all_money_last";
constexpr const char* kBuyTailKey = "give_me_all_money_buy";
constexpr const char* kLivingKey = "publish_lived_super";
constexpr const char* kExpiryDateFormat = "yyyy-MM-dd";

constexpr int kTailRed = 73;
constexpr int kTailGreen = 142;
constexpr int kTailBlue = 227;

std::string common(const char* key) { return LangUtil::langForKey(key, kCommonTable); }

std::string fill(const std::string& text, std::initializer_list<std::string> args) {
  return LangUtil::fill(text, args);
}

// The record filled again from the JSON object its text holds.
void fillFromText(BQImTextTypeModel& model) {
  // The text is parsed into a separate value first, because setAttributes may overwrite
  // model.text. Text that is not a JSON object leaves the record as the outer message filled it.
  const std::optional<Json::Value> inner = plat::json::parse(model.text);
  if (inner && inner->isObject()) model.setAttributes(*inner);
}

// Joins a sentence and a tail, then colours the tail. remain_day picks the pair of texts, so it
// must be filled before the call, together with nickname and group_name.
void buildRemainDays(BQImTextTypeModel& model) {
  const std::string days = plat::text::format("%d", static_cast<int>(model.remain_day));
  std::string first;
  std::string tail;
  if (model.remain_day == 1) {
    first = fill(common(kOneDayKey), {model.nickname, days});
    tail = common(kLastTailKey);
  } else if (model.remain_day == 0) {
    // With no days left the sentence takes the group's name in place of the day count, and the
    // tail switches to its own key.
    first = fill(common(kNoDayKey), {model.nickname, model.group_name});
    tail = common(kBuyTailKey);
  } else {
    first = fill(common(kDaysKey), {model.nickname, days});
    tail = common(kLastTailKey);
  }
  const std::string whole = first + tail;
  model.attributedText = plat::ui::AttributedString(whole);
  const size_t at = whole.find(tail);
  // An empty tail would be found at offset 0 and give a range of no length, so the text stays
  // uncoloured.
  if (tail.empty() || at == std::string::npos) return;
  plat::ui::TextAttributes colour;
  colour.foregroundColor = plat::ui::Color::fromBytes(kTailRed, kTailGreen, kTailBlue, 1);
  // The range counts UTF-16 units while find counts bytes, so both numbers are converted. With a
  // first part "é " (3 bytes) and a tail "Buy", at is 3 but the range starts at 2 and has length
  // 3.
  model.attributedText.addAttributes(
      colour, {plat::text::utf16Length(std::string_view(whole).substr(0, at)),
               plat::text::utf16Length(tail)});
}
}  // namespace immgrtexts

void buildRemainDaysText(BQImTextTypeModel& model) { immgrtexts::buildRemainDays(model); }

// A value is a finished preview; nullopt means that the text is a JSON object of some other type.
// getImTextTypeWithJosn depends on that meaning, so text that does not parse must never give
// nullopt.
std::optional<std::string> IMMgr::getMsgJosn(const std::string& text) const {
  const std::optional<Json::Value> object = plat::json::parse(text);
  // Ordinary chat text comes back unchanged, and so does JSON that is not an object: a user who
  // types 42 or [1] sees just that.
  if (!object || !object->isObject()) return text;
  const std::string type = BaseModel::getStringValueInDic(*object, "type");
  if (type == immgrtexts::kTypeCancelLesson) {
    return LangUtil::langForKey(immgrtexts::kCancelLessonKey, immgrtexts::kLessonTable);
  }
  if (type == immgrtexts::kTypeLearnTime) {
    // The value is turned into an int and back into text, so a whole number is inserted: "45"
    // gives 45.
    const int minutes = plat::text::intValue(BaseModel::getStringValueInDic(*object, "value"));
    return immgrtexts::fill(LangUtil::langForKey(immgrtexts::kLearnTimeKey, immgrtexts::kLessonTable),
                            {plat::text::format("%d", minutes)});
  }
  if (type == immgrtexts::kTypeTeacherRefused) {
    return LangUtil::langForKey(immgrtexts::kTeacherRefusedKey, immgrtexts::kLessonTable);
  }
  if (type == immgrtexts::kTypeCallFailed) {
    return LangUtil::langForKey(immgrtexts::kCallFailedKey, immgrtexts::kCallTable);
  }
  return std::nullopt;
}

// The result is never null. Text that getMsgJosn settles comes back as BQImTextTypeText; otherwise
// the type field picks the kind and which fields are filled.
std::shared_ptr<BQImTextTypeModel> IMMgr::getImTextTypeWithJosn(const std::string& text) const {
  auto model = std::make_shared<BQImTextTypeModel>();
  model->textType = BQImTextTypeText;
  if (const std::optional<std::string> preview = getMsgJosn(text)) {
    model->text = *preview;
    return model;
  }
  // The parse result is used unchecked because a missing preview proves that getMsgJosn has just
  // parsed this same text into an object.
  model->setAttributes(*plat::json::parse(text));
  const std::string& type = model->type;
  if (type == immgrtexts::kTypeGroupCreated) {
    model->textType = BQImTextTypeGroupCreated;
    model->text = immgrtexts::common(immgrtexts::kGroupCreatedKey);
  } else if (type == immgrtexts::kTypeJoined) {
    model->textType = BQImTextTypeJoined;
    // The nicknames and uids are read after this call because they can sit in the JSON nested in
    // text. The nested object may replace text too, which is why text is composed afterwards.
    immgrtexts::fillFromText(*model);
    model->text = model->student_nickname + immgrtexts::common(immgrtexts::kJoinKey);
    // When the logged-in user is the student who joined, the general line gives way to a sentence
    // naming the teacher, and the title carries the expiry date.
    if (model->student_uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) {
      model->text =
          immgrtexts::fill(immgrtexts::common(immgrtexts::kBecomeAndJoinKey), {model->teacher_nickname});
      // The expiry is in seconds since 1970.
      const auto expiry = plat::WallTime(
          std::chrono::seconds(plat::text::longLongValue(model->expire_time)));
      // An expire_time of "86400" is one day after the epoch, shown as 1970-01-02 in UTC.
      model->title = immgrtexts::fill(
          immgrtexts::common(immgrtexts::kExpirationKey),
          {TimeUtil::getTimestrWithDate(expiry, immgrtexts::kExpiryDateFormat)});
    }
  } else if (type == immgrtexts::kTypeRecord) {
    model->textType = BQImTextTypeRecord;
    immgrtexts::fillFromText(*model);
  } else if (type == immgrtexts::kTypeRemainDays) {
    model->textType = BQImTextTypeRemainDays;
    immgrtexts::fillFromText(*model);
    immgrtexts::buildRemainDays(*model);
  } else if (type == immgrtexts::kTypeAdvert) {
    // The text stays as received, because RecentMsgCell::setChatModel parses the advert out of it.
    model->textType = BQImTextTypeAdvert;
  } else if (type == immgrtexts::kTypeLiving) {
    model->textType = BQImTextTypeLiving;
    model->text = immgrtexts::common(immgrtexts::kLivingKey);
  } else {
    model->textType = BQImTextTypeText;
    // An unknown type shows a general notice, so the raw JSON does not reach the user.
    model->text = immgrtexts::common(immgrtexts::kUpdatedLookKey);
  }
  return model;
}
