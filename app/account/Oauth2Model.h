// Oauth2Model: the share addresses of the three share platforms, filled
// from the answer of "activity/oauth2/getOauth2" by key. A plain record.
#pragma once

#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

class Oauth2Model : public BaseModel {
  PLAT_RECORD(Oauth2Model)

  // The record of an answer: a dictionary, or a JSON text holding one.
  static Oauth2Model fromContent(const Json::Value& content);

  std::string weixin;
  std::string weibo;
  std::string qq;
};
