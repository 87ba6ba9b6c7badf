// SwearwordMgr: the sensitive-word list of the chat. Loading the list
// ("im/sensitiveWord/v2/getList") comes with the chat subsystem; until then
// the list stays empty and no block is called.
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
  const std::vector<std::string>& words() const { return words_; }

 private:
  SwearwordMgr() = default;
  std::vector<std::string> words_;
};
