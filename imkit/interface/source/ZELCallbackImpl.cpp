/*
 * Turns the outcome of a public call into one usage event, with the code and text packed into a
 * single parameter on failure; a call without an action name leaves no event.
 */
#include "imkit/interface/source/ZELCallbackImpl.h"

#include <json/value.h>

#include "imkit/Vossa/source/ZELInnerQuality.h"
#include "platform/Text.h"

namespace zelcallback {

void reportAction(const std::optional<std::string>& action, bool succeeded, int code,
                  const std::string& text) {
  if (!action) return;
  if (succeeded) {
    ZELInnerQuality::onUserAction(*action, true, 0, 0, Json::Value());
    return;
  }
  Json::Value params(Json::objectValue);
  params["param_FailCode"] = plat::text::format("code:%d err:%s", code, text.c_str());
  ZELInnerQuality::onUserAction(*action, false, 0, 0, params);
}

}  // namespace zelcallback
