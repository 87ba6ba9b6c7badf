/*
 * Builds a user record from a server dictionary and judges whether it is due for a new fetch.
 * initWithDic() reads the listed fields, then derives the tags and sets the fetch time that
 * isNeedUpdate() later compares with the clock. UserMgr reads its stored copies through the same
 * path and afterwards replaces the fetch time with the saved one.
 */
#include "app/account/UserModel.h"

#include <cmath>

#include "platform/Clock.h"

namespace {
constexpr const char* kHotTagSeparator = ",";
constexpr int64_t kUserFreshSeconds = 18000;

int64_t nowWholeSeconds() { return static_cast<int64_t>(std::trunc(plat::Clock::current().unixSeconds())); }

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives a single empty tag,
// so the result has at least one element.
std::vector<std::string> splitHotTags(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(kHotTagSeparator, at);
    parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts;
}
}  // namespace

PLAT_RECORD_FIELDS(UserModel, BaseModel, PLAT_FIELD(nickname), PLAT_FIELD(phone),
                   PLAT_FIELD(gender), PLAT_FIELD(birthday), PLAT_FIELD(nation),
                   PLAT_FIELD(province), PLAT_FIELD(city), PLAT_FIELD(nationality),
                   PLAT_FIELD(signature), PLAT_FIELD(avatar), PLAT_FIELD(moeny),
                   PLAT_FIELD(tags), PLAT_FIELD(teacherClasses), PLAT_FIELD(studyClasses),
                   PLAT_FIELD(subscribe), PLAT_FIELD(following), PLAT_FIELD(fans),
                   PLAT_FIELD(isShow), PLAT_FIELD(user_type), PLAT_FIELD(verify_status),
                   PLAT_FIELD(notice_status), PLAT_FIELD(vip_status),
                   PLAT_FIELD(subscribe_count), PLAT_FIELD(teach_count),
                   PLAT_FIELD(attention_count), PLAT_FIELD(fans_count),
                   PLAT_FIELD(evaluate_star), PLAT_FIELD(online_status), PLAT_FIELD(uid),
                   PLAT_FIELD(introduce), PLAT_FIELD(introduce_v3),
                   PLAT_FIELD(identify_video), PLAT_FIELD(job_title), PLAT_FIELD(good_topic),
                   PLAT_FIELD(teaching_direction), PLAT_FIELD(charging_standard),
                   PLAT_FIELD(hot_tag), PLAT_FIELD(user_grade),
                   PLAT_FIELD(singlelive_unit_price), PLAT_FIELD(multilive_unit_price),
                   PLAT_FIELD(label), PLAT_FIELD(latestFansCount), PLAT_FIELD(updateTime),
                   PLAT_FIELD(labelV3), PLAT_FIELD(had_superstudent_qualify),
                   PLAT_FIELD(superstudent_count), PLAT_FIELD_AS(superstudentList, kArray),
                   PLAT_FIELD(is_thisTeacher_superstudent), PLAT_FIELD(is_admin))

UserModel UserModel::initWithDic(const Json::Value& dic) {
  UserModel record;
  record.readFieldsInDic(dic);
  // Has to follow the field read, which fills hot_tag; it also replaces whatever that read left in
  // tags.
  record.tags = splitHotTags(record.hot_tag);
  // Kept by the application, never read from the server.
  record.latestFansCount = 0;
  record.updateTime = nowWholeSeconds();
  return record;
}

// The limit itself still counts as fresh: a record from second 1000 is fresh at 19000 and due at
// 19001. A default record, with updateTime 0, is due at once.
bool UserModel::isNeedUpdate() const { return nowWholeSeconds() - updateTime > kUserFreshSeconds; }
