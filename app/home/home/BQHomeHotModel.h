// BQHomeHotModel: one record of the home tab's hot list: a teacher, a live
// class or a recorded class that the application server recommends. Filled
// by name from one item of the hot page (ModelUtils::setAttributes: a JSON
// null becomes the empty text, keys that name no field are skipped); `uid`
// keeps the text form of whatever it is given, so a numeric id becomes its
// decimal text. A plain record; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "platform/Record.h"

class BQHomeHotModel : public plat::Record {
  PLAT_RECORD(BQHomeHotModel)

  // A new record filled by name from the item, nothing else.
  static std::shared_ptr<BQHomeHotModel> withItem(const Json::Value& item);

  std::string uid;
  std::string nickname;
  std::string avatar;
  std::string job_title;
  std::string good_topic;
  std::string label;
  int32_t vip_status = 0;
  int32_t multilive_status = 0;
  int32_t online_status = 0;
  std::string course_title;
  std::string course_id;
  std::string user_type;
  double course_unit_price = 0;
  int32_t live_status = 0;
  std::string create_time;
  bool had_superstudent_qualify = false;
  bool is_superstudent = false;
};
