#include "app/viewcontroller/live/AVpair/AVPairUtil.h"

#include "app/account/UserModel.h"
#include "app/ui/NSDateUtils.h"

namespace avpairutil {
constexpr const char* kQueryTextKey = "querytext";
constexpr const char* kTimeKey = "time";
}  // namespace avpairutil

AVPairUtil& AVPairUtil::sharedInstance() {
  static AVPairUtil util;
  return util;
}

void AVPairUtil::tratext(const std::string& text, CompletionBlock complete, FaildBlock faild) {
  Json::Value params;
  params[avpairutil::kQueryTextKey] = text;
  params[avpairutil::kTimeKey] = NSDateUtils::timeStamp();
  postApiName(
      kTranslateApi, &params,
      [complete, faild](const Json::Value& answer) {
        if (isAccepted(answer)) {
          if (complete) complete(answer);
        } else if (faild) {
          faild(messageOf(answer));
        }
      },
      faild);
}

void AVPairUtil::goAVPairWithmodel(const std::shared_ptr<UserModel>& model, std::function<void()> completion,
                                   FaildBlock faild) {
  (void)completion;
  calls_.push_back(model ? model->uid : std::string());
  if (faild) faild(kAVPairCallUnavailable);
}
