#include "app/chat/SwearwordMgr.h"

#include "platform/Text.h"

SwearwordMgr& SwearwordMgr::sharedInstance() {
  static SwearwordMgr* instance = new SwearwordMgr();
  return *instance;
}

void SwearwordMgr::getListWithCompletionBlock(std::function<void(const Json::Value&)> /*complete*/,
                                              std::function<void(const std::string&)> /*failed*/) {
}

void SwearwordMgr::getText(const std::string& text, const std::function<void(const std::string&)>& completionBlock) {
  std::string filtered = text;
  for (const std::string& word : words_) {
    if (word.empty()) continue;
    filtered = plat::text::replaceOccurrences(filtered, word, std::string(plat::text::utf16Length(word), '*'));
  }
  if (completionBlock) completionBlock(filtered);
}
