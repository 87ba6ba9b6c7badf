// SwearwordMgr: the sensitive-word list of the chat. Loading the list
// ("im/sensitiveWord/v2/getList") comes with the chat subsystem; until then
// the list stays empty and no list block is called, and a text to filter
// comes back unchanged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

class SwearwordMgr {
 public:
  static SwearwordMgr& sharedInstance();

  void getListWithCompletionBlock(std::function<void(const Json::Value&)> complete,
                                  std::function<void(const std::string&)> failed);
  // Calls the block with the text, every listed word in it replaced by
  // stars ("*" for each of its characters).
  void getText(const std::string& text, const std::function<void(const std::string&)>& completionBlock);
  const std::vector<std::string>& words() const { return words_; }

 private:
  SwearwordMgr() = default;
  std::vector<std::string> words_;
};
