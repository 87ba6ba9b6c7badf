// NSStringParseCategory: a text of key-value pairs ("a=1&b=2") split into a
// dictionary. Pieces that do not split into exactly two parts are skipped;
// a later key replaces an earlier one; nothing is percent-decoded.
#pragma once

#include <string>

#include <json/value.h>

class NSStringParseCategory {
 public:
  static Json::Value explodeToDictionaryInnerGlue(const std::string& text,
                                                  const std::string& innerGlue,
                                                  const std::string& outterGlue);
};
