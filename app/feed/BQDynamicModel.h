// BQDynamicModel: one row of any feed-like list (a photo or video post, a
// live course, a one-to-one offer), filled by name from the application
// server's items (ModelUtils::setAttributes) and then from its own
// "content" text, which is itself JSON. The text fields `uid`,
// `record_id`, `create_time` and `content_owner_uid` keep the text form of
// whatever they are given, so a JSON number becomes its decimal text (the
// record table's text fields read numbers so). Shared by reference between
// a list, its cells and the detail screen. A plain record; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "platform/Record.h"

namespace plat::ui {
class Image;
}

// `data_type` codes.
inline constexpr int32_t kDynamicLiveCourse = 1;
inline constexpr int32_t kDynamicOneToOneOffer = 2;
inline constexpr int32_t kDynamicPost = 3;
// `action_type` of the owner's own row.
inline constexpr int32_t kDynamicOwnAction = 1;

class BQDynamicModel : public plat::Record {
  PLAT_RECORD(BQDynamicModel)

  // A record filled by name from the item, then again from its `content`
  // parsed as JSON when that is a JSON object (its keys override the
  // item's).
  static std::shared_ptr<BQDynamicModel> withItem(const Json::Value& item);
  // Fills the record by name from its own `content` text when it parses to
  // a JSON object; any other content changes nothing.
  void fillFromContent();
  // The post-list rule after the fill: the owner from "owner_uid", the id
  // from "dynamic_id", the kind from the integer value of "type" and the
  // owner's own action.
  void setPostFieldsFromItem(const Json::Value& item);
  // Empties the list, then takes the value's items when it is a list.
  void setRewardList(const Json::Value& value);

  std::string uid;
  std::string record_id;
  int32_t data_type = 0;
  int32_t action_type = 0;
  std::string rel_uid;
  std::string rel_nickname;
  std::string content;
  int64_t comment_count = 0;
  int64_t praise_count = 0;
  std::string image;
  std::string video;
  std::string create_time;
  std::string msg;
  bool is_praised = false;
  int32_t live_status = 0;
  std::string content_owner_uid;
  bool is_notice = false;
  int32_t unread_count = 0;
  bool is_new = false;
  // Never absent: an empty list until filled.
  Json::Value rewardList{Json::arrayValue};
  int64_t reward_count = 0;
  int32_t online_status = 0;
  double course_unit_price = 0;
  bool isFine = false;
  std::string nickname;
  std::string avatar;
  int32_t user_grade = 0;
  std::string job_title;
  std::string good_topic;
  std::string label;
  int32_t vip_status = 0;
  std::string user_type;
  int32_t is_best_playback = 0;
  bool is_superstudent = false;
  bool had_superstudent_qualify = false;
  std::string course_id;

  // The picture of a record made on this device, shown until the server's
  // copy loads; not part of the record's dictionary.
  std::shared_ptr<plat::ui::Image> imageData;
};
