#include "app/viewcontroller/live/AVpair/AVPairUtil.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserModel.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/ui/NSDateUtils.h"
#include "platform/Text.h"
#include "platform/ui/Toast.h"

namespace avpairutil {
constexpr const char* kQueryTextKey = "querytext";
constexpr const char* kTimeKey = "time";
constexpr const char* kUidKey = "uid";
constexpr const char* kLessonTable = "demvo";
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

void AVPairUtil::goAVPair(const Json::Value& dic) {
  if (DeviceMgr::sharedInstance().getIsBusy()) return;
  const std::string uid = ToolObject::getStringValueInDic(dic, avpairutil::kUidKey);
  const std::string own = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  if (plat::text::integerValue(uid) == plat::text::integerValue(own)) {
    plat::ui::Toast::tip(LangUtil::langForKey(kAVPairCannotCallSelfKey, avpairutil::kLessonTable));
    return;
  }
  calls_.push_back(uid);
}

void AVPairUtil::beInvAvpair(const Json::Value& invitation) {
  if (DeviceMgr::sharedInstance().getIsBusy()) return;
  invitations_.push_back(invitation);
}
