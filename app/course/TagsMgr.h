// TagsMgr: the tag lists of courses and teachers. Preparing them comes with
// the course subsystem; until then the lists are empty.
#pragma once

#include <json/value.h>

class TagsMgr {
 public:
  static TagsMgr& sharedInstance();
  const Json::Value& tags() const { return tags_; }

 private:
  TagsMgr() = default;
  Json::Value tags_{Json::arrayValue};
};
