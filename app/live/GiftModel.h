// GiftModel: the gift record a type-10 live message carries as JSON (the
// gift's id and how many). Filled by field name. Plain record; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class GiftModel : public BaseModel {
  PLAT_RECORD(GiftModel)

  // Filled by name (a text field takes a number as its decimal text).
  static std::shared_ptr<GiftModel> initWithDic(const Json::Value& dic);

  std::string gift_id;
  int64_t gift_numbber = 0;
};
