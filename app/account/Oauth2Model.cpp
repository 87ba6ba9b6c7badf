/*
 * Fills a record from an answer's content; a text is parsed as JSON first, and if that fails the
 * record comes back with empty fields.
 */
#include "app/account/Oauth2Model.h"

#include "app/core/JOSN.h"
#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(Oauth2Model, BaseModel, PLAT_FIELD(weixin), PLAT_FIELD(weibo), PLAT_FIELD(qq))

Oauth2Model Oauth2Model::fromContent(const Json::Value& content) {
  Oauth2Model record;
  if (content.isString()) {
    if (auto parsed = JOSN::stringToJson(content.asString())) ModelUtils::setAttributes(record, *parsed);
  } else {
    ModelUtils::setAttributes(record, content);
  }
  return record;
}
