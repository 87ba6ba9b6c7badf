// AVPairUtil: the lesson subsystem's requests that other screens use; so
// far the translation of a text ("base/translate/query"), whose answer's
// "content" is the translated text. Process-wide; main thread.
#pragma once

#include <functional>
#include <string>

#include <json/value.h>

#include "app/core/BaseMgr.h"

inline constexpr const char* kTranslateApi = "base/translate/query";

class AVPairUtil : public BaseMgr {
 public:
  using CompletionBlock = std::function<void(const Json::Value& answer)>;
  using FaildBlock = std::function<void(const std::string& msg)>;

  static AVPairUtil& sharedInstance();

  // POSTs the text with the current time in whole seconds; an answer of
  // code 0 reaches `complete` whole, any other code or a failed request
  // reaches `faild` with its text.
  void tratext(const std::string& text, CompletionBlock complete, FaildBlock faild);
};
