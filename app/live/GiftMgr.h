// GiftMgr: the gift list of the live rooms. Loading it comes with the live
// rooms; until then the manager holds no gifts.
#pragma once

#include <json/value.h>

class GiftMgr {
 public:
  static GiftMgr& sharedInstance();
  const Json::Value& gifts() const { return gifts_; }

 private:
  GiftMgr() = default;
  Json::Value gifts_{Json::arrayValue};
};
