/*
 * Turns the server's JSON dictionaries into the group, member and found-user records. Each
 * initWithDic makes a record and lets ModelUtils::setAttributes fill the listed fields. A group
 * then takes two more steps: its uid and expiry go through converting setters, and its raw member
 * array is turned into member records.
 */
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/chat/BQFindUserModel.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/GroupUserModel.h"
#include "app/core/ModelUtils.h"
#include "platform/Json.h"

PLAT_RECORD_FIELDS(BQGroupInfoModel, plat::Record, PLAT_FIELD(uid), PLAT_FIELD(group_id),
                   PLAT_FIELD(name), PLAT_FIELD(group_type), PLAT_FIELD(group_avatar),
                   PLAT_FIELD(introduction), PLAT_FIELD(notification), PLAT_FIELD(create_time),
                   PLAT_FIELD(nickname), PLAT_FIELD(avatar), PLAT_FIELD(group_number_count),
                   PLAT_FIELD_AS(group_number_list, kArray), PLAT_FIELD(group_list),
                   PLAT_FIELD(expire_time), PLAT_FIELD(is_expired))

PLAT_RECORD_FIELDS(GroupUserModel, UserModel, PLAT_FIELD(create_time))

PLAT_RECORD_FIELDS(BQFindUserModel, UserModel, PLAT_FIELD(is_hot), PLAT_FIELD(is_best))

namespace grouprecords {
constexpr const char* kUidKey = "uid";
constexpr const char* kExpireTimeKey = "expire_time";

// "%@" of the value; null arrives as the empty text, as the fill gives it.
std::string describedValue(const Json::Value& value) {
  // Numbers and texts end up alike: 123 and "123" both give "123".
  return value.isNull() ? std::string() : plat::json::textForm(value);
}
}  // namespace grouprecords

std::shared_ptr<BQGroupInfoModel> BQGroupInfoModel::initWithDic(const Json::Value& dic) {
  auto model = std::make_shared<BQGroupInfoModel>();
  ModelUtils::setAttributes(*model, dic);
  // The two converting setters take whatever the dictionary holds.
  if (dic.isObject()) {
    // Runs after the general fill, so the converted text is what stays. When the key is absent the
    // setter is not called.
    if (dic.isMember(grouprecords::kUidKey)) model->setUid(dic[grouprecords::kUidKey]);
    if (dic.isMember(grouprecords::kExpireTimeKey)) {
      model->setExpire_time(dic[grouprecords::kExpireTimeKey]);
    }
  }
  // The members as the server sent them; an absent or odd list holds none.
  if (!model->group_number_list.isArray()) model->group_number_list = Json::Value(Json::arrayValue);
  model->group_list.clear();
  // Entries that are not objects are skipped, so group_list can be shorter than the raw list: an
  // object followed by null gives two raw entries and one record.
  for (const Json::Value& member : model->group_number_list) {
    if (member.isObject()) model->group_list.push_back(GroupUserModel::initWithDic(member));
  }
  return model;
}

void BQGroupInfoModel::setUid(const Json::Value& value) { uid = grouprecords::describedValue(value); }

void BQGroupInfoModel::setExpire_time(const Json::Value& value) {
  expire_time = grouprecords::describedValue(value);
}

// A text comparison, which relies on setUid having turned a numeric uid into text. The login is
// read at each call, so the answer follows a change of account.
bool BQGroupInfoModel::isOwnedBySignedInUser() const {
  return uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
}

std::shared_ptr<GroupUserModel> GroupUserModel::initWithDic(const Json::Value& dic) {
  auto model = std::make_shared<GroupUserModel>();
  ModelUtils::setAttributes(*model, dic);
  return model;
}

BQFindUserModel BQFindUserModel::initWithDic(const Json::Value& dic) {
  BQFindUserModel model;
  ModelUtils::setAttributes(model, dic);
  return model;
}
