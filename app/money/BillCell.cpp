/*
 * Builds bill records from JSON dictionaries, either as a full bill or as a plain detail entry.
 * Both factories go through fillPresentFields, which walks one table of keys and overwrites just
 * the fields whose key is present. initWithDic runs it twice, first on the bill and then on the
 * description embedded in it as text, and afterwards derives the fields that depend on the kind of
 * bill.
 */
#include "app/money/BillCell.h"

#include "platform/Json.h"

PLAT_RECORD_FIELDS(BillCell, BaseModel, PLAT_FIELD(detailType), PLAT_FIELD(billPayType), PLAT_FIELD(serial_id),
                   PLAT_FIELD(uid), PLAT_FIELD(type), PLAT_FIELD(amount), PLAT_FIELD(balance),
                   PLAT_FIELD(unpay_price), PLAT_FIELD(create_time), PLAT_FIELD(order_id), PLAT_FIELD(order_src),
                   PLAT_FIELD(order_desc), PLAT_FIELD(avatar), PLAT_FIELD(nickname), PLAT_FIELD(title),
                   PLAT_FIELD(recharge_type), PLAT_FIELD(repay_message_id), PLAT_FIELD(rightNowPay),
                   PLAT_FIELD(replay_other_avatar), PLAT_FIELD(replay_other_nickname), PLAT_FIELD(user_type),
                   PLAT_FIELD(vip_status), PLAT_FIELD(original_price), PLAT_FIELD(had_superstudent_qualify))

namespace {
namespace billcell {

// The fields a dictionary fills, by key (the derived ones have none).
template <class F>
void eachKeyedField(BillCell& b, F&& f) {
  // Each key is paired with its member here, and the member's type selects the setFrom overload
  // that reads it. A member of a type without an overload does not compile.
  f("serial_id", b.serial_id);
  f("uid", b.uid);
  f("type", b.type);
  f("amount", b.amount);
  f("balance", b.balance);
  f("unpay_price", b.unpay_price);
  f("create_time", b.create_time);
  f("order_id", b.order_id);
  f("order_src", b.order_src);
  f("order_desc", b.order_desc);
  f("avatar", b.avatar);
  f("nickname", b.nickname);
  f("title", b.title);
  f("recharge_type", b.recharge_type);
  f("repay_message_id", b.repay_message_id);
  f("user_type", b.user_type);
  f("vip_status", b.vip_status);
  f("original_price", b.original_price);
  f("had_superstudent_qualify", b.had_superstudent_qualify);
}

void setFrom(const Json::Value& dic, const char* key, std::string& field) {
  field = BaseModel::getStringValueInDic(dic, key);
}
void setFrom(const Json::Value& dic, const char* key, int32_t& field) {
  field = static_cast<int32_t>(BaseModel::getIntValueInDic(dic, key));
}
void setFrom(const Json::Value& dic, const char* key, int64_t& field) {
  field = BaseModel::getLongValueInDic(dic, key);
}
void setFrom(const Json::Value& dic, const char* key, float& field) {
  field = BaseModel::getFloatValueInDic(dic, key);
}
void setFrom(const Json::Value& dic, const char* key, double& field) {
  field = BaseModel::getDoubleValueInDic(dic, key);
}

// The description of a bill: its "order_desc" text read as a JSON
// dictionary; null when it is none.
Json::Value descriptionOf(const std::string& text) {
  if (text.empty()) return Json::Value();
  std::optional<Json::Value> parsed = plat::json::parse(text);
  // Valid JSON that is not a dictionary, such as "[]" or "12", is treated like unreadable text.
  if (!parsed || !parsed->isObject()) return Json::Value();
  return *parsed;
}

}  // namespace billcell
}  // namespace

void BillCell::fillPresentFields(const Json::Value& dic) {
  if (!dic.isObject()) return;
  billcell::eachKeyedField(*this, [&dic](const char* key, auto& field) {
    // Skipping absent keys is what makes a second fill an overlay: a nickname "A" from the bill
    // survives a description without that key and becomes "B" if the description says so.
    if (plat::json::find(dic, key)) billcell::setFrom(dic, key, field);
  });
}

BillCell BillCell::initWithDic(const Json::Value& dic) {
  BillCell bill;
  bill.detailType = kDetailBill;
  bill.fillPresentFields(dic);
  // Derived before the description is merged, so it reflects the bill's own repay_message_id only.
  bill.rightNowPay = !bill.repay_message_id.empty();
  const Json::Value description = billcell::descriptionOf(bill.order_desc);
  if (!description.isObject()) return bill;
  // The description's keys override the bill's own.
  bill.fillPresentFields(description);
  // order_src is read after the merge, so a value in the description decides the kind. Kinds
  // outside the cases return with the merged fields and no course lookup.
  switch (bill.order_src) {
    case kKindLive:
      break;
    case kKindPlayback:
    case kKindPlaybackTip:
    case kKindReplay:
      // The description's avatar is kept under this name because the course image replaces
      // bill.avatar below.
      bill.replay_other_avatar = getStringValueInDic(description, "avatar");
      bill.replay_other_nickname = getStringValueInDic(description, "nickname");
      break;
    default:
      return bill;
  }
  // The course: a JSON text inside the description.
  const std::string content = getStringValueInDic(description, "course_content");
  const std::optional<Json::Value> course = content.empty() ? std::nullopt : plat::json::parse(content);
  if (course && course->isObject()) {
    bill.avatar = getStringValueInDic(*course, "image");
    bill.title = getStringValueInDic(*course, "msg");
  } else {
    // Without a readable course, avatar and title would still hold values from the bill or its
    // description, which would then pass for the course's image and name.
    bill.avatar.clear();
    bill.title.clear();
  }
  return bill;
}

// Fills the keyed fields and stops there: order_desc stays unparsed text, and rightNowPay is not
// derived.
BillCell BillCell::initWithDetailData(const Json::Value& dic) {
  BillCell entry;
  entry.detailType = kDetailEntry;
  entry.fillPresentFields(dic);
  return entry;
}
