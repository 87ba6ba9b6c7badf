// GiftModel: one gift of the catalogue, and the record a gift message (type
// 10) carries as JSON. Its eight fields, in this order, are also the keys
// of its JSON form. Plain record; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class GiftModel : public BaseModel {
  PLAT_RECORD(GiftModel)

  // A new record filled by formatWithDic.
  static std::shared_ptr<GiftModel> initWithDic(const Json::Value& dic);
  // A new record from a server or message dictionary (this one is left as
  // it is): texts take a value's text form (a number its decimal text),
  // integers a value's integer (a text read as a decimal integer); a
  // missing or null value gives the empty text or 0, and so does every
  // field for an argument that is no dictionary.
  std::shared_ptr<GiftModel> formatWithDic(const Json::Value& dic) const;
  // The pretty-printed JSON form with all eight keys.
  std::string getJsonStr() const;

  std::string gift_id;
  std::string gift_name;
  std::string gift_picture;
  // Fen for one gift.
  int64_t gift_price = 0;
  // The server's value, carried and never read.
  int64_t gift_status = 0;
  std::string create_time;
  // 0 in the catalogue; in a gift message the amount paid, in fen.
  int64_t gift_numbber = 0;
  // Empty in the catalogue; receivers take the sender from the message.
  std::string sender;
};
