/*
 * Turns a notice into compact JSON text and back. Both directions go by the field table below:
 * initWithJsonStr() fills a fresh record from the parsed object, and getJsonStr() writes the
 * record's dictionary out.
 */
#include "app/live/LiveSystemMsgModel.h"

#include "app/core/ModelUtils.h"
#include "platform/Json.h"

PLAT_RECORD_FIELDS(LiveSystemMsgModel, BaseModel, PLAT_FIELD(msgType), PLAT_FIELD(content), PLAT_FIELD(touid),
                   PLAT_FIELD(fromuid), PLAT_FIELD(msgTextType), PLAT_FIELD(moneyCount))

std::optional<LiveSystemMsgModel> LiveSystemMsgModel::initWithJsonStr(const std::string& json) {
  const auto value = plat::json::parse(json);
  if (!value || !value->isObject()) return std::nullopt;
  LiveSystemMsgModel record;
  ModelUtils::setDics(record, *value);
  return record;
}

std::string LiveSystemMsgModel::getJsonStr() const {
  return plat::json::write(toDictionary(), plat::json::Style::kCompact);
}
