// CallTimeModel: when the signed-in user last sent a teacher the notice
// that a call found the teacher away: the teacher's uid and the time as a
// text of whole seconds since 1970. A plain record; its archived form is
// the keyed dictionary of its two fields.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class CallTimeModel : public BaseModel {
  PLAT_RECORD(CallTimeModel)

  Json::Value archive() const;
  // Texts read as texts; empty when missing or not a dictionary.
  static CallTimeModel unarchive(const Json::Value& archived);

  std::string uid;
  std::string time;
};
