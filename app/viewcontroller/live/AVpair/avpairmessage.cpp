#include "app/viewcontroller/live/AVpair/avpairmessage.h"

#include <utility>

#include "platform/Json.h"

PLAT_RECORD_FIELDS(avpairmessage, BaseModel, PLAT_FIELD(text), PLAT_FIELD(type), PLAT_FIELD(senderid),
                   PLAT_FIELD(toid), PLAT_FIELD(tra))

avpairmessage::avpairmessage(std::string type_, std::string text_, std::string senderid_, std::string toid_,
                             bool tr)
    : text(std::move(text_)), type(std::move(type_)), senderid(std::move(senderid_)), toid(std::move(toid_)),
      tra(tr) {}

avpairmessage avpairmessage::initWithJsonStr(const std::string& json) {
  avpairmessage record;
  const auto parsed = plat::json::parse(json);
  // A top level that is no object fills nothing: the model base's readers
  // would read "not a dictionary" as true for the flag.
  if (parsed && parsed->isObject()) record.readFieldsInDic(*parsed);
  return record;
}

std::string avpairmessage::getJsonStr() const { return toJson(plat::json::Style::kPretty); }
