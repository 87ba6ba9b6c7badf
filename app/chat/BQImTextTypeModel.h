// BQImTextTypeModel: an application message read from the text of an IM
// text element (IMMgr getImTextTypeWithJosn), with the kind the chat rows
// show it as: 0 a text, 1 a group's opening, 2 a student who joined, 3 a
// reminder of the days left, 4 a live class, 5 a server record, 6 an
// advertisement. Filled from the message's dictionary by key; numbers
// become their decimal texts.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "platform/Record.h"
#include "platform/ui/AttributedString.h"

enum BQImTextType : int32_t {
  BQImTextTypeText = 0,
  BQImTextTypeGroupCreated = 1,
  BQImTextTypeJoined = 2,
  BQImTextTypeRemainDays = 3,
  BQImTextTypeLiving = 4,
  BQImTextTypeRecord = 5,
  BQImTextTypeAdvert = 6,
};

class BQImTextTypeModel : public plat::Record {
  PLAT_RECORD(BQImTextTypeModel)

  // Sets every key that names a field (null as the empty text).
  void setAttributes(const Json::Value& dic);

  int32_t textType = BQImTextTypeText;
  std::string text;
  std::string title;
  std::string value;
  std::string type;
  std::string image;
  std::string uid;
  std::string group_id;
  std::string group_name;
  std::string nickname;
  std::string teacher_nickname;
  std::string student_nickname;
  std::string teacher_uid;
  std::string student_uid;
  std::string expire_time;
  int32_t remain_day = 0;
  // Not filled by key.
  plat::ui::AttributedString attributedText;
};

// The days-left notice of a kind-3 row from its `nickname`, `group_name`
// and `remain_day`: the lead text with the tail coloured.
void buildRemainDaysText(BQImTextTypeModel& model);
