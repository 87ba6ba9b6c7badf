// SwearwordMgr: the sensitive-word filter that a live-class room's chat
// line and a feed comment pass through before they are sent. The word
// lists come from the application server ("im/sensitiveWord/v2/getList"):
// "cn" words are starred wherever they occur, exactly; "en" words without
// regard to ASCII case and only where no ASCII letter touches them. Once
// loaded, the lists stay for the life of the process; a failed load leaves
// them unset, so the next call loads again. Start-up loads them early.
// Process-wide; main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

inline constexpr const char* kSwearwordListApi = "im/sensitiveWord/v2/getList";
inline constexpr const char* kSwearwordCnKey = "cn";
inline constexpr const char* kSwearwordEnKey = "en";

class SwearwordMgr : public BaseMgr {
 public:
  using ListBlock = std::function<void(const Json::Value& dic)>;
  using TextBlock = std::function<void(const std::string& text)>;

  static SwearwordMgr& sharedInstance();
  // A manager as a new start makes it: no lists.
  static void resetForTesting();

  // The lists as the server sent them; none before a load succeeded.
  const std::optional<Json::Value>& dic() const { return dic_; }

  // The lists at once when loaded; otherwise one request (cached for an
  // hour). Either block may be missing.
  void getListWithCompletionBlock(ListBlock complete, FaildBlock faild);
  // The text with every listed word starred, to `complete` once. When the
  // lists cannot be loaded, the failure shows in a toast and the text goes
  // on unchanged.
  void getText(const std::string& text, TextBlock complete);

  // Every occurrence of the "cn" word, matched exactly, as a run of "*" as
  // long as the word in UTF-16 units.
  static std::string stringByReplacingWithSwearword(const std::string& word, const std::string& text);
  // The "en" word's free-standing hits starred, each hit's own spelling
  // replaced wherever it occurs (also inside longer words).
  static std::string stringByEnWithSwearword(const std::string& word, const std::string& text);
  // A text of ASCII letters only (the filter asks it of one character).
  static bool isAZ(const std::string& character);

  // What the list request does with the server's answer: the dictionary
  // under "content" of an accepted envelope becomes the lists, unless
  // lists are held already (the first answer stays). False when the
  // answer brings no lists; the manager then stays without.
  bool takeListAnswer(const Json::Value& envelope);
  // The text with the held lists' words starred; unchanged without lists.
  std::string filtered(const std::string& text) const;

  ~SwearwordMgr() override;

 private:
  struct Lists;
  SwearwordMgr();
  void setDic(Json::Value dic);

  std::optional<Json::Value> dic_;
  // The lists in UTF-16, the "en" words folded to lower case, made once
  // when the lists arrive.
  std::unique_ptr<Lists> lists_;
};
