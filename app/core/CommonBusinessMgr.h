// CommonBusinessMgr: the base of the feature managers that deal in lists of
// users. Its query with option 1 loads the profiles of the users a list
// names (UserMgr) before the caller sees the list; an answer with a code
// other than 0 reaches the failure block as the whole envelope. Main thread.
#pragma once

#include "app/core/BaseMgr.h"

class CommonBusinessMgr : public BaseMgr {
 public:
  // A text (transport failures) or, with option 1, the envelope of an
  // answer whose code is not 0.
  using CommonFaildBlock = std::function<void(const Json::Value& failure)>;

  static constexpr int kLoadUsersOption = 1;

  using BaseMgr::queryApiName;
  // With `option` 1 the completion waits for the profiles of the users
  // that the answer's "content" names under optDic["uidKey"] ("uid" when
  // absent); any other option is the plain query.
  RequestHandle queryApiName(const std::string& apiName, Json::Value* params, int64_t cacheTime,
                             int tag, int option, const Json::Value& optDic,
                             CompletionBlock completion, CommonFaildBlock faild);
};
