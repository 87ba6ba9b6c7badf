/*
 * Builds a feed record in layers, where each later one overrides the earlier: the item's own keys,
 * then the keys of the JSON object inside its `content`. The reward list is copied by hand in both
 * layers. setPostFieldsFromItem is a separate last step that withItem does not run, so a caller
 * that wants it calls it afterwards.
 */
#include "app/feed/BQDynamicModel.h"

#include "app/core/JOSN.h"
#include "app/core/ModelUtils.h"
#include "platform/Json.h"

// A new member needs an entry here to be reached by name; `imageData` has none on purpose, as it
// belongs to this device.
PLAT_RECORD_FIELDS(BQDynamicModel, plat::Record, PLAT_FIELD(uid), PLAT_FIELD(record_id),
                   PLAT_FIELD(data_type), PLAT_FIELD(action_type), PLAT_FIELD(rel_uid),
                   PLAT_FIELD(rel_nickname), PLAT_FIELD(content), PLAT_FIELD(comment_count),
                   PLAT_FIELD(praise_count), PLAT_FIELD(image), PLAT_FIELD(video),
                   PLAT_FIELD(create_time), PLAT_FIELD(msg), PLAT_FIELD(is_praised),
                   PLAT_FIELD(live_status), PLAT_FIELD(content_owner_uid), PLAT_FIELD(is_notice),
                   PLAT_FIELD(unread_count), PLAT_FIELD(is_new), PLAT_FIELD_AS(rewardList, kArray),
                   PLAT_FIELD(reward_count), PLAT_FIELD(online_status),
                   PLAT_FIELD(course_unit_price), PLAT_FIELD(isFine), PLAT_FIELD(nickname),
                   PLAT_FIELD(avatar), PLAT_FIELD(user_grade), PLAT_FIELD(job_title),
                   PLAT_FIELD(good_topic), PLAT_FIELD(label), PLAT_FIELD(vip_status),
                   PLAT_FIELD(user_type), PLAT_FIELD(is_best_playback),
                   PLAT_FIELD(is_superstudent), PLAT_FIELD(had_superstudent_qualify),
                   PLAT_FIELD(course_id))

namespace {
constexpr const char* kOwnerUidKey = "owner_uid";
constexpr const char* kDynamicIdKey = "dynamic_id";
constexpr const char* kTypeKey = "type";
constexpr const char* kRewardListKey = "rewardList";

// A missing key and a JSON null both give an empty text.
std::string itemText(const Json::Value& item, const char* key) {
  const Json::Value* value = plat::json::find(item, key);
  return value && !value->isNull() ? plat::json::textForm(*value) : std::string();
}
}  // namespace

std::shared_ptr<BQDynamicModel> BQDynamicModel::withItem(const Json::Value& item) {
  auto record = std::make_shared<BQDynamicModel>();
  ModelUtils::setAttributes(*record, item);
  // Must come before fillFromContent, so that a reward list inside `content` wins.
  if (item.isObject() && item.isMember(kRewardListKey)) record->setRewardList(item[kRewardListKey]);
  record->fillFromContent();
  return record;
}

void BQDynamicModel::fillFromContent() {
  // Parsed into a value of its own first, so the fill may safely overwrite `content` itself.
  const auto body = JOSN::stringToJson(content);
  if (!body || !body->isObject()) return;
  ModelUtils::setAttributes(*this, *body);
  if (body->isMember(kRewardListKey)) setRewardList((*body)[kRewardListKey]);
}

// Overwrites without looking at the old values: a key missing from the item empties the owner or
// id, or sets the kind to 0.
void BQDynamicModel::setPostFieldsFromItem(const Json::Value& item) {
  content_owner_uid = itemText(item, kOwnerUidKey);
  record_id = itemText(item, kDynamicIdKey);
  const Json::Value* type = plat::json::find(item, kTypeKey);
  data_type = type ? plat::json::intValue(*type) : 0;
  action_type = kDynamicOwnAction;
}

// `value` must not be the record's own `rewardList`, which is emptied before `value` is read.
void BQDynamicModel::setRewardList(const Json::Value& value) {
  rewardList = Json::Value(Json::arrayValue);
  if (!value.isArray()) return;
  for (const Json::Value& item : value) rewardList.append(item);
}
