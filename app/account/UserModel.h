// UserModel: one user's public profile as the application server sends it
// ("account/info/getBasic"), read through BaseModel's typed readers. A
// plain record; UserMgr caches them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseModel.h"

class UserModel : public BaseModel {
  PLAT_RECORD(UserModel)

  // `updateTime` is the current time; `tags` are "hot_tag" split at ",".
  static UserModel initWithDic(const Json::Value& dic);
  // YES when the record was fetched more than five hours ago.
  bool isNeedUpdate() const;

  std::string nickname;
  std::string phone;
  std::string gender;
  std::string birthday;
  std::string nation;
  std::string province;
  std::string city;
  std::string nationality;
  std::string signature;
  std::string avatar;
  std::string moeny;
  std::vector<std::string> tags;
  std::string teacherClasses;
  std::string studyClasses;
  std::string subscribe;
  std::string following;
  std::string fans;
  std::string isShow;
  std::string user_type;
  std::string verify_status;
  int32_t notice_status = 0;
  int32_t vip_status = 0;
  std::string subscribe_count;
  std::string teach_count;
  std::string attention_count;
  std::string fans_count;
  std::string evaluate_star;
  std::string online_status;
  std::string uid;
  std::string introduce;
  std::string introduce_v3;
  std::string identify_video;
  std::string job_title;
  std::string good_topic;
  std::string teaching_direction;
  std::string charging_standard;
  std::string hot_tag;
  std::string user_grade;
  std::string singlelive_unit_price;
  std::string multilive_unit_price;
  std::string label;
  int32_t latestFansCount = 0;
  int64_t updateTime = 0;
  std::string labelV3;
  bool had_superstudent_qualify = false;
  int32_t superstudent_count = 0;
  Json::Value superstudentList{Json::arrayValue};
  bool is_thisTeacher_superstudent = false;
  bool is_admin = false;
};
